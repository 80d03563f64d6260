/*
 * Turns the command line into a Settings record in two passes: the words are first split against
 * one option table, then walked from left to right. Options for the whole file go straight into
 * the settings, while those for one input gather in `next` until an input operand takes them and
 * clears it. Order therefore carries meaning, and the leftovers are checked at the end. Failures
 * travel as text in `error`; several functions answer error.empty(), so the caller has to pass it
 * in empty.
 */
#include "tools/iqe-compile/options.h"

#include <cmath>
#include <cstdlib>

#include "tools/common/command_line.h"
#include "tools/common/exit_codes.h"
#include "tools/common/paths.h"
#include "tools/common/reader_limits.h"
#include "tools/common/text.h"

namespace iqe_compile {
namespace {

// Every option, and whether it takes a value: the one list the parser reads,
// and the one a mistyped word is matched against.
const std::vector<common::OptionSpec>& OptionSpecs() {
  // A new option needs a branch of its own further down as well. Without one, ParseOption hands it
  // to ParseValueOption, which reads its value as a frame number and stores it as --end.
  // ParseOption compares only the long spellings, so it needs -v and -h to arrive as --verbose and
  // --help.
  static const std::vector<common::OptionSpec> specs = {
      {"--name", nullptr, true},        {"--fps", nullptr, true},   {"--start", nullptr, true},
      {"--end", nullptr, true},         {"--loop", nullptr, false}, {"--scale", nullptr, true},
      {"--keep-order", nullptr, false}, {"--verbose", "-v", false}, {"--help", "-h", false},
      {"--version", nullptr, false}};
  return specs;
}

// iqe-compile has always called a word it does not know an argument, and
// scripts that read its messages may look for that.
std::string InOwnWords(const std::string& error) {
  const std::string unknown = common::kUnknownOption;
  // Only the leading words are swapped; the rest of the message stays, and any other error passes
  // through unchanged.
  if (error.compare(0, unknown.size(), unknown) != 0) return error;
  return "unknown argument: " + error.substr(unknown.size());
}

bool ParsePositive(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The whole text must be one number: "2x" stops at the x, and empty text leaves `end` at the
  // start. strtod also reads "inf" and "nan" and turns "1e400" into infinity, which isfinite turns
  // away. `value` is written even when the answer is false.
  return end != text.c_str() && *end == '\0' && std::isfinite(value) && value > 0;
}

// A frame rate is stored as a float: one that is no normal float plays at
// another rate, or at 0.
bool RateFitsFloat(double fps, std::string& error) {
  // 1e39 is a finite double and so passes ParsePositive, but it lies above the largest float,
  // about 3.4e38, and is stopped here.
  if (fps >= common::kLeastNormalFloat && fps <= common::kMostFloat) return true;
  error = "--fps " + common::Number(fps) + " is no rate a float holds: give one from " +
          common::Number(common::kLeastNormalFloat) + " to " + common::Number(common::kMostFloat);
  return false;
}

bool ParseFrame(const std::string& text, size_t& frame) {
  // Nine digits make at most 999999999, which fits even a 32-bit unsigned long, so stoul cannot
  // throw. The digit test also turns away signs and spaces, which stoul would accept. Leading
  // zeros count towards the nine.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  frame = size_t(std::stoul(text));
  return true;
}

bool ParseValueOption(const std::string& arg, const std::string& value, Settings& settings,
                      merge::InputOptions& next, std::string& error) {
  double number = 0;
  size_t frame = 0;
  if (arg == "--name") {
    next.name = value;
  } else if (arg == "--fps" || arg == "--scale") {
    if (!ParsePositive(value, number)) {
      error = arg + " needs a positive number, not " + value;
    } else if (arg == "--fps") {
      if (RateFitsFloat(number, error)) next.fps = number;
    } else {
      // --scale 2 --scale 0.5 gives 1 * 2 * 0.5 = 1. The product belongs to the whole file
      // wherever the option stands, whereas a repeated --name or --fps replaces the earlier value
      // for that input.
      settings.scale *= number;  // several multiply, as the format's compiler has them
    }
  } else if (!ParseFrame(value, frame)) {
    error = arg + " needs a frame number (0 or more), not " + value;
  } else if (arg == "--start") {
    next.start = frame;
  } else {
    // Reached by elimination: whatever is not named above counts as --end.
    next.end = frame;
  }
  return error.empty();
}

bool Given(const merge::InputOptions& options) {
  // Tests whether a value is present, not what it is, so --start 0 counts as given. A new
  // per-input option has to be added here, or a misplaced one would go unreported.
  return options.name || options.fps || options.loop || options.start || options.end;
}

std::string ExitCodeList() {
  // The numbers come from the enum itself, so the usage text follows any change to the codes.
  const auto code = [](common::ExitCode c) { return std::to_string(int(c)); };
  return code(common::kExitSuccess) + " done, " + code(common::kExitFailure) + " other failure, " +
         code(common::kExitUsage) + " bad usage, " + code(common::kExitUnreadable) +
         " an input cannot be read,\n" + code(common::kExitRefused) +
         " an input has an error or IQM cannot hold it, " + code(common::kExitUnwritable) +
         " OUT cannot be written,\n" + code(common::kExitNotDurable) +
         " OUT is written but its folder's sync failed";
}

// A flag, or an option and its value: the per-input ones go into `next`.
bool ParseOption(const common::Argument& argument, Settings& settings, merge::InputOptions& next,
                 std::string& error) {
  const std::string& option = argument.option;
  if (option == "--help") {
    settings.help = true;
  } else if (option == "--version") {
    settings.version = true;
  } else if (option == "--loop") {
    // Unlike the flags around it, this one belongs to the next input and so waits in `next`.
    next.loop = true;
  } else if (option == "--keep-order") {
    settings.write.keepOrder = true;
  } else if (option == "--verbose") {
    settings.verbose = true;
  } else {
    return ParseValueOption(option, argument.value, settings, next, error);
  }
  return true;
}

// The first operand is OUT; each later one an input, taking the options
// given since the one before it.
bool TakeOperand(const std::string& operand, Settings& settings, merge::InputOptions& next,
                 bool& haveOutput, std::string& error) {
  if (!haveOutput) {
    settings.output = operand;
    haveOutput = true;
    // Options standing before OUT would otherwise stay in `next` and silently attach to the first
    // input.
    if (Given(next))
      error = "--name, --fps, --loop, --start and --end go before the input they are for";
    return error.empty();
  }
  // Checked here rather than as each option is read, since the two may come in either order and
  // the input's name is known only now. Equal numbers pass: --start 5 --end 5 keeps the one frame
  // 5, as the end is inclusive.
  if (next.start && next.end && *next.start > *next.end) {
    error = "--start " + std::to_string(*next.start) + " is after --end " +
            std::to_string(*next.end) + " for " + operand;
    return false;
  }
  settings.inputs.push_back({operand, next});
  // Keeps one input's options from reaching the next: in "out.iqm --loop a.iqe b.iqe" only a.iqe
  // loops.
  next = merge::InputOptions();
  return true;
}

}  // namespace

std::string Usage() {
  return "usage: iqe-compile OUT.iqm [options] IN.iqe [[options] IN2.iqe ...]\n"
         "\n"
         "Compiles IQE documents into one IQM file, the binary form engines load.  The\n"
         "first input gives the meshes and the skeleton; every input adds its\n"
         "animations, its joints matched to the first's by name.  An input with an\n"
         "error, as iqe-check reports it, is refused.  OUT's name ends in .iqm (in any\n"
         "case), and OUT is none of the inputs.\n"
         "\n"
         "options for the input that follows them, an input of one animation:\n"
         "  --name NAME      name its animations NAME\n"
         "  --fps N          play its animations at N frames a second\n"
         "  --loop           mark its animations as looping\n"
         "  --start N        keep its animations from frame N (counted from 0)\n"
         "  --end N          keep its animations up to frame N, inclusive\n"
         "options for the whole file:\n"
         "  --scale S        scale the model, skeleton and animations by S (several\n"
         "                   multiply)\n"
         "  --keep-order     keep the first input's order of triangles and vertices\n"
         "                   (for comparing files) rather than ordering each mesh for\n"
         "                   the vertex cache, its triangles that use one vertex\n"
         "                   twice left out\n"
         "  -v, --verbose    say what the ordering did to each mesh\n"
         "  --version        print the tool's version and exit\n"
         "  --help           show this help and exit\n"
         "\n"
         "exit codes: " +
         ExitCodeList() + "\n";
}

bool ParseOptions(int argc, char** argv, Settings& settings, std::string& error) {
  std::vector<common::Argument> arguments;
  if (!common::SplitCommandLine(argc, argv, OptionSpecs(), arguments, error)) {
    error = InOwnWords(error);
    return false;
  }
  merge::InputOptions next;
  bool haveOutput = false;
  for (const common::Argument& argument : arguments) {
    if (argument.operand ? !TakeOperand(argument.value, settings, next, haveOutput, error)
                         : !ParseOption(argument, settings, next, error))
      return false;
  }
  // Help and version need no OUT and no input, so they return before those checks. A bad option
  // anywhere on the line still wins, because the loop above has already failed on it.
  if (settings.help || settings.version) return true;
  if (!haveOutput) {
    error = "no OUT.iqm given";
  } else if (common::LowerExtension(settings.output) != "iqm") {
    // The first name is the one written: an IQE document named there by
    // mistake would be replaced by binary IQM.
    error = "OUT " + settings.output +
            " does not end in .iqm: name the IQM file to write first, such as " +
            common::WithExtension(settings.output, ".iqm");
  } else if (settings.inputs.empty()) {
    error = "no input given";
  } else if (Given(next)) {
    // `next` is still filled only when options follow the last operand, as in "out.iqm a.iqe
    // --loop".
    error = "--name, --fps, --loop, --start and --end after the last input apply to none";
  }
  return error.empty();
}

}  // namespace iqe_compile
