/*
 * Turns a model file into a parsed IQE document by way of the importer and the plug-in loaded in a
 * simulated host, keeping the imported model and the host's log beside it for comparison.
 */
#include "tests/import/plugin_export.h"

#include <gtest/gtest.h>

#include "hostsim/host.h"
#include "tools/import/joint_scale.h"

namespace import_test {

std::string ModelPath(const std::string& relative) {
  return std::string(KESTROVE_TEST_MODELS) + "/" + relative;
}

void ExportThroughPlugin(const std::string& file, const model_import::ImportOptions& options,
                         Exported& out) {
  ExportFileThroughPlugin(ModelPath(file), options, out);
}

void ExportFileThroughPlugin(const std::string& path, const model_import::ImportOptions& options,
                             Exported& out) {
  std::string error;
  ASSERT_TRUE(model_import::ImportModelFile(path, options, out.imported, error)) << error;
  // Folding changes the imported model in place, so it has to come before the export reads it.
  if (!options.keepJointScale) model_import::FoldUniformJointScale(out.imported);
  hostsim::Host host;
  ASSERT_TRUE(host.Load(KESTROVE_PLUGIN_PATH, error)) << error;
  hostsim::MemorySink sink;
  // Borrowed from out.imported, which must stay unchanged until ExportModel returns; null when
  // nothing was sampled.
  const std::vector<uint8_t>* anim =
      out.imported.sampled.empty() ? nullptr : &out.imported.sampled.front().raw;
  ASSERT_TRUE(host.ExportModel(".iqe", out.imported.model, anim, sink));
  out.log = host.log;
  ASSERT_TRUE(iqe_reader::Parse(sink.text, out.document, error)) << error;
}

model_import::ImportOptions AtFps(std::optional<double> fps) {
  model_import::ImportOptions options;
  options.fps = fps;
  return options;
}

}  // namespace import_test
