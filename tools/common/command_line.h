// Splits a command line into options, their values and operands the way GNU
// tools do, so that every program takes `--fps=60`, `-ow.iqe` and `-o w.iqe`
// alike and words a mistake the same wherever it stands.
#pragma once

#include <string>
#include <vector>

namespace common {

// How the refusal of an option no program knows begins: "unknown option:
// --bogus".
inline constexpr char kUnknownOption[] = "unknown option: ";

struct OptionSpec {
  const char* longName;   // "--fps", or null for a short option alone
  const char* shortName;  // "-o", or null for a long option alone
  bool takesValue;
  // A longer word the short option stands for ("--output" for -o), so that a
  // user who types it is pointed to the option; null where none fits.
  const char* meaning = nullptr;
  // The name an option is reported by: its long name where it has one.
  std::string Name() const { return longName != nullptr ? longName : shortName; }
};

struct Argument {
  bool operand = false;  // a MODEL or FILE rather than an option
  std::string option;    // the option's Name()
  std::string value;     // the option's value, or the operand
};

// Whether `word`, taken as the next option's value, is more likely a
// forgotten value followed by an option: "-o" is, "-" and "-2" are not.
bool LooksLikeOption(const std::string& word);

// Fills `arguments` in order; false with what is wrong in `error`.  After
// "--" every word is an operand.  An unknown option is named with the known
// one nearest to it, where one is near: "unknown option: --anim-from; did
// you mean --anims-from?".
bool SplitCommandLine(int argc, const char* const* argv, const std::vector<OptionSpec>& specs,
                      std::vector<Argument>& arguments, std::string& error);

}  // namespace common
