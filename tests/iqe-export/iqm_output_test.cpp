// iqe-export with an .iqm target on real models: every animation in one
// file under its own name and rate, --anims-from with its rules, and the
// file read back skinning as Assimp skins the source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/animated_models.h"
#include "tests/support/tool_run.h"
#include "tools/common/reader_limits.h"
#include "tools/iqm/reader.h"

namespace {

using test_support::ModelPath;
using test_support::ReadFile;
using test_support::ToolRun;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

class IqmOutput : public test_support::ToolFolder {
 protected:
  iqm::ReadResult ReadBack(const std::string& name) const {
    const std::string bytes = ReadFile((folder_ / name).string());
    return iqm::ReadIqm(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }
};

// spider.obj's teeth hold 28 triangles that use one vertex twice: the
// file leaves them out, the summary counts what it holds, and -v names
// each mesh; --keep-order keeps them.
TEST_F(IqmOutput, TrianglesThatUseOneVertexTwiceAreLeftOutAndSaid) {
  const ToolRun ordered = RunTool(Quoted(ModelPath("OBJ/spider.obj")) + " -v -o spider.iqm");
  ASSERT_EQ(ordered.exitCode(), 0) << ordered.output;
  const std::string summary =
      ": 19 meshes, 946 vertices, TRIANGLES triangles, 1 root joint (the file has no skeleton; "
      "every mesh is bound to it), no animation, ";
  const auto wrote = [&](const std::string& file, const char* triangles) {
    return "iqe-export: wrote " + file +
           std::regex_replace(summary, std::regex("TRIANGLES"), triangles);
  };
  EXPECT_NE(ordered.output.find(wrote("spider.iqm", "1340")), std::string::npos) << ordered.output;
  for (const char* mesh : {"Zahn", "klZahn", "Zahn2", "klZahn2"}) {
    EXPECT_NE(ordered.output.find("iqe-export: mesh \"" + std::string(mesh) +
                                  "\": 7 triangles that use one vertex twice dropped; 0.786 "
                                  "vertex cache misses per triangle in the document's order, "
                                  "0.800 as written\n"),
              std::string::npos)
        << ordered.output;
  }
  EXPECT_NE(ordered.output.find("iqe-export: mesh \"Kopf\": 0.833 vertex cache misses per "
                                "triangle in the document's order, 0.711 as written\n"),
            std::string::npos)
      << ordered.output;
  EXPECT_EQ(ReadBack("spider.iqm").model.triangles.size(), 1340u);
  const ToolRun kept = RunTool(Quoted(ModelPath("OBJ/spider.obj")) + " --keep-order -o kept.iqm");
  ASSERT_EQ(kept.exitCode(), 0) << kept.output;
  EXPECT_EQ(kept.output.rfind(wrote("kept.iqm", "1368"), 0), 0u) << kept.output;
  EXPECT_EQ(ReadBack("kept.iqm").model.triangles.size(), 1368u);
}

TEST_F(IqmOutput, TestwusonGivesOneFileWithItsThreeAnimations) {
  const ToolRun run = RunTool(Quoted(ModelPath("X/Testwuson.X")) + " -o wuson.iqm");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_NE(run.output.find("iqe-export: wrote wuson.iqm: 1 mesh, 3205 vertices, 3732 triangles, "
                            "39 joints, 3 animations: \"Wuson_Run\" 30 frames at 30 fps, "
                            "\"Wuson_Walk\" 109 frames at 30 fps, \"Wuson_Bind\" 1 frame at 30 "
                            "fps, "),
            std::string::npos)
      << run.output;
  const iqm::ReadResult read = ReadBack("wuson.iqm");
  ASSERT_TRUE(read.headerReadable);
  EXPECT_EQ(read.result.findings.Errors(), 0u);
  EXPECT_EQ(read.result.findings.Warnings(), 0u);
  ASSERT_EQ(read.model.animations.size(), 3u);
  const char* names[] = {"Wuson_Run", "Wuson_Walk", "Wuson_Bind"};
  const uint32_t frames[] = {30, 109, 1};
  uint32_t first = 0;
  for (size_t a = 0; a < 3; ++a) {
    const iqm::AnimationRecord& animation = read.model.animations[a];
    EXPECT_EQ(animation.name, names[a]);
    EXPECT_EQ(animation.framerate, 30.0f);
    EXPECT_EQ(animation.firstFrame, first);
    EXPECT_EQ(animation.frameCount, frames[a]);
    first += frames[a];
  }
}

TEST_F(IqmOutput, AnimAndNoAnimChooseOneOrNone) {
  ASSERT_EQ(
      RunTool(Quoted(ModelPath("X/Testwuson.X")) + " --anim Wuson_Walk -o one.iqm").exitCode(), 0);
  const iqm::ReadResult one = ReadBack("one.iqm");
  ASSERT_EQ(one.model.animations.size(), 1u);
  EXPECT_EQ(one.model.animations[0].name, "Wuson_Walk");
  EXPECT_EQ(one.model.animations[0].frameCount, 109u);
  ASSERT_EQ(RunTool(Quoted(ModelPath("X/Testwuson.X")) + " --no-anim -o none.iqm").exitCode(), 0);
  const iqm::ReadResult none = ReadBack("none.iqm");
  EXPECT_EQ(none.result.findings.Errors(), 0u);
  EXPECT_TRUE(none.model.animations.empty());
  EXPECT_EQ(none.model.frameCount, 0u);
}

TEST_F(IqmOutput, StandardOutputStaysIqe) {
  const ToolRun run = RunTool("--no-anim -o - " + Quoted(ModelPath("X/Testwuson.X")));
  ASSERT_EQ(run.exitCode(), 0);
  EXPECT_NE(run.output.find("\n# Inter-Quake Export\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("INTERQUAKEMODEL"), std::string::npos);
}

// BVH files of the CMU library share one skeleton; Boxing_Toes has another
// that shares some of its joint names.
TEST_F(IqmOutput, AnimsFromAddsAnotherFilesAnimationsAndSettlesAClash) {
  const ToolRun run = RunTool(Quoted(ModelPath("BVH/01_01.bvh")) + " -o walk.iqm --anims-from " +
                              Quoted(ModelPath("BVH/01_03.bvh")) + " --check");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_NE(run.output.find("iqe-export: warning: " + ModelPath("BVH/01_03.bvh") +
                            ": animation \"Motion\" is taken; this one is named \"01_03\"\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("another parent"), std::string::npos) << run.output;
  // The other file's animation is compared too: MODEL's meshes moved by its
  // joints, as Assimp moves them, within IQM's bound.
  std::smatch compared;
  ASSERT_TRUE(std::regex_search(
      run.output, compared,
      std::regex("\nwalk\\.iqm \"01_03\": against Assimp's skinning at frames 0, 2255 and 4510, "
                 "the largest deviation is ([-+.e0-9]+) of the model's size \\(38\\)")))
      << run.output;
  EXPECT_LT(std::atof(compared[1].str().c_str()), 1e-3) << run.output;
  const iqm::ReadResult read = ReadBack("walk.iqm");
  EXPECT_EQ(read.result.findings.Errors(), 0u);
  ASSERT_EQ(read.model.animations.size(), 2u);
  EXPECT_EQ(read.model.animations[0].name, "Motion");
  EXPECT_EQ(read.model.animations[0].frameCount, 2752u);
  EXPECT_EQ(read.model.animations[1].name, "01_03");
  EXPECT_EQ(read.model.animations[1].frameCount, 4511u);
  EXPECT_NEAR(read.model.animations[1].framerate, 120, 0.01);
}

TEST_F(IqmOutput, AnimsFromWithIqeWritesOneDocumentPerAnimation) {
  const ToolRun run = RunTool(Quoted(ModelPath("BVH/01_01.bvh")) + " -o walk.iqe --anims-from " +
                              Quoted(ModelPath("BVH/01_03.bvh")));
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_NE(
      run.output.find("iqe-compile walk.iqm --name Motion --fps 120.00047 walk_Motion.iqe --name "
                      "01_03 --fps 120.00047 walk_01_03.iqe\n"),
      std::string::npos)
      << run.output;
  EXPECT_NE(ReadFile((folder_ / "walk_01_03.iqe").string()).find("animation\n"), std::string::npos);
}

TEST_F(IqmOutput, AnimsFromAPartialSkeletonIgnoresTheJointsTheModelLacks) {
  const ToolRun run = RunTool(Quoted(ModelPath("BVH/01_01.bvh")) + " -o box.iqm --anims-from " +
                              Quoted(ModelPath("BVH/Boxing_Toes.bvh")));
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_NE(run.output.find("iqe-export: warning: " + ModelPath("BVH/Boxing_Toes.bvh") +
                            ": 20 joints that " + ModelPath("BVH/01_01.bvh") + " lacks, ignored\n"),
            std::string::npos)
      << run.output;
  // Of the five joints they share, four lie below joints of other names:
  // their motion is carried through model space, exactly, so nothing is said.
  EXPECT_EQ(run.output.find("another parent"), std::string::npos) << run.output;
  // The plug-in says it once for each animation's document; it is shown once.
  const std::string warning = "iqe-export: warning: Mesh \"mesh0\" has no texture coordinates";
  EXPECT_EQ(run.output.find(warning), run.output.rfind(warning)) << run.output;
  EXPECT_NE(run.output.find(warning), std::string::npos) << run.output;
  const iqm::ReadResult read = ReadBack("box.iqm");
  EXPECT_EQ(read.result.findings.Errors(), 0u);
  ASSERT_EQ(read.model.animations.size(), 2u);
  EXPECT_EQ(read.model.animations[1].name, "Boxing_Toes");
  EXPECT_NEAR(read.model.animations[1].framerate, 100, 0.01);
}

// A BVH file, the simplest text Assimp reads as a model: a root, the
// `joints` below it, and `frames` of motion, a line each.
std::string Bvh(const std::string& joints, const std::vector<std::string>& frames) {
  std::string text =
      "HIERARCHY\nROOT root\n{\nOFFSET 0 0 0\n"
      "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n" +
      joints + "}\nMOTION\nFrames: " + std::to_string(frames.size()) + "\nFrame Time: 0.1\n";
  for (const std::string& frame : frames) text += frame + "\n";
  return text;
}

// A joint of `name` at `offset` with `below` inside it.
std::string BvhJoint(const std::string& name, const std::string& offset, const std::string& below) {
  return "JOINT " + name + "\n{\nOFFSET " + offset +
         "\nCHANNELS 3 Zrotation Xrotation Yrotation\n" + below + "}\n";
}

// "hand" lies below "arm" in the model and right below the root, 2 along X,
// in the other file: it moves there in model space as in that file, so its
// pose below "arm" (1 along X) reads 1 along X, turned by the other file's
// 90 degrees, and nothing had to be given up.
TEST_F(IqmOutput, AnimsFromKeepsTheMotionOfAJointWithAnotherParentInModelSpace) {
  const std::string end = "End Site\n{\nOFFSET 1 0 0\n}\n";
  std::ofstream(folder_ / "model.bvh", std::ios::binary)
      << Bvh(BvhJoint("arm", "1 0 0", BvhJoint("hand", "1 0 0", end)), {"0 0 0 0 0 0 0 0 0 0 0 0"});
  std::ofstream(folder_ / "reach.bvh", std::ios::binary)
      << Bvh(BvhJoint("hand", "2 0 0", end), {"0 0 0 0 0 0 0 0 0", "0 0 0 0 0 0 90 0 0"});
  const ToolRun run = RunTool("model.bvh -o reach.iqm --anims-from reach.bvh");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_EQ(run.output.find("another parent"), std::string::npos) << run.output;
  const iqm::ReadResult read = ReadBack("reach.iqm");
  EXPECT_EQ(read.result.findings.Errors(), 0u);
  ASSERT_EQ(read.model.animations.size(), 2u);
  EXPECT_EQ(read.model.animations[1].name, "reach");
  EXPECT_EQ(read.model.animations[1].frameCount, 2u);
  const ToolRun iqe = RunTool("model.bvh -o reach.iqe --anims-from reach.bvh");
  ASSERT_EQ(iqe.exitCode(), 0) << iqe.output;
  const std::string document = ReadFile((folder_ / "reach_reach.iqe").string());
  EXPECT_NE(document.find("frame\n#1\n"
                          "pm 0.000000 0.000000 0.000000  1.000000 0.000000 0.000000  0.000000 "
                          "1.000000 0.000000  0.000000 0.000000 1.000000\n"
                          "pm 1.000000 0.000000 0.000000  1.000000 0.000000 0.000000  0.000000 "
                          "1.000000 0.000000  0.000000 0.000000 1.000000\n"
                          "pm 1.000000 0.000000 0.000000  -0.000000 -1.000000 0.000000  1.000000 "
                          "-0.000000 0.000000  0.000000 0.000000 1.000000\n"),
            std::string::npos)
      << document;
}

TEST_F(IqmOutput, AnimsFromRefusesAFileWithNoJointInCommon) {
  const ToolRun run = RunTool(Quoted(ModelPath("X/Testwuson.X")) + " -o w.iqm --anims-from " +
                              Quoted(ModelPath("SMD/WusonSMD.smd")));
  EXPECT_EQ(run.exitCode(), 4) << run.output;
  EXPECT_NE(run.output.find("iqe-export: --anims-from " + ModelPath("SMD/WusonSMD.smd") +
                            ": no joint in common with " + ModelPath("X/Testwuson.X") +
                            " (joints match by name)\n"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(FolderIsEmpty());
}

// The count is read from --list: Assimp's joining of vertices compares
// floats, and its builds disagree on a few of this model's 120 thousand.
// A mesh too large for 16-bit vertex numbers is written as two meshes of
// its material, said once, and the file checks.
TEST_F(IqmOutput, AMeshTooLargeForSixteenBitsIsSplitWithOneWarning) {
  const std::string model = Quoted(ModelPath("AC/sample_subdiv.ac"));
  const ToolRun list = RunTool("--list " + model);
  ASSERT_EQ(list.exitCode(), 0) << list.output;
  std::smatch listed;
  ASSERT_TRUE(std::regex_search(
      list.output, listed, std::regex("\n  0 \"mesh0\": ([0-9]+) vertices, ([0-9]+) triangles")))
      << list.output;
  ASSERT_GT(std::stoul(listed[1].str()), common::kMostVerticesPerMesh) << list.output;
  const ToolRun run = RunTool(model + " -o big.iqm --check");
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  const std::string warning = "iqe-export: warning: mesh \"mesh0\" has " + listed[1].str() +
                              " vertices, more than the 65535 engines index with 16 bits: it is "
                              "written as 2 meshes, \"mesh0\", \"mesh0.1\"\n";
  const size_t at = run.output.find(warning);
  EXPECT_NE(at, std::string::npos) << run.output;
  // Only once: not again by the import for the document.
  EXPECT_EQ(run.output.find("16 bits", at + warning.size()), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("16-bit"), std::string::npos) << run.output;
  iqm::ReadResult read;
  std::string error;
  ASSERT_TRUE(iqm::ReadIqmFile((folder_ / "big.iqm").string(), 0, false, read, error)) << error;
  EXPECT_EQ(read.result.findings.Errors(), 0u);
  ASSERT_EQ(read.model.meshes.size(), 2u);
  for (const iqm::MeshRecord& mesh : read.model.meshes) {
    EXPECT_EQ(mesh.material, "ac3dmat1");
    EXPECT_LE(mesh.vertexCount, common::kMostVerticesPerMesh);
  }
  EXPECT_EQ(read.model.meshes[1].name, "mesh0.1");
  EXPECT_EQ(read.model.triangles.size(), std::stoul(listed[2].str()));
}

// --all-anims prints the format's compiler command; run with iqe-compile in
// place of iqm it gives the file that -o NAME.iqm writes, but for the tool
// named in the comment.
TEST_F(IqmOutput, TheAllAnimsCommandCompiledIsTheIqmOutput) {
  const ToolRun direct = RunTool(Quoted(ModelPath("X/Testwuson.X")) + " -o direct.iqm");
  ASSERT_EQ(direct.exitCode(), 0) << direct.output;
  const ToolRun all = RunTool("--all-anims " + Quoted(ModelPath("X/Testwuson.X")) + " -o w.iqe");
  ASSERT_EQ(all.exitCode(), 0) << all.output;
  const size_t command = all.output.rfind("iqe-compile w.iqm ");
  ASSERT_NE(command, std::string::npos) << all.output;
  const std::string arguments = all.output.substr(command + std::string("iqe-compile ").size());
  const ToolRun compiled =
      RunInFolder(KESTROVE_COMPILE_TOOL_PATH, "", arguments.substr(0, arguments.find('\n')));
  ASSERT_EQ(compiled.exitCode(), 0) << compiled.output;
  std::string expected = ReadFile((folder_ / "direct.iqm").string());
  std::string actual = ReadFile((folder_ / "w.iqm").string());
  const iqm::ReadResult a = ReadBack("direct.iqm");
  const iqm::ReadResult b = ReadBack("w.iqm");
  EXPECT_EQ(a.model.comment, "Written by iqe-export " + std::string(KESTROVE_VERSION));
  EXPECT_EQ(b.model.comment, "Written by iqe-compile " + std::string(KESTROVE_VERSION));
  // All but the comment block, which ends the file.
  const size_t comment = a.offsets.header[iqm::kFieldOfsComment];
  ASSERT_GT(comment, 0u);
  EXPECT_TRUE(expected.compare(124, comment - 124, actual, 124, comment - 124) == 0);
}

TEST_F(IqmOutput, FormatIqmNamesEachDocumentOfABatch) {
  std::filesystem::create_directory(folder_ / "out");
  const ToolRun run = RunTool("--format iqm -O out " + Quoted(ModelPath("X/Testwuson.X")) + " " +
                              Quoted(ModelPath("BVH/01_01.bvh")));
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_NE(run.output.find("iqe-export: 2 of 2 models written into out\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(ReadBack("out/Testwuson.iqm").model.animations.size(), 3u);
  const iqm::ReadResult bvh = ReadBack("out/01_01.iqm");
  EXPECT_EQ(bvh.result.findings.Errors(), 0u);
  ASSERT_EQ(bvh.model.animations.size(), 1u);
  EXPECT_EQ(bvh.model.animations[0].frameCount, 2752u);
}

// The files of assimp-testmodels whose animation IQM cannot hold, with the
// joint each shears: the warning says so, and --check refuses the file.
struct ShearedModel {
  const char* file;
  const char* joint;
};
constexpr ShearedModel kShearedModels[] = {{"ASE/anim.ASE", "Box02"}, {"ASE/anim2.ASE", "Box02"}};

const ShearedModel* Sheared(const std::string& file) {
  for (const ShearedModel& model : kShearedModels) {
    if (file == model.file) return &model;
  }
  return nullptr;
}

void ExpectSkinsAsAssimp(const ToolRun& run) {
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_NE(run.output.find("\nout.iqm: 0 errors, "), std::string::npos) << run.output;
  static const std::regex deviation("the largest deviation is ([-+.e0-9]+) of the model's size");
  size_t compared = 0;
  for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), deviation);
       it != std::sregex_iterator(); ++it, ++compared) {
    EXPECT_LE(std::atof((*it)[1].str().c_str()), 1e-3) << run.output;
  }
  EXPECT_GT(compared, 0u) << run.output;
}

void ExpectShearRefused(const ToolRun& run, const std::string& joint) {
  EXPECT_EQ(run.exitCode(), 4) << run.output;
  const std::regex warning("\niqe-export: warning: joint \"" + joint +
                           "\": [^\n]* hold a shear, which IQM cannot hold; [^\n]*\n");
  EXPECT_TRUE(std::regex_search(run.output, warning)) << run.output;
  EXPECT_NE(run.output.find("\niqe-export: the written document fails its check; out.iqm is left "
                            "as it was\n"),
            std::string::npos)
      << run.output;
}

// Every animated model of assimp-testmodels, as the import's skinning test
// lists them: the .iqm file read back skins as Assimp skins the source
// within 1e-3 of its size, every animation of it; but for the files that
// shear a joint.
class EveryAnimatedModel : public test_support::ToolFolder {};

TEST_F(EveryAnimatedModel, SkinsAsAssimpWithinTheWeightBytesBound) {
  const test_support::AnimatedModels models =
      test_support::ListAnimatedModels(KESTROVE_TEST_MODELS);
  size_t sheared = 0;
  for (const std::string& file : models.files) {
    SCOPED_TRACE(file);
    const ToolRun run = RunTool("--check -o out.iqm " + Quoted(ModelPath(file)));
    if (const ShearedModel* model = Sheared(file)) {
      ExpectShearRefused(run, model->joint);
      ++sheared;
    } else {
      ExpectSkinsAsAssimp(run);
    }
    std::filesystem::remove(folder_ / "out.iqm");
  }
  EXPECT_GT(models.files.size(), 0u);
  EXPECT_EQ(sheared, std::size(kShearedModels)) << "a sheared model is no longer listed";
}

// The same through --anims-from: each model's animations read from the file
// again as another file's, carried onto its skeleton through model space,
// skin as Assimp skins them.
TEST_F(EveryAnimatedModel, SkinsAsAssimpWithItsAnimationsFromAnotherFile) {
  const test_support::AnimatedModels models =
      test_support::ListAnimatedModels(KESTROVE_TEST_MODELS);
  for (const std::string& file : models.files) {
    if (Sheared(file) != nullptr) continue;
    SCOPED_TRACE(file);
    const std::string model = Quoted(ModelPath(file));
    const ToolRun run = RunTool("--check --no-anim -o out.iqm " + model + " --anims-from " + model);
    ExpectSkinsAsAssimp(run);
    std::filesystem::remove(folder_ / "out.iqm");
  }
  EXPECT_GT(models.files.size(), 0u);
}

// ASE's anim files shear a joint: IQM holds only rotation and scale, so the
// file is refused by --check after the warning that says by how much.  The
// shift is measured on the vertices Assimp gives, whose last float digits
// differ between its builds (x87 or SSE arithmetic), so it is compared
// within 1e-4 rather than digit for digit.
TEST_F(IqmOutput, AShearIsWarnedOfAndFailsTheCheck) {
  const ToolRun run = RunTool("--check -o out.iqm " + Quoted(ModelPath("ASE/anim.ASE")));
  EXPECT_EQ(run.exitCode(), 4) << run.output;
  static const std::regex warning(
      "\niqe-export: warning: joint \"Box02\": its base pose and 101 frames hold a shear, which "
      "IQM cannot hold; with the nearest rotation and scale the vertices it moves shift by up to "
      "([0-9.]+)\n");
  std::smatch shear;
  ASSERT_TRUE(std::regex_search(run.output, shear, warning)) << run.output;
  EXPECT_NEAR(std::atof(shear[1].str().c_str()), 5.33443, 1e-4) << run.output;
  EXPECT_NE(run.output.find("\niqe-export: the written document fails its check; out.iqm is left "
                            "as it was\n"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(FolderIsEmpty());
}

}  // namespace
