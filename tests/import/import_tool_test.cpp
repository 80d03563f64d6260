// iqe-export reading model files, run as a user runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/import/iqe_reader.h"
#include "tests/import/tool_folder.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

using test_support::ModelPath;
using test_support::ToolRun;

std::string ReadFile(const fs::path& path) { return test_support::ReadFile(path.string()); }

// The tests read relative output names such as walk.iqe back from folder_, so they depend on
// RunTool running the tool inside that folder. FolderIsEmpty and the entry counts then show what a
// run left behind.
class ImportTool : public test_support::ToolFolder {};

TEST_F(ImportTool, ExportsAModelAndSummarisesIt) {
  // The arguments form one command string, so the path is quoted to stay a single argument even if
  // it holds a space.
  const ToolRun run = RunTool("\"" + ModelPath("X/anim_test.x") + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  const fs::path written = folder_ / "anim_test.iqe";
  // Kept whole because its length must equal the byte count that ends the summary line.
  const std::string text = ReadFile(written);
  iqe_reader::Document document;
  std::string error;
  ASSERT_TRUE(iqe_reader::Parse(text, document, error)) << error;
  // An assertion rather than an expectation, since the next lines index meshes[0].
  ASSERT_EQ(document.meshes.size(), 1u);
  EXPECT_EQ(document.meshes[0].vertices.size(), 485u);
  EXPECT_EQ(document.meshes[0].triangles.size(), 840u);
  EXPECT_EQ(document.joints.size(), 4u);
  // The animation lasts 24 ticks at 24 ticks a second and is sampled at 24 fps: 24 intervals with
  // both ends included make 25 frames.
  EXPECT_EQ(document.frames.size(), 25u);
  // The file's skin names two bones, joint3 and joint4, that have no frame.
  EXPECT_EQ(run.output,
            "iqe-export: warning: bone \"joint3\" of mesh \"pCylinder1\" names no node; its "
            "weights are dropped\n"
            "iqe-export: warning: bone \"joint4\" of mesh \"pCylinder1\" names no node; its "
            "weights are dropped\n"
            "iqe-export: wrote anim_test.iqe: 1 mesh, 485 vertices, 840 triangles, 4 joints, "
            "25 frames, " +
                std::to_string(text.size()) + " bytes\n");
  // Counts directory entries; the model file must be the only thing left, with no temporary file
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(ImportTool, OptionsChooseTheAnimationRateAndOutput) {
  const ToolRun run =
      RunTool("--anim Wuson_Walk --fps 10 -o walk.iqe \"" + ModelPath("X/Testwuson.X") + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  iqe_reader::Document document;
  std::string error;
  ASSERT_TRUE(iqe_reader::Parse(ReadFile(folder_ / "walk.iqe"), document, error)) << error;
  // 3.6 s at 10 fps is 36 intervals, and the frame at the end adds one.
  EXPECT_EQ(document.frames.size(), 37u);  // 17280 ticks at 4800 ticks/s, at 10 fps
  // The leading space keeps a count such as 139 from matching.
  EXPECT_NE(run.output.find(" 39 joints, 37 frames, "), std::string::npos) << run.output;

  // A different output name keeps this run from overwriting walk.iqe in the shared folder.
  const ToolRun still = RunTool("--no-anim -o still.iqe \"" + ModelPath("X/Testwuson.X") + "\"");
  ASSERT_EQ(still.status, 0) << still.output;
  EXPECT_EQ(ReadFile(folder_ / "still.iqe").find("animation"), std::string::npos);
  // Dropping the animation must not drop the skeleton: the joint count stays at 39 while the
  // frames go to 0.
  EXPECT_NE(still.output.find(" 39 joints, 0 frames, "), std::string::npos) << still.output;
}

TEST_F(ImportTool, ListDescribesTheModelAndWritesNothing) {
  // The explicit rate overrides the file's own 24, so 1 s at 12 fps gives 12 + 1 = 13 frames in
  // the listing.
  const ToolRun run = RunTool("--list --fps 12 \"" + ModelPath("X/anim_test.x") + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            "meshes: 1\n"
            "  0 \"pCylinder1\": 485 vertices, 840 triangles, material \"material7702\"\n"
            "joints: 4\n"
            "  0 \"$dummy_root\" root\n"
            "  1 \"pCylinder1\" parent 0 \"$dummy_root\"\n"
            "  2 \"joint1\" parent 0 \"$dummy_root\"\n"
            "  3 \"joint2\" parent 2 \"joint1\"\n"
            "animations: 1\n"
            "  0 \"cylinder_test\": 24 ticks at 24 ticks/s = 1 s, 13 frames at 12 fps\n");
  EXPECT_TRUE(FolderIsEmpty());
}

// A tick rate that is a frame rate (anim_test.x: 24 a second) is the default;
// X files' 4,800 ticks a second are a time unit, so Wuson samples at 30.
TEST_F(ImportTool, DefaultFrameRateIsTheFilesOwnWhereItGivesOne) {
  // Only the first entry spells out the pair type; that fixes the element type of the list, and
  // the second entry converts to it.
  for (const auto& [file, line] :
       {std::pair<std::string, std::string>{
            "X/anim_test.x",
            "  0 \"cylinder_test\": 24 ticks at 24 ticks/s = 1 s, 25 frames at 24 fps\n"},
        {"X/Testwuson.X",
         "  1 \"Wuson_Walk\": 17280 ticks at 4800 ticks/s = 3.6 s, "
         "109 frames at 30 fps\n"}}) {
    const ToolRun run = RunTool("--list \"" + ModelPath(file) + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    // Searched for rather than compared whole, because Wuson_Walk has index 1 and so is not the
    // only animation listed. Its 3.6 s at 30 fps make 108 + 1 = 109 frames.
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  }
}

TEST_F(ImportTool, AModelWithoutBonesIsRefusedByThePlugin) {
  const ToolRun run = RunTool("\"" + ModelPath("OBJ/box.obj") + "\"");
  EXPECT_EQ(run.exitCode(), 4);
  EXPECT_EQ(run.output,
            "ERROR: IQE output is only supported for skeletal models!\n"
            "iqe-export: the plug-in refused the export\n");
  // A refused export must not leave an empty or partial file.
  EXPECT_TRUE(FolderIsEmpty());
}

TEST_F(ImportTool, UnreadableFilesGetAssimpsReason) {
  // Each temporary stream closes at the end of its statement, so the contents are on disk before
  // the tool runs. The .x name leads to a reader that rejects the header, while .qqq matches no
  // reader at all.
  std::ofstream(folder_ / "junk.x") << "this is not a model\n";
  std::ofstream(folder_ / "junk.qqq") << "xyz";
  struct Case {
    std::string file;
    std::string reason;
  };
  // This file is never created.
  const std::string missing = (folder_ / "missing.x").string();
  const std::string junkX = (folder_ / "junk.x").string();
  const std::string junkQ = (folder_ / "junk.qqq").string();
  for (const Case& c :
       {Case{missing, "No such file or directory"},
        Case{junkX, "Header mismatch, file is not an XFile."},
        Case{junkQ, "No suitable reader found for the file format of file \"" + junkQ + "\"."}}) {
    const ToolRun run = RunTool("\"" + c.file + "\"");
    EXPECT_EQ(run.exitCode(), 3);
    EXPECT_EQ(run.output, "iqe-export: cannot read " + c.file + ": " + c.reason + "\n");
  }
  // The two are the junk files written above; no failed run may add an output.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

TEST_F(ImportTool, BadOptionValuesAreRejected) {
  // The model itself is valid, so a failure in the cases below comes from the options.
  const std::string model = "\"" + ModelPath("X/anim_test.x") + "\"";
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  // Errors visible in the command line alone exit with 2. An unknown animation exits with 3, since
  // the tool must first read the model to learn that it holds one animation and none called
  // "walk". "--anim 0" names an existing one, so only its pairing with --no-anim is refused.
  for (const Case& c :
       {Case{"--fps 0 " + model, 2,
             "iqe-export: --fps needs a positive number, not 0 (see --help)\n"},
        Case{"--fps fast " + model, 2,
             "iqe-export: --fps needs a positive number, not fast (see --help)\n"},
        Case{"--timeout -1 " + model, 2,
             "iqe-export: --timeout needs a positive number, not -1 (see --help)\n"},
        Case{"--max-memory lots " + model, 2,
             "iqe-export: --max-memory needs a positive number, not lots (see --help)\n"},
        Case{"--anim walk " + model, 3,
             "iqe-export: cannot read " + ModelPath("X/anim_test.x") +
                 ": no animation \"walk\" in " + ModelPath("X/anim_test.x") + " (it has 1)\n"},
        Case{"--anim 0 --no-anim " + model, 2,
             "iqe-export: --anim and --no-anim exclude each other (see --help)\n"},
        Case{"--list", 2, "iqe-export: --anim, --no-anim, --fps and --list need a MODEL\n"}}) {
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitCode(), c.exitCode) << c.arguments;
    EXPECT_EQ(run.output, c.message) << c.arguments;
  }
  EXPECT_TRUE(FolderIsEmpty());
}

}  // namespace
