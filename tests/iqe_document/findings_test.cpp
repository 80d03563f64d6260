// The check on small documents: each fault gives its finding, at its line,
// and a sound document gives none.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/scratch_file.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqe_document/report.h"

namespace {

using iqe_document::CheckResult;
using iqe_document::CheckText;

// Each element gets its own line feed, so element i becomes line i + 1 of the document, and the
// line numbers in the expected findings are counted that way. An empty list gives an empty text,
// which the "Empty" case relies on.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// One joint and one triangle bound to it: the check finds nothing here.
const std::vector<std::string> kHeader = {"# Inter-Quake Export"};
const std::vector<std::string> kJoint = {"joint \"root\" -1", "\tpm 0 0 0  1 0 0  0 1 0  0 0 1"};
const std::vector<std::string> kTriangle = {"mesh \"m\"", "vp 0 0 0", "\tvb 0 1", "vp 1 0 0",
                                            "\tvb 0 1",   "vp 0 1 0", "\tvb 0 1", "fm 0 2 1"};

// An initializer list lets a case mix the shared blocks with lines written in place. The parts are
// appended in the order given, which fixes the line number of every line.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The findings as the report lists them, without the file name.
std::vector<std::string> FindingLines(const CheckResult& result) {
  // Works from findings.shown, the findings held one by one, and puts each into the form "12:
  // error: ...". Cases can then be written as plain strings, and a mismatch prints readable text.
  std::vector<std::string> lines;
  for (const iqe_document::Finding& finding : result.findings.shown) {
    // The severity is not stored in the finding but derived from its kind. Anything other than
    // kError is printed as a warning.
    lines.push_back(std::to_string(finding.line) +
                    (iqe_document::SeverityOf(finding.kind) == iqe_document::Severity::kError
                         ? ": error: "
                         : ": warning: ") +
                    finding.message);
  }
  return lines;
}

// One document with the complete list of findings it must give. An empty list states that the
// document is sound.
struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and consist of
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  std::vector<std::string> document;
  std::vector<std::string> findings;
};

// The fixture carries no state; it only gives the table a suite name. It hides nothing, because
// the checker's own type of the same name is written iqe_document::Finding throughout.
class Finding : public testing::TestWithParam<Case> {};

TEST_P(Finding, IsReportedAtItsLine) {
  const Case& c = GetParam();
  const CheckResult result = CheckText(Lines(c.document));
  // Compares the whole lists, so a missing finding, an additional one or a changed order fails as
  // surely as a wrong message. Cases therefore also state which faults do not set off others:
  // NegativeWeight has 1.5 and -0.5, which sum to 1, and expects no finding about the sum.
  EXPECT_EQ(FindingLines(result), c.findings);
}

const std::vector<std::string> kRootAndChild = {
    "joint \"root\" -1", "pm 0 0 0  1 0 0  0 1 0  0 0 1", "joint \"child\" 0",
    "pm 0 1 0  1 0 0  0 1 0  0 0 1"};

std::vector<std::string> ManyJoints(int count) {
  std::vector<std::string> lines;
  for (int j = 0; j < count; ++j) lines.push_back("joint j" + std::to_string(j) + " -1");
  return lines;
}

const Case kCases[] = {
    // Errors.
    {"NoHeader",
     Join({{"# Made by hand"}, kJoint, kTriangle}),
     {"1: error: the first line is not \"# Inter-Quake Export\": readers refuse the file"}},
    {"Empty", {}, {"1: error: the file is empty: readers refuse it"}},
    {"UnknownCommand",
     Join({kHeader, kJoint, kTriangle, {"vq 1 2 3"}}),
     {"12: error: unknown command \"vq\""}},
    {"ControlBytesInACommand",
     Join({kHeader, kJoint, kTriangle, {"\x1b]0;title\x07\x7f\x1f vq"}}),
     {"12: error: unknown command \"\\x1B]0;title\\x07\\x7F\\x1F\""}},
    {"ControlBytesInAName",
     Join({kHeader, kJoint, kTriangle, {"mesh \"\x1b[2Jgone\""}}),
     {"12: warning: mesh \"\\x1B[2Jgone\" has no triangles"}},
    {"CommandOfSixtyBytesQuotedWhole",
     Join({kHeader, kJoint, kTriangle, {std::string(60, 'q')}}),
     {"12: error: unknown command \"" + std::string(60, 'q') + "\""}},
    {"LongerWordQuotedByItsStart",
     Join({kHeader, kJoint, kTriangle, {"vn 0 " + std::string(59, 'z') + "\x1b" + "zzz 1"}}),
     {"12: error: vn: \"" + std::string(59, 'z') + "\\x1B...\" is not a number"}},
    {"LongNumberQuotedByItsStart",
     Join({kHeader, kJoint, kTriangle, {"smoothangle 1" + std::string(99, '0')}}),
     {"12: error: 1" + std::string(59, '0') + "... does not fit a 32-bit float"}},
    {"WordForNumber",
     Join({kHeader, kJoint, kTriangle, {"vn 0 zero 1"}}),
     {"12: error: vn: \"zero\" is not a number"}},
    {"TooFewNumbers",
     Join({kHeader, {"joint \"root\" -1", "pm 0 0 0  1 0 0  0 1 0"}, kTriangle}),
     {"3: error: pm: 9 numbers, expected 12 to 15"}},
    {"TooManyNumbers",
     Join({kHeader, kJoint, kTriangle, {"vt 0 0 0"}}),
     {"12: error: vt: more than 2 numbers"}},
    {"FractionForIndex",
     Join({kHeader, kJoint, kTriangle, {"fm 0 1 2.0"}}),
     {"12: error: fm: \"2.0\" is not a whole number"}},
    {"UnclosedQuote",
     Join({kHeader, {"joint \"root -1"}, kTriangle}),
     {"2: error: joint: the quoted name is not closed",
      "5: error: blend index 0 is out of range: 0 joints",
      "7: error: blend index 0 is out of range: 0 joints",
      "9: error: blend index 0 is out of range: 0 joints"}},
    {"ParentOutOfRange",
     Join({kHeader, kJoint, {"joint \"arm\" 2"}, kTriangle}),
     {"4: error: joint 1 \"arm\": parent 2 is out of range: 2 joints"}},
    {"ParentCycle",
     Join({kHeader, kJoint, {"joint \"a\" 2", "joint \"b\" 1"}, kTriangle}),
     {"4: error: joint 1 \"a\": the parents form a cycle (1 -> 2 -> 1)"}},
    {"OwnParent",
     Join({kHeader, {"joint \"root\" 0"}, kTriangle}),
     {"2: error: joint 0 \"root\": the parents form a cycle (0 -> 0)"}},
    {"FrameShortOfPoses",
     Join({kHeader,
           kRootAndChild,
           kTriangle,
           {"animation \"walk\"", "framerate 30", "frame", "pm 0 0 0  1 0 0  0 1 0  0 0 1",
            "pm 0 1 0  1 0 0  0 1 0  0 0 1", "frame", "pm 0 0 0  1 0 0  0 1 0  0 0 1"}}),
     {"19: error: frame 1 of animation \"walk\" has 1 pose for 2 joints"}},
    {"PoseBeforeFrame",
     Join({kHeader, kJoint, kTriangle, {"animation", "pm 0 0 0  1 0 0  0 1 0  0 0 1"}}),
     {"13: error: a pose in an animation before its first \"frame\""}},
    {"ArraysOfUnequalLength",
     Join({kHeader,
           kJoint,
           {"mesh \"m\"", "vp 0 0 0", "vt 0 0", "vp 1 0 0", "vp 0 1 0", "fm 0 2 1"}}),
     {"4: error: mesh \"m\": vertex arrays of unequal length (vp 3, vt 1)"}},
    {"FaceIndexPastTheMesh",
     Join({kHeader, kJoint, kTriangle, {"fm 0 1 3"}}),
     {"12: error: fm: index 3 is out of range: mesh \"m\" has 3 vertices"}},
    {"FaceIndexBeforeTheMesh",
     Join({kHeader, kJoint, kTriangle, {"mesh \"n\"", "vp 0 0 0", "fm 0 -1 -2"}}),
     {"12: warning: mesh \"n\" has no triangles",
      "14: error: fm: index -2 reaches back before the mesh's first vertex"}},
    {"AbsoluteFaceIndexPastTheFile",
     Join({kHeader, kJoint, kTriangle, {"fa 0 1 3"}}),
     {"12: error: fa: index 3 is out of range: the file has 3 vertices"}},
    {"BlendIndexOutOfRange",
     Join({kHeader,
           kJoint,
           {"mesh \"m\"", "vp 0 0 0", "\tvb 1 1", "vp 1 0 0", "vp 0 1 0", "fm 0 2 1"}}),
     {"4: error: mesh \"m\": vertex arrays of unequal length (vp 3, vb 1)",
      "6: error: blend index 1 is out of range: 1 joint"}},
    {"NegativeBlendIndex",
     Join({kHeader,
           kJoint,
           {"mesh \"m\"", "vp 0 0 0", "\tvb -1 1", "vp 1 0 0", "\tvb 0 1", "vp 0 1 0", "\tvb 0 1",
            "fm 0 2 1"}}),
     {"6: error: blend index -1 is below 0"}},
    {"NotANumber",
     Join({kHeader,
           {"joint \"root\" -1", "pm nan 0 0  1 0 0  0 1 0  0 0 1"},
           kTriangle,
           {"animation", "frame", "pm 0 -inf 0  1 0 0  0 1 0  0 0 1"}}),
     {"3: error: nan is not a finite number", "14: error: -inf is not a finite number"}},
    {"BeyondFloat",
     Join({kHeader, {"joint \"root\" -1", "pm 1e39 0 0  1 0 0  0 1 0  0 0 1"}, kTriangle}),
     {"3: error: 1e39 does not fit a 32-bit float"}},
    {"FramerateBelowZero",
     Join({kHeader,
           kJoint,
           kTriangle,
           {"animation \"a\"", "framerate -5", "frame", "pm 0 0 0  1 0 0  0 1 0  0 0 1"}}),
     {"13: error: framerate -5 is below 0: no reader plays frames at it"}},

    // Warnings.
    {"ChildBeforeParent",
     Join({kHeader, {"joint \"child\" 1", "joint \"root\" -1"}, kTriangle}),
     {"2: warning: joint 0 \"child\" comes before its parent 1 \"root\": loaders that "
      "accumulate in order get it wrong"}},
    {"WeightsShortOfOne",
     Join({kHeader,
           kJoint,
           {"mesh \"m\"", "vp 0 0 0", "\tvb 0 0.998", "vp 1 0 0", "\tvb 0 0.9991", "vp 0 1 0",
            "\tvb 0 0.5 0 0.5009", "fm 0 2 1"}}),
     {"6: warning: blend weights sum to 0.998, not 1"}},
    {"NegativeWeight",
     Join({kHeader,
           kJoint,
           {"mesh \"m\"", "vp 0 0 0", "\tvb 0 1.5 0 -0.5", "vp 1 0 0", "\tvb 0 1", "vp 0 1 0",
            "\tvb 0 1", "fm 0 2 1"}}),
     {"6: warning: negative blend weight -0.5"}},
    {"SingularMatrix",
     Join({kHeader, {"joint \"root\" -1", "pm 0 0 0  1 0 0  0 1 0  1 1 0"}, kTriangle}),
     {"3: warning: the pose matrix is singular (determinant 0)"}},
    {"ZeroScale",
     Join({kHeader, {"joint \"root\" -1", "pq 0 0 0  0 0 0 1  1 0 1"}, kTriangle}),
     {"3: warning: the pose matrix is singular (determinant 0)"}},
    {"LongLine",
     Join({kHeader, kJoint, kTriangle, {"#" + std::string(510, 'x'), "#" + std::string(511, 'x')}}),
     {"13: warning: line of 512 bytes: the reference compiler reads 511 and takes the rest as "
      "the next line"}},
    {"MoreThan256Joints",
     Join({kHeader, ManyJoints(257), kTriangle}),
     {"258: warning: joint 256: more than 256 joints, but IQM stores blend indices as bytes (0 "
      "to 255)"}},
    {"FramerateZero",
     Join({kHeader,
           kJoint,
           kTriangle,
           {"animation \"a\"", "framerate 0", "frame", "pm 0 0 0  1 0 0  0 1 0  0 0 1"}}),
     {"13: warning: framerate 0: the animation plays at whatever rate the reader assumes"}},
    {"MeshWithoutTriangles",
     Join({kHeader, kJoint, kTriangle, {"mesh \"empty\"", "vp 0 0 0"}}),
     {"12: warning: mesh \"empty\" has no triangles"}},

    // What is not a fault.
    {"ExactlyTwoHundredFiftySixJoints", Join({kHeader, ManyJoints(256), kTriangle}), {}},
    {"TrianglesWithoutFaceCommands",
     Join({kHeader, kJoint, {"mesh \"m\"", "vp 0 0 0", "vp 1 0 0", "vp 0 1 0"}}),
     {}},
    {"EveryPoseCommand",
     Join(
         {kHeader,
          {"joint \"a\" -1", "pq 0 0 0  0 0 0", "joint \"b\" 0",
           "pq 1 0 0  0 0 0.7071068 0.7071068  2 2 2", "joint \"c\" 1", "pa 0 1 0  0.5 0 0  1 1 1"},
          kTriangle}),
     {}},
    {"EveryOtherCommand",
     Join({kHeader,
           kJoint,
           {"vertexarray position float 3",
            "vertexarray custom0 ubyte 4 \"paint\"",
            "mesh m",
            "material \"wood\"",
            "smoothuv 1",
            "smoothgroup 2",
            "smoothangle 45",
            "vp 0 0 0 1",
            "vt 0 0",
            "vn 0 0 1",
            "vx 1 0 0 1",
            "vb 0 1",
            "vc 1 0 0",
            "v0 1 2 3 4",
            "vp 1 0 0",
            "vt 1 0",
            "vn 0 0 1",
            "vx 1 0 0 1",
            "vb 0 0.25 0 0.75",
            "vc 1 0 0 1",
            "v0 1 2 3 4",
            "vp 0 1 0",
            "vt 0 1",
            "vn 0 0 1",
            "vx 1 0 0  0 1 0",
            "vb 0 1",
            "vc 1 0 0",
            "v0 1",
            "fm 0 2 1",
            "fs 1 0 1",
            "fa 0 2 1",
            "animation \"idle\"",
            "framerate 24",
            "loop",
            "frame",
            "pq 0 0 0  0 0 0 1",
            "comment",
            "anything goes here"}}),
     {}},
};

// The last argument names each test after its case, as in
// Documents/Finding.IsReportedAtItsLine/NoHeader, in place of a bare index that would shift
// whenever a case is inserted.
INSTANTIATE_TEST_SUITE_P(Documents, Finding, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The face "fm 0 2 1 3" has four corners and counts as two triangles, which with the one of mesh
// "m" makes three. The z range of the bounds comes from the cap's vertices alone, -1 to 0.5, hence
// the size 1.5. The second frame turns the child, to which the cap is bound, but the bounds are
// those of the base pose and do not follow it.
TEST(Report, ListsWhatASoundDocumentHolds) {
  const std::string document = Lines(Join({kHeader,
                                           kRootAndChild,
                                           kTriangle,
                                           {"mesh \"cap\"",
                                            "material \"felt\"",
                                            "vp 0 2 -1",
                                            "vb 1 1",
                                            "vp 1 2 0.5",
                                            "vb 1 1",
                                            "vp 0 3 0",
                                            "vb 1 1",
                                            "vp 1 3 0",
                                            "vb 1 1",
                                            "fm 0 2 1 3",
                                            "animation \"nod\"",
                                            "framerate 12.5",
                                            "loop",
                                            "frame",
                                            "pm 0 0 0  1 0 0  0 1 0  0 0 1",
                                            "pq 0 1 0  0 0 0 1",
                                            "frame",
                                            "pm 0 0 0  1 0 0  0 1 0  0 0 1",
                                            "pa 0 1 0  0.2 0 0"}}));
  const CheckResult result = CheckText(document);
  // The file name is merely a label that opens the first and last lines; no such file is needed.
  // The comparison covers the full text, so spacing, singular and plural forms, and the order of
  // the lines are all fixed here.
  EXPECT_EQ(iqe_document::FormatReport(result, "cap.iqe"),
            "cap.iqe: 2 meshes, 7 vertices, 3 triangles, 2 joints, 1 animation, 2 frames\n"
            "  mesh \"m\", material \"\": 3 vertices, 1 triangle\n"
            "  mesh \"cap\", material \"felt\": 4 vertices, 2 triangles\n"
            "  animation \"nod\": 2 frames, framerate 12.5, looping\n"
            "  bounds in the base pose: (0, 0, -1) to (1, 3, 0.5), size 1 x 3 x 1.5\n"
            "cap.iqe: 0 errors, 0 warnings\n");
}

// The names come from the document and end up in printed output, so their control bytes must
// appear as escapes such as \x1B. The animation has no "framerate" line: the report then leaves
// the rate out and gives no warning, unlike an explicit framerate of 0.
TEST(Report, ShowsNamesWithoutControlBytesAndCutAfterSixtyBytes) {
  // One byte more than is shown, so the report must hold 60 letters followed by "...".
  const std::string longName(61, 'n');
  const std::string document =
      Lines(Join({kHeader,
                  kJoint,
                  {"mesh \"\x1b[31mred\"", "material \"" + longName + "\"", "vp 0 0 0", "vb 0 1",
                   "vp 1 0 0", "vb 0 1", "vp 0 1 0", "vb 0 1", "fm 0 2 1", "animation \"\x7f\x08\"",
                   "frame", "pm 0 0 0  1 0 0  0 1 0  0 0 1"}}));
  EXPECT_EQ(iqe_document::FormatReport(CheckText(document), "x.iqe"),
            "x.iqe: 1 mesh, 3 vertices, 1 triangle, 1 joint, 1 animation, 1 frame\n"
            "  mesh \"\\x1B[31mred\", material \"" +
                std::string(60, 'n') +
                "...\": 3 vertices, 1 triangle\n"
                "  animation \"\\x7F\\x08\": 1 frame\n"
                "  bounds in the base pose: (0, 0, 0) to (1, 1, 0), size 1 x 1 x 0\n"
                "x.iqe: 0 errors, 0 warnings\n");
}

// A document with the same fault on every line must not flood the report, yet the totals still
// have to count every one of them.
TEST(Report, ListsTenOfAKindAndCountsTheRest) {
  std::vector<std::string> lines = Join({kHeader, kJoint, kTriangle});
  for (int i = 0; i < 25; ++i) lines.push_back("frobnicate");
  const std::string report = iqe_document::FormatReport(CheckText(Lines(lines)), "x.iqe");
  // One search for three adjoining lines: it holds only if the summary follows the tenth finding
  // directly and the totals follow the summary. The report is printed on failure, since find alone
  // would show nothing but a position.
  EXPECT_NE(report.find("x.iqe:21: error: unknown command \"frobnicate\"\n"
                        "x.iqe: error: 15 more lines that cannot be read (not listed)\n"
                        "x.iqe: 25 errors, 0 warnings\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("x.iqe:22:"), std::string::npos) << report;
}

TEST(Report, EndsAtTheLastLineWithoutALineFeed) {
  const std::string text = Lines(Join({kHeader, kJoint, kTriangle})) + "vq";
  EXPECT_EQ(FindingLines(CheckText(text)),
            std::vector<std::string>{"12: error: unknown command \"vq\""});
}

TEST(Report, ReadsLinesEndingInCarriageReturnAndLineFeed) {
  std::string text;
  // The carriage return must not count as part of a line. If it did, the first line would no
  // longer equal the header and the document would not come out clean.
  for (const std::string& line : Join({kHeader, kJoint, kTriangle})) text += line + "\r\n";
  EXPECT_EQ(FindingLines(CheckText(text)), std::vector<std::string>{});
  // An empty list of findings alone would not show that the mesh was understood, so the triangle
  // is counted too.
  EXPECT_EQ(CheckText(text).document.triangleCount, 1u);
}

namespace line_limit {

// A document whose second line has `length` bytes before `ending`, read
// whole from memory and streamed from a file in blocks.
struct LimitCase {
  const char* name;
  // Includes the "#" that opens the line but not the ending. It must be at least 1, because
  // Document subtracts 1 from this unsigned value.
  size_t length;
  // A line feed, a carriage return with a line feed, or nothing, in which case the long line is
  // the last of the file.
  const char* ending;
  std::vector<std::string> findings;
};

// The table's lengths follow this constant, but the messages below spell out 1048576, so a change
// of the limit has to be made in them as well.
constexpr size_t kLimit = iqe_document::kLongestLineChecked;

std::string Document(const LimitCase& c) {
  // The "#" makes the long line a comment, so its length is the one thing there is to report. The
  // filler is one shorter than the length to leave room for the "#".
  std::string text = "# Inter-Quake Export\n#" + std::string(c.length - 1, 'x') + c.ending;
  if (std::string(c.ending).find('\n') != std::string::npos) text += "vq\n";
  return text;
}

// The quoted start is the usual 60 bytes, the "#" and 59 letters. The length is the line's full
// one, though the line is not checked: for OverSeveralBlocks 3 * 1048576 + 5 = 3145733.
std::string LongLineError(size_t length) {
  return "2: error: line of " + std::to_string(length) + " bytes (\"#" + std::string(59, 'x') +
         "...\"): longer than the 1048576 bytes this check reads, so it is not checked";
}

// A line of exactly the limit is still read, so it gets the ordinary warning for lines over 511
// bytes. One byte more and the error above takes its place instead of joining it.
const std::string kReadWhole =
    "2: warning: line of 1048576 bytes: the reference compiler reads 511 and takes the rest as "
    "the next line";
const std::string kNextLine = "3: error: unknown command \"vq\"";

// The two sides of the limit, 1048576 and 1048577 bytes, are each tried with both line endings and
// expect the same length in the message, so the carriage return is never counted. The strings used
// here are initialized in the order they are defined and must stay above the table.
const LimitCase kLimitCases[] = {
    {"AtTheLimit", kLimit, "\n", {kReadWhole, kNextLine}},
    {"AtTheLimitWithCarriageReturn", kLimit, "\r\n", {kReadWhole, kNextLine}},
    {"OneByteOver", kLimit + 1, "\n", {LongLineError(kLimit + 1), kNextLine}},
    {"OneByteOverWithCarriageReturn", kLimit + 1, "\r\n", {LongLineError(kLimit + 1), kNextLine}},
    {"OverSeveralBlocks", 3 * kLimit + 5, "\n", {LongLineError(3 * kLimit + 5), kNextLine}},
    {"OverAtTheEndOfTheFile", kLimit + 1, "", {LongLineError(kLimit + 1)}},
};

class LineLimit : public testing::TestWithParam<LimitCase> {};

// Both ways of reading must give the same list, so the edges between blocks may change neither the
// length reported nor the number of the next line.
TEST_P(LineLimit, IsOneFindingWithTheLengthWhetherReadOrStreamed) {
  const LimitCase& c = GetParam();
  const std::string text = Document(c);
  EXPECT_EQ(FindingLines(CheckText(text)), c.findings) << "from memory";

  std::string error;
  std::FILE* file = common::ScratchFile(error);
  // A null file would make the calls below fail outright, so the test ends here and prints the
  // reason that ScratchFile left in `error`.
  ASSERT_NE(file, nullptr) << error;
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  // After writing, the position is at the end of the file. C also requires a repositioning between
  // writing to a stream and reading from it, and this does both.
  std::rewind(file);
  const iqe_document::FileCheck streamed = iqe_document::CheckStream(file);
  // Closed before the assertions that follow, because a failed ASSERT returns from the test at
  // once and would leave the file open.
  std::fclose(file);
  // If reading failed, the findings would say nothing about the document, so the read error is
  // shown instead of a misleading difference between the lists.
  ASSERT_TRUE(streamed.readable) << streamed.readError;
  EXPECT_EQ(FindingLines(streamed.result), c.findings) << "streamed";
}

// A suite of its own, with names such as
// Check/LineLimit.IsOneFindingWithTheLengthWhetherReadOrStreamed/AtTheLimit, so these large
// documents can be selected or left out with a test filter.
INSTANTIATE_TEST_SUITE_P(Check, LineLimit, testing::ValuesIn(kLimitCases),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                           return info.param.name;
                         });

}  // namespace line_limit

}  // namespace
