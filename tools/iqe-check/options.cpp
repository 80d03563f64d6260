/*
 * Turns the command line into a Settings record, and refuses option combinations that cannot work
 * before CheckFiles is called. ParseOptions splits the arguments by the table in OptionSpecs,
 * stores each value as it meets it, then leaves the rules that span several options to
 * CheckPictureOptions. Any failure returns false with its reason in `error`, and settings stored
 * before it stay stored.
 */
#include "tools/iqe-check/options.h"

#include "tools/common/command_line.h"
#include "tools/common/exit_codes.h"
#include "tools/common/text.h"
#include "tools/iqm/cache_order.h"
#include "tools/picture/png_output.h"
#include "tools/picture/sheet_options.h"

namespace iqe_check {
namespace {

// False, with `reason` in `error`.
bool Refuse(const std::string& reason, std::string& error) {
  error = reason;
  return false;
}

// The last field tells whether the option takes a value. An option added here also needs a branch
// in ParseOptions, or it falls through to picture::ParseSheetOption, as --frames, --view and
// --size do on purpose.
const std::vector<common::OptionSpec>& OptionSpecs() {
  static const std::vector<common::OptionSpec> specs = {
      {"--help", "-h", false},     {"--version", nullptr, false}, {"--png", nullptr, true},
      {"--frames", nullptr, true}, {"--view", nullptr, true},     {"--size", nullptr, true},
      {"--up", nullptr, true},     {"--timeout", nullptr, true},  {"--max-memory", nullptr, true},
      {"--anim", nullptr, true}};
  return specs;
}

// Called after the last argument is stored, so the order of options does not matter: "--frames 4
// --png a.png" and "--png a.png --frames 4" are judged alike.
bool CheckPictureOptions(const Settings& settings, std::string& error) {
  if (!picture::SheetFits(settings.sheet, error)) return false;
  if (settings.png && !picture::CheckPngName(*settings.png, error)) return false;
  // Several FILEs are fine without --png; "a.iqe b.iqe --png o.png" is refused with "2 are given".
  if (settings.png && settings.inputs.size() > 1) {
    return Refuse(
        "--png draws one FILE, and " + std::to_string(settings.inputs.size()) + " are given",
        error);
  }
  // The flags are tested, not the values, because "--up y" stores the default and would otherwise
  // go unnoticed. --max-memory is left out, since it limits the reading of an IQM file and not the
  // drawing.
  if ((settings.sheetOptionGiven || settings.timeoutGiven || settings.animation) && !settings.png) {
    return Refuse(
        "--anim, --frames, --view, --size, --up and --timeout apply to the picture: give --png "
        "too",
        error);
  }
  return true;
}

}  // namespace

std::string Usage() {
  const auto code = [](common::ExitCode c) { return std::to_string(int(c)); };
  // Limits and exit codes are taken from their constants, so the help follows when those change.
  // Each + needs a std::string on one side; neighbouring literals join without one.
  return "usage: iqe-check [options] FILE.iqe...\n"
         "       iqe-check FILE.iqe --png OUT.png [--anim NAME|INDEX|all] [--frames N]\n"
         "                 [--view auto|front|side|top] [--size N] [--up y|z]\n"
         "                 [--timeout SECONDS]\n"
         "\n"
         "Reads each FILE.iqe (- for standard input) as IQE readers read it and prints\n"
         "what it holds (meshes, vertices, triangles, joints, animations, frames and\n"
         "the bounding box in the base pose), then one line per error or warning with\n"
         "its line number.  An IQM file (FILE.iqm) is read as engines load it, every\n"
         "range they trust checked; its findings give the byte offset in place of the\n"
         "line, and each mesh's line the vertices a " +
         std::to_string(iqm::kCacheEntries) +
         "-entry first-in first-out\n"
         "vertex cache transforms per triangle drawn.  A file that is neither (whose\n"
         "start is neither IQE's first line nor IQM's magic) is one line and exit " +
         code(common::kExitUnreadable) +
         ".\n"
         "\n"
         "options:\n"
         "  --png OUT.png   also draw a contact sheet of the one FILE: the base pose and\n"
         "                  frames of an animation, shaded, with the skeleton over them\n"
         "  --anim A        the animation drawn, by NAME or INDEX (default: the first);\n"
         "                  all for a row per animation\n" +
         picture::SheetOptionsHelp() +
         "  --up y|z        the document's up axis (default y), which the views follow\n"
         "  --timeout SECONDS  give up drawing after this long (default " +
         common::Number(common::kDefaultTimeoutSeconds) + ", " +
         common::Number(common::kLeastTimeoutSeconds) + " to " +
         common::Number(common::kMostTimeoutSeconds, 10) +
         ")\n"
         "  --max-memory MB  give up reading an IQM file that needs more memory to check\n"
         "                  (default: half of the machine's memory, " +
         common::Number(common::kLeastMemoryMB) + " to " +
         common::Number(common::kMostMemoryMB, 20) +
         ")\n"
         "  --version       print the version and exit\n"
         "  --help          show this help and exit\n"
         "\n"
         "exit status: " +
         code(common::kExitSuccess) + " no error, " + code(common::kExitDocumentError) +
         " a document has an error, " + code(common::kExitUsage) + " bad usage,\n" +
         code(common::kExitUnreadable) + " a file cannot be read, " +
         code(common::kExitUnwritable) + " the picture cannot be written,\n" +
         code(common::kExitNotDurable) +
         " the picture is written but its folder's sync failed; for several FILEs, the\n"
         "highest of theirs\n";
}

// Expects freshly made settings: nothing is reset here, and FILEs are appended to `inputs` in the
// order given.
bool ParseOptions(int argc, char** argv, Settings& settings, std::string& error) {
  std::vector<common::Argument> arguments;
  if (!common::SplitCommandLine(argc, argv, OptionSpecs(), arguments, error)) return false;
  for (const common::Argument& argument : arguments) {
    if (argument.operand) {
      settings.inputs.push_back(argument.value);
    } else if (argument.option == "--help") {
      // The loop goes on after --help or --version, so a bad value elsewhere, as in "--help --up
      // x", is still an error.
      settings.help = true;
    } else if (argument.option == "--version") {
      settings.version = true;
    } else if (argument.option == "--png") {
      settings.png = argument.value;
    } else if (argument.option == "--anim") {
      // Kept as text: whether it names an animation can only be told once the document is read.
      settings.animation = argument.value;
    } else if (argument.option == "--up") {
      if (argument.value != "y" && argument.value != "z")
        return Refuse("--up takes y or z, not " + argument.value, error);
      settings.sheet.zUp = argument.value == "z";
      settings.sheetOptionGiven = true;
    } else if (argument.option == "--max-memory") {
      // Parsed into a scratch record so that only the byte count is taken; settings.limits, which
      // governs drawing, keeps no memory limit.
      common::ChildLimits memory;
      if (!common::ParseMaxMemory(argument.value, memory, error)) return false;
      settings.maxMemoryBytes = memory.maxMemoryBytes;
    } else if (argument.option == "--timeout") {
      if (!common::ParseTimeout(argument.value, settings.limits, error)) return false;
      // This branch must stay last, as it takes every option not matched above; the condition
      // itself stores the value.
      settings.timeoutGiven = true;
    } else if (!picture::ParseSheetOption(argument.option, argument.value, settings.sheet, error)) {
      return false;
    } else {
      settings.sheetOptionGiven = true;
    }
  }
  // Returns before the FILE and picture rules, so "iqe-check --help" succeeds with no FILE.
  if (settings.help || settings.version) return true;
  if (settings.inputs.empty()) return Refuse("no FILE given", error);
  return CheckPictureOptions(settings, error);
}

}  // namespace iqe_check
