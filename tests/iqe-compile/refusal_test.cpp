// iqe-compile refusing what the format's loaders cannot skin, named by the
// input's file and line (exit 4), and the --scale and --fps that would take
// a value out of float, with the range they may take (exit 2).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_folder.h"
#include "tests/support/tool_run.h"

namespace {

using test_support::ToolRun;

std::string Quote(const std::string& path) { return "\"" + path + "\""; }

ToolRun Compile(const std::string& arguments) {
  return test_support::RunShellCommand(Quote(KESTROVE_COMPILE_TOOL_PATH) + " " + arguments);
}

// One triangle bound to joint "root", whose base pose is line 3, and `rest`
// from line 12 on.
std::string Triangle(const std::string& pose, const std::string& rest = "") {
  return "# Inter-Quake Export\njoint \"root\" -1\n" + pose +
         "\nmesh m\nvp 0 0 0\nvb 0 1\nvp 2 0 0\nvb 0 1\nvp 0 1 0\nvb 0 1\nfm 0 1 2\n" + rest;
}

// One pq line for the frame, because the skeleton from Triangle has one joint. It repeats the base
// pose, so it adds no fault of its own to the cases that use it.
const char* const kAnimation = "animation a\nframerate 10\nframe\npq 0 0 0  0 0 0 1\n";

// One run of the tool: the test writes the texts to files, puts the arguments between OUT and the
// first input, and compares the whole output with the message.
struct RefusalCase {
  const char* name;
  std::string first;      // the first input's text
  // Left empty, no second file is written or named on the command line.
  std::string second;     // a later input's, or empty
  std::string arguments;  // before the first input
  int exitCode;
  // The output, each line after "iqe-compile: ", with FIRST and SECOND for
  // the paths.
  std::string message;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// struct would be shown as a dump of its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  // The search goes on after the inserted text, since `with` may hold `what`: a newline becomes a
  // newline and a prefix, and starting again at the same place would find that newline for ever.
  // `what` must not be empty, because an empty text is found at every position.
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
  return text;
}

// Holds no state; it only gives the cases their parameter type.
class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, NamesTheInputAndWritesNothing) {
  const std::filesystem::path folder = test_support::FreshTestFolder("compile_refusal");
  const std::string first = (folder / "first.iqe").string();
  const std::string second = (folder / "second.iqe").string();
  const std::string out = (folder / "out.iqm").string();
  std::ofstream(first, std::ios::binary) << GetParam().first;
  // OUT is the first operand, and the case's options stand before the first input. Two spaces in a
  // row, when there are no options, mean nothing to the shell.
  std::string arguments = Quote(out) + " " + GetParam().arguments + " " + Quote(first);
  if (!GetParam().second.empty()) {
    std::ofstream(second, std::ios::binary) << GetParam().second;
    arguments += " " + Quote(second);
  }
  const ToolRun run = Compile(arguments);
  EXPECT_EQ(run.exitCode(), GetParam().exitCode) << run.output;
  // The message has no newline at its end. The last one is added after the replacement, or a bare
  // prefix would follow it. A message of a warning and a refusal becomes two lines, each with the
  // tool's name.
  const std::string expected =
      "iqe-compile: " + Replaced(GetParam().message, "\n", "\niqe-compile: ") + "\n";
  // The paths go in last, once the prefixes are in place. The output is compared whole, so a
  // warning that the case does not list fails it too.
  EXPECT_EQ(run.output, Replaced(Replaced(expected, "FIRST", first), "SECOND", second));
  // The folder belongs to this test, so a file found here could only come from this run.
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The checker's warning of a singular base pose, before the refusal.
const std::string kSingular = "FIRST:3: warning: the pose matrix is singular (determinant 0)\n";
// Starts with a space because it follows the three scale values directly, and has no newline
// because it ends the message.
const std::string kNoInverse =
    " cannot be inverted in float (a scale, matrix or rotation of 0 gives 0): loaders would skin "
    "every vertex bound to it or a joint below it to NaN";

// The numbers sit at the edges of float. 1e-50 is not 0 as a double, so no singular warning comes
// first, but it rounds to 0 in float. The row 3e38, 3e38 fits entry by entry, while its length,
// 3e38 times the square root of 2, is 4.24264e+38, above the largest float, 3.40282e+38. The
// triangle reaches x = 2, so --scale may go to 3.40282e+38 / 2 = 1.70141e+38. With 0.001 as the
// smallest value it must be at least 1.17549e-38 / 0.001 = 1.17549e-35.
INSTANTIATE_TEST_SUITE_P(
    CompileTool, Refusal,
    ::testing::Values(
        RefusalCase{"BaseScaleZero", Triangle("pq 0 0 0  0 0 0 1  0 1 1"), "", "", 4,
                    kSingular +
                        "FIRST:3: cannot write IQM: joint \"root\": the base pose's scale 0 1 1" +
                        kNoInverse},
        RefusalCase{"BaseScaleZeroInFloat", Triangle("pq 0 0 0  0 0 0 1  1e-50 1 1"), "", "", 4,
                    "FIRST:3: cannot write IQM: joint \"root\": the base pose's scale 1e-50 1 1" +
                        kNoInverse},
        RefusalCase{"BaseRotationZero", Triangle("pq 0 0 0  0 0 0 0"), "", "", 4,
                    kSingular +
                        "FIRST:3: cannot write IQM: joint \"root\": the base pose's scale 0 0 0" +
                        kNoInverse},
        RefusalCase{"BaseMatrixZero", Triangle("pm 0 0 0  0 0 0  0 0 0  0 0 0"), "", "", 4,
                    kSingular +
                        "FIRST:3: cannot write IQM: joint \"root\": the base pose's scale 0 0 0" +
                        kNoInverse},
        RefusalCase{"BaseMatrixBeyondFloat", Triangle("pm 0 0 0  3e38 0 0  3e38 1 0  0 0 1"), "",
                    "", 4,
                    "FIRST:3: cannot write IQM: joint \"root\": the base pose's scale "
                    "4.24264e+38 1 1 or translation 0 0 0 is beyond float range"},
        RefusalCase{"FramesWithoutJoints",
                    "# Inter-Quake Export\nmesh m\nvp 0 0 0\nvp 1 0 0\nvp 0 1 0\nfm 0 1 2\n"
                    "animation still\nframerate 5\nframe\nframe\n",
                    "", "", 4,
                    "FIRST:7: cannot write IQM: 2 frames but no joints: there is nothing for them "
                    "to move, and loaders that skin the file fail on it"},
        RefusalCase{"AFrameSkinnedBeyondFloat", Triangle("pq 0 0 0  0 0 0 1", kAnimation),
                    Triangle("pq 0 0 0  0 0 0 1",
                             "animation big\nframerate 10\nframe\npq 0 0 0  0 0 0 1  3e38 1 1\n"),
                    "", 4,
                    "SECOND:12: cannot write IQM: animation \"big\", frame 0: the skinned "
                    "vertices reach beyond float range, which the frame's bounds cannot hold"},
        RefusalCase{"ALaterInputWithoutJoints", Triangle("pq 0 0 0  0 0 0 1", kAnimation),
                    "# Inter-Quake Export\nanimation still\nframerate 5\nframe\nframe\n", "", 4,
                    "SECOND: no joint in common with the model's skeleton (joints match by "
                    "name)"},
        RefusalCase{"AScaleBeyondFloat", Triangle("pq 0 0 0  0 0 0 1", kAnimation), "",
                    "--scale 2e38", 2,
                    "--scale 2e+38 takes the inputs' values beyond float range: for them it must "
                    "lie from 1.17549e-38 to 1.70141e+38"},
        RefusalCase{"AScaleBelowTheSmallestFloat", Triangle("pq 0.001 0 0  0 0 0 1", kAnimation),
                    "", "--scale 1e-36", 2,
                    "--scale 1e-36 takes the inputs' values below the smallest float: for them "
                    "it must lie from 1.17549e-35 to 1.70141e+38"},
        RefusalCase{"AFrameRateBelowTheSmallestFloat", Triangle("pq 0 0 0  0 0 0 1", kAnimation),
                    "", "--fps 1e-300", 2,
                    "--fps 1e-300 is no rate a float holds: give one from 1.17549e-38 to "
                    "3.40282e+38 (see --help)"}));

}  // namespace
