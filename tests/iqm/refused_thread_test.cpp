// Where the system refuses a new thread, the work meant for it runs on the
// calling thread: the tools write the same file with the same messages,
// instead of ending on the uncaught failure (exit code 134).
#include <gtest/gtest.h>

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

// One joint that moves along x for `frames` frames, skinning one triangle:
// enough frames that their bounds are shared out among threads.
[[maybe_unused]] std::string LongAnimation(int frames) {
  std::string text =
      "# Inter-Quake Export\n"
      "joint \"root\" -1\n\tpq 0 0 0  0 0 0 1\n"
      "mesh \"m\"\n"
      "vp 0 0 0\n\tvb 0 1\nvp 1 0 0\n\tvb 0 1\nvp 0 1 0\n\tvb 0 1\n"
      "fm 0 1 2\n"
      "animation \"slide\"\n\tframerate 30\n";
  for (int f = 0; f < frames; ++f) text += "frame\n\tpq " + std::to_string(f) + " 0 0  0 0 0 1\n";
  return text;
}

TEST(RefusedThread, TheWorkRunsOnTheCallingThreadAndWritesTheSameFile) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows preloads no library into a program (LD_PRELOAD)";
#else
  const fs::path folder = test_support::FreshTestFolder("refused_thread");
  const std::string input = (folder / "slide.iqe").string();
  std::ofstream(input, std::ios::binary) << LongAnimation(4096);
  const std::string out = (folder / "out.iqm").string();
  std::vector<std::string> commands = {Quoted(KESTROVE_COMPILE_TOOL_PATH) + " " + Quoted(out) +
                                       " " + Quoted(input)};
#if defined(KESTROVE_TEST_MODELS)
  commands.push_back(Quoted(KESTROVE_TOOL_PATH) + " -o " + Quoted(out) + " " +
                     Quoted(std::string(KESTROVE_TEST_MODELS) + "/BVH/01_01.bvh"));
#endif
  for (const std::string& command : commands) {
    const ToolRun threaded = test_support::RunShellCommand(command);
    ASSERT_EQ(threaded.exitCode(), 0) << command << "\n" << threaded.output;
    const std::string expected = ReadFile(out);
    ASSERT_GT(expected.size(), 4096u) << command;
    fs::remove(out);
    const ToolRun alone = test_support::RunShellCommand(
        "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + Quoted(KESTROVE_NO_THREADS_LIBRARY) +
        " " + command);
    EXPECT_EQ(alone.exitCode(), 0) << command << "\n" << alone.output;
    EXPECT_EQ(alone.output, threaded.output) << command;
    EXPECT_TRUE(ReadFile(out) == expected) << command;
    fs::remove(out);
  }
  fs::remove_all(folder);
#endif
}

}  // namespace
