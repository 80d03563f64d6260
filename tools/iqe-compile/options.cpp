#include "tools/iqe-compile/options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/common/command_line.h"
#include "tools/common/exit_codes.h"
#include "tools/common/paths.h"
#include "tools/common/reader_limits.h"
#include "tools/common/text.h"

namespace iqe_compile {
namespace {

// Every option, and whether the word after it is its value; the nearest
// to a mistyped word is offered.
const std::vector<common::OptionSpec>& KnownOptions() {
  static const std::vector<common::OptionSpec> options = {
      {"--name", nullptr, true}, {"--fps", nullptr, true},     {"--start", nullptr, true},
      {"--end", nullptr, true},  {"--scale", nullptr, true},   {"--loop", nullptr, false},
      {"--help", "-h", false},   {"--version", nullptr, false}};
  return options;
}

bool TakesValue(const std::string& arg) {
  return std::any_of(KnownOptions().begin(), KnownOptions().end(),
                     [&arg](const common::OptionSpec& spec) {
                       return spec.takesValue && spec.longName != nullptr && arg == spec.longName;
                     });
}

bool ParsePositive(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(value) && value > 0;
}

// A frame rate is stored as a float: one that is no normal float plays at
// another rate, or at 0.
bool RateFitsFloat(double fps, std::string& error) {
  if (fps >= common::kLeastNormalFloat && fps <= common::kMostFloat) return true;
  error = "--fps " + common::Number(fps) + " is no rate a float holds: give one from " +
          common::Number(common::kLeastNormalFloat) + " to " + common::Number(common::kMostFloat);
  return false;
}

bool ParseFrame(const std::string& text, size_t& frame) {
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
      settings.scale *= number;  // several multiply, as the format's compiler has them
    }
  } else if (!ParseFrame(value, frame)) {
    error = arg + " needs a frame number (0 or more), not " + value;
  } else if (arg == "--start") {
    next.start = frame;
  } else {
    next.end = frame;
  }
  return error.empty();
}

bool Given(const merge::InputOptions& options) {
  return options.name || options.fps || options.loop || options.start || options.end;
}

std::string ExitCodeList() {
  const auto code = [](common::ExitCode c) { return std::to_string(int(c)); };
  return code(common::kExitSuccess) + " done, " + code(common::kExitFailure) + " other failure, " +
         code(common::kExitUsage) + " bad usage, " + code(common::kExitUnreadable) +
         " an input cannot be read,\n" + code(common::kExitRefused) +
         " an input has an error or IQM cannot hold it, " + code(common::kExitUnwritable) +
         " OUT cannot be written,\n" + code(common::kExitNotDurable) +
         " OUT is written but its folder's sync failed";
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
  merge::InputOptions next;
  bool haveOutput = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      settings.help = true;
    } else if (arg == "--version") {
      settings.version = true;
    } else if (arg == "--loop") {
      next.loop = true;
    } else if (arg == "--keep-order") {
      settings.write.keepOrder = true;
    } else if (arg == "--verbose" || arg == "-v") {
      settings.verbose = true;
    } else if (TakesValue(arg)) {
      if (i + 1 >= argc) {
        error = "option " + arg + " needs a value";
        return false;
      }
      if (!ParseValueOption(arg, argv[++i], settings, next, error)) return false;
    } else if (arg.empty() || (arg[0] == '-' && arg != "-")) {
      error = "unknown argument: " + arg +
              (arg.compare(0, 2, "--") == 0 ? common::NearestOptionHint(KnownOptions(), arg) : "");
      return false;
    } else if (!haveOutput) {
      settings.output = arg;
      haveOutput = true;
      if (Given(next)) {
        error = "--name, --fps, --loop, --start and --end go before the input they are for";
        return false;
      }
    } else {
      if (next.start && next.end && *next.start > *next.end) {
        error = "--start " + std::to_string(*next.start) + " is after --end " +
                std::to_string(*next.end) + " for " + arg;
        return false;
      }
      settings.inputs.push_back({arg, next});
      next = merge::InputOptions();
    }
  }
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
    error = "--name, --fps, --loop, --start and --end after the last input apply to none";
  }
  return error.empty();
}

}  // namespace iqe_compile
