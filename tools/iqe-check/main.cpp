// iqe-check: reads an IQE document as the format's readers do, reports what
// it holds and what is wrong with it, and draws it.
#include <cstdio>
#include <string>

#include "tools/common/contained_run.h"
#include "tools/common/exit_codes.h"
#include "tools/common/native_path.h"
#include "tools/common/terminal_text.h"
#include "tools/iqe-check/check_files.h"
#include "tools/iqe-check/options.h"

int main(int argc, char** argv) {
  common::TakeUnicodeCommandLine(argc, argv);
  common::TakeChildArguments(argc, argv);
  iqe_check::Settings settings;
  std::string error;
  if (!iqe_check::ParseOptions(argc, argv, settings, error)) {
    std::fprintf(stderr, "iqe-check: %s (see --help)\n", common::TerminalText(error).c_str());
    return common::kExitUsage;
  }
  if (settings.help) {
    std::fputs(iqe_check::Usage().c_str(), stdout);
    return common::kExitSuccess;
  }
  if (settings.version) {
    std::printf("iqe-check %s\n", KESTROVE_VERSION);
    return common::kExitSuccess;
  }
  return iqe_check::CheckFiles(settings);
}
