// iqe-export's --check and --png on the built-in sample, which every build
// exports: the report and the picture are the ones iqe-check gives for the
// written file.
#include <gtest/gtest.h>
#include <unistd.h>

#if defined(_WIN32)
#include <direct.h>
#endif

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/document_text.h"
#include "tests/support/png_decode.h"
#include "tests/support/tool_run.h"

namespace {

using test_support::ReadFile;
using test_support::ToolRun;

// Nothing here escapes a double quote, so the path must hold none. The quotes keep a path with a
// blank in it as one argument.
std::string Quote(const std::string& path) { return "\"" + path + "\""; }

// The tool's path is quoted here, but the arguments reach the shell as they stand, so a caller
// wraps each path among them in Quote() itself.
ToolRun RunTool(const char* tool, const std::string& arguments) {
  return test_support::RunShellCommand(Quote(tool) + " " + arguments);
}

// The process id keeps two test processes that run at once out of each other's files: for id 41,
// "kept.iqe" becomes kestrove_export_check_41_kept.iqe. Within one process the name alone tells
// files apart, so a name used twice means the same file.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "kestrove_export_check_" + std::to_string(::getpid()) + "_" + name;
}

TEST(ExportCheck, PrintsTheReportIqeCheckGivesForTheWrittenFile) {
  const std::string document = TempPath("sample.iqe");
  const ToolRun exported =
      RunTool(KESTROVE_EXPORT_TOOL_PATH, "--sample -o " + Quote(document) + " --check");
  ASSERT_EQ(exported.exitCode(), 0) << exported.output;
  const ToolRun checked = RunTool(KESTROVE_CHECK_TOOL_PATH, Quote(document));
  ASSERT_EQ(checked.exitCode(), 0) << checked.output;
  // Without this line the comparison below would also hold for two reports that agree on errors;
  // it pins the report to this file and to no errors.
  EXPECT_NE(checked.output.find(document + ": 0 errors, "), std::string::npos) << checked.output;
  // The whole output is compared, so its order counts: the report, the line on the written file,
  // then the command. The byte count is taken from the file itself, which leaves the document's
  // size open.
  EXPECT_EQ(exported.output,
            checked.output + test_support::SampleWroteLine(document, ReadFile(document).size()) +
                test_support::SampleCommandLine(document));
  std::remove(document.c_str());
}

// What the tool prints when it has written the built-in sample as IQM.
std::string SampleIqmWroteLine(const std::string& file) {
  // Every figure is fixed here, the 2652 bytes too, so a change of the sample or of the IQM layout
  // has to be made in this line and in the fixtures together.
  return "iqe-export: wrote " + file +
         ": 2 meshes, 11 vertices, 7 triangles, 5 joints, animation \"sway\" 12 frames at 12 "
         "fps, 2652 bytes\n";
}

// The built-in sample as IQM is the same bytes on every build; the fixture
// is linux-x64's.
::testing::AssertionResult HoldsTheSampleIqm(const std::string& file) {
  // The bytes are compared with == inside an AssertionResult, so a failure names the file instead
  // of printing two binary strings.
  if (ReadFile(file) == ReadFile(std::string(KESTROVE_FIXTURES) + "/sample.iqm"))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the IQM bytes of " << file << " differ from tests/fixtures/sample.iqm";
}

// The built-in sample as IQM, and the report iqe-check gives of the file.
TEST(ExportIqm, WritesTheSampleAsTheSameBytesOnEveryBuild) {
  const std::string file = TempPath("sample.iqm");
  const ToolRun exported =
      RunTool(KESTROVE_EXPORT_TOOL_PATH, "--sample -o " + Quote(file) + " --check");
  ASSERT_EQ(exported.exitCode(), 0) << exported.output;
  const ToolRun checked = RunTool(KESTROVE_CHECK_TOOL_PATH, Quote(file));
  ASSERT_EQ(checked.exitCode(), 0) << checked.output;
  // The name, frame count, rate and loop flag are looked for in the check's report, so they are
  // read back from the binary file and not taken from what the exporter says of it.
  EXPECT_NE(checked.output.find("  animation \"sway\": 12 frames, framerate 12, looping\n"),
            std::string::npos)
      << checked.output;
  // After an IQM export no iqe-compile line follows, unlike the .iqe export above: the output is
  // the report and the one line on the file.
  EXPECT_EQ(exported.output, checked.output + SampleIqmWroteLine(file));
  EXPECT_TRUE(HoldsTheSampleIqm(file));
  std::remove(file.c_str());
}

// --keep-order writes the sample as the versions before the cache order
// did, kept as tests/fixtures/sample_document_order.iqm; -v says what the
// order did to each mesh.
TEST(ExportIqm, KeepOrderWritesTheSampleAsEarlierVersionsDid) {
  const std::string file = TempPath("kept.iqm");
  const ToolRun kept =
      RunTool(KESTROVE_EXPORT_TOOL_PATH, "--sample --keep-order -v -o " + Quote(file));
  ASSERT_EQ(kept.exitCode(), 0) << kept.output;
  // With -v given, an exact match also shows that --keep-order prints no cache figures: the run
  // below, the same but for that option, does print them.
  EXPECT_EQ(kept.output, SampleIqmWroteLine(file));
  EXPECT_TRUE(ReadFile(file) ==
              ReadFile(std::string(KESTROVE_FIXTURES) + "/sample_document_order.iqm"))
      << "the IQM bytes of " << file << " differ from tests/fixtures/sample_document_order.iqm";
  // This run writes over the same file, so the comparison with the document-order fixture has to
  // come before it.
  const ToolRun ordered = RunTool(KESTROVE_EXPORT_TOOL_PATH, "--sample -v -o " + Quote(file));
  ASSERT_EQ(ordered.exitCode(), 0) << ordered.output;
  // The figures fit a body of 6 triangles over 8 vertices, 8 / 6 = 1.333, and a hat of one
  // triangle with 3 vertices, 3 / 1 = 3.000. Together that is the 11 vertices and 7 triangles of
  // the line that follows.
  EXPECT_EQ(ordered.output,
            "iqe-export: mesh \"body\": 1.333 vertex cache misses per triangle in the document's "
            "order, 1.333 as written\n"
            "iqe-export: mesh \"hat\": 3.000 vertex cache misses per triangle in the document's "
            "order, 3.000 as written\n" +
                SampleIqmWroteLine(file));
  EXPECT_TRUE(HoldsTheSampleIqm(file));
  std::remove(file.c_str());
}

// The IQM compile reads the plug-in's document as it is written and needs
// no scratch file: with TEMP alone, the folder Windows takes where TMP is
// not set, nothing is left there.  msvcrt's tmpfile() looked elsewhere: in
// the root of the current drive, which Windows refuses an ordinary user, or
// under Wine in TMP alone, so that without TMP a compile from a scratch file
// failed.
TEST(ExportIqm, NeedsOnlyTempToNameTheTemporaryFolder) {
#if defined(_WIN32)
  const std::string folder = TempPath("temp");
  ASSERT_EQ(_mkdir(folder.c_str()), 0);
  const std::string file = TempPath("temp.iqm");
  // No blank may stand before the && after TMP=, as cmd.exe would make it the variable's value.
  // The quotes around the whole TEMP assignment stay out of the value and keep a folder with
  // blanks in one piece.
  const ToolRun exported = test_support::RunShellCommand(
      "set TMP=&& set " + Quote("TEMP=" + folder) + "&& " + Quote(KESTROVE_EXPORT_TOOL_PATH) +
      " --sample -o " + Quote(file));
  EXPECT_EQ(exported.exitCode(), 0) << exported.output;
  EXPECT_EQ(exported.output, SampleIqmWroteLine(file));
  EXPECT_TRUE(HoldsTheSampleIqm(file));
  std::remove(file.c_str());
  // _rmdir removes an empty folder and fails on any other, so it is the check for leftovers as
  // well as the cleanup. The exported file lies beside the folder, not in it, for that reason.
  EXPECT_EQ(_rmdir(folder.c_str()), 0) << "the scratch file is left in " << folder;
#else
  GTEST_SKIP() << "std::tmpfile() is the scratch file here, in the system's own folder";
#endif
}

TEST(ExportPicture, IsThePictureIqeCheckDrawsOfTheWrittenFile) {
  const std::string document = TempPath("drawn.iqe");
  const std::string exportPng = TempPath("export.png");
  const std::string checkPng = TempPath("check.png");
  // Both tools get the same options, or their pictures could not match. Two frames make three
  // pictures side by side, one more than --frames, so the sheet is 3 * 96 = 288 pixels wide and 96
  // high.
  const std::string sheet = " --frames 2 --view side --size 96";
  const ToolRun exported =
      RunTool(KESTROVE_EXPORT_TOOL_PATH,
              "--sample -o " + Quote(document) + " --png " + Quote(exportPng) + sheet);
  ASSERT_EQ(exported.exitCode(), 0) << exported.output;
  EXPECT_EQ(exported.output, test_support::SampleWroteLine(document, ReadFile(document).size()) +
                                 "iqe-export: drew " + exportPng + ": 288 x 96 pixels\n" +
                                 test_support::SampleCommandLine(document));
  const ToolRun checked =
      RunTool(KESTROVE_CHECK_TOOL_PATH, Quote(document) + " --png " + Quote(checkPng) + sheet);
  ASSERT_EQ(checked.exitCode(), 0) << checked.output;

  const std::string bytes = ReadFile(exportPng);
  EXPECT_TRUE(bytes == ReadFile(checkPng));
  // Equal bytes alone would not show that either file is a picture; decoding one of them shows
  // that it is a PNG of the expected size.
  const check_test::DecodedPng picture = check_test::DecodePng(bytes);
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.width, 288);
  EXPECT_EQ(picture.height, 96);
  for (const std::string& path : {document, exportPng, checkPng}) std::remove(path.c_str());
}

// The document is complete before the picture is begun, so a failed picture costs exit code 5 and
// the closing command line, but not the document.
TEST(ExportPicture, APictureThatCannotBeWrittenLeavesTheDocumentWritten) {
  const std::string document = TempPath("kept.iqe");
  const ToolRun run = RunTool(KESTROVE_EXPORT_TOOL_PATH,
                              "--sample -o " + Quote(document) + " --png no-such-folder/x.png");
  EXPECT_EQ(run.exitCode(), 5) << run.output;
  EXPECT_EQ(run.output, test_support::SampleWroteLine(document, ReadFile(document).size()) +
                            "iqe-export: cannot write no-such-folder/x.png: No such file or "
                            "directory\n");
  EXPECT_FALSE(ReadFile(document).empty());
  std::remove(document.c_str());
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryLimitApplies = false;  // the sanitizer reserves terabytes of address space
#else
constexpr bool kMemoryLimitApplies = true;
#endif

// The widest sheet there is takes far longer than a millisecond to draw, and
// drawing anything takes more than a megabyte.
TEST(ExportPicture, ADrawingOutOfTimeOrMemoryLeavesTheDocumentWritten) {
  struct Case {
    const char* limit;
    const char* reason;
  };
  // The first sheet is 2048 * (15 + 1) = 32768 pixels wide, just what the width limit lets
  // through, so the time runs out and not the option check. Each reason repeats the limit as it
  // was given.
  const Case cases[] = {
      {"--timeout 0.001 --size 2048 --frames 15", "it ran out of time (0.001 s; see --timeout)"},
      {"--max-memory 1", "it ran out of memory (1 MB; see --max-memory)"}};
  for (const Case& c : cases) {
    // The case is told by the word "memory" in its option, so a new case with a memory limit is
    // skipped under the sanitizer too.
    if (std::string(c.limit).find("memory") != std::string::npos && !kMemoryLimitApplies) continue;
    const std::string document = TempPath("bounded.iqe");
    const std::string png = TempPath("bounded.png");
    const ToolRun run =
        RunTool(KESTROVE_EXPORT_TOOL_PATH,
                "--sample -o " + Quote(document) + " --png " + Quote(png) + " " + c.limit);
    EXPECT_EQ(run.exitCode(), 5) << run.output;
    EXPECT_EQ(run.output, test_support::SampleWroteLine(document, ReadFile(document).size()) +
                              "iqe-export: cannot draw " + png + ": " + c.reason + "\n");
    // A second program reads the document, which shows that the drawing cut short did not leave it
    // damaged.
    const ToolRun checked = RunTool(KESTROVE_CHECK_TOOL_PATH, Quote(document));
    EXPECT_EQ(checked.exitCode(), 0) << checked.output;
    // No file may stand under the picture's name, not even one begun and cut short. Both cases use
    // the same names, so a picture left by the first would fail the second as well.
    EXPECT_FALSE(std::ifstream(png).good()) << c.limit;
    std::remove(document.c_str());
  }
}

// One command line that is refused for its options.
struct UsageCase {
  // It becomes the end of the test's name, so it holds letters and digits alone and differs from
  // case to case.
  const char* name;
  const char* arguments;
  // The middle of the message: the test adds the tool's name before it and the pointer to --help
  // after it.
  const char* says;
};

class ExportUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(ExportUsage, IsRefusedWithExitCodeTwoAndWritesNothing) {
  const ToolRun run = RunTool(KESTROVE_EXPORT_TOOL_PATH, GetParam().arguments);
  EXPECT_EQ(run.exitCode(), 2) << run.output;
  EXPECT_EQ(run.output, std::string("iqe-export: ") + GetParam().says + " (see --help)\n");
  // The cases that name an output file all name never.iqe, so one look serves for the whole table.
  EXPECT_FALSE(std::ifstream("never.iqe").good());
}

// The size limits are met from both sides: 8 is below the smallest size, 16, and 2048 * (16 + 1) =
// 34816 is wider than 32768, while --frames 15 would just fit. The messages for model.x and
// more.bvh are about the options, not about reading those files.
const UsageCase kUsage[] = {
    {"CheckOfStandardOutput", "--sample -o - --check",
     "--check and --png read the written file back, and -o - writes none"},
    {"PictureOfStandardOutput", "--sample -o - --png x.png",
     "--check and --png read the written file back, and -o - writes none"},
    {"PictureOptionWithoutPicture", "--sample -o never.iqe --view top",
     "--frames, --view and --size apply to the picture: give --png too"},
    {"BadView", "--sample -o never.iqe --png x.png --view back",
     "--view takes auto, front, side or top"},
    {"BadSize", "--sample -o never.iqe --png x.png --size 8",
     "--size takes a whole number from 16 to 2048"},
    {"SheetTooWide", "--sample -o never.iqe --png x.png --size 2048 --frames 16",
     "--size times the pictures (--frames + 1) is wider than 32768 pixels"},
    {"PictureWithoutPath", "--sample -o never.iqe --png", "option --png needs a value"},
    {"PictureOfEveryAnimation", "--all-anims --png x.png model.x",
     "--png draws one document, and --all-anims writes several"},
    {"CheckOfAListing", "--list --check model.x",
     "--check and --png apply to an export, not to --list"},
    {"AnimsFromToStandardOutput", "-o - --anims-from more.bvh model.x",
     "--anims-from writes one file per animation, and -o - writes one stream"},
    {"PictureOfAnimationsFromFiles", "-o never.iqe --png x.png --anims-from more.bvh model.x",
     "--png draws one document, and --anims-from writes one .iqe per animation"},
};

// The function names each test after its case, such as
// ExportCheck/ExportUsage.IsRefusedWithExitCodeTwoAndWritesNothing/BadView; without it they would
// be numbered, and a case put in the middle would rename those after it.
INSTANTIATE_TEST_SUITE_P(ExportCheck, ExportUsage, testing::ValuesIn(kUsage),
                         [](const testing::TestParamInfo<UsageCase>& info) {
                           return info.param.name;
                         });

}  // namespace
