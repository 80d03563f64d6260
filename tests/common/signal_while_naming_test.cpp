// SIGINT and SIGTERM never leave a temporary file, even when they arrive
// while the file is being given its name: a preloaded library sends the
// signal from inside the call that makes the name, the name made and not yet
// known to the tool, to the tool or to its whole process group.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::ToolRun;

[[maybe_unused]] std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

const std::string kFigure = std::string(KESTROVE_FIXTURES) + "/figure.iqe";

[[maybe_unused]] std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

struct Case {
  const char* name;
  const char* target;   // in the test's folder; it holds "old\n" first
  std::string command;  // TARGET stands for the target's path
  bool endsBySignal;    // else the drawing's child ends by it, and the tool says so
};

TEST(SignalWhileNaming, LeavesNoTemporaryFileAndTheTargetAsItWas) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows preloads no library into a program (LD_PRELOAD)";
#else
  const fs::path folder = test_support::FreshTestFolder("signal_naming");
  const Case cases[] = {
      {"a document, linked into place", "out.iqe",
       Quoted(KESTROVE_TOOL_PATH) + " --sample -o TARGET", true},
      {"a document, created by name", "out.iqe",
       "KESTROVE_TEST_NAMED_TEMPORARY=1 " + Quoted(KESTROVE_HOOKED_TOOL_PATH) +
           " --sample -o TARGET",
       true},
      {"an IQM file", "out.iqm", Quoted(KESTROVE_COMPILE_TOOL_PATH) + " TARGET " + Quoted(kFigure),
       true},
      {"a picture, drawn in a child", "out.png",
       Quoted(KESTROVE_CHECK_TOOL_PATH) + " " + Quoted(kFigure) + " --png TARGET", false},
      // The tool and its child in a process group of their own, which the
      // child signals whole: the tool waits for the child to clean up.
      {"a picture, drawn in a child, the process group signalled", "out.png",
       "KESTROVE_SIGNAL_GROUP=1 setsid -w " + Quoted(KESTROVE_CHECK_TOOL_PATH) + " " +
           Quoted(kFigure) + " --png TARGET",
       true},
  };
  for (const int signal : {SIGINT, SIGTERM}) {
    for (const Case& c : cases) {
      const fs::path target = folder / c.target;
      std::ofstream(target, std::ios::binary) << "old\n";
      std::string command = c.command;
      command.replace(command.find("TARGET"), 6, Quoted(target.string()));
      const ToolRun run = test_support::RunShellCommand(
          "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" +
          Quoted(KESTROVE_SIGNAL_WHILE_NAMING_LIBRARY) +
          " KESTROVE_SIGNAL_WHILE_NAMING=" + std::to_string(signal) + " " + command);
      const std::string what = std::string(c.name) + ", signal " + std::to_string(signal);
      if (c.endsBySignal) {
        EXPECT_TRUE(run.endedBySignal()) << what << ": " << run.output;
      } else {
        EXPECT_EQ(run.exitCode(), 5) << what << ": " << run.output;
        EXPECT_NE(run.output.find("iqe-check: cannot draw " + target.string() +
                                  ": it crashed (signal " + std::to_string(signal) + ")\n"),
                  std::string::npos)
            << what << ": " << run.output;
      }
      EXPECT_EQ(Entries(folder), std::vector<std::string>{c.target}) << what;
      EXPECT_EQ(ReadFile(target.string()), "old\n") << what;
      fs::remove(target);
    }
  }
  fs::remove_all(folder);
#endif
}

}  // namespace
