// iqe-check on a game's shipped IQM files, which its engine loads: each
// file gives the findings its own bytes show and no others (the counts of
// rotations changing hemisphere were counted apart from the checker, by
// decoding the frames as the format describes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/tool_run.h"

namespace {

// Without a closing slash, as the tests add one when they join a table path to it.
const std::string kGameModels = KESTROVE_GAME_MODELS;

// One row of expectations: the two counts must equal those in the report's closing line, and a
// nonzero error count also means exit code 1.
struct GameFile {
  const char* path;  // under the game's models folder
  int errors;
  int warnings;
};

// GoogleTest finds this by argument-dependent lookup and shows the path for a failing case instead
// of the struct's raw bytes.
void PrintTo(const GameFile& file, std::ostream* os) { *os << file.path; }

// Every .iqm of Debian's cube2-data.  The one with errors holds NaN
// tangents; every warning is a rotation that changes hemisphere.
const GameFile kGameFiles[] = {
    {"frankie/Frankie.iqm", 20, 0},
    {"frankie/Frankie_Blink.iqm", 0, 0},
    {"frankie/Frankie_Death1.iqm", 0, 13},
    {"frankie/Frankie_Drowning.iqm", 0, 5},
    {"frankie/Frankie_Falling.iqm", 0, 5},
    {"frankie/Frankie_Glide.iqm", 0, 0},
    {"frankie/Frankie_Idle1.iqm", 0, 0},
    {"frankie/Frankie_Kick.iqm", 0, 12},
    {"frankie/Frankie_Pick.iqm", 0, 2},
    {"frankie/Frankie_Run.iqm", 0, 6},
    {"frankie/Frankie_Turn.L.iqm", 0, 2},
    {"frankie/Frankie_Turn.R.iqm", 0, 2},
    {"frankie/Frankie_WalkBack.iqm", 0, 9},
    {"hudguns/chaing/chaing.iqm", 0, 0},
    {"hudguns/chaing/chaing_idle.iqm", 0, 0},
    {"hudguns/chaing/chaing_shoot.iqm", 0, 0},
    {"hudguns/chaing/hands_mg_idle.iqm", 0, 0},
    {"hudguns/chaing/hands_mg_shoot.iqm", 0, 0},
    {"hudguns/gl/gl.iqm", 0, 0},
    {"hudguns/gl/gl_idle.md5anim.iqm", 0, 0},
    {"hudguns/gl/gl_shoot.md5anim.iqm", 0, 0},
    {"hudguns/gl/hands_gl_idle.md5anim.iqm", 0, 0},
    {"hudguns/gl/hands_gl_shoot.md5anim.iqm", 0, 0},
    {"hudguns/rifle/hands_rifle_idle.md5anim.iqm", 0, 0},
    {"hudguns/rifle/hands_rifle_shoot.md5anim.iqm", 0, 0},
    {"hudguns/rifle/rifle.iqm", 0, 0},
    {"hudguns/rifle/rifle_idle.md5anim.iqm", 0, 0},
    {"hudguns/rifle/rifle_shoot.md5anim.iqm", 0, 0},
    {"hudguns/rocket/hands_rl_idle.md5anim.iqm", 0, 0},
    {"hudguns/rocket/hands_rl_shoot.md5anim.iqm", 0, 0},
    {"hudguns/rocket/rl.iqm", 0, 0},
    {"hudguns/rocket/rl_idle.md5anim.iqm", 0, 0},
    {"hudguns/rocket/rl_shoot.md5anim.iqm", 0, 0},
    {"hudguns/shotg/hands_shotgun_idle.md5anim.iqm", 0, 0},
    {"hudguns/shotg/hands_shotgun_shoot.md5anim.iqm", 0, 0},
    {"hudguns/shotg/shotgun.iqm", 0, 0},
    {"hudguns/shotg/shotgun_attack.md5anim.iqm", 0, 0},
    {"hudguns/shotg/shotgun_idle.md5anim.iqm", 0, 0},
    {"projectiles/rocket/rocket.iqm", 0, 0},
    {"snoutx10k/backward.md5anim.iqm", 0, 13},
    {"snoutx10k/chainsaw_attack.md5anim.iqm", 0, 2},
    {"snoutx10k/chainsaw_idle.md5anim.iqm", 0, 0},
    {"snoutx10k/dead.md5anim.iqm", 0, 0},
    {"snoutx10k/dead2.md5anim.iqm", 0, 0},
    {"snoutx10k/dying.md5anim.iqm", 0, 7},
    {"snoutx10k/dying2.md5anim.iqm", 0, 2},
    {"snoutx10k/edit.md5anim.iqm", 0, 0},
    {"snoutx10k/forward.md5anim.iqm", 0, 18},
    {"snoutx10k/gl_idle.md5anim.iqm", 0, 0},
    {"snoutx10k/gl_shoot.md5anim.iqm", 0, 2},
    {"snoutx10k/hudguns/snout_hands.iqm", 0, 0},
    {"snoutx10k/idle.md5anim.iqm", 0, 10},
    {"snoutx10k/jump.md5anim.iqm", 0, 0},
    {"snoutx10k/lag.md5anim.iqm", 0, 0},
    {"snoutx10k/left.md5anim.iqm", 0, 2},
    {"snoutx10k/lose.md5anim.iqm", 0, 0},
    {"snoutx10k/minigun_idle.md5anim.iqm", 0, 0},
    {"snoutx10k/minigun_shoot.md5anim.iqm", 0, 0},
    {"snoutx10k/pain.md5anim.iqm", 0, 7},
    {"snoutx10k/pain2.md5anim.iqm", 0, 2},
    {"snoutx10k/punch.md5anim.iqm", 0, 8},
    {"snoutx10k/right.md5anim.iqm", 0, 6},
    {"snoutx10k/rl_idle.md5anim.iqm", 0, 0},
    {"snoutx10k/rl_shoot.md5anim.iqm", 0, 0},
    {"snoutx10k/shoot.md5anim.iqm", 0, 4},
    {"snoutx10k/shotgun_idle.md5anim.iqm", 0, 0},
    {"snoutx10k/shotgun_shoot.md5anim.iqm", 0, 2},
    {"snoutx10k/sink.md5anim.iqm", 0, 0},
    {"snoutx10k/sniper_idle.md5anim.iqm", 0, 0},
    {"snoutx10k/sniper_shoot.md5anim.iqm", 0, 0},
    {"snoutx10k/snoutx10k.iqm", 0, 0},
    {"snoutx10k/swim.md5anim.iqm", 0, 6},
    {"snoutx10k/taunt.md5anim.iqm", 0, 2},
    {"snoutx10k/win.md5anim.iqm", 0, 3},
    {"vwep/chaing/minigun_vwep.iqm", 0, 0},
    {"vwep/gl/gl_vwep.iqm", 0, 0},
    {"vwep/rifle/sniper_vwep.iqm", 0, 0},
    {"vwep/rocket/rl_vwep.iqm", 0, 0},
    {"vwep/shotg/shotgun_vwep.iqm", 0, 0},
};

// The quotes keep a path with spaces as one argument. The tests look for this same path string in
// the report, so they must pass it here exactly as they search for it.
test_support::ToolRun Check(const std::string& path) {
  return test_support::RunShellCommand(std::string("\"") + KESTROVE_CHECK_TOOL_PATH + "\" \"" +
                                       path + "\"");
}

// The report's lines that begin with the path and an offset, without the path.
std::vector<std::string> FindingLines(const std::string& output, const std::string& path) {
  // With path P, "P:4890: warning: ..." is kept as ":4890: warning: ...", while "P: 0 errors, 2
  // warnings" is dropped because a space, not a digit, follows the colon.
  std::vector<std::string> lines;
  size_t start = 0;
  // The search runs in the loop condition, so text after the last newline is not looked at.
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = output.substr(start, end - start);
    // The size test has to come before the index into the line. The cast is needed because isdigit
    // is undefined for a negative char.
    if (line.compare(0, path.size() + 1, path + ":") == 0 && line.size() > path.size() + 1 &&
        std::isdigit(static_cast<unsigned char>(line[path.size() + 1])))
      lines.push_back(line.substr(path.size()));
  }
  return lines;
}

// Gives "1 warning" but "0 errors" and "2 warnings", the forms the closing line uses.
std::string Counted(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

TEST(GameModels, EveryFileOfTheGameIsInTheTable) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kGameModels)) {
    // Only the last extension counts, so "gl_idle.md5anim.iqm" is taken as well. The generic form
    // uses forward slashes on every platform, as the table does.
    if (entry.path().extension() == ".iqm")
      found.push_back(entry.path().lexically_relative(kGameModels).generic_string());
  }
  std::vector<std::string> listed;
  for (const GameFile& file : kGameFiles) listed.push_back(file.path);
  // Only the found paths are sorted, since directory order is unspecified. The table must itself
  // be in byte order, where '.' comes before '_' and digits: "dead.md5anim.iqm" stands before
  // "dead2.md5anim.iqm". A new row put elsewhere fails the comparison.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, listed);
}

class GameModel : public ::testing::TestWithParam<GameFile> {};

TEST_P(GameModel, GivesTheFindingsOfItsBytesAndNoOthers) {
  const std::string path = kGameModels + "/" + GetParam().path;
  const test_support::ToolRun run = Check(path);
  // Warnings alone leave the exit code at 0.
  EXPECT_EQ(run.exitCode(), GetParam().errors > 0 ? 1 : 0) << run.output;
  // The newlines on both sides make the counts a complete line of the report, with at least one
  // line before it.
  EXPECT_NE(run.output.find("\n" + path + ": " + Counted(GetParam().errors, "error") + ", " +
                            Counted(GetParam().warnings, "warning") + "\n"),
            std::string::npos)
      << run.output;
  // The minus sign is part of the pattern: two quaternions lie in opposite hemispheres when their
  // dot product is negative. The digits may carry an exponent, for values close to zero.
  const std::regex flip(
      ":[0-9]+: warning: frame [0-9]+, pose [0-9]+: the rotation changes hemisphere from the "
      "frame before \\(dot -[0-9.e-]+\\): engines interpolate the long way round");
  for (const std::string& line : FindingLines(run.output, path)) {
    if (line.find(": error: ") != std::string::npos) continue;  // the tangents, below
    // regex_match has to cover the whole line, so a warning of another kind, or this one with
    // words added, fails.
    EXPECT_TRUE(std::regex_match(line, flip)) << line;
  }
}

// Makes one test per row, numbered from 0 in table order, so a row inserted in the middle
// renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(Cube2, GameModel, ::testing::ValuesIn(kGameFiles));

TEST(GameModels, TheNotFiniteTangentsAreTheOnlyErrors) {
  const std::string path = kGameModels + "/frankie/Frankie.iqm";
  const test_support::ToolRun run = Check(path);
  std::vector<std::string> expected;
  for (int v = 130; v < 140; ++v) {
    // A tangent is four floats, 16 bytes, so the offsets run from 90968 for vertex 130 to 90968 +
    // 16 * 9 = 91112 for vertex 139.
    expected.push_back(":" + std::to_string(90968 + 16 * (v - 130)) + ": error: vertex " +
                       std::to_string(v) + ": the tangent is not finite");
  }
  // Only ten errors have lines with an offset. The line for the other ten has a space after the
  // path's colon, so FindingLines leaves it out, and it is checked below: 10 listed and 10 more
  // make the 20 in the table.
  EXPECT_EQ(FindingLines(run.output, path), expected);
  EXPECT_NE(run.output.find(path + ": error: 10 more numbers that are not finite (not listed)\n" +
                            path + ": 20 errors, 0 warnings\n"),
            std::string::npos)
      << run.output;
}

// An animation for another file's skeleton: no joints, a pose per joint of
// that skeleton, its frames decoded on the poses alone.
TEST(GameModels, AnAnimationAloneIsReadOnItsPoses) {
  const std::string path = kGameModels + "/frankie/Frankie_Pick.iqm";
  const test_support::ToolRun run = Check(path);
  EXPECT_EQ(run.exitCode(), 0);
  // The whole report is compared, so the order of its lines, the indentation and the digits of
  // each number count too. The two warnings must agree with this file's row in the table. A dot
  // this close to -1 means nearly the same rotation stored with the opposite sign.
  EXPECT_EQ(run.output,
            path +
                ": 0 meshes, 0 vertices, 0 triangles, 0 joints, 1 animation, 9 frames\n"
                "  animation \"Frankie_Pick\": 9 frames, framerate 24\n"
                "  bounds in the base pose: none (no vertices)\n" +
                path +
                ":4890: warning: frame 1, pose 5: the rotation changes hemisphere from the frame "
                "before (dot -0.999415): engines interpolate the long way round\n" +
                path +
                ":5040: warning: frame 2, pose 25: the rotation changes hemisphere from the frame "
                "before (dot -0.998639): engines interpolate the long way round\n" +
                path + ": 0 errors, 2 warnings\n");
}

}  // namespace
