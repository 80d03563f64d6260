// iqe-compile as the format's own compiler behaves: an input's options for
// its one animation, faces across meshes, the comment carried over, an
// unnamed animation named for its input, framerates warned of or refused,
// several --scale multiplied, and every warning in one voice.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"
#include "tests/support/tool_run.h"
#include "tools/iqm/reader.h"

namespace {

using test_support::ReadFile;
using test_support::ToolRun;

// Compiles small IQE documents with iqe-compile and checks the result twice: by the tool's exact
// output, and by reading the written IQM back with iqm::ReadIqm. Model and Animation put the
// documents together, and Compile runs the tool with the output first, then options, then the
// input they apply to. Most expectations sit in a table of WayCase values that one parameterized
// test goes through; faces across meshes, the comment and repeated scales have tests of their own,
// because they look at other parts of the model. Each test works in a folder from FreshTestFolder.
std::string Quote(const std::string& path) { return "\"" + path + "\""; }

// The arguments go to the shell unchanged, so callers quote the paths in them.
ToolRun Compile(const std::string& arguments) {
  return test_support::RunShellCommand(Quote(KESTROVE_COMPILE_TOOL_PATH) + " " + arguments);
}

// A joint and one triangle (lines 1 to 11), then `rest` from line 12 on.
std::string Model(const std::string& rest) {
  return "# Inter-Quake Export\njoint \"root\" -1\npq 0 0 0  0 0 0 1\nmesh m\n"
         "vp 0 0 0\nvb 0 1\nvp 2 0 0\nvb 0 1\nvp 0 1 0\nvb 0 1\nfm 0 1 2\n" +
         rest;
}

// An empty name gives a bare `animation`, and an empty framerate leaves its line out, which is a
// different input from "0". The single frame has one pq because Model has one joint.
std::string Animation(const std::string& name, const std::string& framerate) {
  return "animation" + (name.empty() ? std::string() : " \"" + name + "\"") + "\n" +
         (framerate.empty() ? std::string() : "framerate " + framerate + "\n") +
         "frame\npq 0 0 0  0 0 0 1\n";
}

struct WayCase {
  const char* name;
  std::string input;      // written as walk.iqe
  std::string arguments;  // before the input
  // 0 when a file is written, warnings or not; 4 when an error in the input stops the compiler.
  int exitCode;
  // The output, "IN" for the input's path and "OUT" for the file's.
  std::string output;
  // The animations as the file holds them: "NAME FRAMES FRAMERATE".
  std::vector<std::string> animations;
};

// GoogleTest finds this by its parameter's type and prints the case's name; otherwise it would
// print the raw bytes of the struct.
void PrintTo(const WayCase& c, std::ostream* os) { *os << c.name; }

// Goes on after the inserted text, so a path that itself contains `what` does not make it loop.
// `what` must not be empty.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
  return text;
}

class CompilerWay : public ::testing::TestWithParam<WayCase> {};

TEST_P(CompilerWay, IsTheFormatsCompilers) {
  const std::filesystem::path folder = test_support::FreshTestFolder("compile_way");
  // The name matters: an unnamed animation is called after the input's stem, so the table expects
  // "walk" and "walk_2".
  const std::string in = (folder / "walk.iqe").string();
  const std::string out = (folder / "out.iqm").string();
  std::ofstream(in, std::ios::binary) << GetParam().input;
  const ToolRun run = Compile(Quote(out) + " " + GetParam().arguments + " " + Quote(in));
  EXPECT_EQ(run.exitCode(), GetParam().exitCode) << run.output;
  // IN is replaced first and OUT second, so the folder's path must not contain OUT, and the
  // expected texts may use either word in capitals only as a placeholder.
  EXPECT_EQ(run.output, Replaced(Replaced(GetParam().output, "IN", in), "OUT", out));
  const std::string bytes = ReadFile(out);
  const iqm::ReadResult read =
      iqm::ReadIqm(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::vector<std::string> animations;
  for (const iqm::AnimationRecord& animation : read.model.animations) {
    // The rate is cut to a whole number to keep the expected strings short, so a case with a
    // fractional rate would not be told apart here.
    animations.push_back(animation.name + " " + std::to_string(animation.frameCount) + " " +
                         std::to_string(int(animation.framerate)));
  }
  // The refused case expects an empty list: no animation may come back from a file that was not to
  // be written.
  EXPECT_EQ(animations, GetParam().animations);
}

// Stops before the size, which each case adds because it depends on the names: 648 bytes with "a"
// or "run", 652 with "walk".
const std::string kWrote1 =
    "iqe-compile: wrote OUT: 1 mesh, 3 vertices, 1 triangle, 1 joint, 1 animation, 1 frame, ";

INSTANTIATE_TEST_SUITE_P(
    CompileTool, CompilerWay,
    ::testing::Values(
        WayCase{"OptionsForTheOneAnimation",
                Model(Animation("a", "10")),
                "--name run --fps 30",
                0,
                kWrote1 + "648 bytes\n",
                {"run 1 30"}},
        WayCase{"OptionsLeaveSeveralAnimationsAsTheyAre",
                Model(Animation("a", "10") + Animation("b", "20")),
                "--name run --fps 30 --loop",
                0,
                "iqe-compile: IN: warning: 2 animations, and --name, --fps and --loop apply to "
                "an input of one animation: each keeps its own name, rate, loop and frames\n"
                "iqe-compile: wrote OUT: 1 mesh, 3 vertices, 1 triangle, 1 joint, 2 animations, "
                "2 frames, 700 bytes\n",
                {"a 1 10", "b 1 20"}},
        // Applied, --start 1 would keep no frame of these one-frame
        // animations and be refused.
        WayCase{"AFrameRangeLeavesSeveralAnimationsWhole",
                Model(Animation("a", "10") + Animation("b", "20")),
                "--start 1",
                0,
                "iqe-compile: IN: warning: 2 animations, and --start applies to an input of one "
                "animation: each keeps its own name, rate, loop and frames\n"
                "iqe-compile: wrote OUT: 1 mesh, 3 vertices, 1 triangle, 1 joint, 2 animations, "
                "2 frames, 700 bytes\n",
                {"a 1 10", "b 1 20"}},
        WayCase{"AnUnnamedAnimationTakesTheStem",
                Model(Animation("", "10")),
                "",
                0,
                kWrote1 + "652 bytes\n",
                {"walk 1 10"}},
        WayCase{"TwoUnnamedAnimationsTakeTheStemAndANumber",
                Model(Animation("", "10") + Animation("", "10")),
                "",
                0,
                "iqe-compile: wrote OUT: 1 mesh, 3 vertices, 1 triangle, 1 joint, 2 animations, "
                "2 frames, 708 bytes\n",
                {"walk 1 10", "walk_2 1 10"}},
        // The plug-in's own documents: no name, framerate 0.
        WayCase{"FramerateZeroNamesFps",
                Model(Animation("", "0")),
                "",
                0,
                "iqe-compile: IN:12: warning: animation \"walk\" has framerate 0: engines play it "
                "at whatever rate they assume; give its rate with --fps N before the input\n" +
                    kWrote1 + "652 bytes\n",
                {"walk 1 0"}},
        WayCase{"NoFramerateIsFramerateZero",
                Model(Animation("a", "")),
                "",
                0,
                "iqe-compile: IN:12: warning: animation \"a\" has framerate 0: engines play it at "
                "whatever rate they assume; give its rate with --fps N before the input\n" +
                    kWrote1 + "648 bytes\n",
                {"a 1 0"}},
        WayCase{"FramerateZeroWithFps",
                Model(Animation("a", "0")),
                "--fps 25",
                0,
                kWrote1 + "648 bytes\n",
                {"a 1 25"}},
        WayCase{"FramerateBelowZeroIsRefused",
                Model(Animation("a", "-5")),
                "",
                4,
                "iqe-compile: IN:13: error: framerate -5 is below 0: no reader plays frames at it\n"
                "iqe-compile: IN: 1 error; nothing is written\n",
                {}},
        WayCase{"TheCheckersWarningsInOneVoice",
                Model("mesh empty\nvp 0 0 0\n" + Animation("a", "10")),
                "",
                0,
                // The input's warning at its line, the file's without one.
                "iqe-compile: IN:12: warning: mesh \"empty\" has no triangles\n"
                "iqe-compile: OUT: warning: 1 vertex is bound to no joint; IQM binds every "
                "vertex, so they follow joint \"root\"\n"
                "iqe-compile: wrote OUT: 2 meshes, 4 vertices, 1 triangle, 1 joint, 1 animation, "
                "1 frame, 724 bytes\n",
                {"a 1 10"}}));

// Faces of one mesh on another's vertices, which `fa` numbers across the
// file: the vertices are copied into the face's mesh, each once.  In the
// document's order (--keep-order), which the vertex numbers below follow.
TEST(CompileTool, FacesAcrossMeshesCompileOnCopiedVertices) {
  const std::filesystem::path folder = test_support::FreshTestFolder("compile_fa");
  const std::string in = (folder / "fa.iqe").string();
  const std::string out = (folder / "fa.iqm").string();
  // Across the file, mesh a has vertices 0 to 2 and mesh b has 3 and 4. `fa 1 3 4` copies a's
  // vertex 1 into b as number 5, `fa 3 4 2` copies vertex 2 as number 6, and `fa 4 1 3` uses 5
  // again. That makes 3 + 4 = 7 vertices in all.
  std::ofstream(in, std::ios::binary)
      << "# Inter-Quake Export\njoint \"root\" -1\npq 0 0 0  0 0 0 1\n"
         "mesh a\nvp 0 0 0\nvt 0 0\nvb 0 1\nvp 1 0 0\nvt 0.25 0\nvb 0 1\nvp 0 1 0\nvt 0.5 0\n"
         "vb 0 1\nfm 0 1 2\n"
         "mesh b\nvp 5 0 0\nvt 0.75 0\nvb 0 1\nvp 6 0 0\nvt 1 0\nvb 0 1\n"
         "fa 1 3 4\nfa 3 4 2\nfa 4 1 3\n";
  const ToolRun run = Compile(Quote(out) + " --keep-order " + Quote(in));
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_EQ(run.output, "iqe-compile: wrote " + out +
                            ": 2 meshes, 7 vertices, 4 triangles, 1 joint, 0 animations, 0 "
                            "frames, 960 bytes\n");
  const std::string bytes = ReadFile(out);
  const iqm::ReadResult read =
      iqm::ReadIqm(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  EXPECT_EQ(read.result.findings.Errors(), 0u);
  // Has to stop the test if it fails, as the lines below index the second mesh.
  ASSERT_EQ(read.model.meshes.size(), 2u);
  EXPECT_EQ(read.model.meshes[1].firstVertex, 3u);
  EXPECT_EQ(read.model.meshes[1].vertexCount, 4u);  // its own two, then a's 1 and 2
  const std::vector<iqm::Float3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0},
                                              {6, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(read.model.positions, positions);
  // Every vertex of the document has its own texture coordinate, so entries 5 and 6 show which
  // vertices were copied and that the copies took more than their position along. Quarters are
  // exact in a float, so they can be compared with ==.
  const std::vector<std::array<float, 2>> texcoords = {{0, 0}, {0.25f, 0}, {0.5f, 0}, {0.75f, 0},
                                                       {1, 0}, {0.25f, 0}, {0.5f, 0}};
  EXPECT_EQ(read.model.texcoords, texcoords);
  // The order of corners within each face is kept, and only the numbers of a's vertices change: 1
  // to 5 and 2 to 6.
  const std::vector<iqm::Triangle> triangles = {{0, 1, 2}, {5, 3, 4}, {3, 4, 6}, {4, 5, 3}};
  EXPECT_EQ(read.model.triangles, triangles);
}

// Everything after `comment` goes into the file's comment as it stands;
// without one, the comment names the tool.
TEST(CompileTool, CarriesTheCommentOver) {
  const std::filesystem::path folder = test_support::FreshTestFolder("compile_comment");
  const std::string in = (folder / "c.iqe").string();
  const std::string out = (folder / "c.iqm").string();
  // The comment holds a line that would be a face on vertices the mesh lacks if it were read as a
  // command, and its leading spaces and the empty line must survive.
  std::ofstream(in, std::ios::binary) << Model("comment\nmade by hand\n  fm 9 9 9\n\nend\n");
  ASSERT_EQ(Compile(Quote(out) + " " + Quote(in)).exitCode(), 0);
  std::string bytes = ReadFile(out);
  iqm::ReadResult read =
      iqm::ReadIqm(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  EXPECT_EQ(read.model.comment, "made by hand\n  fm 9 9 9\n\nend\n");
  // The same two paths are used again, so this also shows that the second compile replaces the
  // first file and its comment.
  std::ofstream(in, std::ios::binary) << Model("");
  ASSERT_EQ(Compile(Quote(out) + " " + Quote(in)).exitCode(), 0);
  bytes = ReadFile(out);
  read = iqm::ReadIqm(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  EXPECT_EQ(read.model.comment, "Written by iqe-compile " + std::string(KESTROVE_VERSION));
}

// --scale 2 --scale 3 is --scale 6, as the format's compiler has it.
TEST(CompileTool, SeveralScalesMultiply) {
  const std::filesystem::path folder = test_support::FreshTestFolder("compile_scales");
  const std::string in = (folder / "s.iqe").string();
  const std::string out = (folder / "s.iqm").string();
  std::ofstream(in, std::ios::binary) << Model(Animation("a", "10"));
  ASSERT_EQ(Compile(Quote(out) + " --scale 2 --scale 3 " + Quote(in)).exitCode(), 0);
  const std::string bytes = ReadFile(out);
  const iqm::ReadResult read =
      iqm::ReadIqm(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // Model's vertices at x = 2 and y = 1, times 2 x 3 = 6. If only the last --scale counted, they
  // would be at 6 and 3. Whole numbers this small are exact in a float.
  const std::vector<iqm::Float3> positions = {{0, 0, 0}, {12, 0, 0}, {0, 6, 0}};
  EXPECT_EQ(read.model.positions, positions);
}

}  // namespace
