// The file sink gathers pieces into blocks; the file must hold exactly the
// pieces in order, whatever their sizes against the block.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/sinks.h"
#include "tests/support/tool_run.h"

namespace {

// The sizes below sit around this value; if the sink's own block differs, the test still passes
// but no longer meets the block's edges.
constexpr size_t kBlock = 64 * 1024;

std::string TempPath() {
  // Named after the running test, so it must be called from inside one.
  return testing::TempDir() + "file_sink_" +
         testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
}

TEST(FileSink, PiecesOfEverySizeReachTheFileInOrder) {
  // The first two fill one block exactly; the third leaves one byte ahead of a whole block.
  const std::vector<size_t> sizes = {1, kBlock - 1, 1, kBlock, 3 * kBlock + 7, 0, 2, kBlock - 2};
  const std::string path = TempPath();
  std::string expected;
  {
    hostsim::FileSink sink(path);
    ASSERT_TRUE(sink.IsOpen());
    for (size_t i = 0; i < sizes.size(); ++i) {
      // A letter per piece, a to h, shows a swap; Write gets no length, so a piece can't hold a
      // zero byte.
      const std::string piece(sizes[i], static_cast<char>('a' + i));
      sink.Write(piece.c_str(), 0);
      expected += piece;
    }
    EXPECT_TRUE(sink.Close());
    EXPECT_EQ(sink.bytesWritten(), expected.size());
  }
  EXPECT_EQ(test_support::ReadFile(path), expected);
  std::remove(path.c_str());
}

TEST(FileSink, AFullDeviceIsNamedWhenTheSinkCloses) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no device that is always full, as /dev/full is";
#else
  hostsim::FileSink sink(std::string("/dev/full"));
  // Opening /dev/full succeeds; only writing to it fails, with ENOSPC.
  ASSERT_TRUE(sink.IsOpen());
  sink.Write("a short piece that waits in the block", 0);
  EXPECT_FALSE(sink.Close());
  EXPECT_EQ(sink.error(), ENOSPC);
#endif
}

}  // namespace
