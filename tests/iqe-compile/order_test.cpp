// iqe-compile's order of each mesh as a user sees it: the bytes with
// --keep-order, what -v says, and what iqe-check reports of the input and
// of the file written either way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/tool_run.h"

namespace {

using test_support::ReadFile;
using test_support::ToolRun;

const std::string kFixtures = KESTROVE_FIXTURES;

std::string Quote(const std::string& path) { return "\"" + path + "\""; }

ToolRun RunTool(const char* tool, const std::string& arguments) {
  return test_support::RunShellCommand(Quote(tool) + " " + arguments);
}

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "kestrove_compile_order_" + std::to_string(::getpid()) + "_" + name;
}

// --keep-order writes the figure as the versions before the cache order
// did, kept as tests/fixtures/figure_document_order.iqm.
TEST(CompileOrder, KeepOrderWritesTheBytesEarlierVersionsWrote) {
  const std::string out = TempPath("kept.iqm");
  const ToolRun run = RunTool(KESTROVE_COMPILE_TOOL_PATH,
                              Quote(out) + " --keep-order " + Quote(kFixtures + "/figure.iqe"));
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_EQ(run.output, "iqe-compile: wrote " + out +
                            ": 2 meshes, 16 vertices, 24 triangles, 3 joints, 1 animation, 5 "
                            "frames, 2336 bytes\n");
  EXPECT_TRUE(ReadFile(out) == ReadFile(kFixtures + "/figure_document_order.iqm"))
      << "the IQM bytes differ from tests/fixtures/figure_document_order.iqm";
  std::remove(out.c_str());
}

// A square of two triangles, and between them one that uses vertex 1 twice.
const char* const kStrip =
    "# Inter-Quake Export\n"
    "joint \"root\" -1\n"
    "pq 0 0 0  0 0 0 1\n"
    "mesh \"strip\"\n"
    "material \"paint\"\n"
    "vp 0 0 0\nvb 0 1\nvp 1 0 0\nvb 0 1\nvp 0 1 0\nvb 0 1\nvp 1 1 0\nvb 0 1\n"
    "fm 0 2 1\n"
    "fm 1 1 3\n"
    "fm 1 2 3\n";

std::string Report(const std::string& path, size_t triangles, const std::string& meshTail) {
  const std::string counts = std::to_string(triangles) + " triangles";
  return path + ": 1 mesh, 4 vertices, " + counts + ", 1 joint, 0 animations, 0 frames\n" +
         "  mesh \"strip\", material \"paint\": 4 vertices, " + counts + meshTail + "\n" +
         "  bounds in the base pose: (0, 0, 0) to (1, 1, 0), size 1 x 1 x 0\n" + path +
         ": 0 errors, 0 warnings\n";
}

// The triangle is counted in the input's report, dropped from the file and
// said under -v; with --keep-order it stays, and the file's report counts it.
TEST(CompileOrder, ATriangleThatUsesOneVertexTwiceIsDroppedAndSaid) {
  const std::string input = TempPath("strip.iqe");
  std::ofstream(input, std::ios::binary) << kStrip;
  const std::string out = TempPath("strip.iqm");
  const ToolRun inputReport = RunTool(KESTROVE_CHECK_TOOL_PATH, Quote(input));
  EXPECT_EQ(inputReport.exitCode(), 0);
  EXPECT_EQ(inputReport.output, Report(input, 3, " (1 uses one vertex twice)"));

  const ToolRun ordered = RunTool(KESTROVE_COMPILE_TOOL_PATH, Quote(out) + " -v " + Quote(input));
  EXPECT_EQ(ordered.exitCode(), 0);
  EXPECT_EQ(ordered.output,
            "iqe-compile: mesh \"strip\": 1 triangle that uses one vertex twice dropped; 1.333 "
            "vertex cache misses per triangle in the document's order, 2.000 as written\n"
            "iqe-compile: wrote " +
                out +
                ": 1 mesh, 4 vertices, 2 triangles, 1 joint, 0 animations, 0 frames, 676 "
                "bytes\n");
  const ToolRun orderedReport = RunTool(KESTROVE_CHECK_TOOL_PATH, Quote(out));
  EXPECT_EQ(orderedReport.exitCode(), 0);
  EXPECT_EQ(orderedReport.output, Report(out, 2, ", 2.000 vertex cache misses per triangle"));

  const ToolRun kept =
      RunTool(KESTROVE_COMPILE_TOOL_PATH, Quote(out) + " --keep-order --verbose " + Quote(input));
  EXPECT_EQ(kept.exitCode(), 0);
  EXPECT_EQ(kept.output, "iqe-compile: wrote " + out +
                             ": 1 mesh, 4 vertices, 3 triangles, 1 joint, 0 animations, 0 "
                             "frames, 700 bytes\n");
  const ToolRun keptReport = RunTool(KESTROVE_CHECK_TOOL_PATH, Quote(out));
  EXPECT_EQ(keptReport.exitCode(), 0);
  EXPECT_EQ(keptReport.output,
            Report(out, 3, " (1 uses one vertex twice), 1.333 vertex cache misses per triangle"));
  std::remove(input.c_str());
  std::remove(out.c_str());
}

}  // namespace
