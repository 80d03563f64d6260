// The child's command line and the printed iqm command on Windows: each
// argument comes back whole when the C runtime splits the line again, and
// cmd.exe takes none of it as an operator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/common/native_path.h"
#include "tools/common/text.h"

namespace {

struct ArgumentCase {
  std::string argument;
  std::string written;
};

TEST(WindowsArgument, QuotesWhatTheRuntimeWouldSplitOrCmdWouldRun) {
  const ArgumentCase cases[] = {
      {"plain.iqe", "plain.iqe"},
      {"C:\\models\\hero.fbx", "C:\\models\\hero.fbx"},
      {"", "\"\""},
      {"my hero.iqe", "\"my hero.iqe\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      // Backslashes count only before a quote, the closing one included.
      {"C:\\my models\\", "\"C:\\my models\\\\\""},
      {"a\\\\\"b c", "\"a\\\\\\\\\\\"b c\""},
      // cmd.exe's operators, which quotes keep literal.
      {"Armature|ArmatureAction", "\"Armature|ArmatureAction\""},
      {"walk&run", "\"walk&run\""},
      {"a<b>c", "\"a<b>c\""},
      {"up^", "\"up^\""},
      {"idle(2)", "\"idle(2)\""},
  };
  for (const ArgumentCase& c : cases) {
    EXPECT_EQ(common::WindowsArgument(c.argument), c.written) << c.argument;
  }
}

}  // namespace

namespace {

// The Windows tools split their own command line: every argument written as
// the child's command line writes it comes back whole, and a wildcard
// counts only outside quotes.
TEST(WindowsCommandLine, SplitsAsTheRuntimeDoesAndMarksUnquotedWildcards) {
  const std::vector<std::string> arguments = {
      "plain.iqe",  "C:\\models\\hero.fbx", "",           "my hero.iqe",         "tab\there",
      "say \"hi\"", "C:\\my models\\",      "a\\\\\"b c", "mod\xC3\xA8les\\w.X", "Armature|Walk"};
  std::string line = "\"C:\\Program Files\\kestrove\\iqe-export.exe\"";
  for (const std::string& argument : arguments) line += " " + common::WindowsArgument(argument);
  const std::vector<common::CommandWord> words = common::SplitWindowsCommandLine(line + "  ");
  ASSERT_EQ(words.size(), arguments.size() + 1);
  EXPECT_EQ(words[0].text, "C:\\Program Files\\kestrove\\iqe-export.exe");
  for (size_t i = 0; i < arguments.size(); ++i) {
    EXPECT_EQ(words[i + 1].text, arguments[i]) << i;
    EXPECT_FALSE(words[i + 1].wildcard) << i;
  }

  struct Case {
    std::string line;
    std::vector<std::string> texts;
    std::vector<bool> wildcards;
  };
  for (const Case& c : {
           Case{"t models\\*.fbx -O out", {"models\\*.fbx", "-O", "out"}, {true, false, false}},
           Case{"t \"models\\*.fbx\" a?.x", {"models\\*.fbx", "a?.x"}, {false, true}},
           Case{"t \"my models\"\\*.x", {"my models\\*.x"}, {true}},
           Case{"t \"a \"\"b\"\" c\"", {"a \"b\" c"}, {false}},
           Case{"t a\\\\\\\"b", {"a\\\"b"}, {false}},
       }) {
    const std::vector<common::CommandWord> split = common::SplitWindowsCommandLine(c.line);
    ASSERT_EQ(split.size(), c.texts.size() + 1) << c.line;
    for (size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(split[i + 1].text, c.texts[i]) << c.line;
      EXPECT_EQ(split[i + 1].wildcard, c.wildcards[i]) << c.line << " " << i;
    }
  }
}

TEST(WindowsCommandLine, WildcardsMatchAsAShellsDoWithoutCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  for (const Case& c : {
           Case{"*.fbx", "hero.fbx", true},
           Case{"*.fbx", "HERO.FBX", true},
           Case{"*.fbx", "hero.fbx.bak", false},
           Case{"h?ro.*", "hero.x", true},
           Case{"h?ro.*", "hro.x", false},
           Case{"?.X", "\xE6\xBC\xA2.X", true},  // one character of three bytes
           Case{"??.X", "\xE6\xBC\xA2.X", false},
           Case{"*", ".hidden", false},
           Case{".*", ".hidden", true},
           Case{"*a*b*", "xxaxxbxx", true},
           Case{"*a*b*", "xxbxxaxx", false},
           Case{"", "", true},
       }) {
    EXPECT_EQ(common::MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

}  // namespace

namespace {

// Matches in the pattern's folder, sorted and written after the folder as
// typed; the word itself where nothing matches or the folder holds the
// wildcard.
TEST(WindowsCommandLine, ExpandsAWildcardInItsFolder) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(::testing::TempDir()) / "kestrove_wildcard_folder";
  fs::remove_all(folder);
  fs::create_directories(folder / "sub");
  for (const char* name : {"b.X", "a.x", "c.fbx", ".h.x"}) std::ofstream(folder / name) << name;
  const std::string typed = folder.string() + "/";
  EXPECT_EQ(common::ExpandWildcard(typed + "*.x"),
            (std::vector<std::string>{typed + "a.x", typed + "b.X"}));
  EXPECT_EQ(common::ExpandWildcard(typed + "?.fbx"), std::vector<std::string>{typed + "c.fbx"});
  EXPECT_EQ(common::ExpandWildcard(typed + "*.obj"), std::vector<std::string>{typed + "*.obj"});
  EXPECT_EQ(common::ExpandWildcard(typed + "s*/x"), std::vector<std::string>{typed + "s*/x"});
  EXPECT_EQ(common::ExpandWildcard(typed + "a.x"), std::vector<std::string>{typed + "a.x"});
  fs::remove_all(folder);
}

}  // namespace
