#include "tools/common/command_line.h"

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
    if (spec.shortName != nullptr && word.compare(0, 2, spec.shortName) == 0) return &spec;
  }
  return nullptr;
}

std::string UnknownOption(const std::string& word) { return "unknown option: " + word; }

// The value of an option written without one attached: the next word.
bool NextWordAsValue(const std::string& shownName, const std::string& attachedForm, int argc,
                     const char* const* argv, int& i, std::string& value, std::string& error) {
  if (i + 1 >= argc) {
    error = "option " + shownName + " needs a value";
    return false;
  }
  const std::string next = argv[i + 1];
  if (LooksLikeOption(next)) {
    error = "option " + shownName + " needs a value, and " + next +
            " looks like an option; write " + attachedForm + next + " if it is the value";
    return false;
  }
  value = next;
  ++i;
  return true;
}

bool SplitLong(const std::vector<OptionSpec>& specs, int argc, const char* const* argv, int& i,
               Argument& argument, std::string& error) {
  const std::string word = argv[i];
  const size_t equals = word.find('=');
  const std::string name = word.substr(0, equals);
  const OptionSpec* spec = FindLong(specs, name);
  if (spec == nullptr) {
    error = UnknownOption(name);
    return false;
  }
  argument.option = spec->Name();
  if (!spec->takesValue) {
    if (equals != std::string::npos) error = "option " + name + " takes no value";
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
  if (spec == nullptr || (!spec->takesValue && word.size() > 2)) {
    error = UnknownOption(word);
    return false;
  }
  argument.option = spec->Name();
  if (!spec->takesValue) return true;
  if (word.size() > 2) {
    argument.value = word.substr(2);
    return true;
  }
  return NextWordAsValue(word, word, argc, argv, i, argument.value, error);
}

}  // namespace

bool LooksLikeOption(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1])) &&
         word[1] != '.';
}

bool SplitCommandLine(int argc, const char* const* argv, const std::vector<OptionSpec>& specs,
                      std::vector<Argument>& arguments, std::string& error) {
  bool operandsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    Argument argument;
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
