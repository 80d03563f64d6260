/*
 * Walks the command line from left to right and turns each word into an operand or an option with
 * its value. SplitCommandLine hands a word to SplitLong or SplitShort, which look it up in the
 * specs; a value that is not attached comes from NextWordAsValue, which moves the shared index `i`
 * past it. The first mistake ends the walk with its message in `error`, and the arguments split
 * before it stay in the vector.
 */
#include "tools/common/command_line.h"

#include <algorithm>
#include <cctype>

namespace common {
namespace {

const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, const std::string& name) {
  for (const OptionSpec& spec : specs) {
    if (spec.longName != nullptr && name == spec.longName) return &spec;
  }
  return nullptr;
}

const OptionSpec* FindShort(const std::vector<OptionSpec>& specs, const std::string& word) {
  for (const OptionSpec& spec : specs) {
    // Only the first two characters are compared, so "-ow.iqe" finds "-o".
    if (spec.shortName != nullptr && word.compare(0, 2, spec.shortName) == 0) return &spec;
  }
  return nullptr;
}

// The fewest single-character insertions, deletions, substitutions and
// swaps of neighbours that turn `a` into `b`, letters compared without case.
size_t EditDistance(const std::string& a, const std::string& b) {
  const auto same = [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  };
  // d[i][j] is the distance between the first i characters of `a` and the first j of `b`; row and
  // column 0 are pure deletions and insertions.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      // Two neighbours swapped cost one edit instead of two substitutions: "--fsp" is 1 away from
      // "--fps".
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The options a mistyped long name most likely meant: every one it begins,
// else the nearest within a third of the name's length (at least one edit,
// at most three), else none.
std::vector<const OptionSpec*> Nearest(const std::vector<OptionSpec>& specs,
                                       const std::string& name) {
  const auto begins = [&name](const char* known) {
    // The dashes and a single letter are too little to go by, so a prefix needs at least four
    // characters, as in "--an".
    return known != nullptr && name.size() > 3 &&
           std::string(known).compare(0, name.size(), name) == 0;
  };
  std::vector<const OptionSpec*> begun;
  for (const OptionSpec& spec : specs) {
    if (begins(spec.longName) || begins(spec.meaning)) begun.push_back(&spec);
  }
  if (!begun.empty()) return begun;
  const OptionSpec* nearest = nullptr;
  // The two dashes don't count towards the length, and the 1 added makes the bound exclusive.
  // "--anim-from" has 9 letters after them, so 9 / 3 = 3 edits are allowed and `best` starts at 4.
  // `name` begins with "--" here, so the subtraction cannot wrap.
  size_t best = std::min<size_t>(3, std::max<size_t>(1, (name.size() - 2) / 3)) + 1;
  for (const OptionSpec& spec : specs) {
    for (const char* known : {spec.longName, spec.meaning}) {
      if (known == nullptr) continue;
      const size_t distance = EditDistance(name, known);
      // Strictly less, so the earlier spec wins a tie.
      if (distance < best) {
        best = distance;
        nearest = &spec;
      }
    }
  }
  if (nearest == nullptr) return {};
  return {nearest};
}

// "; did you mean --anims-from?" for a mistyped long option `name` near
// one of `specs`, else empty.
std::string NearestOptionHint(const std::vector<OptionSpec>& specs, const std::string& name) {
  const std::vector<const OptionSpec*> nearest = Nearest(specs, name);
  if (nearest.empty()) return std::string();
  std::string named;
  for (size_t i = 0; i < nearest.size(); ++i) {
    // Three names read "A, B or C".
    named += (i == 0 ? "" : i + 1 == nearest.size() ? " or " : ", ") + nearest[i]->Name();
  }
  return "; did you mean " + named + "?";
}

std::string UnknownOption(const std::string& word) { return kUnknownOption + word; }

std::string UnknownLongOption(const std::vector<OptionSpec>& specs, const std::string& name) {
  return UnknownOption(name) + NearestOptionHint(specs, name);
}

// The value of an option written without one attached: the next word.
bool NextWordAsValue(const std::string& shownName, const std::string& attachedForm, int argc,
                     const char* const* argv, int& i, std::string& value, std::string& error) {
  if (i + 1 >= argc) {
    error = "option " + shownName + " needs a value";
    return false;
  }
  const std::string next = argv[i + 1];
  // Refused rather than taken, since `-o --fps=60` more likely lacks its value; the message shows
  // the attached form, which SplitLong and SplitShort accept without this test.
  if (LooksLikeOption(next)) {
    error = "option " + shownName + " needs a value, and " + next +
            " looks like an option; write " + attachedForm + next + " if it is the value";
    return false;
  }
  value = next;
  // Steps the caller's loop over the value, which would otherwise be split again as a word of its
  // own.
  ++i;
  return true;
}

bool SplitLong(const std::vector<OptionSpec>& specs, int argc, const char* const* argv, int& i,
               Argument& argument, std::string& error) {
  const std::string word = argv[i];
  const size_t equals = word.find('=');
  // Without an equals sign the count is npos and the name is the whole word.
  const std::string name = word.substr(0, equals);
  const OptionSpec* spec = FindLong(specs, name);
  if (spec == nullptr) {
    error = UnknownLongOption(specs, name);
    return false;
  }
  argument.option = spec->Name();
  if (!spec->takesValue) {
    if (equals != std::string::npos) error = "option " + name + " takes no value";
    // Success is read from `error` itself, so callers must pass it in empty.
    return error.empty();
  }
  if (equals != std::string::npos) {
    argument.value = word.substr(equals + 1);
    return true;
  }
  return NextWordAsValue(name, name + "=", argc, argv, i, argument.value, error);
}

bool SplitShort(const std::vector<OptionSpec>& specs, int argc, const char* const* argv, int& i,
                Argument& argument, std::string& error) {
  const std::string word = argv[i];
  const OptionSpec* spec = FindShort(specs, word);
  // Flags cannot be bundled: with a flag "-v", the word "-vx" is refused as unknown.
  if (spec == nullptr || (!spec->takesValue && word.size() > 2)) {
    error = UnknownOption(word);
    return false;
  }
  argument.option = spec->Name();
  if (!spec->takesValue) return true;
  if (word.size() > 2) {
    // Everything after the letter is the value, an equals sign included: "-o=x" gives "=x".
    argument.value = word.substr(2);
    return true;
  }
  return NextWordAsValue(word, word, argc, argv, i, argument.value, error);
}

}  // namespace

bool LooksLikeOption(const std::string& word) {
  // A digit or a point after the dash reads as a negative number, such as "-2" or "-.5".
  return word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1])) &&
         word[1] != '.';
}

bool SplitCommandLine(int argc, const char* const* argv, const std::vector<OptionSpec>& specs,
                      std::vector<Argument>& arguments, std::string& error) {
  bool operandsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    Argument argument;
    // LooksLikeOption has no part in this choice: a "-2" standing where no value is awaited goes
    // to SplitShort as an option.
    if (operandsOnly || word == "-" || word.empty() || word[0] != '-') {
      argument.operand = true;
      argument.value = word;
    } else if (word == "--") {
      operandsOnly = true;
      continue;
    } else if (word.compare(0, 2, "--") == 0) {
      if (!SplitLong(specs, argc, argv, i, argument, error)) return false;
    } else if (!SplitShort(specs, argc, argv, i, argument, error)) {
      return false;
    }
    arguments.push_back(argument);
  }
  return true;
}

}  // namespace common
