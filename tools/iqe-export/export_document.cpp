#include "tools/iqe-export/export_document.h"

#include <functional>
#include <string>

#include "tools/common/exit_codes.h"
#include "tools/iqe-export/convert.h"
#include "tools/iqe-export/warning_fold.h"

namespace iqe_export {

int ExportDocument(Conversion& c, const std::vector<uint8_t>* anim, hostsim::TextSink& sink) {
  const std::function<void(const std::string&)> print = c.host.onLog;
  std::vector<std::string> log;
  c.host.onLog = [&log](const std::string& text) { log.push_back(text); };
  const bool exported = c.host.ExportModel(".iqe", *c.model, anim, sink);
  c.host.onLog = print;
  if (print) {
    for (const std::string& line : FoldRepeated(log)) print(line);
  }
  // The host answers a table call it had no memory for as a failure, which
  // the plug-in may take in its stride (no frames); the document would
  // then lack what the user asked for.
  if (c.host.outOfMemory) return Fail("the export ran out of memory", common::kExitOutOfMemory);
  if (!exported) return Fail("the plug-in refused the export", common::kExitRefused);
  return common::kExitSuccess;
}

}  // namespace iqe_export
