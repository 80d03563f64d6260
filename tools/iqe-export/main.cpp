// iqe-export: exports a model to an .iqe file through the Kestrove plug-in,
// with the stand-in host playing Vexmor's part.
#include <cstdio>
#include <new>
#include <string>

#include "tools/common/exit_codes.h"
#include "tools/common/native_path.h"
#include "tools/common/signal_cleanup.h"
#include "tools/iqe-export/batch.h"
#include "tools/iqe-export/convert.h"
#include "tools/iqe-export/import_child.h"
#include "tools/iqe-export/options.h"
#include "tools/iqe-export/plugin_path.h"
#include "tools/iqe-export/test_hooks.h"
#include "tools/picture/contained_drawing.h"

int main(int argc, char** argv) {
  common::TakeUnicodeCommandLine(argc, argv);
  iqe_export::TakeChildArguments(argc, argv);
  iqe_export::Settings settings;
  std::string error;
  // The usage goes where --help puts it: every line on standard error
  // begins with the tool's name.
  if (argc <= 1) {
    std::fputs(iqe_export::Usage().c_str(), stdout);
    return common::kExitUsage;
  }
  if (!iqe_export::ParseOptions(argc, argv, settings, error))
    return iqe_export::Fail(error + " (see --help)", common::kExitUsage);
  if (settings.help) {
    std::fputs(iqe_export::Usage().c_str(), stdout);
    return common::kExitSuccess;
  }
  settings.testHooks = iqe_export::TestHooksOfThisBuild();
  if (settings.plugin.empty()) settings.plugin = iqe_export::PluginBesideTool(argv[0]);
  if (settings.version) return iqe_export::PrintVersion(settings, KESTROVE_VERSION);
  if (settings.limits.maxMemoryBytes == 0)
    settings.limits.maxMemoryBytes = iqe_export::HalfOfPhysicalMemory();
  common::CleanUpOnSignals();
  if (picture::IsDrawingChild() && settings.png) return iqe_export::DrawForParent(settings);
  try {
    if (settings.sample) return iqe_export::ExportBuiltInFigure(settings);
    if (settings.IsBatch()) return iqe_export::ExportModels(settings);
    return iqe_export::ExportModelFile(settings);
  } catch (const std::bad_alloc&) {
    return iqe_export::Fail("out of memory", common::kExitFailure);
  }
}
