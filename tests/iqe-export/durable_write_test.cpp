// The steps that make a document durable, as a preloaded library logs them:
// the disk's write-back started as the blocks go out, one sync of the file
// before the rename, and the folder's sync after it, the one that makes the
// rename durable.
#include <gtest/gtest.h>

#include <string>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/tool_run.h"

namespace {

using test_support::ModelPath;
using test_support::ReadFile;
using test_support::ToolRun;

[[maybe_unused]] std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

class DurableWrite : public test_support::ToolFolder {};

// 01_03.bvh gives a document of 19 MB, several steps of write-back.
TEST_F(DurableWrite, StartsTheWriteBackAsItWritesAndSyncsTheFolderOnceAfterTheRename) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows preloads no library into a program (LD_PRELOAD)";
#else
  const std::string log = (folder_ / "sync.log").string();
  const ToolRun run = test_support::RunShellCommand(
      "cd " + Quoted(folder_.string()) + " && KESTROVE_SYNC_LOG=" + Quoted(log) +
      " ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + Quoted(KESTROVE_SYNC_LOG_LIBRARY) +
      " " + Quoted(KESTROVE_TOOL_PATH) + " " + Quoted(ModelPath("BVH/01_03.bvh")) + " -o out.iqe");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  const std::string steps = ReadFile(log);
  const std::string writeBack = "sync_file_range write\n";
  size_t started = 0;
  size_t at = 0;
  while (steps.compare(at, writeBack.size(), writeBack) == 0) {
    ++started;
    at += writeBack.size();
  }
  EXPECT_GE(started, 3u) << steps;
  EXPECT_EQ(steps.substr(at), "fsync file\nrename\nfsync folder\n") << steps;
#endif
}

}  // namespace
