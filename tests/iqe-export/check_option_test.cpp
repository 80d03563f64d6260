// iqe-export --check on real models: the written document checks clean and
// skins as Assimp skins the source, and a document that does not is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::ModelPath;
using test_support::ReadFile;
using test_support::ToolRun;

// Exports models with --check and reads the verdict from the printed report, mostly through
// ReportedDeviation. A parameterized suite covers sources that should agree, and two fixtures
// shift a vertex through the KESTROVE_TEST_MOVE_FIRST_VERTEX setting to show when an export is
// refused. The limit is 1e-4 of the model's size, or 1e-4 in the model's own units when that size
// is zero. A refused export exits with 4 and leaves the target file as it was, or absent.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The deviation the report gives, or -1 when it gives none.
double ReportedDeviation(const std::string& output) {
  // Accepts both "frame 0" and "frames 0, 14 and 29". The wording for a model of size zero does
  // not match and gives -1, so that test brings its own pattern.
  static const std::regex line(
      "against Assimp's skinning at frames? [0-9, and]+, the largest deviation is ([-+.e0-9]+) of "
      "the model's size");
  std::smatch match;
  return std::regex_search(output, match, line) ? std::atof(match[1].str().c_str()) : -1;
}

struct AgreementCase {
  const char* file;
  const char* comparison;  // the report's last line after "out.iqe: "; empty: a deviation
};

// GoogleTest finds this by argument type and shows the file name for a failing case instead of the
// struct's raw bytes.
void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.file; }

// WithParamInterface is used rather than TestWithParam because ToolFolder already brings in the
// test base class.
class ExportCheck : public test_support::ToolFolder,
                    public ::testing::WithParamInterface<AgreementCase> {};

TEST_P(ExportCheck, FindsNoErrorAndAgreesWithAssimpsSkinning) {
  const ToolRun run = RunTool("--check -o out.iqe " + Quoted(ModelPath(GetParam().file)));
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  // Only errors must be zero; what follows the comma is left open.
  EXPECT_NE(run.output.find("\nout.iqe: 0 errors, "), std::string::npos) << run.output;
  const std::string comparison = GetParam().comparison;
  if (comparison.empty()) {
    const double deviation = ReportedDeviation(run.output);
    // Needed beside the upper bound: the -1 of a missing report would pass the next check.
    EXPECT_GE(deviation, 0) << run.output;
    EXPECT_LT(deviation, 1e-4) << run.output;
  } else {
    EXPECT_NE(run.output.find("\nout.iqe: " + comparison + "\n"), std::string::npos) << run.output;
  }
  EXPECT_NE(run.output.find("iqe-export: wrote out.iqe: "), std::string::npos);
}

// The five animated sources must report a deviation; the duck has no animation and takes the
// fixed-text branch.
INSTANTIATE_TEST_SUITE_P(
    Models, ExportCheck,
    ::testing::Values(AgreementCase{"X/Testwuson.X", ""},
                      AgreementCase{"glTF2/simple_skin/simple_skin.gltf", ""},
                      AgreementCase{"Collada/box_nested_animation.dae", ""},
                      AgreementCase{"SMD/WusonSMD.smd", ""}, AgreementCase{"BVH/01_01.bvh", ""},
                      AgreementCase{"Collada/duck.dae",
                                    "no animation to compare with Assimp's skinning"}));

class ExportCheckFault : public test_support::ToolFolder {
 protected:
  void SetUp() override {
    ToolFolder::SetUp();
    // Stands for a file the user already has under the output name. Binary mode keeps the newline
    // as written, so the later comparison is byte for byte.
    std::ofstream(folder_ / "wuson.iqe", std::ios::binary) << "the user's earlier export\n";
  }
  // The distance is passed on as text, in the model's units, not as a share of its size.
  ToolRun RunMoved(const char* distance) const {
    return RunHookedTool(std::string("KESTROVE_TEST_MOVE_FIRST_VERTEX=") + distance,
                         "--check -o wuson.iqe " + Quoted(ModelPath("X/Testwuson.X")));
  }
};

// Testwuson's base-pose diagonal is 3.7: a vertex 0.01 off is 2.7e-3 of it.
TEST_F(ExportCheckFault, AVertexOffByMoreThanTheToleranceRefusesTheExport) {
  const ToolRun run = RunMoved("0.01");
  EXPECT_EQ(run.exitCode(), 4) << run.output;
  EXPECT_NE(run.output.find("\nwuson.iqe: error: against Assimp's skinning at frames 0, 14 and 29, "
                            "the largest deviation is 0.0027 of the model's size (3.7), at frame "),
            std::string::npos)
      << run.output;
  // The frame of the largest deviation is left open, but the vertex must be 0, the one that was
  // moved.
  EXPECT_NE(run.output.find(", vertex 0: more than 1e-4\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("iqe-export: the written document fails its check; wuson.iqe is left "
                            "as it was\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFile((folder_ / "wuson.iqe").string()), "the user's earlier export\n");
  // One entry means that the refused document was not left beside the old one under another name.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// 0.0001 off is 2.7e-5 of the size: within the tolerance.
TEST_F(ExportCheckFault, AVertexOffWithinTheToleranceIsWritten) {
  const ToolRun run = RunMoved("0.0001");
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  const double deviation = ReportedDeviation(run.output);
  // The lower bound proves that the shift was applied and measured; an unmoved vertex could pass
  // the upper bound alone.
  EXPECT_GT(deviation, 1e-5) << run.output;
  EXPECT_LT(deviation, 1e-4) << run.output;
  EXPECT_NE(ReadFile((folder_ / "wuson.iqe").string()), "the user's earlier export\n");
}

// A skinned, animated model of one vertex: its size is zero, and its
// deviations are distances in its own units.
const char kPointModel[] =
    "version 1\n"
    "nodes\n0 \"root\" -1\n1 \"arm\" 0\nend\n"
    "skeleton\n"
    "time 0\n0 0 0 0 0 0 0\n1 1 0 0 0 0 0\n"
    "time 1\n0 0 0 0 0 0 0.5\n1 1 0 0 0 0 0.7\n"
    "time 2\n0 0.3 0 0 0.2 0 1.1\n1 1 0 0 0 0.4 1.3\n"
    "end\n"
    "triangles\nmat\n"
    "1 1.5 2.25 -0.75 0 0 1 0 0\n1 1.5 2.25 -0.75 0 0 1 0 0\n1 1.5 2.25 -0.75 0 0 1 0 0\n"
    "end\n";

// The model's only triangle has three identical corners, so its bounding box is 0 x 0 x 0 and a
// deviation cannot be divided by its size. Three time blocks with changing rotations still give
// the skinning something to compare.
class ExportCheckOfSizeZero : public test_support::ToolFolder {
 protected:
  void SetUp() override {
    ToolFolder::SetUp();
    std::ofstream(folder_ / "point.smd", std::ios::binary) << kPointModel;
  }
};

TEST_F(ExportCheckOfSizeZero, ComparesDistancesAndPassesWhereTheyAgree) {
  const ToolRun run = RunTool("--check point.smd -o point.iqe");
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_NE(run.output.find("size 0 x 0 x 0\n"), std::string::npos) << run.output;
  static const std::regex line(
      "\npoint\\.iqe: against Assimp's skinning at frames 0, 1 and 2, the largest deviation is "
      "([-+.e0-9]+) in the model's units \\(its size is 0\\), at frame [0-2], vertex 0\n");
  std::smatch match;
  // ASSERT, because the next line reads the captured number.
  ASSERT_TRUE(std::regex_search(run.output, match, line)) << run.output;
  EXPECT_LT(std::atof(match[1].str().c_str()), 1e-4);
  EXPECT_NE(run.output.find("iqe-export: wrote point.iqe: "), std::string::npos);
}

// The reported 0.01 is the shift itself, undivided, and is a hundred times the tolerance.
TEST_F(ExportCheckOfSizeZero, RefusesADistanceAboveTheTolerance) {
  const ToolRun run =
      RunHookedTool("KESTROVE_TEST_MOVE_FIRST_VERTEX=0.01", "--check point.smd -o point.iqe");
  EXPECT_EQ(run.exitCode(), 4) << run.output;
  EXPECT_NE(run.output.find("\npoint.iqe: error: against Assimp's skinning at frames 0, 1 and 2, "
                            "the largest deviation is 0.01 in the model's units (its size is 0), "
                            "at frame "),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(", vertex 0: more than 1e-4\n"), std::string::npos) << run.output;
  // No earlier file was there, so a refusal must not create one.
  EXPECT_FALSE(fs::exists(folder_ / "point.iqe"));
}

class ExportCheckAllAnimations : public test_support::ToolFolder {};

TEST_F(ExportCheckAllAnimations, ChecksEachFileAgainstItsOwnAnimation) {
  // With --all-anims the -o name serves as a base: each animation goes to its own file, wuson_
  // followed by the animation's name. The middle frame compared is half the last, rounded down: 29
  // gives 14 and 108 gives 54.
  const ToolRun run =
      RunTool("--all-anims --check -o wuson.iqe " + Quoted(ModelPath("X/Testwuson.X")));
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  // Wuson_Bind has one frame.
  for (const std::string comparison :
       {"wuson_Wuson_Run.iqe: against Assimp's skinning at frames 0, 14 and 29, ",
        "wuson_Wuson_Walk.iqe: against Assimp's skinning at frames 0, 54 and 108, ",
        "wuson_Wuson_Bind.iqe: against Assimp's skinning at frame 0, "}) {
    const size_t at = run.output.find("\n" + comparison);
    ASSERT_NE(at, std::string::npos) << comparison << "\n" << run.output;
    // ReportedDeviation returns the first match, so the text is cut at this file's line; otherwise
    // each round would read the first file's number.
    const double deviation = ReportedDeviation(run.output.substr(at));
    EXPECT_GE(deviation, 0);
    EXPECT_LT(deviation, 1e-4) << comparison;
  }
}

}  // namespace
