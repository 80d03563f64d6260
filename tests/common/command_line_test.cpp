// How every program splits its command line: the GNU forms, values that look
// like options, and one wording for a mistake wherever it stands.
#include "tools/common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The third field tells whether the option takes a value. -o has no long form: its fourth field,
// --output, is still refused as unknown, but the guess made from it names -o. The ambiguous words
// further down depend on the beginnings shared by --anim and --anims-from and by the two --max-
// options.
const std::vector<common::OptionSpec> kSpecs = {
    {"--fps", nullptr, true},        {nullptr, "-o", true, "--output"},
    {"--quiet", "-q", false},        {"--check", nullptr, false},
    {"--anim", nullptr, true},       {"--anims-from", nullptr, true},
    {"--max-frames", nullptr, true}, {"--max-memory", nullptr, true}};

// The split as one line: "option=value" or "[operand]" per argument, or the
// error alone.
std::string Split(std::vector<const char*> words) {
  // SplitCommandLine is given a program name first, as in argv; no expected text contains it, so
  // the split starts after it.
  words.insert(words.begin(), "tool");
  std::vector<common::Argument> arguments;
  std::string error;
  if (!common::SplitCommandLine(static_cast<int>(words.size()), words.data(), kSpecs, arguments,
                                error)) {
    // Arguments split before the mistake are left out, so "a.x --bogus" gives the same text as
    // "--bogus" alone.
    return "error: " + error;
  }
  std::string line;
  for (const common::Argument& argument : arguments) {
    if (!line.empty()) line += " ";
    // An option without a value keeps its equals sign, so --quiet gives "--quiet="; the brackets
    // make an empty operand visible as [].
    line += argument.operand ? "[" + argument.value + "]" : argument.option + "=" + argument.value;
  }
  return line;
}

TEST(CommandLine, TakesTheGnuFormsOfAValue) {
  struct Case {
    std::vector<const char*> words;
    std::string split;
  };
  for (const Case& c : {
           // -q comes back under its long name, while -o stays -o. A separate value may begin with
           // a dash when it is - alone or a number such as -2 or -.5. After -- the words --check
           // and -q are operands, and the -- itself is dropped.
           Case{{"--fps=60"}, "--fps=60"},
           Case{{"--fps", "60"}, "--fps=60"},
           Case{{"-ow.iqe"}, "-o=w.iqe"},
           Case{{"-o", "w.iqe"}, "-o=w.iqe"},
           Case{{"-o", "-"}, "-o=-"},
           Case{{"-o-"}, "-o=-"},
           Case{{"--fps=-o"}, "--fps=-o"},
           Case{{"--fps", "-2"}, "--fps=-2"},
           Case{{"--fps", "-.5"}, "--fps=-.5"},
           Case{{"--fps="}, "--fps="},
           Case{{"-q", "--quiet", "--check"}, "--quiet= --quiet= --check="},
           Case{{"a.x", "-", "--", "--check", "-q"}, "[a.x] [-] [--check] [-q]"},
           Case{{""}, "[]"},
       }) {
    EXPECT_EQ(Split(c.words), c.split) << c.split;
  }
}

TEST(CommandLine, RefusesWhatItCannotReadTheSameWayWhereverItStands) {
  struct Case {
    std::vector<const char*> words;
    std::string error;
  };
  for (const Case& c : {
           // The value is cut from an unknown name, so --bogus=1 is reported as --bogus, and -qq
           // is not taken as two -q. The advice on a dashed value follows the option's form:
           // --fps=-o, but -o--check.
           Case{{"--bogus"}, "unknown option: --bogus"},
           Case{{"a.x", "--bogus"}, "unknown option: --bogus"},
           Case{{"a.x", "b.x", "--bogus=1"}, "unknown option: --bogus"},
           Case{{"-x"}, "unknown option: -x"},
           Case{{"-qq"}, "unknown option: -qq"},
           Case{{"--check=yes"}, "option --check takes no value"},
           Case{{"--fps"}, "option --fps needs a value"},
           Case{{"a.x", "-o"}, "option -o needs a value"},
           Case{{"--fps", "-o", "w.iqe"},
                "option --fps needs a value, and -o looks like an option; write --fps=-o if it is "
                "the value"},
           Case{{"-o", "--check"},
                "option -o needs a value, and --check looks like an option; write -o--check if it "
                "is the value"},
       }) {
    EXPECT_EQ(Split(c.words), "error: " + c.error) << c.error;
  }
}

// A mistyped long option is answered with the one it most likely meant: one
// it begins, else the nearest by a few edits; a word far from every option
// gets no guess.
TEST(CommandLine, NamesTheNearestOptionToAMistypedOne) {
  struct Case {
    const char* word;
    std::string error;
  };
  for (const Case& c : {
           // --max begins two options and both are named, in the order of kSpecs; --max-f begins
           // one. --a begins --anim and --anims-from just as --an does, yet a single letter gets
           // no guess.
           Case{"--anim-from", "unknown option: --anim-from; did you mean --anims-from?"},
           Case{"--anims-frm=x", "unknown option: --anims-frm; did you mean --anims-from?"},
           Case{"--out", "unknown option: --out; did you mean -o?"},
           Case{"--output", "unknown option: --output; did you mean -o?"},
           Case{"--qiuet", "unknown option: --qiuet; did you mean --quiet?"},
           Case{"--Check", "unknown option: --Check; did you mean --check?"},
           Case{"--fsp", "unknown option: --fsp; did you mean --fps?"},
           Case{"--max", "unknown option: --max; did you mean --max-frames or --max-memory?"},
           Case{"--an", "unknown option: --an; did you mean --anim or --anims-from?"},
           Case{"--a", "unknown option: --a"},
           Case{"--max-f", "unknown option: --max-f; did you mean --max-frames?"},
           Case{"--bogus", "unknown option: --bogus"},
           Case{"--x", "unknown option: --x"},
       }) {
    EXPECT_EQ(Split({c.word}), "error: " + c.error) << c.word;
  }
}

}  // namespace
