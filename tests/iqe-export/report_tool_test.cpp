// What iqe-export says about an export beyond the document: what the document
// cannot hold, and warnings that repeat.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/tool_run.h"

namespace {

using test_support::ModelPath;
using test_support::ToolRun;

class ReportTool : public test_support::ToolFolder {};

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// Each file holds one thing IQE cannot; weights past the fourth are counted
// before Assimp keeps the strongest four.  An .iqm target holds every
// animation unless --anim or --no-anim leaves some out, and says so.
TEST_F(ReportTool, OneLineSaysWhatIsDropped) {
  struct Case {
    std::string arguments;
    std::string dropped;  // empty: no line
    std::string target = "-o out.iqe";
  };
  const Case cases[] = {
      {"Collada/kwxport_test_vcolors.dae", "vertex colours (3 meshes)"},
      {"Collada/cube_with_2UVs.DAE", "texture-coordinate sets after the first (1 mesh)"},
      {"glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf",
       "2 morph targets (1 mesh), morph animation (1 animation)"},
      {"FBX/animation_with_skeleton.fbx",
       "weights past the strongest four on 1515 vertices (the largest left out 0.0605), 1 "
       "camera, 1 light"},
      {"X/Testwuson.X", "2 of 3 animations (--all-anims exports every one)"},
      {"--no-anim X/Testwuson.X", "3 animations (--all-anims exports every one)"},
      {"--all-anims X/Testwuson.X", ""},
      {"BLEND/TorusLightsCams_250_compressed.blend", "2 cameras, 5 lights"},
      {"X/anim_test.x", ""},
      {"--anim Wuson_Run X/Testwuson.X",
       "2 of 3 animations (an .iqm holds every one without --anim)", "-o out.iqm"},
      {"--no-anim X/Testwuson.X", "3 animations (an .iqm holds every one without --no-anim)",
       "-o out.iqm"},
      {"X/Testwuson.X", "", "-o out.iqm"},
      {"--anim Wuson_Run X/Testwuson.X",
       "2 of 3 animations (an .iqm holds every one without --anim)", "--format iqm -O ."},
      {"--anim Wuson_Run X/Testwuson.X", "2 of 3 animations (--all-anims exports every one)",
       "--format iqe -O ."},
  };
  for (const Case& c : cases) {
    const size_t space = c.arguments.rfind(' ');
    const std::string options = space == std::string::npos ? "" : c.arguments.substr(0, space);
    const std::string model = c.arguments.substr(space == std::string::npos ? 0 : space + 1);
    const ToolRun run = RunTool(options + " " + c.target + " \"" + ModelPath(model) + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = LinesStartingWith(run.output, "iqe-export: dropped:");
    if (c.dropped.empty()) {
      EXPECT_TRUE(lines.empty()) << c.arguments << " " << c.target << "\n" << run.output;
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{"iqe-export: dropped: " + c.dropped})
          << c.arguments << " " << c.target;
    }
  }
}

// MotionCaptureROM.ase: 26 meshes without texture coordinates, each of
// which the plug-in warns about; Testwuson's three animations give no frame
// rate.
TEST_F(ReportTool, RepeatedWarningsArePrintedOnceWithACount) {
  const ToolRun capture =
      RunTool("-o capture.iqe \"" + ModelPath("ASE/MotionCaptureROM.ase") + "\"");
  ASSERT_EQ(capture.status, 0) << capture.output;
  EXPECT_EQ(LinesStartingWith(capture.output, "iqe-export: warning: Mesh"),
            std::vector<std::string>{
                "iqe-export: warning: Mesh has no texture coordinates; they are written "
                "as zero (26 meshes: \"mesh0\", \"mesh1\", \"mesh2\", ...)."});

  const ToolRun wuson = RunTool("--all-anims -o wuson.iqe \"" + ModelPath("X/Testwuson.X") + "\"");
  ASSERT_EQ(wuson.status, 0) << wuson.output;
  EXPECT_EQ(LinesStartingWith(wuson.output, "iqe-export: warning: "),
            std::vector<std::string>{
                "iqe-export: warning: animation gives no frame rate; it is sampled at 30 frames "
                "a second (3 animations: \"Wuson_Run\", \"Wuson_Walk\", \"Wuson_Bind\")"});
}

// -q leaves standard error to errors: no dropped line, no folded warning
// (the tool's or the plug-in's), no line per texture written; standard
// output keeps the compiler command, and the files are written all the same.
TEST_F(ReportTool, QuietLeavesOutWhatIsDroppedAndTheFoldedWarnings) {
  const ToolRun man = RunTool("-q --anim arms_up --textures tex -o man.iqe \"" +
                              ModelPath("MDL/MDL (HL1)/man.mdl") + "\"");
  ASSERT_EQ(man.status, 0) << man.output;
  EXPECT_EQ(man.output, "iqe-compile man.iqm --name arms_up --fps 25 man.iqe\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / "tex" / "man_4.png"));

  const ToolRun capture =
      RunTool("-q -o capture.iqe \"" + ModelPath("ASE/MotionCaptureROM.ase") + "\"");
  ASSERT_EQ(capture.status, 0) << capture.output;
  EXPECT_EQ(capture.output, "iqe-compile capture.iqm --name 0 --fps 30 capture.iqe\n");

  const ToolRun wuson =
      RunTool("-q --all-anims -o wuson.iqe \"" + ModelPath("X/Testwuson.X") + "\"");
  ASSERT_EQ(wuson.status, 0) << wuson.output;
  EXPECT_EQ(
      wuson.output,
      "iqe-compile wuson.iqm --name Wuson_Run --fps 30 wuson_Wuson_Run.iqe --name Wuson_Walk --fps "
      "30 wuson_Wuson_Walk.iqe --name Wuson_Bind --fps 30 wuson_Wuson_Bind.iqe\n");
}

}  // namespace

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// -q leaves errors alone on standard error: the warnings of the import, of
// --anims-from, of --textures, of the plug-in and what is dropped all go,
// while standard output is as without -q.
TEST_F(ReportTool, QuietLeavesOnlyWhatIsNoWarningOrNote) {
  const std::string walk = Quoted(ModelPath("BVH/01_01.bvh"));
  for (const std::string& arguments : {
           walk + " -o box.iqm --anims-from " + Quoted(ModelPath("BVH/Boxing_Toes.bvh")),
           walk + " -o walk.iqe --anims-from " + Quoted(ModelPath("BVH/Boxing_Toes.bvh")),
           "-o capture.iqe --textures tex " + Quoted(ModelPath("ASE/MotionCaptureROM.ase")),
           "--anim Wuson_Run -o wuson.iqm " + Quoted(ModelPath("X/Testwuson.X")),
           "--all-anims -o wuson.iqe " + Quoted(ModelPath("X/Testwuson.X")),
       }) {
    const ToolRun loud = RunTool(arguments);
    ASSERT_EQ(loud.exitCode(), 0) << arguments << "\n" << loud.output;
    std::string expected;
    for (const std::string& line : LinesStartingWith(loud.output, "")) {
      if (line.rfind("iqe-export: ", 0) != 0) expected += line + "\n";
    }
    EXPECT_NE(LinesStartingWith(loud.output, "iqe-export: warning: "), std::vector<std::string>{})
        << arguments;
    const ToolRun quiet = RunTool("-q " + arguments);
    EXPECT_EQ(quiet.exitCode(), 0) << arguments;
    EXPECT_EQ(quiet.output, expected) << arguments;
  }
}

}  // namespace

namespace {

// A batch takes no --all-anims: its hint is the one a batch takes.
TEST_F(ReportTool, TheHintForEveryAnimationFitsTheCommand) {
  const std::string wuson = ModelPath("X/Testwuson.X");
  const std::string batch = "\"" + wuson + "\" \"" + ModelPath("Collada/duck.dae") + "\"";
  struct Case {
    std::string arguments;
    std::string dropped;
  };
  for (const Case& c : {
           Case{"-O out " + batch,
                "iqe-export: " + wuson +
                    ": dropped: 2 of 3 animations (--format iqm keeps every one)"},
           Case{"-O out \"" + wuson + "\"",
                "iqe-export: dropped: 2 of 3 animations (--all-anims exports every one)"},
           Case{"--format iqm --anim 0 -O out " + batch,
                "iqe-export: " + wuson +
                    ": dropped: 2 of 3 animations (an .iqm holds every one without --anim)"},
       }) {
    const ToolRun run = RunTool(c.arguments);
    const bool anim = c.arguments.find("--anim") != std::string::npos;
    EXPECT_EQ(run.exitCode(), anim ? 2 : 0) << c.arguments << "\n" << run.output;
    if (anim) {
      EXPECT_NE(run.output.find("\niqe-export: " + ModelPath("Collada/duck.dae") +
                                " holds no animation to choose with --anim\n"),
                std::string::npos)
          << run.output;
    }
    EXPECT_EQ(LinesStartingWith(run.output, "iqe-export: " + wuson + ": dropped:").size() +
                  LinesStartingWith(run.output, "iqe-export: dropped:").size(),
              1u)
        << run.output;
    EXPECT_NE(run.output.find(c.dropped + "\n"), std::string::npos) << run.output;
    std::filesystem::remove_all(folder_ / "out");
  }
  const ToolRun every = RunTool("--format iqm -O out " + batch);
  EXPECT_EQ(every.exitCode(), 0) << every.output;
  EXPECT_EQ(every.output.find("dropped: 2 of 3"), std::string::npos) << every.output;
}

}  // namespace

namespace {

// A file an importer takes in that holds nothing to export (a Half-Life
// texture file) is refused in one line; an animation file's skeleton is
// written, and the summary says its mesh is Assimp's picture of the bones.
TEST_F(ReportTool, AModelWithoutMeshSaysSo) {
  const std::string textures = ModelPath("MDL/MDL (HL1)/manT.mdl");
  for (const char* target : {"t.iqe", "t.iqm"}) {
    const ToolRun run = RunTool(std::string("-o ") + target + " \"" + textures + "\"");
    EXPECT_EQ(run.exitCode(), 4) << run.output;
    EXPECT_EQ(run.output,
              "iqe-export: cannot export " + textures + ": it holds no mesh and no joint\n");
    EXPECT_TRUE(FolderIsEmpty());
  }
  const ToolRun listed = RunTool("--list \"" + textures + "\"");
  EXPECT_EQ(listed.exitCode(), 0) << listed.output;

  for (const char* target : {"walk.iqe", "walk.iqm"}) {
    const ToolRun run =
        RunTool(std::string("-o ") + target + " \"" + ModelPath("BVH/01_01.bvh") + "\"");
    EXPECT_EQ(run.exitCode(), 0) << run.output;
    EXPECT_EQ(LinesStartingWith(run.output, "iqe-export: wrote ").size(), 1u) << run.output;
    EXPECT_NE(
        run.output.find(std::string("iqe-export: wrote ") + target +
                        ": 1 mesh, 492 vertices, 164 triangles (Assimp's picture of the "
                        "bones: the file holds no mesh), 38 joints, animation \"Motion\" 2752 "
                        "frames at 120 fps, "),
        std::string::npos)
        << run.output;
  }
}

}  // namespace
