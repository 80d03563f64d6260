/*
 * Lists the paths a run or a batch names, each with the option or word to call it by and a flag
 * that is true for a file written. Inputs are listed before targets.
 */
#include "tools/iqe-export/overwrite_check.h"

#include "tools/iqe-export/options.h"

namespace iqe_export {

std::vector<RunPath> PathsOfRun(const Settings& settings, const std::string& target) {
  std::vector<RunPath> paths;
  if (settings.model) paths.push_back({*settings.model, "MODEL", false});
  for (const std::string& file : settings.animsFrom) paths.push_back({file, "--anims-from", false});
  // With one document per animation, `target` itself is left off the list.
  if (target != "-" && !settings.WritesOneFilePerAnimation()) paths.push_back({target, "-o", true});
  if (settings.png) paths.push_back({*settings.png, "--png", true});
  return paths;
}

std::vector<RunPath> PathsOfBatch(const Settings& batch) {
  std::vector<RunPath> paths;
  for (const std::string& model : batch.models) paths.push_back({model, "MODEL", false});
  // Several MODELs without -O still write documents; those are listed under -o.
  const std::string role = batch.outputFolder ? "-O" : "-o";
  for (const std::string& document : batch.documents) paths.push_back({document, role, true});
  if (batch.png) paths.push_back({*batch.png, "--png", true});
  return paths;
}

}  // namespace iqe_export
