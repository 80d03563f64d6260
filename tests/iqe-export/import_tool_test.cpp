// iqe-export reading model files, run as a user runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/iqe_reader.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

using test_support::ModelPath;
using test_support::ToolRun;

// A std::string converts to fs::path, so ReadFile(ModelPath(...)) works as well as
// ReadFile(folder_ / name).
std::string ReadFile(const fs::path& path) { return test_support::ReadFile(path.string()); }

// The tests give the tool relative names and look for the results under folder_. Many also count
// what lies in the folder, so a test that puts a file there itself has to count it too.
class ImportTool : public test_support::ToolFolder {};

// With no -o, the document takes the model's stem and lands in the folder the tool runs in:
// anim_test.x gives anim_test.iqe.
TEST_F(ImportTool, ExportsAModelAndSummarisesIt) {
  const ToolRun run = RunTool("\"" + ModelPath("X/anim_test.x") + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  const fs::path written = folder_ / "anim_test.iqe";
  const std::string text = ReadFile(written);
  iqe_reader::Document document;
  std::string error;
  ASSERT_TRUE(iqe_reader::Parse(text, document, error)) << error;
  // An ASSERT, as the lines below index meshes[0].
  ASSERT_EQ(document.meshes.size(), 1u);
  EXPECT_EQ(document.meshes[0].vertices.size(), 485u);
  EXPECT_EQ(document.meshes[0].triangles.size(), 840u);
  EXPECT_EQ(document.joints.size(), 4u);
  // The animation is 24 ticks at 24 a second, one second; at 24 fps that is 24 steps, and the
  // frame at the end makes 25.
  EXPECT_EQ(document.frames.size(), 25u);
  // The file's skin names two bones, joint3 and joint4, that have no frame.
  EXPECT_EQ(run.output,
            "iqe-export: warning: bone of mesh \"pCylinder1\" names no node; its weights are "
            "dropped (2 bones: \"joint3\", \"joint4\")\n"
            "iqe-export: wrote anim_test.iqe: 1 mesh, 485 vertices, 840 triangles, 4 joints, "
            "animation \"cylinder_test\" 25 frames at 24 fps, " +
                std::to_string(text.size()) +
                " bytes\n"
                "iqe-compile anim_test.iqm --name cylinder_test --fps 24 anim_test.iqe\n");
  // std::distance from the folder's iterator to a default one, which is the end, counts the
  // entries. One entry means that no scratch file stays beside the document.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// RotatingCube.ASE's mesh has no name; readers key on names.  The unnamed
// node between the importer's root and the box lies above the skeleton and
// becomes no joint.
TEST_F(ImportTool, EveryMeshIsNamedAndTheImportersRootsAreNoJoints) {
  // --no-anim leaves out the file's one animation, which is why the output below has a line on
  // what was dropped and no iqe-compile command.
  const ToolRun run =
      RunTool("--no-anim -o cube.iqe \"" + ModelPath("ASE/RotatingCube.ASE") + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string text = ReadFile(folder_ / "cube.iqe");
  // The leading newline ties the match to the start of a line, and -1 is the parent of a root, so
  // this shows that Box01 has no joint above it. The next search shows that the importer's root
  // was not written as a joint elsewhere.
  EXPECT_NE(text.find("\njoint \"Box01\" -1\n"), std::string::npos);
  EXPECT_EQ(text.find("\njoint \"<ASERoot>\""), std::string::npos);
  EXPECT_NE(text.find("\nmesh \"mesh0\"\n"), std::string::npos);
  EXPECT_EQ(run.output,
            "iqe-export: warning: 1 mesh without a name is named mesh<N> (N its index): IQE's "
            "readers key on names\n"
            "iqe-export: dropped: 1 animation (--all-anims exports every one)\n"
            "iqe-export: wrote cube.iqe: 1 mesh, 24 vertices, 12 triangles, 1 joint, no "
            "animation, " +
                std::to_string(text.size()) + " bytes\n");
}

// huesitos.fbx hangs its skeleton below "Armature" at scale 100: the
// document writes it unscaled unless --keep-scale keeps it.
TEST_F(ImportTool, KeepScaleKeepsAJointsUniformScale) {
  // The options end in a blank where there are any, as they are put straight before -o.
  struct Case {
    std::string options, armature;
  };
  // The position is the same in both lines and the matrix alone changes, from ones to hundreds.
  // The -0.000004 is a rounding error that shows at scale 100 and prints as -0.000000 at scale 1.
  for (const Case& c :
       {Case{"",
             "pm -4.023999 0.000000 -307.135376  1.000000 0.000000 0.000000  0.000000 "
             "-0.000000 1.000000  0.000000 -1.000000 -0.000000\n"},
        Case{"--keep-scale ",
             "pm -4.023999 0.000000 -307.135376  100.000000 0.000000 0.000000  "
             "0.000000 -0.000004 100.000000  0.000000 -100.000000 -0.000004\n"}}) {
    const ToolRun run = RunTool(c.options + "-o h.iqe \"" + ModelPath("FBX/huesitos.fbx") + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    // The joint's line and its pm line are searched as one string, so the pose has to stand right
    // below the joint it belongs to; a pose of that value on another joint does not pass.
    EXPECT_NE(ReadFile(folder_ / "h.iqe").find("joint \"Armature\" -1\n\t" + c.armature),
              std::string::npos)
        << c.options;
  }
}

TEST_F(ImportTool, OptionsChooseTheAnimationRateAndOutput) {
  const ToolRun run =
      RunTool("--anim Wuson_Walk --fps 10 -o walk.iqe \"" + ModelPath("X/Testwuson.X") + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  iqe_reader::Document document;
  std::string error;
  ASSERT_TRUE(iqe_reader::Parse(ReadFile(folder_ / "walk.iqe"), document, error)) << error;
  // That is 3.6 s, so 36 steps at 10 fps, and the frame at the end makes 37.
  EXPECT_EQ(document.frames.size(), 37u);  // 17280 ticks at 4800 ticks/s, at 10 fps
  EXPECT_NE(run.output.find(" 39 joints, animation \"Wuson_Walk\" 37 frames at 10 fps, "),
            std::string::npos)
      << run.output;

  // The same model without its animations keeps its 39 joints; the document then has no animation
  // line, and no compile command is printed.
  const ToolRun still = RunTool("--no-anim -o still.iqe \"" + ModelPath("X/Testwuson.X") + "\"");
  ASSERT_EQ(still.status, 0) << still.output;
  EXPECT_EQ(ReadFile(folder_ / "still.iqe").find("animation"), std::string::npos);
  EXPECT_NE(still.output.find(" 39 joints, no animation, "), std::string::npos) << still.output;
  EXPECT_EQ(still.output.find("iqe-compile "), std::string::npos) << still.output;
}

// Testwuson's walk: 39 joints, 37 frames at 10 fps, 16 + 39 * 37 * 48 bytes.
TEST_F(ImportTool, TimingsNameThePhasesThePeakMemoryAndTheSizes) {
  const std::string model = "\"" + ModelPath("X/Testwuson.X") + "\"";
  const ToolRun timed = RunTool("--timings --anim Wuson_Walk --fps 10 -o timed.iqe " + model);
  ASSERT_EQ(timed.status, 0) << timed.output;
  // Times and most sizes vary from run to run and are matched by pattern; the raw animation is
  // fixed, as its 16 + 39 * 37 * 48 = 69280 bytes round to 0.07 MB. The two groups catch the peak
  // and the memory before the import, in that order.
  const std::regex line(
      "\niqe-export: timings: import [0-9.]+ s, sampling [0-9.]+ s, export [0-9.]+ s, writing "
      "[0-9.]+ s, wall [0-9.]+ s; peak memory ([0-9.]+) MB, [0-9.]+ MB above the ([0-9.]+) MB "
      "before the import; flat model [0-9.]+ MB, raw animation 0.07 MB, 3 x model \\+ animation "
      "[0-9.]+ MB\niqe-compile timed.iqm --name Wuson_Walk --fps 10 timed.iqe\n$");
  std::smatch figures;
  ASSERT_TRUE(std::regex_search(timed.output, figures, line)) << timed.output;
  // The tool and its libraries are resident before the import, and the peak
  // holds them and the model: a system that does not say shows 0.0.
  const double peak = std::stod(figures[1]), before = std::stod(figures[2]);
  EXPECT_GT(before, 0.0) << timed.output;
  EXPECT_GT(peak, before) << timed.output;

  const ToolRun plain = RunTool("--anim Wuson_Walk --fps 10 -o plain.iqe " + model);
  ASSERT_EQ(plain.status, 0) << plain.output;
  EXPECT_EQ(plain.output.find("timings"), std::string::npos);
  // Measuring must not change the result, so the documents written with and without --timings are
  // compared whole.
  EXPECT_EQ(ReadFile(folder_ / "timed.iqe"), ReadFile(folder_ / "plain.iqe"));
}

// anim_test.x warns of two bones; -q keeps errors alone on standard error,
// and -v adds the timings.
TEST_F(ImportTool, QuietAndVerboseChooseWhatIsSaid) {
  const std::string model = "\"" + ModelPath("X/anim_test.x") + "\"";
  const ToolRun quiet = RunTool("-q -o quiet.iqe " + model);
  EXPECT_EQ(quiet.exitCode(), 0) << quiet.output;
  // -q takes away the bone warning and the line on the written file, but the iqe-compile command
  // still comes.
  EXPECT_EQ(quiet.output, "iqe-compile quiet.iqm --name cylinder_test --fps 24 quiet.iqe\n");
  // The animation has 25 frames, so a limit of 3 makes the export fail after the model was read,
  // at a point where the bone warning could have been printed too.
  const ToolRun failed = RunTool("-q --anim 0 --max-frames 3 -o failed.iqe " + model);
  EXPECT_NE(failed.exitCode(), 0);
  // rfind with position 0 looks at the start of the string alone, so this tests that the output
  // begins with the error; the count of newlines below then shows that nothing follows it.
  EXPECT_EQ(failed.output.rfind("iqe-export: cannot ", 0), 0u) << failed.output;
  EXPECT_EQ(std::count(failed.output.begin(), failed.output.end(), '\n'), 1) << failed.output;

  const ToolRun verbose = RunTool("-v -o verbose.iqe " + model);
  EXPECT_EQ(verbose.exitCode(), 0) << verbose.output;
  // The pattern has the timings right after the line on the written file, with the newline before
  // it showing that other output, here the bone warning, came first.
  EXPECT_TRUE(std::regex_search(verbose.output,
                                std::regex("\niqe-export: wrote verbose.iqe: [^\n]*\n"
                                           "iqe-export: timings: import [0-9.]+ s, [^\n]*\n")))
      << verbose.output;
  EXPECT_EQ(ReadFile(folder_ / "quiet.iqe"), ReadFile(folder_ / "verbose.iqe"));
}

// The frame count follows the --fps given: one second at 12 fps is 12 steps and 13 frames, against
// 25 at the file's own rate. The bones joint3 and joint4, which have no node, are not among the
// joints.
TEST_F(ImportTool, ListDescribesTheModelAndWritesNothing) {
  const ToolRun run = RunTool("--list --fps 12 \"" + ModelPath("X/anim_test.x") + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            "meshes: 1\n"
            "  0 \"pCylinder1\": 485 vertices, 840 triangles, material \"material7702\"\n"
            "joints: 4\n"
            "  0 \"pCylinder1\" root\n"
            "  1 \"joint1\" root\n"
            "  2 \"joint2\" parent 1 \"joint1\"\n"
            "  3 \"ikHandle1\" root\n"
            "animations: 1\n"
            "  0 \"cylinder_test\": 24 ticks at 24 ticks/s = 1 s, 13 frames at 12 fps\n");
  EXPECT_TRUE(FolderIsEmpty());
}

// A tick rate that is a frame rate (anim_test.x: 24 a second) is the default;
// X files' 4,800 ticks a second are a time unit, so Wuson samples at 30.
TEST_F(ImportTool, DefaultFrameRateIsTheFilesOwnWhereItGivesOne) {
  // The first element spells out its type because the list's type is deduced from it; a bare
  // braced pair gives nothing to deduce from. Wuson's 3.6 s at 30 fps are 108 steps, so 109
  // frames, and "(assumed)" marks the rate as the tool's choice.
  for (const auto& [file, line] :
       {std::pair<std::string, std::string>{
            "X/anim_test.x",
            "  0 \"cylinder_test\": 24 ticks at 24 ticks/s = 1 s, 25 frames at 24 fps\n"},
        {"X/Testwuson.X",
         "  1 \"Wuson_Walk\": 17280 ticks at 4800 ticks/s = 3.6 s, "
         "109 frames at 30 fps (assumed)\n"}}) {
    const ToolRun run = RunTool("--list \"" + ModelPath(file) + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  }
}

// Where the file gives no tick rate or no frame rate, the warning names the
// rate taken; a rate the user gives is no assumption.
TEST_F(ImportTool, RatesTheFileDoesNotGiveAreNamed) {
  // One command line and all that the tool prints before the line on the written file.
  struct Case {
    std::string arguments;
    std::string warning;  // empty: none
  };
  const std::string cube = "\"" + ModelPath("3DS/RotatingCube.3DS") + "\"";
  const std::string run = "\"" + ModelPath("X/Testwuson.X") + "\"";
  // With no --anim the first of the three animations, Wuson_Run, is exported, so this line comes
  // whatever the rate. It is part of both Wuson cases to keep their comparison exact.
  const std::string wusonDropped =
      "iqe-export: dropped: 2 of 3 animations (--all-anims exports every one)\n";
  // The cube's file gives no tick rate, so --fps 10 settles the sampling but not how fast the keys
  // run, and half of the warning stays. Wuson's file has a tick rate and lacks a frame rate alone,
  // so --fps 30 silences the warning although 30 is the rate the tool would take anyway.
  for (const Case& c :
       {Case{cube,
             "iqe-export: warning: animation \"3DSMasterAnim\" gives no rate; its keys are taken "
             "as 30 a second, sampled at the same rate\n"},
        Case{"--fps 10 " + cube,
             "iqe-export: warning: animation \"3DSMasterAnim\" gives no rate; its keys are taken "
             "as 30 a second\n"},
        Case{run,
             "iqe-export: warning: animation \"Wuson_Run\" gives no frame rate; it is sampled at "
             "30 frames a second\n" +
                 wusonDropped},
        Case{"--fps 30 " + run, wusonDropped}}) {
    const ToolRun result = RunTool("-o out.iqe " + c.arguments);
    ASSERT_EQ(result.status, 0) << result.output;
    // The output is cut before the line on the written file, so a warning too many fails as surely
    // as one missing.
    EXPECT_EQ(result.output.substr(0, result.output.find("iqe-export: wrote")), c.warning)
        << c.arguments;
  }
}

// A static prop: one root joint at the origin holds every mesh, in place.
TEST_F(ImportTool, AModelWithoutBonesIsBoundToOneRootJoint) {
  const ToolRun run = RunTool("\"" + ModelPath("Collada/duck.dae") + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string text = ReadFile(folder_ / "duck.iqe");
  EXPECT_EQ(run.output,
            "iqe-export: dropped: 1 camera, 1 light\n"
            "iqe-export: wrote duck.iqe: 1 mesh, 2399 vertices, 4212 triangles, 1 root joint (the "
            "file has no skeleton; every mesh is bound to it), no animation, " +
                std::to_string(text.size()) + " bytes\n");
  // The part before the first blank line is the whole skeleton: one joint without a parent, at
  // position zero, with the identity as its matrix, so that it moves no vertex from its place.
  EXPECT_EQ(text.substr(0, text.find("\n\n")),
            "# Inter-Quake Export\n"
            "joint \"root\" -1\n"
            "\tpm 0.000000 0.000000 0.000000  1.000000 0.000000 0.000000  0.000000 1.000000 "
            "0.000000  0.000000 0.000000 1.000000");
  iqe_reader::Document document;
  std::string error;
  ASSERT_TRUE(iqe_reader::Parse(text, document, error)) << error;
  ASSERT_EQ(document.meshes.size(), 1u);
  EXPECT_EQ(document.meshes[0].material, "blinn3");
  for (const iqe_reader::Vertex& vertex : document.meshes[0].vertices) {
    // The inner parentheses keep the commas of the template and the braces from splitting the
    // macro's arguments. The three slots not in use have weight 0 and name joint 0, which exists.
    ASSERT_EQ(vertex.bones, (std::array<int32_t, 4>{0, 0, 0, 0}));
    ASSERT_EQ(vertex.weights, (std::array<float, 4>{1, 0, 0, 0}));
  }
}

// The vn lines of a document, in order.
std::vector<std::string> NormalLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The blank after vn keeps out longer keywords that begin alike, and substr(1) drops the tab,
    // so that expected lines can be written without it.
    if (line.rfind("\tvn ", 0) == 0) lines.push_back(line.substr(1));
  }
  return lines;
}

// Where the file has no normals, each vertex's is made from the faces around
// that vertex, not from every face at its position: the corner the two
// faces of this OBJ share has their mean, the corner where their texture
// coordinates differ is two vertices that keep their own faces' normals.
TEST_F(ImportTool, NormalsTheFileLacksAreMadePerVertex) {
  // The stream is a temporary, so the file is closed at the end of this statement, before the tool
  // reads it. The second position comes with texture coordinate 2 in one face and 1 in the other,
  // which makes two vertices; the third has coordinate 3 in both and stays one.
  std::ofstream(folder_ / "hinge.obj") << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 1 1 1\n"
                                          "vt 0 0\nvt 1 0\nvt 1 1\n"
                                          "f 1/1 2/2 3/3\nf 2/1 4/2 3/3\n";
  const ToolRun run = RunTool("-o hinge.iqe hinge.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  // The first face lies flat and its normal is (0, 0, 1); the second gives (0, 1, 1) x (0, 1, 0) =
  // (-1, 0, 0). The shared corner, third in the list, has their sum (-1, 0, 1) brought to unit
  // length, 1 / sqrt(2) = 0.707107. The other four keep the normal of their own face.
  EXPECT_EQ(
      NormalLines(ReadFile(folder_ / "hinge.iqe")),
      (std::vector<std::string>{"vn 0.000000 0.000000 1.000000", "vn 0.000000 0.000000 1.000000",
                                "vn -0.707107 0.000000 0.707107", "vn -1.000000 0.000000 0.000000",
                                "vn -1.000000 0.000000 0.000000"}));
}

// An MD5 mesh holds no normals; its cube of 24 vertices, four per side,
// keeps flat sides.
TEST_F(ImportTool, AnMd5CubeWithoutNormalsKeepsFlatSides) {
  const ToolRun run = RunTool("-o cube.iqe \"" + ModelPath("MD5/SimpleCube.md5mesh") + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::string> normals = NormalLines(ReadFile(folder_ / "cube.iqe"));
  // The order of the vertices is not under test, so the lines are sorted. The sides below have to
  // be listed in the same text order, in which "-" comes before "0", and -0.000000 counts as
  // different from 0.000000.
  std::sort(normals.begin(), normals.end());
  std::vector<std::string> sides;
  for (const char* side : {"vn -0.000000 -1.000000 0.000000", "vn -0.000000 0.000000 1.000000",
                           "vn -1.000000 0.000000 -0.000000", "vn 0.000000 -0.000000 -1.000000",
                           "vn 0.000000 1.000000 -0.000000", "vn 1.000000 -0.000000 0.000000"})
    sides.insert(sides.end(), 4, side);
  EXPECT_EQ(normals, sides);
}

// Y up to Z up is a quarter turn about X, (x, y, z) to (x, -z, y); the
// scale multiplies positions but leaves normals unit length.
TEST_F(ImportTool, UpAndScaleTurnAndScaleTheWholeModel) {
  // The same model is written twice, plain and turned, and compared vertex by vertex, so no
  // coordinates need to be fixed here.
  const std::string duck = "\"" + ModelPath("Collada/duck.dae") + "\"";
  const ToolRun plain = RunTool("-o plain.iqe " + duck);
  ASSERT_EQ(plain.status, 0) << plain.output;
  const ToolRun turned = RunTool("--up z --scale 2 -o turned.iqe " + duck);
  ASSERT_EQ(turned.status, 0) << turned.output;
  iqe_reader::Document before, after;
  std::string error;
  ASSERT_TRUE(iqe_reader::Parse(ReadFile(folder_ / "plain.iqe"), before, error)) << error;
  ASSERT_TRUE(iqe_reader::Parse(ReadFile(folder_ / "turned.iqe"), after, error)) << error;
  ASSERT_EQ(after.meshes.size(), 1u);
  // The loop reads both documents at the same index, so the counts have to be equal before it
  // starts.
  ASSERT_EQ(after.meshes[0].vertices.size(), before.meshes[0].vertices.size());
  for (size_t v = 0; v < after.meshes[0].vertices.size(); ++v) {
    const iqe_reader::Vertex& was = before.meshes[0].vertices[v];
    const iqe_reader::Vertex& is = after.meshes[0].vertices[v];
    // A vertex at (1, 2, 3) with normal (0, 1, 0) has to come out at (2, -6, 4) with normal (0, 0,
    // 1). As for the tolerance, a value rounded to six decimals is off by up to 0.5e-6; doubled,
    // and with the rounding of the turned value added, that makes 1.5e-6.
    ASSERT_NEAR(is.position[0], 2 * was.position[0], 2e-6) << v;
    ASSERT_NEAR(is.position[1], -2 * was.position[2], 2e-6) << v;
    ASSERT_NEAR(is.position[2], 2 * was.position[1], 2e-6) << v;
    ASSERT_NEAR(is.normal[0], was.normal[0], 2e-6) << v;
    ASSERT_NEAR(is.normal[1], -was.normal[2], 2e-6) << v;
    ASSERT_NEAR(is.normal[2], was.normal[1], 2e-6) << v;
  }
  // A turn does not mirror the model and the scale is positive, so the triangles keep their vertex
  // order; a flipped winding would show here.
  EXPECT_EQ(after.meshes[0].triangles, before.meshes[0].triangles);
}

// A material's own name comes first, --material texture puts the texture's file name in its place,
// and one with neither is named by its number. The --list output shows the names without writing a
// document.
TEST_F(ImportTool, MaterialsAreNamedOrTakeTheirTexturesFile) {
  struct Case {
    std::string arguments;
    std::string firstMesh;
  };
  for (const Case& c :
       {// A material with a name and a texture.
        Case{"\"" + ModelPath("Collada/duck.dae") + "\"",
             "  0 \"LOD3spShape-lib\": 2399 vertices, 4212 triangles, material \"blinn3\"\n"},
        Case{"--material texture \"" + ModelPath("Collada/duck.dae") + "\"",
             "  0 \"LOD3spShape-lib\": 2399 vertices, 4212 triangles, material \"duckCM.tga\"\n"},
        // Neither: the material's number.
        Case{"\"" + ModelPath("X/Testwuson.X") + "\"",
             "  0 \"Wuson\": 3205 vertices, 3732 triangles, material \"material0\"\n"}}) {
    const ToolRun run = RunTool("--list " + c.arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.firstMesh), std::string::npos) << c.arguments << "\n" << run.output;
  }
}

// HL1 files report a duration past their last key; the frames end there.
TEST_F(ImportTool, AnAnimationEndsAtItsLastKey) {
  // The walk's last key is at tick 25, and 25 / 30 = 0.833333 s gives 26 frames, where the
  // reported 780 ticks would give 781. For the sphere, 220 / 25 = 8.8 s gives 221 frames.
  for (const auto& [file, line] :
       {std::pair<std::string, std::string>{
            "MDL/MDL (HL1)/man.mdl",
            "  1 \"walk\": 780 ticks at 30 ticks/s, keys end at tick 25 = 0.833333 s, 26 frames "
            "at 30 fps\n"},
        {"MDL/MDL (HL1)/chrome_sphere.mdl",
         "  0 \"idle\": 5525 ticks at 25 ticks/s, keys end at tick 220 = 8.8 s, 221 frames at 25 "
         "fps\n"}}) {
    // These paths hold a blank and parentheses, which a shell would take apart without the quotes.
    const ToolRun run = RunTool("--list \"" + ModelPath(file) + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  }
  // The listing and the export each have to stop at the last key, so the frames written are
  // counted too.
  const ToolRun run =
      RunTool("--anim walk -o man.iqe \"" + ModelPath("MDL/MDL (HL1)/man.mdl") + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  iqe_reader::Document document;
  std::string error;
  ASSERT_TRUE(iqe_reader::Parse(ReadFile(folder_ / "man.iqe"), document, error)) << error;
  EXPECT_EQ(document.frames.size(), 26u);
}

TEST_F(ImportTool, AllAnimsWritesOneFilePerAnimationAndTheCompilerCommand) {
  const ToolRun run = RunTool("--all-anims -o wuson.iqe \"" + ModelPath("X/Testwuson.X") + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  const char* names[] = {"Wuson_Run", "Wuson_Walk", "Wuson_Bind"};
  // Kept in step with names, in the order of the file. Wuson_Bind has one frame, so the text built
  // below needs the singular.
  const size_t frames[] = {30, 109, 1};
  // A warning that applies to several animations is printed once, with their number and names, not
  // once for each.
  std::string expected =
      "iqe-export: warning: animation gives no frame rate; it is sampled at 30 frames a second "
      "(3 animations: \"Wuson_Run\", \"Wuson_Walk\", \"Wuson_Bind\")\n";
  std::vector<iqe_reader::Document> documents(3);
  for (size_t a = 0; a < 3; ++a) {
    // Each file is named by the stem given with -o, an underscore and the animation's name.
    const std::string file = "wuson_" + std::string(names[a]) + ".iqe";
    const std::string text = ReadFile(folder_ / file);
    std::string error;
    ASSERT_TRUE(iqe_reader::Parse(text, documents[a], error)) << file << ": " << error;
    EXPECT_EQ(documents[a].frames.size(), frames[a]) << file;
    expected += "iqe-export: wrote " + file +
                ": 1 mesh, 3205 vertices, 3732 triangles, 39 joints, animation \"" + names[a] +
                "\" " + std::to_string(frames[a]) + (frames[a] == 1 ? " frame" : " frames") +
                " at 30 fps, " + std::to_string(text.size()) + " bytes\n";
  }
  // In the command each --name and --fps stands before the file it applies to, and the .iqm takes
  // the stem of -o without an animation's name.
  expected +=
      "iqe-compile wuson.iqm --name Wuson_Run --fps 30 wuson_Wuson_Run.iqe --name Wuson_Walk --fps "
      "30 "
      "wuson_Wuson_Walk.iqe --name Wuson_Bind --fps 30 wuson_Wuson_Bind.iqe\n";
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3);
  // The same joints and meshes in each.
  for (size_t a = 1; a < 3; ++a) {
    // The merge command puts the three files into one model, so they have to agree on joints,
    // parents and meshes; the first serves as the measure for the other two.
    ASSERT_EQ(documents[a].joints.size(), documents[0].joints.size());
    for (size_t j = 0; j < documents[0].joints.size(); ++j) {
      EXPECT_EQ(documents[a].joints[j].name, documents[0].joints[j].name);
      EXPECT_EQ(documents[a].joints[j].parent, documents[0].joints[j].parent);
    }
    ASSERT_EQ(documents[a].meshes.size(), 1u);
    EXPECT_EQ(documents[a].meshes[0].vertices.size(), documents[0].meshes[0].vertices.size());
    EXPECT_EQ(documents[a].meshes[0].triangles, documents[0].meshes[0].triangles);
  }
}

// Names that are no file names, names used twice, loops and a quoted target.
TEST_F(ImportTool, AllAnimsMakesEveryNameAFileName) {
  const ToolRun run =
      RunTool("--all-anims -o \"man kit.iqe\" \"" + ModelPath("MDL/MDL (HL1)/man.mdl") + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  // Warnings and the lines on the files come first, so the command is cut out from its last
  // occurrence to the end of the output.
  const std::string command = run.output.substr(run.output.rfind("iqe-compile "));
  // Quoted for the shell where the user runs it.
#if defined(_WIN32)
  EXPECT_EQ(
      command,
      "iqe-compile \"man kit.iqm\" --name reference --fps 30 \"man kit_reference.iqe\" --name walk "
      "--fps 30 \"man kit_walk.iqe\" --name arms_up --fps 25 \"man kit_arms_up.iqe\" --name "
      "arms_up_3 --fps 25 \"man kit_arms_up_3.iqe\" --name arms_up_4 --fps 25 \"man "
      "kit_arms_up_4.iqe\" --name arms_up_5 --fps 25 \"man kit_arms_up_5.iqe\"\n");
#else
  // Only the words with a blank are quoted. The first animation named arms_up, at index 2, keeps
  // its name, and the later ones take their index as a suffix, 3, 4 and 5, without which they
  // would write over one file. Each keeps its own rate, 30 or 25.
  EXPECT_EQ(command,
            "iqe-compile 'man kit.iqm' --name reference --fps 30 'man kit_reference.iqe' --name "
            "walk --fps "
            "30 'man kit_walk.iqe' --name arms_up --fps 25 'man kit_arms_up.iqe' --name arms_up_3 "
            "--fps 25 'man kit_arms_up_3.iqe' --name arms_up_4 --fps 25 'man kit_arms_up_4.iqe' "
            "--name arms_up_5 --fps 25 'man kit_arms_up_5.iqe'\n");
#endif
  // Six animations, six files: none was lost to another with the same name.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 6);
}

// Twelve animations named a0 to a11, of one node moving.
void WriteTwelveAnimations(const fs::path& path) {
  std::string animations;
  for (int a = 0; a < 12; ++a) {
    // The comma goes before every animation but the first, since JSON allows none after the last.
    // All twelve use the same sampler input and output, accessors 0 and 1, so one small buffer is
    // enough.
    animations += std::string(a > 0 ? "," : "") + "{\"name\":\"a" + std::to_string(a) +
                  "\",\"samplers\":[{\"input\":0,\"output\":1}],\"channels\":[{\"sampler\":0,"
                  "\"target\":{\"node\":0,\"path\":\"translation\"}}]}";
  }
  // The buffer is embedded as a data URI, so the model is one file with nothing beside it. Its 32
  // bytes are two times of 4 bytes each, 8 in all, followed from offset 8 by two vectors of 3 * 4
  // bytes, 24 in all.
  std::ofstream(path)
      << "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
         "\"nodes\":[{\"name\":\"n\"}],\"buffers\":[{\"byteLength\":32,\"uri\":"
         "\"data:application/octet-stream;base64,"
         "AAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAA=\"}],\"bufferViews\":[{"
         "\"buffer\":0,\"byteOffset\":0,\"byteLength\":8},{\"buffer\":0,"
         "\"byteOffset\":8,\"byteLength\":24}],\"accessors\":[{\"bufferView\":0,"
         "\"componentType\":5126,\"count\":2,\"type\":\"SCALAR\",\"min\":[0],"
         "\"max\":[1]},{\"bufferView\":1,\"componentType\":5126,\"count\":2,"
         "\"type\":\"VEC3\"}],\"animations\":["
      << animations << "]}";
}

// An animation the file lacks is a usage error that names what it has.
TEST_F(ImportTool, AnUnknownAnimationListsTheFilesAnimations) {
  WriteTwelveAnimations(folder_ / "many.gltf");
  const std::string wuson = ModelPath("X/Testwuson.X");
  const std::string duck = ModelPath("Collada/duck.dae");
  struct Case {
    std::string arguments;
    std::string message;
  };
  // Names are matched with their case: "wuson_walk" is refused, and the name that differs in case
  // alone is offered, while "b" resembles none and gets no offer. The list stops after ten names
  // and counts the rest, 12 - 10 = 2, and the last index is one less than the number of
  // animations.
  for (const Case& c : {
           Case{"--anim wuson_walk \"" + wuson + "\"",
                "no animation \"wuson_walk\" in " + wuson +
                    " (did you mean \"Wuson_Walk\"?); its 3 animations: \"Wuson_Run\", "
                    "\"Wuson_Walk\", \"Wuson_Bind\"; --anim takes a name or an index from 0 to 2"},
           Case{"--anim 3 \"" + wuson + "\"",
                "no animation \"3\" in " + wuson +
                    "; its 3 animations: \"Wuson_Run\", \"Wuson_Walk\", \"Wuson_Bind\"; --anim "
                    "takes a name or an index from 0 to 2"},
           Case{"--anim b many.gltf",
                "no animation \"b\" in many.gltf; its 12 animations: \"a0\", \"a1\", \"a2\", "
                "\"a3\", \"a4\", \"a5\", \"a6\", \"a7\", \"a8\", \"a9\" and 2 more; --anim "
                "takes a name or an index from 0 to 11"},
           Case{"--list --anim A11 many.gltf",
                "no animation \"A11\" in many.gltf (did you mean \"a11\"?); its 12 animations: "
                "\"a0\", \"a1\", \"a2\", \"a3\", \"a4\", \"a5\", \"a6\", \"a7\", \"a8\", "
                "\"a9\" and 2 more; --anim takes a name or an index from 0 to 11"},
           // A model without animations: the same for --anim and --all-anims.
           Case{"--anim 0 \"" + duck + "\"",
                duck + " holds no animation to choose with --anim or --all-anims"},
           Case{"--all-anims \"" + duck + "\"",
                duck + " holds no animation to choose with --anim or --all-anims"},
       }) {
    const ToolRun run = RunTool(c.arguments + " -o out.iqe");
    EXPECT_EQ(run.exitCode(), 2) << c.arguments;
    EXPECT_EQ(run.output, "iqe-export: " + c.message + "\n") << c.arguments;
  }
  // The one entry is many.gltf, written above: no refused command left an out.iqe.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// man.mdl names animations 2 to 5 "arms_up": the first is taken, and the
// warning says how to take another.
TEST_F(ImportTool, ASharedAnimationNameSaysWhichWasTaken) {
  const std::string man = "\"" + ModelPath("MDL/MDL (HL1)/man.mdl") + "\"";
  const ToolRun run = RunTool("--anim arms_up -o arms.iqe " + man);
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  // The file's five unnamed meshes give this warning on both runs, whichever animation is chosen.
  const std::string unnamedMeshes =
      "iqe-export: warning: 5 meshes without a name are named mesh<N> (N its index): IQE's "
      "readers key on names\n";
  const std::string dropped =
      "iqe-export: dropped: 5 of 6 animations (--all-anims exports every one)\n";
  EXPECT_EQ(run.output.substr(0, run.output.find("iqe-export: wrote")),
            unnamedMeshes +
                "iqe-export: warning: animations 2, 3, 4 and 5 are all named \"arms_up\"; "
                "exporting 2 (give its index, such as --anim 3, for another)\n" +
                dropped);
  // An index is never ambiguous, so the warning about the shared name goes and the other two lines
  // stay.
  const ToolRun byIndex = RunTool("--anim 4 -o four.iqe " + man);
  ASSERT_EQ(byIndex.exitCode(), 0) << byIndex.output;
  EXPECT_EQ(byIndex.output.substr(0, byIndex.output.find("iqe-export: wrote")),
            unnamedMeshes + dropped);
}

// -o DIR/ names a folder: the files take MODEL's stem there, and the merge
// command names DIR/STEM.iqm, never a hidden DIR/.iqm.
TEST_F(ImportTool, AllAnimsIntoAFolderTakesTheModelsName) {
  // The folder has to be there before the tool runs, as the last case below depends on "out" being
  // an existing folder.
  fs::create_directory(folder_ / "out");
  const std::string wuson = "\"" + ModelPath("X/Testwuson.X") + "\"";
  // -q leaves the command alone in the output, so it can be compared whole.
  const ToolRun run = RunTool("-q --all-anims -o out/ " + wuson);
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_EQ(
      run.output,
      "iqe-compile out/Testwuson.iqm --name Wuson_Run --fps 30 out/Testwuson_Wuson_Run.iqe --name "
      "Wuson_Walk --fps 30 out/Testwuson_Wuson_Walk.iqe --name Wuson_Bind --fps 30 "
      "out/Testwuson_Wuson_Bind.iqe\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "out"), fs::directory_iterator()), 3);

  // For a single animation the document is named by the model's stem alone, without the
  // animation's name, so it lies beside the three files above and replaces none of them.
  const ToolRun single = RunTool("-q --anim 1 -o out/ " + wuson);
  ASSERT_EQ(single.exitCode(), 0) << single.output;
  EXPECT_EQ(single.output,
            "iqe-compile out/Testwuson.iqm --name Wuson_Walk --fps 30 out/Testwuson.iqe\n");
  EXPECT_TRUE(fs::is_regular_file(folder_ / "out" / "Testwuson.iqe"));

  // The arguments end in a blank because the model's path is put right after them. The second case
  // has "out" without its slash: it names a folder that exists, so the tool refuses it and says
  // how to write it.
  for (const auto& [arguments, message] :
       {std::pair<std::string, std::string>{
            "--all-anims -o - ",
            "--all-anims writes one file per animation, and -o - writes one stream"},
        {"--all-anims -o out ", "-o out: a folder; write out/ to put the document in it"}}) {
    const ToolRun refused = RunTool(arguments + wuson);
    EXPECT_EQ(refused.exitCode(), 2) << arguments;
    EXPECT_EQ(refused.output, "iqe-export: " + message + " (see --help)\n") << arguments;
  }
  // The folder "out" is the one entry: everything went into it, and the refused commands wrote
  // nothing beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// Exit code 3 stands for a model that cannot be read; the message gives the path as it was passed
// and then the importer's own reason.
TEST_F(ImportTool, ModelsWithoutAStructureAssimpAcceptsAreRefusedCleanly) {
  for (const char* file : {"RAW/WithTexture.raw", "RAW/WithColor.raw"}) {
    const ToolRun run = RunTool("\"" + ModelPath(file) + "\"");
    EXPECT_EQ(run.exitCode(), 3) << run.output;
    EXPECT_EQ(run.output, "iqe-export: cannot read " + ModelPath(file) +
                              ": Validation failed: A node of the scene-graph is nullptr\n");
  }
  EXPECT_TRUE(FolderIsEmpty());
}

// glTF's sample of a box with infinite coordinates: IQE's readers read no
// infinity, so the file is refused rather than written with them.
TEST_F(ImportTool, VerticesThatAreNotFiniteAreRefused) {
  const std::string file = ModelPath("glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb");
  const ToolRun run = RunTool("\"" + file + "\"");
  EXPECT_EQ(run.exitCode(), 3) << run.output;
  // The message names the mesh and the first vertex at fault, counted from 0.
  EXPECT_EQ(run.output, "iqe-export: cannot read " + file +
                            ": mesh \"Mesh\" vertex 0 holds a value that is not a finite number\n");
  EXPECT_TRUE(FolderIsEmpty());
}

// The same refusal, exit code 4, whether the animation is MODEL's or an
// --anims-from file's.
TEST_F(ImportTool, TooManyFramesAreRefusedWithTheAnimationsLengthAndRate) {
  const std::string walk = ModelPath("BVH/01_01.bvh");
  const std::string more = ModelPath("BVH/01_03.bvh");
  struct Case {
    std::string arguments;
    std::string output;
  };
  // Wuson_Walk has 109 frames, one more than the first limit. The BVH animation's 37.5832 s at 120
  // fps come to 4510 steps, so 4511 frames. Its two cases differ in the output's ending alone,
  // .iqm or .iqe, and the message names the --anims-from file, not MODEL.
  const Case cases[] = {
      {"--anim Wuson_Walk --max-frames 108 \"" + ModelPath("X/Testwuson.X") + "\"",
       "iqe-export: cannot export " + ModelPath("X/Testwuson.X") +
           ": animation \"Wuson_Walk\" is 3.6 s long: 109 frames at 30 fps, more than "
           "--max-frames 108 (choose a lower --fps or a higher --max-frames)\n"},
      {"--max-frames 3000 -o walk.iqm \"" + walk + "\" --anims-from \"" + more + "\"",
       "iqe-export: cannot export " + more +
           ": animation \"Motion\" is 37.5832 s long: 4511 frames at 120 fps, more than "
           "--max-frames 3000 (choose a lower --fps or a higher --max-frames)\n"},
      {"--max-frames 3000 -o walk.iqe \"" + walk + "\" --anims-from \"" + more + "\"",
       "iqe-export: cannot export " + more +
           ": animation \"Motion\" is 37.5832 s long: 4511 frames at 120 fps, more than "
           "--max-frames 3000 (choose a lower --fps or a higher --max-frames)\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool("-q " + c.arguments);
    EXPECT_EQ(run.exitCode(), 4) << c.arguments;
    EXPECT_EQ(run.output, c.output) << c.arguments;
    // In the --anims-from cases MODEL's own animation is within the limit, so an empty folder
    // shows that it was not written before the other file was refused.
    EXPECT_TRUE(FolderIsEmpty()) << c.arguments;
  }
  // The limit itself is allowed: 109 frames pass at --max-frames 109, where 108 refused them
  // above.
  const ToolRun fits =
      RunTool("--anim Wuson_Walk --max-frames 109 \"" + ModelPath("X/Testwuson.X") + "\"");
  EXPECT_EQ(fits.status, 0) << fits.output;
}

// One key time of anim_test.x moved from tick 24 to tick 10,000,000: the
// tool refuses before it samples anything.
TEST_F(ImportTool, AKeyFarInTheFutureIsRefusedByTheDefaultFrameLimit) {
  std::string text = ReadFile(ModelPath("X/anim_test.x"));
  const size_t key = text.find("            24;4;");
  ASSERT_NE(key, std::string::npos);
  // The pattern begins with 12 blanks, so key + 12 is where the two digits of 24 stand; the text
  // around them is left alone.
  text.replace(key + 12, 2, "10000000");
  std::ofstream(folder_ / "long.x", std::ios::binary) << text;
  const ToolRun run = RunTool("long.x");
  EXPECT_EQ(run.exitCode(), 4) << run.output;
  // 10,000,000 ticks at 24 a second are 416667 s, and at 24 fps one frame a tick plus the last
  // makes 10000001. No --max-frames is given, so the 100000 in the message is the default.
  EXPECT_EQ(run.output,
            "iqe-export: cannot export long.x: animation \"cylinder_test\" is 416667 s long: "
            "10000001 frames at 24 fps, more than --max-frames 100000 (choose a lower --fps or a "
            "higher --max-frames)\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(ImportTool, UnreadableFilesGetAssimpsReason) {
  std::ofstream(folder_ / "junk.x") << "this is not a model\n";
  std::ofstream(folder_ / "junk.qqq") << "xyz";
  struct Case {
    std::string file;
    std::string reason;
  };
  // This file is never created. The three cases are a path with nothing there, a known ending
  // whose content fails the reader's header check, and an ending that no reader takes.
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
  // The two entries are the junk files themselves.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

TEST_F(ImportTool, BadOptionValuesAreRejected) {
  const std::string model = "\"" + ModelPath("X/anim_test.x") + "\"";
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  // The numbers are checked for form and for range: 1e5 is not taken as a whole number, and 1e-300
  // and 1e39 are fine as doubles but beyond float. The limit 1.17549e-38 is the smallest normal
  // float, so 1e-45 is refused although a denormal float could come near it.
  for (const Case& c :
       {Case{"--fps 0 " + model, 2,
             "iqe-export: --fps needs a positive number, not 0 (see --help)\n"},
        Case{"--fps fast " + model, 2,
             "iqe-export: --fps needs a positive number, not fast (see --help)\n"},
        Case{"--anim 0 --no-anim " + model, 2,
             "iqe-export: --anim, --no-anim and --all-anims exclude each other (see --help)\n"},
        Case{"--all-anims --anim 0 " + model, 2,
             "iqe-export: --anim, --no-anim and --all-anims exclude each other (see --help)\n"},
        Case{"--max-frames 0 " + model, 2,
             "iqe-export: --max-frames needs a positive whole number, not 0 (see --help)\n"},
        Case{"--max-frames 1e5 " + model, 2,
             "iqe-export: --max-frames needs a positive whole number, not 1e5 (see --help)\n"},
        Case{"--material file " + model, 2,
             "iqe-export: --material takes name, texture or path, not file (see --help)\n"},
        Case{"--up x " + model, 2, "iqe-export: --up takes y or z, not x (see --help)\n"},
        Case{"--fps 1e-300 " + model, 2,
             "iqe-export: --fps 1e-300 is no rate a float holds: give one from 1.17549e-38 to "
             "3.40282e+38 (see --help)\n"},
        Case{"--fps 1e39 " + model, 2,
             "iqe-export: --fps 1e39 is no rate a float holds: give one from 1.17549e-38 to "
             "3.40282e+38 (see --help)\n"},
        Case{"--scale -2 " + model, 2,
             "iqe-export: --scale needs a number from 1.17549e-38 to 3.40282e+38, not -2 (see "
             "--help)\n"},
        Case{"--scale 1e-45 " + model, 2,
             "iqe-export: --scale needs a number from 1.17549e-38 to 3.40282e+38, not 1e-45 (see "
             "--help)\n"},
        Case{"--scale big " + model, 2,
             "iqe-export: --scale needs a number from 1.17549e-38 to 3.40282e+38, not big (see "
             "--help)\n"},
        // Within float, but not once the model is scaled: the limit is the model's.
        Case{"--scale 1e29 -o a.iqm " + model, 2,
             "iqe-export: --scale 1e+29 takes the model's values beyond float range: for this "
             "model it must be at most 6.97757e+12\n"},
        Case{"--scale 1e-37 " + model, 2,
             "iqe-export: --scale 1e-37 takes the model's values below the smallest float: for "
             "this model it must be at least 1.43377e-13\n"},
        Case{model + " --scale", 2, "iqe-export: option --scale needs a value (see --help)\n"},
        Case{"--list", 2, "iqe-export: the options for reading a file need a MODEL (see --help)\n"},
        Case{"--up z", 2, "iqe-export: the options for reading a file need a MODEL (see --help)\n"},
        Case{"--keep-scale", 2,
             "iqe-export: the options for reading a file need a MODEL (see --help)\n"}}) {
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitCode(), c.exitCode) << c.arguments;
    // The two messages with a limit for this model do not end in the pointer to --help: the
    // options are well formed, and the limit comes from the model's values, so the tool has to
    // read the model first.
    EXPECT_EQ(run.output, c.message) << c.arguments;
  }
  EXPECT_TRUE(FolderIsEmpty());
}

// Names with escape sequences (a terminal title, a screen clear, a bell): the
// tool prints them as \xNN, the document keeps them as the plug-in writes
// them.
class ControlBytesInNames : public test_support::ToolFolder {
 protected:
  // The base class's SetUp runs first, as folder_ is used below. The model is changed as text, so
  // the anchors have to match the file's blanks and line breaks exactly.
  void SetUp() override {
    ToolFolder::SetUp();
    std::string text = ReadFile(ModelPath("glTF2/simple_skin/simple_skin.gltf"));
    // Inserts a name as the first member of the object whose opening brace ends the anchor. The
    // comma after it means that the object must have further members. An anchor that is not found
    // fails the test instead of leaving the name out unnoticed.
    const auto name = [&](const std::string& at, const std::string& field) {
      const size_t where = text.find(at);
      ASSERT_NE(where, std::string::npos) << at;
      text.insert(where + at.size(), "\n    \"name\" : \"" + field + "\",");
    };
    name("\"meshes\" : [ {", "\\u001b[31mred\\u0007");
    name("\"animations\" : [ {", "\\u001b]0;title\\u007f");
    // The anchor runs past the end of the node that has node 1 as its child, into the next object,
    // so the name goes to that next node.
    name("\"children\" : [ 1 ]\n  }, {", "\\u001b[2Jbody");
    std::ofstream(folder_ / "names.gltf", std::ios::binary) << text;
  }
};

TEST_F(ControlBytesInNames, ReachTheTerminalEscapedAndTheDocumentAsTheyAre) {
  const ToolRun run = RunTool("names.gltf -o names.iqe");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  const std::string document = ReadFile(folder_ / "names.iqe");
  // Quoted for the shell where the user runs it: cmd.exe needs no quotes
  // around a name without a blank.
#if defined(_WIN32)
  const std::string command =
      "iqe-compile names.iqm --name \\x1B]0;title\\x7F --fps 30 names.iqe\n";
#else
  // The control bytes are spelled out here as four characters each, such as \x1B. The single
  // quotes are there because a POSIX shell would end the command at the semicolon.
  const std::string command =
      "iqe-compile names.iqm --name '\\x1B]0;title\\x7F' --fps 30 names.iqe\n";
#endif
  // The animation's 5500 ticks at 1000 a second are 5.5 s, so 165 steps at 30 fps and 166 frames.
  // Names are escaped in the warnings, the line on the file and the command alike.
  EXPECT_EQ(run.output,
            "iqe-export: warning: animation \"\\x1B]0;title\\x7F\" gives no frame rate; it is "
            "sampled at 30 frames a second\n"
            "iqe-export: warning: Mesh \"\\x1B[31mred\\x07\" has no texture coordinates; they are "
            "written as "
            "zero.\n"
            "iqe-export: wrote names.iqe: 1 mesh, 10 vertices, 8 triangles, 2 joints, animation "
            "\"\\x1B]0;title\\x7F\" 166 frames at 30 fps, " +
                std::to_string(document.size()) + " bytes\n" + command);
  // Here \x1b is the byte itself, the opposite of the output above. The escape ends before the
  // bracket, as that is no hexadecimal digit.
  EXPECT_NE(document.find("joint \"\x1b[2Jbody\" -1\n"), std::string::npos);
  EXPECT_NE(document.find("mesh \"\x1b[31mred\x07\"\n"), std::string::npos);
}

TEST_F(ControlBytesInNames, AreListedEscaped) {
  const ToolRun run = RunTool("--list names.gltf");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  // The second joint has no name in the file and is listed as nodes[2], and the unnamed material
  // as material0.
  EXPECT_EQ(run.output,
            "meshes: 1\n"
            "  0 \"\\x1B[31mred\\x07\": 10 vertices, 8 triangles, material \"material0\"\n"
            "joints: 2\n"
            "  0 \"\\x1B[2Jbody\" root\n"
            "  1 \"nodes[2]\" parent 0 \"\\x1B[2Jbody\"\n"
            "animations: 1\n"
            "  0 \"\\x1B]0;title\\x7F\": 5500 ticks at 1000 ticks/s = 5.5 s, 166 frames at 30 "
            "fps (assumed)\n");
}

// The names a missing animation lists, and the one it offers for a name that
// differs in case alone, come from the file too.
TEST_F(ControlBytesInNames, AreOfferedEscapedForAMissingAnimation) {
#if defined(_WIN32)
  GTEST_SKIP() << "the name's control bytes come from a POSIX shell's printf, which cmd.exe lacks";
#endif
  // The shell's printf makes the bytes from the octal escapes, 033 and 177, and the command
  // substitution stands in double quotes so that the name stays one argument. TITLE differs from
  // the file's name in case alone, which brings the offer in the message.
  const ToolRun run = RunTool("names.gltf -o names.iqe --anim \"$(printf '\\033]0;TITLE\\177')\"");
  EXPECT_EQ(run.exitCode(), 2) << run.output;
  // The name typed by the user is escaped just like those from the file. With one animation the
  // range of indexes is 0 to 0.
  EXPECT_EQ(run.output,
            "iqe-export: no animation \"\\x1B]0;TITLE\\x7F\" in names.gltf (did you mean "
            "\"\\x1B]0;title\\x7F\"?); its 1 animation: \"\\x1B]0;title\\x7F\"; --anim takes a "
            "name or an index from 0 to 0\n");
  EXPECT_FALSE(fs::exists(folder_ / "names.iqe"));
}

TEST_F(ControlBytesInNames, ReachTheMergeCommandEscaped) {
  const ToolRun run = RunTool("--all-anims names.gltf -o c.iqe");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
#if defined(_WIN32)
  // The C runtime splits a command line at blanks alone, and cmd.exe hands
  // ] and ; on as they are: no quotes there.
  const std::string command =
      "\niqe-compile c.iqm --name \\x1B]0;title\\x7F --fps 30 c___0_title_.iqe\n";
#else
  // In the file name each character that is not kept becomes an underscore: the escape, the
  // bracket, the semicolon and the delete. So the name gives __0_title_, and with "c_" before it
  // c___0_title_.iqe. The --name value keeps the escaped form instead.
  const std::string command =
      "\niqe-compile c.iqm --name '\\x1B]0;title\\x7F' --fps 30 c___0_title_.iqe\n";
#endif
  // The newline at the start of the expected text ties the command to the start of a line; what
  // comes before it is not compared here.
  EXPECT_NE(run.output.find(command), std::string::npos) << run.output;
}

}  // namespace
