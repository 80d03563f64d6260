// iqe-compile: compiles IQE documents, from the plug-in or any other writer,
// into one IQM file with every input's animations.
#include <cstdio>
#include <new>
#include <string>

#include "tools/common/exit_codes.h"
#include "tools/common/native_path.h"
#include "tools/common/signal_cleanup.h"
#include "tools/common/terminal_text.h"
#include "tools/iqe-compile/compile_files.h"
#include "tools/iqe-compile/options.h"

// Reads the settings from the command line, answers --help or --version on standard output, and
// otherwise leaves the work to CompileFiles, whose result becomes the exit code. The command line
// is taken over before parsing, because ParseOptions works on argc and argv. Signal cleanup is set
// up only once there is something to compile, and running out of memory there ends in
// kExitFailure.
int main(int argc, char** argv) {
  common::TakeUnicodeCommandLine(argc, argv);
  iqe_compile::Settings settings;
  std::string error;
  if (!iqe_compile::ParseOptions(argc, argv, settings, error)) {
    std::fprintf(stderr, "iqe-compile: %s (see --help)\n", common::TerminalText(error).c_str());
    return common::kExitUsage;
  }
  if (settings.help) {
    std::fputs(iqe_compile::Usage().c_str(), stdout);
    return common::kExitSuccess;
  }
  if (settings.version) {
    std::printf("iqe-compile %s\n", KESTROVE_VERSION);
    return common::kExitSuccess;
  }
  common::CleanUpOnSignals();
  try {
    return iqe_compile::CompileFiles(settings, KESTROVE_VERSION);
  } catch (const std::bad_alloc&) {
    std::fputs("iqe-compile: out of memory\n", stderr);
    return common::kExitFailure;
  }
}
