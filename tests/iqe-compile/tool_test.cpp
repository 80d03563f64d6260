// iqe-compile run as a user runs it: the bytes it writes, the animations it
// gathers by joint names, its messages and exit codes; and iqe-check on
// IQM files, sound and hostile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"
#include "tests/support/tool_run.h"
#include "tools/iqe_document/skinning.h"
#include "tools/iqm/reader.h"

namespace {

using test_support::ReadFile;
using test_support::ToolRun;

const std::string kFixtures = KESTROVE_FIXTURES;
// Built from kFixtures, so it must stay below it: strings at namespace scope are initialized in
// the order they are defined in.
const std::string kFigure = kFixtures + "/figure.iqe";

// Keeps a path with spaces or a semicolon as one word for the shell. A double quote inside the
// path would end the word early.
std::string Quote(const std::string& path) { return "\"" + path + "\""; }

// The arguments reach the shell as they are, so callers quote each path themselves.
ToolRun Compile(const std::string& arguments) {
  return test_support::RunShellCommand(Quote(KESTROVE_COMPILE_TOOL_PATH) + " " + arguments);
}

// Takes one bare path and quotes it here, unlike Compile. A run with options has to build its own
// command.
ToolRun Check(const std::string& path) {
  return test_support::RunShellCommand(Quote(KESTROVE_CHECK_TOOL_PATH) + " " + Quote(path));
}

// Only makes the name. The process number keeps test programs that run side by side apart; within
// one process, tests that share a name share the file.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "kestrove_compile_" + std::to_string(::getpid()) + "_" + name;
}

std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string path = TempPath(name);
  // Binary mode keeps each newline a single byte on Windows too. The stream is a temporary that
  // closes at the end of this statement, so the file is complete before a caller hands its path to
  // a tool.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// That `run` compiled, printing each of `warnings` about `input` and then
// only the line that starts with `wrote`.
void ExpectWarningsThenWrote(const ToolRun& run, const std::string& input,
                             const std::vector<std::string>& warnings, const std::string& wrote) {
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  // With no warnings this stays empty, and the output then has to begin with the `wrote` line
  // itself.
  std::string expected;
  for (const std::string& warning : warnings)
    expected += "iqe-compile: " + input + ": warning: " + warning + "\n";
  // `wrote` may be just the start of the summary line, so that callers can leave out counts or
  // sizes that differ between their cases.
  const size_t at = run.output.find(wrote);
  // A fatal failure leaves this helper only; the calling test goes on to its clean-up.
  ASSERT_NE(at, std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(0, at), expected);
  // The first newline after the summary's start must be the last byte of the output, so nothing
  // can follow the summary.
  EXPECT_EQ(run.output.find('\n', at), run.output.size() - 1) << run.output;
}

// The result is used in two forms: `model` for values as the IQM file stores them, such as
// tangents and joint channels, and `result` for the findings and for the document that the
// skinning functions take.
iqm::ReadResult ReadBack(const std::string& path) {
  const std::string bytes = ReadFile(path);
  return iqm::ReadIqm(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The counts are those of the figure, so this fits reports on files compiled from it only.
// `animations` brings its own newline.
std::string ReportHead(const std::string& path, const std::string& animations) {
  return path + ": 2 meshes, 16 vertices, 24 triangles, 3 joints, " + animations;
}

// A skeleton of three joints holding one triangle, and an animation of two
// frames that moves every joint.
const char* const kModel =
    "# Inter-Quake Export\n"
    "joint \"root\" -1\n\tpq 0 0 0  0 0 0 1\n"
    "joint \"arm\" 0\n\tpq 1 0 0  0 0 0 1\n"
    "joint \"hand\" 1\n\tpq 1 0 0  0 0 0 1\n"
    "mesh \"m\"\n"
    "vp 0 0 0\n\tvb 0 1\nvp 1 0 0\n\tvb 1 1\nvp 2 0 0\n\tvb 2 1\n"
    "fm 0 1 2\n"
    "animation \"walk\"\n\tframerate 10\n"
    "frame\n\tpq 0 0 0  0 0 0 1\n\tpq 1 0 0  0 0 0 1\n\tpq 1 0 0  0 0 0 1\n"
    "frame\n\tpq 0 1 0  0 0 0 1\n\tpq 1 0.5 0  0 0 0 1\n\tpq 1 0.25 0  0 0 0 1\n";

// "arm" of the model and a joint it lacks; no "root" and no "hand".
const char* const kPartial =
    "# Inter-Quake Export\n"
    "joint \"arm\" -1\n\tpq 1 0 0  0 0 0 1\n"
    "joint \"tail\" 0\n\tpq 0 1 0  0 0 0 1\n"
    "animation \"walk\"\n\tframerate 20\n"
    "frame\n\tpq 1 2 3  0 0 0 1\n\tpq 0 1 0  0 0 0 1\n"
    "frame\n\tpq 1 4 3  0 0 0 1\n\tpq 0 1 0  0 0 0 1\n"
    "frame\n\tpq 1 6 3  0 0 0 1\n\tpq 0 1 0  0 0 0 1\n";

// Its only joint has a name that kModel does not use, so not one joint can be matched.
const char* const kStranger =
    "# Inter-Quake Export\n"
    "joint \"other\" -1\n\tpq 0 0 0  0 0 0 1\n"
    "animation \"spin\"\n\tframerate 10\n"
    "frame\n\tpq 0 0 0  0 0 0 1\n";

// The IQM file that iqe-compile writes from the figure is these bytes on
// every build: linux-x64, linux-x86 and win32 alike.
TEST(CompileTool, WritesTheSameBytesOnEveryBuild) {
  const std::string out = TempPath("figure.iqm");
  const ToolRun run = Compile(Quote(out) + " " + Quote(kFigure));
  // Fatal, because the comparisons below say nothing useful if no file was written.
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_EQ(run.output, "iqe-compile: wrote " + out +
                            ": 2 meshes, 16 vertices, 24 triangles, 3 joints, 1 animation, 5 "
                            "frames, 2336 bytes\n");
  const std::string written = ReadFile(out);
  // Compared inside EXPECT_TRUE so that a failure prints the short message and not both files as
  // binary text.
  EXPECT_TRUE(written == ReadFile(kFixtures + "/figure.iqm"))
      << "the IQM bytes differ from tests/fixtures/figure.iqm";
  std::remove(out.c_str());
}

// Reads the stored fixture and not a fresh compile, so a change in the compiler alone cannot make
// this test fail.
TEST(CompileTool, CheckReportsTheFixtureAsEveryBuildReadsIt) {
  const std::string fixture = kFixtures + "/figure.iqm";
  const ToolRun run = Check(fixture);
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  // The whole report is compared. Each mesh has 8 vertices and 12 triangles, and 8 misses / 12
  // triangles = 0.667, so every vertex enters the cache just once. The size is the difference of
  // the bounds: 1.2 - (-0.4) = 1.6 in x.
  EXPECT_EQ(run.output,
            ReportHead(fixture, "1 animation, 5 frames\n") +
                "  mesh \"torso\", material \"cloth\": 8 vertices, 12 triangles, 0.667 vertex "
                "cache misses per triangle\n"
                "  mesh \"arm\", material \"skin\": 8 vertices, 12 triangles, 0.667 vertex cache "
                "misses per triangle\n"
                "  animation \"wave\": 5 frames, framerate 10, looping\n"
                "  bounds in the base pose: (-0.4, 0, -0.2) to (1.2, 1.4, 0.2), size 1.6 x 1.4 x "
                "0.4\n" +
                fixture + ": 0 errors, 0 warnings\n");
}

// iqe-check draws an IQM file as it draws IQE, the same bytes on every
// build; the fixture is linux-x64's picture of figure.iqm.
TEST(CompileTool, CheckDrawsTheFixtureAsTheSamePictureOnEveryBuild) {
  const std::string fixture = kFixtures + "/figure.iqm";
  const std::string png = TempPath("figure_iqm.png");
  // Built by hand because Check passes a path and no options.
  const ToolRun run = test_support::RunShellCommand(Quote(KESTROVE_CHECK_TOOL_PATH) + " " +
                                                    Quote(fixture) + " --png " + Quote(png));
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  // Only the line about the picture is looked for; the report's other lines are covered by the
  // test above.
  EXPECT_NE(run.output.find(fixture + ": drew " + png + ": 1280 x 256 pixels\n"), std::string::npos)
      << run.output;
  EXPECT_TRUE(ReadFile(png) == ReadFile(kFixtures + "/figure_iqm_front.png"))
      << "the picture differs from tests/fixtures/figure_iqm_front.png";
  std::remove(png.c_str());
}

struct OptionCase {
  const char* options;
  // A whole line with its indent and newline, so that a search cannot match the beginning of a
  // longer line.
  const char* animationLines;  // of iqe-check's report
};

// A command line that must be refused, with its exit code and what it prints.
struct FailureCase {
  std::string arguments;
  int exitCode;
  // CommandLineAndInputFailures takes an empty text to mean that only the start of the message is
  // checked.
  std::string output;
};

TEST(CompileTool, PerInputOptionsNameRateLoopAndFrames) {
  // Frames count from 0 and both ends are kept: of the figure's five, --start 1 --end 3 leaves
  // frames 1, 2 and 3, --start 4 leaves the last one, and --end 0 the first. An end that is not
  // given stays open. The looping mark and the rate survive where no option changes them.
  const OptionCase cases[] = {
      {"--name run --fps 24", "  animation \"run\": 5 frames, framerate 24, looping\n"},
      {"--start 1 --end 3", "  animation \"wave\": 3 frames, framerate 10, looping\n"},
      {"--start 4", "  animation \"wave\": 1 frame, framerate 10, looping\n"},
      {"--end 0 --fps 0.5", "  animation \"wave\": 1 frame, framerate 0.5, looping\n"},
  };
  for (const OptionCase& c : cases) {
    const std::string out = TempPath("options.iqm");
    // The options stand right before the input, since they apply to the next input on the command
    // line.
    const ToolRun run = Compile(Quote(out) + " " + c.options + " " + Quote(kFigure));
    ASSERT_EQ(run.exitCode(), 0) << c.options << "\n" << run.output;
    const ToolRun check = Check(out);
    EXPECT_EQ(check.exitCode(), 0) << check.output;
    EXPECT_NE(check.output.find(c.animationLines), std::string::npos) << c.options << "\n"
                                                                      << check.output;
    // Every case writes to the same name, so the file goes before the next case starts.
    std::remove(out.c_str());
  }
}

// The command line takes the forms every program takes: a value attached
// with `=`, and `--` before names that start with `-`; run in a folder of
// its own so that such a name can be given as it stands.
TEST(CompileTool, TakesTheGnuFormsOfAnOptionsValueAndOfOperands) {
  // The tool runs from inside this folder, which lets the input be given as the bare name
  // -walk.iqe. With a folder in front, the name would no longer start with a dash.
  const std::filesystem::path folder = test_support::FreshTestFolder("compile");
  std::ofstream(folder / "-walk.iqe", std::ios::binary) << ReadFile(kFigure);
  const auto compileThere = [&folder](const std::string& arguments) {
#if defined(_WIN32)
    // Without /d, cmd changes the folder but stays on the current drive.
    const std::string cd = "cd /d ";
#else
    const std::string cd = "cd ";
#endif
    // && keeps the tool from running in the wrong folder if cd fails. The tool's path is resolved
    // after the cd, so it has to be absolute.
    return test_support::RunShellCommand(cd + Quote(folder.string()) + " && " +
                                         Quote(KESTROVE_COMPILE_TOOL_PATH) + " " + arguments);
  };
  // The same options as in the test above, each value joined to its option with an equals sign.
  // The input comes after the double dash, or it would be taken for an option.
  const OptionCase written[] = {
      {"out.iqm --name=run --fps=24 -- -walk.iqe",
       "  animation \"run\": 5 frames, framerate 24, looping\n"},
      {"out.iqm --start=1 --end=3 -- -walk.iqe",
       "  animation \"wave\": 3 frames, framerate 10, looping\n"},
  };
  for (const OptionCase& c : written) {
    const ToolRun run = compileThere(c.options);
    ASSERT_EQ(run.exitCode(), 0) << c.options << "\n" << run.output;
    // Checked by its full path, because only the compiler runs inside the folder.
    const ToolRun check = Check((folder / "out.iqm").string());
    EXPECT_NE(check.output.find(c.animationLines), std::string::npos) << c.options << "\n"
                                                                      << check.output;
  }
  // Left by the accepted runs. It must go before the refused ones, which check that no out.iqm
  // exists.
  std::filesystem::remove(folder / "out.iqm");
  // Exit code 2 is a fault in the command line. The last case gives 3 instead: after the double
  // dash --loop is an operand, so it is taken as an input's name and fails only when it is read.
  // An option that needs a value does not swallow a following word that looks like an option; the
  // message gives the joined form for when it is meant.
  const FailureCase refused[] = {
      {"out.iqm -walk.iqe", 2, "iqe-compile: unknown argument: -walk.iqe (see --help)\n"},
      {"out.iqm --loop=yes -- -walk.iqe", 2,
       "iqe-compile: option --loop takes no value (see --help)\n"},
      {"out.iqm --fps=0 -- -walk.iqe", 2,
       "iqe-compile: --fps needs a positive number, not 0 (see --help)\n"},
      {"out.iqm --name --loop -- -walk.iqe", 2,
       "iqe-compile: option --name needs a value, and --loop looks like an option; write "
       "--name=--loop if it is the value (see --help)\n"},
      {"out.iqm --keep-ordr -- -walk.iqe", 2,
       "iqe-compile: unknown argument: --keep-ordr; did you mean --keep-order? (see --help)\n"},
      {"-- out.iqm --loop", 3, "iqe-compile: cannot read --loop: No such file or directory\n"},
  };
  for (const FailureCase& c : refused) {
    const ToolRun run = compileThere(c.arguments);
    EXPECT_EQ(run.exitCode(), c.exitCode) << c.arguments << "\n" << run.output;
    EXPECT_EQ(run.output, c.output) << c.arguments;
    // Checked after every case, so a refusal that left a file behind is tied to the arguments that
    // caused it.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.iqm")) << c.arguments;
  }
  std::filesystem::remove_all(folder);
}

TEST(CompileTool, LoopMarksAnAnimationThatDidNotLoop) {
  // The "walk" animation of kModel has no loop line, so a mark in the output can only come from
  // the option.
  const std::string model = WriteTemp("loop.iqe", kModel);
  const std::string out = TempPath("loop.iqm");
  ASSERT_EQ(Compile(Quote(out) + " --loop " + Quote(model)).exitCode(), 0);
  // at() throws on an empty list, which fails the test cleanly if the animation is missing.
  EXPECT_TRUE(ReadBack(out).model.animations.at(0).loop);
  // The second run writes over the first file. Reading false now shows both that the option is
  // needed and that the output was replaced.
  ASSERT_EQ(Compile(Quote(out) + " " + Quote(model)).exitCode(), 0);
  EXPECT_FALSE(ReadBack(out).model.animations.at(0).loop);
  std::remove(model.c_str());
  std::remove(out.c_str());
}

TEST(CompileTool, ScaleGrowsTheModelAndItsMotion) {
  const std::string out = TempPath("scaled.iqm");
  const ToolRun run = Compile(Quote(out) + " --scale 2 " + Quote(kFigure));
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  const ToolRun check = Check(out);
  // Each bound is twice that of the unscaled figure, for example 1.2 to 2.4 and 1.4 to 2.8.
  EXPECT_NE(check.output.find("  bounds in the base pose: (-0.8, 0, -0.4) to (2.4, 2.8, 0.4), "
                              "size 3.2 x 2.8 x 0.8\n"),
            std::string::npos)
      << check.output;
  const iqe_document::Document doc = ReadBack(out).result.document;
  // The fixture is the figure compiled without options, so both documents went through the same
  // conversion and differ by the scale alone.
  const iqe_document::Document original = ReadBack(kFixtures + "/figure.iqm").result.document;
  // Fatal, because the loop below takes its length from this count and would pass without a single
  // comparison if it were 0.
  ASSERT_EQ(doc.frameCount, 5u);
  // Every joint of every frame where the unscaled figure puts it, twice as far.
  for (size_t f = 0; f < doc.frameCount; ++f) {
    // Skinning runs the poses through the joint hierarchy. A scale that was applied to the base
    // pose but not to the frames, or the reverse, would put the joints in the wrong place.
    const iqe_document::SkinnedPose big = iqe_document::Skin(doc, iqe_document::FramePoses(doc, f));
    const iqe_document::SkinnedPose small =
        iqe_document::Skin(original, iqe_document::FramePoses(original, f));
    for (size_t j = 0; j < big.joints.size(); ++j) {
      // The tolerance leaves room for the rounding of values stored in the file.
      EXPECT_NEAR(big.joints[j].x, 2 * small.joints[j].x, 1e-4) << f << " " << j;
      EXPECT_NEAR(big.joints[j].y, 2 * small.joints[j].y, 1e-4) << f << " " << j;
    }
  }
  std::remove(out.c_str());
}

TEST(CompileTool, SeveralInputsAddTheirAnimationsAndAClashTakesTheStem) {
  // In a folder of its own, so that its stem, which goes into the file, is
  // the same in every run.
  const std::string folder = TempPath("two");
  std::filesystem::create_directory(folder);
  // The stem of this name, "second", is what the animation is renamed to when "wave" is already
  // taken.
  const std::string second = (std::filesystem::path(folder) / "second.iqe").string();
  std::ofstream(second, std::ios::binary) << ReadFile(kFigure);
  const std::string out = TempPath("two.iqm");
  // --fps 30 stands after the first input and before the second, so it applies to the second
  // alone; the check below expects rates of 10 and 30.
  const ToolRun run = Compile(Quote(out) + " " + Quote(kFigure) + " --fps 30 " + Quote(second));
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  const std::string stem = "second";
  // The animations and frames add up, 1 + 1 and 5 + 5, while the meshes stay at 2. The second
  // input is a copy of the figure, so its meshes are the model's own and bring no warning.
  EXPECT_EQ(run.output, "iqe-compile: " + second +
                            ": warning: animation \"wave\" is taken; this one is named \"" + stem +
                            "\"\n"
                            "iqe-compile: wrote " +
                            out +
                            ": 2 meshes, 16 vertices, 24 triangles, 3 joints, 2 animations, 10 "
                            "frames, 2580 bytes\n");
  const ToolRun check = Check(out);
  // The two lines are searched for as one text, which also fixes their order: the animations
  // follow the order of the inputs.
  EXPECT_NE(check.output.find("  animation \"wave\": 5 frames, framerate 10, looping\n"
                              "  animation \"" +
                              stem + "\": 5 frames, framerate 30, looping\n"),
            std::string::npos)
      << check.output;
  std::filesystem::remove_all(folder);
  std::remove(out.c_str());
}

TEST(CompileTool, ControlBytesInAnInputsNamesAreShownEscaped) {
  std::string model = kModel;
  // The 6 covers the name's four letters and its two quotes. The new name holds a raw escape byte,
  // which a terminal would obey if it were printed as it is.
  model.replace(model.find("\"walk\""), 6, "\"w\x1b[31m\"");
  const std::string first = WriteTemp("escape_first.iqe", model);
  const std::string folder = TempPath("escape");
  std::filesystem::create_directory(folder);
  const std::string second = (std::filesystem::path(folder) / "second.iqe").string();
  // The same text again, so that the second animation's name is taken and the warning has to print
  // it.
  std::ofstream(second, std::ios::binary) << model;
  const std::string out = TempPath("escape.iqm");
  const ToolRun run = Compile(Quote(out) + " " + Quote(first) + " " + Quote(second));
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  // Covers the whole output, the summary line included, while the next check reads the first line
  // only.
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
  // The doubled backslash makes the expected text the four characters \x1B and not the byte
  // itself.
  EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1),
            "iqe-compile: " + second +
                ": warning: animation \"w\\x1B[31m\" is taken; this one is named \"second\"\n");
  std::filesystem::remove_all(folder);
  std::remove(first.c_str());
  std::remove(out.c_str());
}

TEST(CompileTool, APartialSkeletonMovesOnlyTheJointsItShares) {
  const std::string model = WriteTemp("model.iqe", kModel);
  const std::string partial = WriteTemp("partial.iqe", kPartial);
  const std::string out = TempPath("partial.iqm");
  // --name stands between the two inputs, so it names the second one's animation. Without it the
  // name "walk" would clash with the model's.
  const ToolRun run = Compile(Quote(out) + " " + Quote(model) + " --name reach " + Quote(partial));
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  // Only the first line is compared. A second warning follows, since "arm" is a root in this input
  // and a child of "root" in the model.
  EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1),
            "iqe-compile: " + partial + ": warning: 1 joint that the model lacks, ignored\n");
  const iqm::ReadResult read = ReadBack(out);
  // Fatal, because the document is worth looking at only if the file was read without errors.
  ASSERT_EQ(read.result.findings.Errors(), 0u);
  const iqe_document::Document& doc = read.result.document;
  ASSERT_EQ(doc.animations.size(), 2u);
  EXPECT_EQ(doc.animations[1].name, "reach");
  EXPECT_EQ(doc.animations[1].frameCount, 3u);
  EXPECT_EQ(doc.animations[1].framerate, 20);
  for (size_t f = 0; f < 3; ++f) {
    // The model's "walk" fills frames 0 and 1 of the file, so the second animation starts at frame
    // 2.
    const std::vector<iqe_document::Affine> poses = iqe_document::FramePoses(doc, 2 + f);
    // "arm" takes the partial file's pose; "root" and "hand" keep their base.
    EXPECT_NEAR(poses[1].m[1][3], 2.0 + 2.0 * double(f), 1e-4) << f;
    // Column 3 of a pose holds its translation, so [0][3], [1][3] and [2][3] are x, y and z. The
    // poses are relative to the parent.
    EXPECT_NEAR(poses[1].m[2][3], 3.0, 1e-4) << f;
    // In the last frame of "walk" the root stands at y = 1 and "hand" at y = 0.25. The zeros here
    // and below show that the joints which the input lacks get their base pose, and not what the
    // frame before left.
    EXPECT_NEAR(poses[0].m[1][3], 0.0, 1e-4) << f;
    EXPECT_NEAR(poses[2].m[0][3], 1.0, 1e-4) << f;
    EXPECT_NEAR(poses[2].m[1][3], 0.0, 1e-4) << f;
  }
  std::remove(model.c_str());
  std::remove(partial.c_str());
  std::remove(out.c_str());
}

// A frame range, the scale and the matching by names at once, on the
// second input's frames as they stream through.
TEST(CompileTool, RangeAndScaleApplyToAMatchedInput) {
  const std::string model = WriteTemp("model3.iqe", kModel);
  const std::string partial = WriteTemp("partial3.iqe", kPartial);
  const std::string out = TempPath("ranged.iqm");
  // --scale holds for every input, while --start and --end belong to the partial file that follows
  // them.
  const ToolRun run =
      Compile(Quote(out) + " --scale 2 " + Quote(model) + " --start 1 --end 1 " + Quote(partial));
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  const iqm::ReadResult read = ReadBack(out);
  ASSERT_EQ(read.result.findings.Errors(), 0u);
  const iqe_document::Document& doc = read.result.document;
  ASSERT_EQ(doc.animations.size(), 2u);
  // Counted in the file's frames: "walk" has two, so the single frame kept from the partial file
  // is number 2.
  EXPECT_EQ(doc.animations[1].firstFrame, 2u);
  EXPECT_EQ(doc.animations[1].frameCount, 1u);
  // The partial file's frame 1 puts "arm" at (1, 4, 3), which the scale of 2 makes (2, 8, 6).
  // Frame 0 would give y = 4 and frame 2 y = 12, so the y value also shows that the right frame
  // was kept.
  const std::vector<iqe_document::Affine> poses = iqe_document::FramePoses(doc, 2);
  EXPECT_NEAR(poses[1].m[0][3], 2.0, 1e-4);  // "arm": the partial file's frame 1, scaled
  EXPECT_NEAR(poses[1].m[1][3], 8.0, 1e-4);
  EXPECT_NEAR(poses[1].m[2][3], 6.0, 1e-4);
  // The partial file has no "hand", so its base pose (1, 0, 0) fills in and is scaled to x = 2.
  EXPECT_NEAR(poses[2].m[0][3], 2.0, 1e-4);  // "hand": its base pose, scaled
  EXPECT_NEAR(poses[2].m[1][3], 0.0, 1e-4);
  // This frame exists only if the range given for the partial file left the model's animation
  // whole. Its root moves from y = 1 to y = 2 under the scale.
  const std::vector<iqe_document::Affine> walk = iqe_document::FramePoses(doc, 1);
  EXPECT_NEAR(walk[0].m[1][3], 2.0, 1e-4);  // the model's own frame 1, scaled
  std::remove(model.c_str());
  std::remove(partial.c_str());
  std::remove(out.c_str());
}

TEST(CompileTool, RefusesAnInputWithNoJointInCommon) {
  const std::string model = WriteTemp("model2.iqe", kModel);
  const std::string stranger = WriteTemp("stranger.iqe", kStranger);
  const std::string out = TempPath("stranger.iqm");
  const ToolRun run = Compile(Quote(out) + " " + Quote(model) + " " + Quote(stranger));
  // Exit code 4: the file can be read, but what it holds cannot be used with this model.
  EXPECT_EQ(run.exitCode(), 4) << run.output;
  // The whole output is compared, so neither a warning nor a summary may stand beside the refusal.
  EXPECT_EQ(run.output, "iqe-compile: " + stranger +
                            ": no joint in common with the model's skeleton (joints match by "
                            "name)\n");
  // The model was a good input, yet nothing of it may be in the output once a later input is
  // refused.
  EXPECT_EQ(ReadFile(out), "");
  std::remove(model.c_str());
  std::remove(stranger.c_str());
}

// A root and four joints below it, in their base pose.
const char* const kFiveJoints =
    "# Inter-Quake Export\n"
    "joint \"root\" -1\n\tpq 0 0 0  0 0 0 1\n"
    "joint \"a\" 0\n\tpq 1 0 0  0 0 0 1\n"
    "joint \"b\" 0\n\tpq 0 1 0  0 0 0 1\n"
    "joint \"c\" 0\n\tpq 0 0 1  0 0 0 1\n"
    "joint \"d\" 0\n\tpq 1 1 0  0 0 0 1\n";

// A mesh of one triangle whose three vertices each have `attributes`.
std::string Triangle(const std::string& name, const std::string& attributes) {
  // `attributes` is repeated after each position and must end with a newline, or the next vp line
  // would be joined to it. The text has no header and no joints, so it can follow a skeleton or
  // another mesh.
  return "mesh \"" + name + "\"\n" + "vp 0 0 0\n" + attributes + "vp 1 0 0\n" + attributes +
         "vp 0 1 0\n" + attributes + "fm 0 1 2\n";
}

// A frame needs one pose for each joint, in joint order: these five repeat the base poses of
// kFiveJoints.
const char* const kOneFrame =
    "animation \"still\"\n\tframerate 10\n"
    "frame\n\tpq 0 0 0  0 0 0 1\n\tpq 1 0 0  0 0 0 1\n\tpq 0 1 0  0 0 0 1\n"
    "\tpq 0 0 1  0 0 0 1\n\tpq 1 1 0  0 0 0 1\n";

// A document that compiles although part of it is lost, with the warnings that must come out.
struct PartlyKeptCase {
  const char* what;
  std::string meshes;  // after kFiveJoints
  // Put directly before the input's path, so a text that is not empty must end with a space.
  const char* options;
  // In the order in which they are printed. An empty list means that the run must not warn at all.
  std::vector<std::string> warnings;  // after "iqe-compile: FILE: warning: "
};

// What IQM keeps only in part is said once per kind, and the file is still
// written.
TEST(CompileTool, WarnsOfWhatIqmKeepsOnlyInPart) {
  // Full weight on joint 1, so a case that uses this adds no weighting warning of its own.
  const std::string bound = "\tvb 1 1\n";
  const std::string normal = "\tvn 0 0 1\n" + bound;
  // Five equal weights of 0.2 on five different joints, one more than the four that are kept.
  const std::string fivePairs = "\tvn 0 0 1\n\tvb 0 0.2 1 0.2 2 0.2 3 0.2 4 0.2\n";
  const char* const fiveJointsWarning =
      "3 vertices are weighted by more than four joints: the four largest are kept";
  // Three vertices with five weights give one warning with a count, not three warnings. Arrays
  // that are dropped are listed together, while their declaration is a warning of its own. In the
  // last case three of the five pairs have weight 0, so only two joints really move the vertex and
  // nothing is lost.
  const PartlyKeptCase cases[] = {
      {"five blend pairs", Triangle("m", fivePairs), "", {fiveJointsWarning}},
      // Read twice (the first time for the frame range), said once.
      {"five blend pairs, --end",
       Triangle("m", fivePairs) + kOneFrame,
       "--end 0 ",
       {fiveJointsWarning}},
      {"custom arrays",
       "vertexarray custom0 float 4 \"wind\"\n" +
           Triangle("m", normal + "\tv0 1 2 3 4\n\tv3 0.5\n"),
       "",
       {"custom vertex arrays v0, v3 are not carried over",
        "1 vertexarray declaration is ignored"}},
      {"tangents",
       Triangle("m", normal + "\tvx 1 0 0 1\n"),
       "",
       {"vx tangents are computed again from the positions and texture coordinates"}},
      // A mesh without normals gets them made from its faces, whatever the
      // others have: nothing to say.
      {"a mesh without normals", Triangle("with", normal) + Triangle("without", bound), "", {}},
      {"four meshes without normals",
       Triangle("a", normal) + Triangle("b", bound) + Triangle("c", bound) + Triangle("d", bound) +
           Triangle("e", bound),
       "",
       {}},
      // Five pairs but two weights: nothing to say.
      {"none", Triangle("a", "\tvb 0 0.5 1 0.5 2 0 3 0 4 0\n") + Triangle("b", bound), "", {}},
  };
  for (const PartlyKeptCase& c : cases) {
    // The checks sit in a shared helper, so without this a failure would not say which case it
    // came from.
    SCOPED_TRACE(c.what);
    const std::string input = WriteTemp("partly_kept.iqe", kFiveJoints + c.meshes);
    const std::string out = TempPath("partly_kept.iqm");
    const ToolRun run = Compile(Quote(out) + " " + c.options + Quote(input));
    // The counts are left out of the expected start because the number of meshes differs between
    // cases.
    ExpectWarningsThenWrote(run, input, c.warnings, "iqe-compile: wrote " + out + ": ");
    std::remove(input.c_str());
    std::remove(out.c_str());
  }
}

// The format's worked example of a tangent, compiled: a quad facing +Z whose
// texture has (0,0) at its top left gets t = (1,0,0) with w = +1, and a
// mirror in its joint is held exactly with no warning.
TEST(CompileTool, WritesTheQuadsTangentAndTheMirrorAsTheFormatsCompilerDoes) {
  const std::string input =
      WriteTemp("quad.iqe",
                "# Inter-Quake Export\njoint glass -1\npm 0 0 0  -1 0 0  0 1 0  0 0 1\n"
                "mesh quad\n"
                "vp 0 0 0\n\tvt 0 1\n\tvb 0 1\nvp 1 0 0\n\tvt 1 1\n\tvb 0 1\n"
                "vp 0 1 0\n\tvt 0 0\n\tvb 0 1\nvp 1 1 0\n\tvt 1 0\n\tvb 0 1\n"
                "fm 0 2 1\nfm 1 2 3\n");
  const std::string out = TempPath("quad.iqm");
  const ToolRun run = Compile(Quote(out) + " " + Quote(input));
  // The empty list matters here: the joint's matrix has determinant -1, and a mirror must not be
  // warned about.
  ExpectWarningsThenWrote(run, input, {}, "iqe-compile: wrote " + out + ": 1 mesh, 4 vertices, ");
  const iqm::ReadResult read = ReadBack(out);
  // The texture's first coordinate goes from 0 to 1 as x does and does not change with y, so the
  // tangent is +x at all four corners. The comparison is exact, without a tolerance.
  EXPECT_EQ(read.model.tangents, std::vector<iqm::Float4>(4, iqm::Float4{1, 0, 0, 1}));
  ASSERT_EQ(read.model.joints.size(), 1u);
  // Ten channels: translation (0, 0, 0), rotation (1, 0, 0, 0) as x, y, z, w, and scale (-1, -1,
  // -1). That rotation is a half turn about x, with the diagonal (1, -1, -1); times -1 it gives
  // (-1, 1, 1), the mirror in the input's pm line. A rotation alone cannot mirror, so the sign has
  // to sit in the scale.
  EXPECT_EQ(read.model.joints[0].channels,
            (std::array<float, 10>{0, 0, 0, 1, 0, 0, 0, -1, -1, -1}));
  std::remove(input.c_str());
  std::remove(out.c_str());
}

// A grid of 270 x 270 vertices is more than 16-bit vertex numbers reach: it
// is written as two meshes, which share the vertices along their border (a
// row's worth), and the summary counts what the file holds.
TEST(CompileTool, SplitsAMeshTooLargeForSixteenBitsAndSaysSoOnce) {
  // 270 x 270 = 72900 vertices, above the limit of 65535 and below twice that, so two meshes are
  // enough.
  const int side = 270;
  std::string text = "# Inter-Quake Export\njoint root -1\npq 0 0 0 0 0 0 1\nmesh grid\n";
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      text += "vp " + std::to_string(x) + " " + std::to_string(y) + " 0\n\tvb 0 1\n";
  // One cell for each pair of neighbouring rows and columns, so both loops stop one short of the
  // side: 269 x 269 cells of two triangles make 144722.
  for (int y = 0; y + 1 < side; ++y) {
    for (int x = 0; x + 1 < side; ++x) {
      // Vertices are numbered row by row, as they were written above, so a step right adds 1 and a
      // step up adds 270.
      const std::string v = std::to_string(y * side + x), right = std::to_string(y * side + x + 1),
                        up = std::to_string((y + 1) * side + x),
                        diagonal = std::to_string((y + 1) * side + x + 1);
      // Both triangles of a cell use the edge between `right` and `up` and run the same way round,
      // so the whole grid faces one side.
      text +=
          "fm " + v + " " + up + " " + right + "\nfm " + right + " " + up + " " + diagonal + "\n";
    }
  }
  const std::string input = WriteTemp("grid.iqe", text);
  const std::string out = TempPath("grid.iqm");
  const ToolRun run = Compile(Quote(out) + " " + Quote(input));
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  // The warning names OUT and not the input, since it is about how the file is written. 73170 is
  // 72900 plus the 270 vertices of the shared row; the triangles are divided between the meshes
  // and none is added. The byte count is taken from the file, so the test does not depend on where
  // the split falls.
  EXPECT_EQ(run.output,
            "iqe-compile: " + out +
                ": warning: mesh \"grid\" has 72900 vertices, more than the 65535 engines "
                "index with 16 bits: it is written as 2 meshes, \"grid\", \"grid.1\"\n"
                "iqe-compile: wrote " +
                out + ": 2 meshes, 73170 vertices, 144722 triangles, 1 joint, 0 animations, 0 " +
                "frames, " + std::to_string(ReadFile(out).size()) + " bytes\n");
  // The checker reads the split meshes independently of the compiler, and must find no errors in
  // them.
  EXPECT_EQ(Check(out).exitCode(), 0);
  std::remove(input.c_str());
  std::remove(out.c_str());
}

struct NamedJoint {
  const char* name;
  // An index into the same list, or -1 for a root. The lists below name each parent before its
  // children.
  int parent;
};

// `joints` in their base pose, then `meshes`, then an animation "reach" of
// one frame.
std::string Skeleton(const std::vector<NamedJoint>& joints, const std::string& meshes = "") {
  // All joints get the same base pose, because the cases here differ in names and parents alone.
  std::string text = "# Inter-Quake Export\n";
  for (const NamedJoint& joint : joints) {
    text += "joint \"" + std::string(joint.name) + "\" " + std::to_string(joint.parent) +
            "\n\tpq 1 0 0  0 0 0 1\n";
  }
  // `meshes` goes in before the animation, so it must be whole lines that end with a newline.
  text += meshes + "animation \"reach\"\nframerate 10\nframe\n";
  // One pose for each joint, since a frame has to cover the whole skeleton.
  for (size_t j = 0; j < joints.size(); ++j) text += "\tpq 0 1 0  0 0 0 1\n";
  return text;
}

// A second input given after the same model, with the warnings it must bring.
struct LaterInputCase {
  const char* what;
  std::string input;
  // Compared in this order: joints that the model lacks, then joints with another parent, then
  // meshes.
  std::vector<std::string> warnings;  // after "iqe-compile: warning: INPUT: "
};

// Joints match by name and take the poses as they are; a shared joint
// whose parent has another name, or that is a root in one skeleton only,
// is said once per input, and so are a later input's meshes where they are
// not the model's own.
TEST(CompileTool, WarnsOfJointsWithAnotherParentAndOfALaterInputsMeshes) {
  // The model's hierarchy: "spine" and "leg" hang from "root", "arm" and "head" from "spine", and
  // "hand" from "arm". The cases below are read against it.
  const std::vector<NamedJoint> skeleton = {{"root", -1}, {"spine", 0}, {"arm", 1},
                                            {"hand", 2},  {"head", 1},  {"leg", 0}};
  const std::string weighted = "\tvb 0 1\n";
  const char* const handWarning =
      "1 joint has another parent in the model (\"hand\"): its pose is taken as relative to its "
      "parent there";
  // Parents are compared by name, not by index: in the second case "hand" has parent 5 and in the
  // model 2, but both are "arm". In the rearranged case "hand", "arm", "spine" and "leg" have new
  // parents, while "head" still hangs from "spine". That makes four; three are named, in the
  // model's order and not the input's, and "leg" is the 1 more.
  const LaterInputCase cases[] = {
      {"the same skeleton", Skeleton(skeleton), {}},
      {"the same parents at other indices, and a joint the model lacks",
       Skeleton({{"root", -1},
                 {"leg", 0},
                 {"tail", 0},
                 {"spine", 0},
                 {"head", 3},
                 {"arm", 3},
                 {"hand", 5}}),
       {"1 joint that the model lacks, ignored"}},
      {"a joint between missing",
       Skeleton({{"root", -1}, {"spine", 0}, {"hand", 1}}),
       {handWarning}},
      {"a root that is a child in the model",
       Skeleton({{"spine", -1}, {"arm", 0}, {"hand", 1}}),
       {"1 joint has another parent in the model (\"spine\"): its pose is taken as relative to "
        "its parent there"}},
      {"a child that is a root in the model",
       Skeleton({{"world", -1}, {"root", 0}, {"spine", 1}}),
       {"1 joint that the model lacks, ignored",
        "1 joint has another parent in the model (\"root\"): its pose is taken as relative to "
        "its parent there"}},
      {"the hierarchy rearranged",
       Skeleton({{"root", -1}, {"hand", 0}, {"arm", 1}, {"spine", 2}, {"head", 3}, {"leg", 4}}),
       {"4 joints have another parent in the model (\"spine\", \"arm\", \"hand\" and 1 more): "
        "their poses are taken as relative to their parents there"}},
      {"the model's own mesh again", Skeleton(skeleton, Triangle("m", weighted)), {}},
      {"two meshes",
       Skeleton(skeleton, Triangle("a", weighted) + Triangle("b", weighted)),
       {"2 meshes are not compiled: the first input gives the meshes"}},
      {"a mesh and a joint between missing",
       Skeleton({{"root", -1}, {"spine", 0}, {"hand", 1}}, Triangle("a", weighted)),
       {handWarning, "1 mesh is not compiled: the first input gives the meshes"}},
  };
  // The model's mesh is "m", which the case with the model's own mesh repeats exactly. Meshes "a"
  // and "b" differ from it by name.
  const std::string model =
      WriteTemp("parents_model.iqe", Skeleton(skeleton, Triangle("m", weighted)));
  for (const LaterInputCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string input = WriteTemp("parents_input.iqe", c.input);
    const std::string out = TempPath("parents.iqm");
    // Skeleton calls its animation "reach" in the model and in the input alike. Without --name, a
    // warning about the clash would be added to every case.
    const ToolRun run = Compile(Quote(out) + " " + Quote(model) + " --name later " + Quote(input));
    // One mesh and three vertices, whatever the input holds: a later input's meshes never reach
    // the file.
    ExpectWarningsThenWrote(run, input, c.warnings,
                            "iqe-compile: wrote " + out + ": 1 mesh, 3 vertices, ");
    std::remove(input.c_str());
    std::remove(out.c_str());
  }
  std::remove(model.c_str());
}

TEST(CompileTool, CommandLineAndInputFailures) {
  const std::string out = TempPath("failed.iqm");
  const std::string missing = TempPath("missing.iqe");
  const std::string faulty = WriteTemp("faulty.iqe",
                                       "# Inter-Quake Export\n"
                                       "joint \"root\" 3\n"
                                       "vp 0 0 0\n"
                                       "fm 0 0 7\n");
  // The folders do not exist, so all is well until the output has to be opened, which is exit code
  // 5.
  const std::string noFolder = TempPath("no/such/folder.iqm");
  // An IQE document whose name ends in .iqm, given as an input and as OUT.
  const std::string asInput = WriteTemp("document.IQM", ReadFile(kFigure));
  // The input x.iqe is never created, yet those cases expect 2 and not 3: the command line is
  // judged before any input is opened. --start 9 is also a 2, although the tool must first read
  // the figure to know that it has five frames. In the last case the name ends in .IQM in capitals
  // and gets past the check of the ending, so the refusal comes from its being an input as well.
  const FailureCase cases[] = {
      {"", 2, "iqe-compile: no OUT.iqm given (see --help)\n"},
      {Quote(out), 2, "iqe-compile: no input given (see --help)\n"},
      {Quote(out) + " --fps", 2, "iqe-compile: option --fps needs a value (see --help)\n"},
      {Quote(out) + " --fps 0 x.iqe", 2,
       "iqe-compile: --fps needs a positive number, not 0 (see --help)\n"},
      {Quote(out) + " --start -1 x.iqe", 2,
       "iqe-compile: --start needs a frame number (0 or more), not -1 (see --help)\n"},
      {Quote(out) + " --start 3 --end 2 x.iqe", 2,
       "iqe-compile: --start 3 is after --end 2 for x.iqe (see --help)\n"},
      {Quote(out) + " x.iqe --loop", 2,
       "iqe-compile: --name, --fps, --loop, --start and --end after the last input apply to "
       "none (see --help)\n"},
      {"--name a " + Quote(out) + " x.iqe", 2,
       "iqe-compile: --name, --fps, --loop, --start and --end go before the input they are for "
       "(see --help)\n"},
      {Quote(out) + " --frobnicate x.iqe", 2,
       "iqe-compile: unknown argument: --frobnicate (see --help)\n"},
      {Quote(out) + " --nmae a x.iqe", 2,
       "iqe-compile: unknown argument: --nmae; did you mean --name? (see --help)\n"},
      {Quote(out) + " --lop x.iqe", 2,
       "iqe-compile: unknown argument: --lop; did you mean --loop? (see --help)\n"},
      {Quote(out) + " " + Quote(missing), 3,
       "iqe-compile: cannot read " + missing + ": No such file or directory\n"},
      {Quote(out) + " " + Quote(faulty), 4,
       "iqe-compile: " + faulty +
           ":2: error: joint 0 \"root\": parent 3 is out of range: 1 joint\n" +
           "iqe-compile: " + faulty +
           ":4: error: fm: index 7 is out of range: mesh \"\" has 1 vertex\n"
           "iqe-compile: " +
           faulty + ": 2 errors; nothing is written\n"},
      {Quote(out) + " --start 9 " + Quote(kFigure), 2,
       "iqe-compile: " + kFigure +
           ": --start 9 and --end (none) keep no frame of animation \"wave\" (5 frames)\n"},
      {Quote(noFolder) + " " + Quote(kFigure), 5, ""},
      // The output forgotten, and names of another kind: the first name is
      // the one written, and only an IQM name is.
      {Quote(faulty) + " " + Quote(kFigure), 2,
       "iqe-compile: OUT " + faulty +
           " does not end in .iqm: name the IQM file to write first, "
           "such as " +
           faulty.substr(0, faulty.size() - 4) + ".iqm (see --help)\n"},
      {Quote(TempPath("out.obj")) + " " + Quote(kFigure), 2,
       "iqe-compile: OUT " + TempPath("out.obj") +
           " does not end in .iqm: name the IQM file to write first, such as " +
           TempPath("out.iqm") + " (see --help)\n"},
      {Quote(TempPath("out")) + " " + Quote(kFigure), 2,
       "iqe-compile: OUT " + TempPath("out") +
           " does not end in .iqm: name the IQM file to write first, such as " +
           TempPath("out.iqm") + " (see --help)\n"},
      {Quote(asInput) + " " + Quote(kFigure) + " " + Quote(asInput), 2,
       "iqe-compile: " + asInput + " is also an input (" + asInput + "); nothing is written\n"},
  };
  for (const FailureCase& c : cases) {
    const ToolRun run = Compile(c.arguments);
    EXPECT_EQ(run.exitCode(), c.exitCode) << c.arguments << "\n" << run.output;
    if (!c.output.empty()) {
      EXPECT_EQ(run.output, c.output) << c.arguments;
    } else {
      // Only the start is compared, because the reason after the path is the system's own wording.
      // The rfind from position 0 looks at the beginning alone.
      EXPECT_EQ(run.output.rfind("iqe-compile: cannot write " + noFolder + ": ", 0), 0u)
          << run.output;
    }
    // Most cases name `out` as their output, so nothing may ever appear there, whichever stage
    // refused the run.
    EXPECT_EQ(ReadFile(out), "") << c.arguments;
  }
  // This file was given as OUT in one case, where its ending had to stop the run before it was
  // opened for writing.
  EXPECT_EQ(ReadFile(faulty).rfind("# Inter-Quake Export\n", 0), 0u) << "an input was replaced";
  EXPECT_TRUE(ReadFile(asInput) == ReadFile(kFigure)) << "an input was replaced";
  // The first was asked for and refused, the second only suggested in the message; neither may
  // have been created.
  EXPECT_FALSE(std::filesystem::exists(TempPath("out.obj")));
  EXPECT_FALSE(std::filesystem::exists(TempPath("out.iqm")));
  std::remove(faulty.c_str());
  std::remove(asInput.c_str());
}

// `text` with every `from` made `to`.
[[maybe_unused]] std::string Replaced(std::string text, const std::string& from,
                                      const std::string& to) {
  // Goes on after the inserted text, so a replacement that holds `from` is not replaced again.
  // `from` must not be empty. The callers are left out of Windows builds, which is why the
  // function may be unused there.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// A file's name is shown as the names inside it are, its control bytes as
// \xNN, in every line: each run prints what it prints for a plain name.
TEST(CompileTool, ShowsControlBytesInFileNamesEscaped) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows file names cannot hold control bytes";
#else
  const std::string plain = TempPath("plain");
  // These bytes would change a terminal's title and text colour if they were printed raw. Quote
  // keeps the semicolon from ending the shell command.
  const std::string hostile = TempPath("\x1b]0;owned\x07\x1b[31m");
  // Made by TempPath like the other two, so the three names differ in their last part only.
  const std::string shown = TempPath("\\x1B]0;owned\\x07\\x1B[31m");
  // Each name gets a good input and a faulty one, so that the same commands can run on both.
  for (const std::string& name : {plain, hostile}) {
    std::ofstream(name + ".iqe", std::ios::binary) << ReadFile(kFigure);
    std::ofstream(name + "_faulty.iqe", std::ios::binary) << "# Inter-Quake Export\nbogus\n";
  }
  // Each command makes the tool print a path in a different message: a faulty input, an OUT with
  // the wrong ending, a missing input, the summary, an OUT that is an input's name, and a range
  // that keeps no frame.
  for (const char* arguments :
       {"NAME.iqm NAME_faulty.iqe", "NAME_out.iqe NAME.iqe", "NAME.iqm NAME_missing.iqe",
        "NAME.iqm NAME.iqe", "NAME.iqe NAME.iqe", "NAME.IQM --start 9 NAME.iqe"}) {
    // NAME becomes a quoted path with the ending after the closing quote; the shell joins the two
    // into one word.
    const ToolRun expected = Compile(Replaced(arguments, "NAME", Quote(plain)));
    const ToolRun run = Compile(Replaced(arguments, "NAME", Quote(hostile)));
    // Guards the comparison below: if the plain run did not print its name, there would be nothing
    // to replace and the test would show nothing about paths.
    ASSERT_NE(expected.output.find(plain), std::string::npos) << expected.output;
    EXPECT_EQ(run.exitCode(), expected.exitCode()) << arguments;
    // The plain run's output serves as the pattern, so the wording of the messages does not have
    // to be repeated here.
    EXPECT_EQ(run.output, Replaced(expected.output, plain, shown)) << arguments;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << arguments;
  }
  for (const std::string& name : {plain, hostile}) {
    // Some of these were never made; remove then just reports a failure, which is ignored.
    for (const char* end : {".iqe", "_faulty.iqe", ".iqm", ".IQM"})
      std::remove((name + end).c_str());
  }
#endif
}

// What is not a regular file is refused unread, before OUT is touched, as
// iqe-export refuses it: a device would feed the reader for ever, a FIFO
// block it.
TEST(CompileTool, ADeviceAFifoOrAFolderIsRefusedUnread) {
  struct Case {
    std::string path;
    // What follows the path in the message.
    std::string reason;
  };
  std::vector<Case> cases;
#if defined(_WIN32)
  cases.push_back({"NUL", "not a regular file (a device)"});
#else
  cases.push_back({"/dev/zero", "not a regular file (a device)"});
  const std::string fifo = TempPath("pipe.iqe");
  // mkfifo fails if the name exists, as it would after a run that was cut short under the same
  // process number.
  std::remove(fifo.c_str());
  // Fatal, since without the FIFO its case would test a missing file instead.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  cases.push_back({fifo, "not a regular file (a FIFO)"});
#endif
  const std::string folder = TempPath("folder.iqe");
  std::filesystem::create_directories(folder);
  // The text for a folder is the system's own, so it is asked for here and not written out.
  cases.push_back({folder, std::strerror(EISDIR)});
  // OUT exists beforehand with known contents, so that even opening it for writing would show as a
  // lost text.
  const std::string out = WriteTemp("kept.iqm", "the user's file\n");
  for (const Case& c : cases) {
    // Each path is tried as the only input and again after a good one. In the second run the tool
    // has a usable model by the time it meets the bad path, and still must not write.
    for (const std::string& inputs : {Quote(c.path), Quote(kFigure) + " " + Quote(c.path)}) {
      const ToolRun run = Compile(Quote(out) + " " + inputs);
      EXPECT_EQ(run.exitCode(), 3) << run.output;
      EXPECT_EQ(run.output, "iqe-compile: cannot read " + c.path + ": " + c.reason + "\n");
      EXPECT_EQ(ReadFile(out), "the user's file\n");
    }
    // The devices belong to the system and stay; the FIFO and the empty folder were made by this
    // test.
    if (c.path != "NUL" && c.path != "/dev/zero") std::filesystem::remove(c.path);
  }
  std::remove(out.c_str());
}

TEST(CheckTool, AHostileIqmFileGivesFindingsAndExitsOne) {
  const std::string bytes = ReadFile(kFixtures + "/figure.iqm");
  // Makes sure that cutting at 200 bytes really shortens the file.
  ASSERT_GT(bytes.size(), 200u);
  // An IQM header takes 124 bytes, so it survives the cut whole and still states the full size.
  const std::string truncated = WriteTemp("truncated.iqm", bytes.substr(0, 200));
  ToolRun run = Check(truncated);
  EXPECT_EQ(run.exitCode(), 1) << run.output;
  // For an IQM file the number after the path is a byte offset, not a line: filesize sits at byte
  // 20, after the 16 bytes of magic and the 4 of the version.
  EXPECT_NE(run.output.find(truncated + ":20: error: filesize " + std::to_string(bytes.size()) +
                            ", but the file has 200 bytes: loaders that check it refuse the "
                            "file\n"),
            std::string::npos)
      << run.output;
  // IQE text under an IQM name.
  const std::string notIqm = WriteTemp("text.iqm", ReadFile(kFigure));
  run = Check(notIqm);
  EXPECT_EQ(run.exitCode(), 1) << run.output;
  // Just one error: once the file proves not to be IQM, no further findings are drawn from its
  // bytes.
  EXPECT_NE(run.output.find(notIqm + ": 1 error, 0 warnings\n"), std::string::npos) << run.output;
  std::remove(truncated.c_str());
  std::remove(notIqm.c_str());
}

}  // namespace
