// The iqe-export tool, run as a user runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/document_text.h"
#include "tests/support/iqe_reader.h"
#include "tests/support/tool_run.h"

namespace {

using test_support::ReadFile;
using test_support::ToolRun;

ToolRun RunTool(const std::string& arguments) {
  return test_support::RunShellCommand(std::string("\"") + KESTROVE_TOOL_PATH + "\" --sample " +
                                       arguments);
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

size_t CountLinesStartingWith(const std::string& text, const std::string& prefix) {
  size_t count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0;
  return count;
}

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "kestrove_" + std::to_string(::getpid()) + "_" + name;
}

TEST(SampleTool, WritesTheSkinnedAnimatedSample) {
  const std::string path = TempPath("sample.iqe");
  const ToolRun run = RunTool("-o \"" + path + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string document = ReadFile(path);
  EXPECT_EQ(document.rfind(test_support::kHeaderLine, 0), 0u);
  EXPECT_EQ(CountLinesStartingWith(document, "joint "), 5u);
  EXPECT_EQ(CountLinesStartingWith(document, "mesh "), 2u);
  EXPECT_EQ(CountLinesStartingWith(document, "frame"), 12u);
  EXPECT_NE(document.find("\tmaterial \"skin\"\n"), std::string::npos);
  EXPECT_NE(document.find("\tmaterial \"felt\"\n"), std::string::npos);
  EXPECT_NE(document.find("\tvb 0 0.750000 1 0.250000 "), std::string::npos);
  EXPECT_EQ(run.output, test_support::SampleWroteLine(path, document.size()) +
                            test_support::SampleCommandLine(path));
  EXPECT_FALSE(Exists(path + ".partial"));
  std::remove(path.c_str());
}

// The sample's every number is written out in its source, so that no build's
// C library can change a bit of it: linux-x64, linux-x86 and win32 write
// this one document.
TEST(SampleTool, IsTheSameDocumentOnEveryBuild) {
  const std::string path = TempPath("golden.iqe");
  const ToolRun run = RunTool("-o \"" + path + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string golden = ReadFile(std::string(KESTROVE_FIXTURES) + "/sample.iqe");
  ASSERT_FALSE(golden.empty());
  EXPECT_TRUE(ReadFile(path) == golden) << "differs from tests/fixtures/sample.iqe";
  std::remove(path.c_str());
}

// Seen from the side its normals face, every face of the sample turns
// clockwise, as IQE's readers take front faces.
TEST(SampleTool, FacesAreClockwiseSeenFromTheirNormals) {
  const std::string path = TempPath("wound.iqe");
  ASSERT_EQ(RunTool("-o \"" + path + "\"").status, 0);
  iqe_reader::Document document;
  std::string error;
  ASSERT_TRUE(iqe_reader::Parse(ReadFile(path), document, error)) << error;
  std::remove(path.c_str());
  size_t faces = 0;
  for (const iqe_reader::Mesh& mesh : document.meshes) {
    for (const auto& triangle : mesh.triangles) {
      const auto& a = mesh.vertices[triangle[0]];
      const auto& b = mesh.vertices[triangle[1]];
      const auto& c = mesh.vertices[triangle[2]];
      float u[3], v[3];
      for (int k = 0; k < 3; ++k) {
        u[k] = b.position[k] - a.position[k];
        v[k] = c.position[k] - a.position[k];
      }
      const float turn[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
      const float facing = turn[0] * a.normal[0] + turn[1] * a.normal[1] + turn[2] * a.normal[2];
      EXPECT_LT(facing, 0) << mesh.name << " face " << triangle[0] << " " << triangle[1] << " "
                           << triangle[2];
      ++faces;
    }
  }
  EXPECT_EQ(faces, 7u);
}

TEST(SampleTool, FailuresSayWhyAndLeaveNoFile) {
  const std::string path = TempPath("missing-dir/sample.iqe");
  ToolRun run = RunTool("-o \"" + path + "\"");
  EXPECT_EQ(run.exitCode(), 5);
  EXPECT_EQ(run.output, "iqe-export: cannot write " + path + ": No such file or directory\n");
  EXPECT_FALSE(Exists(path));

  run = RunTool("--plugin /nonexistent/kestrove.so -o \"" + TempPath("x.iqe") + "\"");
  EXPECT_EQ(run.exitCode(), 1);
  EXPECT_NE(run.output.find("/nonexistent/kestrove.so"), std::string::npos) << run.output;
  EXPECT_FALSE(Exists(TempPath("x.iqe")));

  run = RunTool("--bogus");
  EXPECT_EQ(run.exitCode(), 2);
  EXPECT_EQ(run.output, "iqe-export: unknown option: --bogus (see --help)\n");
}

// The ranges, as the usage error states them (an independent copy of the
// tool's limits): a millisecond to a year, a megabyte to the address space.
const std::string kTimeoutRange = "--timeout takes seconds from 0.001 to 31536000 (a year), not ";
const std::string kMemoryRange = std::string("--max-memory takes MB from 1 to ") +
                                 (sizeof(void*) >= 8 ? "17592186044416" : "4096") +
                                 " (the address space), not ";

// Outside the range, or past what a conversion to nanoseconds or bytes can
// hold, a limit is a usage error, never a silent default or an overflow (the
// sanitizer build runs these too).
TEST(SampleTool, LimitsOutsideTheirRangeAreUsageErrors) {
  const std::string path = TempPath("limits.iqe");
  for (const std::string value : {"1e10", "0", "0.0009", "-5", "nan", "inf", "1e-400", "5s", ""}) {
    const ToolRun run = RunTool("--timeout \"" + value + "\" -o \"" + path + "\"");
    EXPECT_EQ(run.exitCode(), 2) << value;
    EXPECT_EQ(run.output, "iqe-export: " + kTimeoutRange + value + " (see --help)\n");
  }
  for (const std::string value : {"1e300", "0.5", "0", "-1", "nan", "inf", "1e20", "lots"}) {
    const ToolRun run = RunTool("--max-memory \"" + value + "\" -o \"" + path + "\"");
    EXPECT_EQ(run.exitCode(), 2) << value;
    EXPECT_EQ(run.output, "iqe-export: " + kMemoryRange + value + " (see --help)\n");
  }
  EXPECT_FALSE(Exists(path));
}

TEST(SampleTool, LimitsAtTheEdgesOfTheirRangeAreTaken) {
  const std::string path = TempPath("edges.iqe");
  for (const std::string limits :
       {"--timeout 0.001", "--timeout 31536000", "--max-memory 1",
        sizeof(void*) >= 8 ? "--max-memory 17592186044416" : "--max-memory 4096"}) {
    const ToolRun run = RunTool(limits + " -o \"" + path + "\"");
    EXPECT_EQ(run.exitCode(), 0) << limits << ": " << run.output;
    EXPECT_EQ(run.output, test_support::SampleWroteLine(path, ReadFile(path).size()) +
                              test_support::SampleCommandLine(path));
  }
  std::remove(path.c_str());
}

TEST(SampleTool, APictureOverTheDocumentIsRefusedBeforeAnyWork) {
  const std::string path = TempPath("twice.iqe");
  const std::string link = TempPath("twice.png");
  // Named as the document, the picture is refused for its name first.
  const ToolRun named = RunTool("-o \"" + path + "\" --png \"" + path + "\"");
  EXPECT_EQ(named.exitCode(), 2);
  EXPECT_EQ(named.output, "iqe-export: --png " + path + ": the picture is a PNG (name it " + link +
                              ") (see --help)\n");
  EXPECT_FALSE(Exists(path));
#if defined(_WIN32)
  GTEST_SKIP() << "a link on Windows needs a privilege the tests do not have";
#else
  // A PNG's name that links to the document reaches it all the same.
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  const ToolRun linked = RunTool("-o \"" + path + "\" --png \"" + link + "\"");
  std::remove(link.c_str());
  EXPECT_EQ(linked.exitCode(), 2);
  EXPECT_EQ(linked.output, "iqe-export: --png " + link + " would write over -o " + path + "\n");
  EXPECT_FALSE(Exists(path));
#endif
}

TEST(SampleTool, HelpListsTheOptions) {
  const ToolRun run = RunTool("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"-o PATH", "--plugin PATH", "--help"}) {
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
  }
}

}  // namespace
