// --anims-from on real game assets and on small hand-made pairs: an
// animation taken from another file moves the model as Assimp moves it when
// it loads the two files together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/gltf_writer.h"
#include "tests/support/iqe_reader.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::GameModelPath;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
using test_support::ReadFile;
using test_support::ToolRun;

// A gun as id Tech's MD5 files describe one: a triangle bound to "origin",
// a muzzle tag below it and an ejection tag beside it, which no vertex is
// bound to; its animation turns the origin and slides the muzzle.
const char* const kGunMesh =
    "MD5Version 10\ncommandline \"\"\n\nnumJoints 3\nnumMeshes 1\n\njoints {\n"
    "\t\"origin\"\t-1 ( 0 0 0 ) ( 0 0 0 )\n"
    "\t\"tag_muzzle\"\t0 ( 0 0 10 ) ( 0 0 0 )\n"
    "\t\"tag_eject\"\t-1 ( 2 0 0 ) ( 0 0 0 )\n}\n\n"
    "mesh {\n\tshader \"gun\"\n\tnumverts 3\n"
    "\tvert 0 ( 0 0 ) 0 1\n\tvert 1 ( 1 0 ) 1 1\n\tvert 2 ( 0 1 ) 2 1\n"
    "\tnumtris 1\n\ttri 0 0 1 2\n\tnumweights 3\n"
    "\tweight 0 0 1.0 ( 0 0 0 )\n\tweight 1 0 1.0 ( 4 0 0 )\n\tweight 2 0 1.0 ( 0 4 0 )\n}\n";

const char* const kGunAnim =
    "MD5Version 10\ncommandline \"\"\n\nnumFrames 3\nnumJoints 3\nframeRate 24\n"
    "numAnimatedComponents 4\n\nhierarchy {\n"
    "\t\"origin\"\t-1 32 0\n\t\"tag_muzzle\"\t0 7 1\n\t\"tag_eject\"\t-1 0 0\n}\n\n"
    "bounds {\n\t( -1 -1 -1 ) ( 5 5 11 )\n\t( -1 -1 -1 ) ( 5 5 11 )\n"
    "\t( -1 -1 -1 ) ( 5 5 11 )\n}\n\n"
    "baseframe {\n\t( 0 0 0 ) ( 0 0 0 )\n\t( 0 0 10 ) ( 0 0 0 )\n\t( 2 0 0 ) ( 0 0 0 )\n}\n\n"
    "frame 0 {\n\t0 0 0 10\n}\n\nframe 1 {\n\t0.5 2 0 10\n}\n\n"
    "frame 2 {\n\t0.7071068 4 0 10\n}\n";

// A leg below a hip resting at (0, 1, 0), one triangle bound to them.
std::string LegModel() {
  gltf_writer::Builder data;
  const int positions =
      data.Floats({0, 1, 0, 1, 1, 0, 0, 2, 0}, "VEC3", 3, R"("min": [0, 1, 0], "max": [1, 2, 0])");
  const int joints = data.Shorts({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 3);
  const int weights = data.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 3);
  const int inverseBinds = data.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1,
                                        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1},
                                       "MAT4", 2);
  return data.File(R"("scene": 0, "scenes": [{"nodes": [0, 2]}],
    "nodes": [{"name": "hip", "translation": [0, 1, 0], "children": [1]},
              {"name": "leg", "translation": [0, 1, 0]}, {"name": "body", "mesh": 0, "skin": 0}],
    "meshes": [{"name": "body", "primitives": [{"attributes": {"POSITION": )" +
                   std::to_string(positions) + R"(, "JOINTS_0": )" + std::to_string(joints) +
                   R"(, "WEIGHTS_0": )" + std::to_string(weights) +
                   R"(}}]}], "skins": [{"joints": [0, 1], "inverseBindMatrices": )" +
                   std::to_string(inverseBinds) + "}]");
}

// The same hip and leg below an animated "Armature" turned 90 degrees about
// X, as a Z-up exporter writes them: the hip's own transform turns back, so
// that it rests where the model's does.  Over a second the hip rises to
// (0, 2, 0) and the leg turns 90 degrees about Z.
std::string LegKickBelowAnArmature() {
  gltf_writer::Builder data;
  const float h = std::sqrt(0.5f);
  const int times = data.Floats({0, 1}, "SCALAR", 2, R"("min": [0], "max": [1])");
  const int armature = data.Floats({h, 0, 0, h, h, 0, 0, h}, "VEC4", 2);
  const int hip = data.Floats({0, 0, -1, 0, 0, -2}, "VEC3", 2);
  const int leg = data.Floats({0, 0, 0, 1, 0, 0, h, h}, "VEC4", 2);
  const auto sampler = [&](int output) {
    return R"({"input": )" + std::to_string(times) + R"(, "output": )" + std::to_string(output) +
           "}";
  };
  return data.File(R"("scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "Armature", "rotation": [)" +
                   std::to_string(h) + ", 0, 0, " + std::to_string(h) +
                   R"(], "children": [1]},
              {"name": "hip", "translation": [0, 0, -1], "rotation": [)" +
                   std::to_string(-h) + ", 0, 0, " + std::to_string(h) +
                   R"(], "children": [2]},
              {"name": "leg", "translation": [0, 1, 0]}],
    "animations": [{"name": "kick", "channels": [
        {"sampler": 0, "target": {"node": 0, "path": "rotation"}},
        {"sampler": 1, "target": {"node": 1, "path": "translation"}},
        {"sampler": 2, "target": {"node": 2, "path": "rotation"}}],
      "samplers": [)" +
                   sampler(armature) + ", " + sampler(hip) + ", " + sampler(leg) + "]}]");
}

class AnimsFrom : public test_support::ToolFolder {
 protected:
  iqe_reader::Document Read(const std::string& name) const {
    iqe_reader::Document document;
    std::string error;
    EXPECT_TRUE(iqe_reader::Parse(ReadFile((folder_ / name).string()), document, error)) << error;
    return document;
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // A copy of a cube2-data file in the test's folder.
  void CopyGameFile(const std::string& relative, const std::string& name) const {
    fs::copy_file(GameModelPath(relative), folder_ / name);
  }
};

// The largest difference between the two documents' joints in model space,
// frame by frame, in the model's units.
double LargestDifference(const iqe_reader::Document& a, const iqe_reader::Document& b) {
  if (a.frames.size() != b.frames.size() || a.joints.size() != b.joints.size()) return HUGE_VAL;
  double largest = 0;
  for (size_t f = 0; f < a.frames.size(); ++f) {
    const std::vector<Matrix43> ga = iqe_reader::ComposeDownHierarchy(a, a.frames[f]);
    const std::vector<Matrix43> gb = iqe_reader::ComposeDownHierarchy(b, b.frames[f]);
    for (size_t j = 0; j < ga.size(); ++j) {
      for (int v = 0; v < 12; ++v)
        largest = std::max(largest, double(std::abs(ga[j].m[v] - gb[j].m[v])));
    }
  }
  return largest;
}

// Assimp reads ffflag.md5anim with ffflag.md5mesh; the same animation under
// another name, read alone, puts its turn to Y-up on another node.  Both
// must move the flag the same way.
TEST_F(AnimsFrom, AnMd5AnimationReadAloneMovesTheModelAsAssimpsPairLoading) {
  CopyGameFile("ffflag/ffflag.md5mesh", "ffflag.md5mesh");
  CopyGameFile("ffflag/ffflag.md5anim", "ffflag.md5anim");
  CopyGameFile("ffflag/ffflag.md5anim", "wave.md5anim");
  const ToolRun own = RunTool("ffflag.md5mesh -o own.iqe");
  ASSERT_EQ(own.exitCode(), 0) << own.output;
  const ToolRun from = RunTool("ffflag.md5mesh --no-anim --anims-from wave.md5anim -o from.iqe");
  ASSERT_EQ(from.exitCode(), 0) << from.output;
  EXPECT_EQ(from.output.find("another parent"), std::string::npos) << from.output;
  const iqe_reader::Document pair = Read("own.iqe");
  const iqe_reader::Document alone = Read("from_wave.iqe");
  ASSERT_EQ(pair.frames.size(), 120u);
  // The flag is about 116 units tall.
  EXPECT_LE(LargestDifference(pair, alone), 1e-4 * 116) << from.output;
}

// Joints that no vertex is bound to are the model's tags: they stay, with
// their motion, below the skeleton's root or beside it.
TEST_F(AnimsFrom, TheTagsOfAnMd5MeshStayWithTheirAnimation) {
  Write("gun.md5mesh", kGunMesh);
  Write("gun.md5anim", kGunAnim);
  const ToolRun list = RunTool("--list gun.md5mesh");
  ASSERT_EQ(list.exitCode(), 0) << list.output;
  EXPECT_EQ(list.output,
            "meshes: 1\n"
            "  0 \"gun.msh\": 3 vertices, 1 triangle, material \"gun\"\n"
            "joints: 3\n"
            "  0 \"origin\" root\n"
            "  1 \"tag_muzzle\" parent 0 \"origin\"\n"
            "  2 \"tag_eject\" root\n"
            "animations: 1\n"
            "  0 \"gun\": 2 ticks at 24 ticks/s = 0.0833333 s, 3 frames at 24 fps\n");
  const ToolRun run = RunTool("gun.md5mesh -o gun.iqe");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  // The animation has no name of its own: it takes its file's stem.
  EXPECT_EQ(run.output,
            "iqe-export: wrote gun.iqe: 1 mesh, 3 vertices, 1 triangle, 3 joints, animation "
            "\"gun\" 3 frames at 24 fps, " +
                std::to_string(fs::file_size(folder_ / "gun.iqe")) +
                " bytes\n"
                "iqe-compile gun.iqm --name gun --fps 24 gun.iqe\n");
  // The muzzle slides 4 along X below its turned origin by the last frame.
  const std::string document = ReadFile((folder_ / "gun.iqe").string());
  EXPECT_NE(document.find("\nframe\n#2\n"
                          "pm 0.000000 0.000000 0.000000  -0.000000 1.000000 0.000000  0.000000 "
                          "0.000000 1.000000  1.000000 0.000000 0.000000\n"
                          "pm 4.000000 0.000000 10.000000  1.000000 0.000000 0.000000  0.000000 "
                          "1.000000 0.000000  0.000000 0.000000 1.000000\n"
                          "pm 2.000000 0.000000 0.000000  1.000000 0.000000 0.000000  0.000000 "
                          "0.000000 1.000000  0.000000 -1.000000 0.000000\n"),
            std::string::npos)
      << document;
}

// The gun's animation under another name, read alone, moves it as Assimp's
// loading of the pair does.
TEST_F(AnimsFrom, AHandMadeMd5AnimationReadAloneMovesTheModelAsThePair) {
  Write("gun.md5mesh", kGunMesh);
  Write("gun.md5anim", kGunAnim);
  Write("fire.md5anim", kGunAnim);
  const ToolRun own = RunTool("gun.md5mesh -o own.iqe");
  ASSERT_EQ(own.exitCode(), 0) << own.output;
  const ToolRun from = RunTool("gun.md5mesh --no-anim --anims-from fire.md5anim -o from.iqe");
  ASSERT_EQ(from.exitCode(), 0) << from.output;
  // Nothing is said of the stand-in mesh Assimp gives an .md5anim read alone.
  EXPECT_EQ(from.output,
            "iqe-export: dropped: 1 animation (--all-anims exports every one)\n"
            "iqe-export: wrote from_fire.iqe: 1 mesh, 3 vertices, 1 triangle, 3 joints, "
            "animation \"fire\" 3 frames at 24 fps, " +
                std::to_string(fs::file_size(folder_ / "from_fire.iqe")) +
                " bytes\n"
                "iqe-compile from.iqm --name fire --fps 24 from_fire.iqe\n");
  const iqe_reader::Document pair = Read("own.iqe");
  ASSERT_EQ(pair.frames.size(), 3u);
  EXPECT_LE(LargestDifference(pair, Read("from_fire.iqe")), 1e-4 * 10) << from.output;
}

// The deviation the report's comparison line for `line` (a document, or an
// IQM file and its animation) gives, or -1 where it gives none.
double ReportedDeviation(const std::string& output, const std::string& line) {
  const size_t at = output.find("\n" + line + ": against Assimp's skinning at frames ");
  if (at == std::string::npos) return -1;
  const std::string marker = "the largest deviation is ";
  const size_t value = output.find(marker, at);
  return value == std::string::npos ? -1 : std::atof(output.c_str() + value + marker.size());
}

// --check compares an animation from another file too: MODEL's meshes moved
// by that file's joints, as Assimp moves them, within each format's bound.
TEST_F(AnimsFrom, CheckComparesTheOtherFilesAnimationWithAssimp) {
  CopyGameFile("ffflag/ffflag.md5mesh", "ffflag.md5mesh");
  CopyGameFile("ffflag/ffflag.md5anim", "wave.md5anim");
  struct Case {
    std::string output, line;
    double bound;
  };
  for (const Case& c :
       {Case{"flag.iqe", "flag_wave.iqe", 1e-4}, Case{"flag.iqm", "flag.iqm \"wave\"", 1e-3}}) {
    const ToolRun run = RunTool("ffflag.md5mesh --check --anims-from wave.md5anim -o " + c.output);
    ASSERT_EQ(run.exitCode(), 0) << run.output;
    const double deviation = ReportedDeviation(run.output, c.line);
    EXPECT_GE(deviation, 0) << run.output;
    EXPECT_LE(deviation, c.bound) << run.output;
  }
}

// A file --anims-from cannot take refuses the export with its reason, and
// nothing is written; the animation Assimp reads with MODEL itself is not
// added twice.
TEST_F(AnimsFrom, BadInputIsRefusedAndNothingIsWritten) {
  Write("gun.md5mesh", kGunMesh);
  Write("bad.md5anim", "garbage\n");
  CopyGameFile("ffflag/ffflag.md5anim", "ffflag.md5anim");
  struct Case {
    std::string file;
    int exitCode;
    std::string message;
  };
  for (const Case& c :
       {Case{"missing.md5anim", 3,
             "iqe-export: cannot read missing.md5anim: No such file or directory\n"},
        Case{"bad.md5anim", 3,
             "iqe-export: cannot read bad.md5anim: [MD5] Line 0: Invalid MD5 file: MD5Version "
             "tag has not been found\n"},
        Case{"ffflag.md5anim", 4,
             "iqe-export: --anims-from ffflag.md5anim: no joint in common with gun.md5mesh "
             "(joints match by name)\n"}}) {
    const ToolRun run = RunTool("gun.md5mesh --anims-from " + c.file + " -o gun.iqm");
    EXPECT_EQ(run.exitCode(), c.exitCode) << c.file;
    EXPECT_EQ(run.output, c.message) << c.file;
    EXPECT_FALSE(fs::exists(folder_ / "gun.iqm")) << c.file;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3);

  Write("gun.md5anim", kGunAnim);
  const ToolRun twice = RunTool("gun.md5mesh --anims-from ./gun.md5anim -o gun.iqm");
  ASSERT_EQ(twice.exitCode(), 0) << twice.output;
  EXPECT_EQ(twice.output,
            "iqe-export: warning: --anims-from ./gun.md5anim: Assimp reads it with gun.md5mesh, "
            "whose animations are in already; it is not added twice\n"
            "iqe-export: wrote gun.iqm: 1 mesh, 3 vertices, 1 triangle, 3 joints, animation "
            "\"gun\" 3 frames at 24 fps, " +
                std::to_string(fs::file_size(folder_ / "gun.iqm")) + " bytes\n");
}

// cube2-data's MD5 models as the game ships them: the flag with its wave,
// the pit (which the game does not animate) with the flag's wave on the
// joints they share.  Each keeps its skeleton and tags, and skins as
// Assimp's loading of the pair does.
struct GameModelCase {
  std::string model, anim;  // within cube2-data's models; anim empty: the model's own
  std::string listed;       // --list's joint lines
  size_t frames;
};

class GameModels : public test_support::ToolFolder,
                   public ::testing::WithParamInterface<GameModelCase> {};

TEST_P(GameModels, KeepTheirSkeletonAndSkinAsAssimpsPairLoading) {
  const GameModelCase& c = GetParam();
  const std::string model = Quoted(GameModelPath(c.model));
  const ToolRun list = RunTool("--list " + model);
  ASSERT_EQ(list.exitCode(), 0) << list.output;
  EXPECT_NE(list.output.find(c.listed), std::string::npos) << list.output;
  const std::string from = c.anim.empty() ? "" : " --anims-from " + Quoted(GameModelPath(c.anim));
  for (const std::string& output : {std::string("game.iqm"), std::string("game.iqe")}) {
    const ToolRun run = RunTool(model + from + " --check -o " + output);
    ASSERT_EQ(run.exitCode(), 0) << run.output;
    EXPECT_NE(run.output.find(" " + std::to_string(c.frames) + " frames at 30 fps, "),
              std::string::npos)
        << run.output;
    const bool iqm = output == "game.iqm";
    const std::string line = iqm              ? "game.iqm \"ffflag\""
                             : c.anim.empty() ? "game.iqe"
                                              : "game_ffflag.iqe";
    const double deviation = ReportedDeviation(run.output, line);
    EXPECT_GE(deviation, 0) << run.output;
    EXPECT_LE(deviation, iqm ? 1e-3 : 1e-4) << run.output;
  }
}

const char* const kFlagJoints =
    "joints: 19\n"
    "  0 \"Bone019\" root\n"
    "  1 \"Bone013\" parent 0 \"Bone019\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cube2, GameModels,
    ::testing::Values(GameModelCase{"ffflag/ffflag.md5mesh", "", kFlagJoints, 120},
                      GameModelCase{"ffflag/ffflag.md5mesh", "ffflag/ffflag.md5anim", kFlagJoints,
                                    120},
                      // The pit's joints 0 to 18 and 20 bind no vertex: they stay, and
                      // Bone020, a root beside the flag's Bone019, keeps its own.
                      GameModelCase{"ffpit/ffpit.md5mesh", "ffflag/ffflag.md5anim",
                                    "  18 \"Bone006\" parent 17 \"Bone005\"\n"
                                    "  19 \"Bone020\" root\n"
                                    "  20 \"Bone021\" parent 19 \"Bone020\"\n"
                                    "animations: 0\n",
                                    120}));

// The animation file holds an animated node above the skeleton that the
// model lacks: its turn is part of where the hip and the leg are in model
// space, and the model's hip and leg go there, neither turned twice nor left
// unturned.
TEST_F(AnimsFrom, AnExtraParentAboveTheSkeletonIsNeitherLostNorAppliedTwice) {
  Write("model.gltf", LegModel());
  Write("kick.gltf", LegKickBelowAnArmature());
  // The model's two root nodes hang below a node Assimp adds, "ROOT": it is
  // no joint.
  const ToolRun list = RunTool("--list model.gltf");
  EXPECT_NE(list.output.find("joints: 2\n  0 \"hip\" root\n  1 \"leg\" parent 0 \"hip\"\n"),
            std::string::npos)
      << list.output;
  const ToolRun run = RunTool("model.gltf --check --anims-from kick.gltf -o leg.iqe");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_NE(run.output.find("iqe-export: warning: kick.gltf: 1 joint that model.gltf lacks, "
                            "ignored\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("another parent"), std::string::npos) << run.output;
  const double deviation = ReportedDeviation(run.output, "leg_kick.iqe");
  EXPECT_GE(deviation, 0) << run.output;
  EXPECT_LE(deviation, 1e-4) << run.output;
  const iqe_reader::Document document = Read("leg_kick.iqe");
  ASSERT_EQ(document.frames.size(), 31u);
  const std::vector<Matrix43> last =
      iqe_reader::ComposeDownHierarchy(document, document.frames.back());
  // The hip at (0, 2, 0), unturned; the leg above it, turned about Z.
  const Matrix43 expected[2] = {{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0}},
                                {{0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 3, 0}}};
  ASSERT_EQ(last.size(), 2u);
  for (size_t j = 0; j < 2; ++j) {
    for (int v = 0; v < 12; ++v)
      EXPECT_NEAR(last[j].m[v], expected[j].m[v], 1e-5) << document.joints[j].name << " " << v;
  }
}

// Below a hip stretched along Y, a leg that turns as a root of the other
// file needs a shear in the model: that, and only that, is warned of.
TEST_F(AnimsFrom, AJointWithAnotherParentIsWarnedOfWhereItsMotionNeedsAShear) {
  gltf_writer::Builder data;
  const int positions =
      data.Floats({0, 1, 0, 1, 1, 0, 0, 2, 0}, "VEC3", 3, R"("min": [0, 1, 0], "max": [1, 2, 0])");
  const int joints = data.Shorts({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "VEC4", 3);
  const int weights = data.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 3);
  const int inverseBinds = data.Floats({1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, -0.5f, 0, 1,
                                        1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, -1.5f, 0, 1},
                                       "MAT4", 2);
  Write("model.gltf",
        data.File(R"("scene": 0, "scenes": [{"nodes": [0, 2]}],
    "nodes": [{"name": "hip", "translation": [0, 1, 0], "scale": [1, 2, 1], "children": [1]},
              {"name": "leg", "translation": [0, 1, 0]}, {"name": "body", "mesh": 0, "skin": 0}],
    "meshes": [{"name": "body", "primitives": [{"attributes": {"POSITION": )" +
                  std::to_string(positions) + R"(, "JOINTS_0": )" + std::to_string(joints) +
                  R"(, "WEIGHTS_0": )" + std::to_string(weights) +
                  R"(}}]}], "skins": [{"joints": [0, 1], "inverseBindMatrices": )" +
                  std::to_string(inverseBinds) + "}]"));
  gltf_writer::Builder motion;
  const int times = motion.Floats({0, 1}, "SCALAR", 2, R"("min": [0], "max": [1])");
  const int turn = motion.Floats({0, 0, 0, 1, 0, 0, 0.38268343f, 0.92387953f}, "VEC4", 2);
  Write("swing.gltf", motion.File(R"("scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "leg", "translation": [0, 3, 0]}],
    "animations": [{"name": "swing", "channels": [{"sampler": 0, "target": {"node": 0, "path": "rotation"}}],
      "samplers": [{"input": )" + std::to_string(times) +
                                  R"(, "output": )" + std::to_string(turn) + "}]}]"));
  const ToolRun run = RunTool("model.gltf --check --anims-from swing.gltf -o leg.iqe");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_NE(run.output.find("iqe-export: warning: swing.gltf: 1 joint has another parent in "
                            "model.gltf (\"leg\"): its motion there needs a shear, which IQM's "
                            "joints cannot hold\n"),
            std::string::npos)
      << run.output;
  const double deviation = ReportedDeviation(run.output, "leg_swing.iqe");
  EXPECT_GE(deviation, 0) << run.output;
  EXPECT_LE(deviation, 1e-4) << run.output;
}

}  // namespace
