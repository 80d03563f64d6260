// iqe-check: reads an IQE document as the format's readers do, reports what
// it holds and what is wrong with it, and draws it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/common/command_line.h"
#include "tools/common/contained_run.h"
#include "tools/common/exit_codes.h"
#include "tools/common/input_file.h"
#include "tools/common/native_path.h"
#include "tools/common/overwrite_check.h"
#include "tools/common/paths.h"
#include "tools/common/signal_cleanup.h"
#include "tools/common/terminal_text.h"
#include "tools/common/text.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqe_document/report.h"
#include "tools/iqm/cache_order.h"
#include "tools/iqm/format.h"
#include "tools/iqm/reader.h"
#include "tools/picture/contact_sheet.h"
#include "tools/picture/contained_drawing.h"
#include "tools/picture/png_output.h"
#include "tools/picture/sheet_options.h"

namespace {

// How many of a file's animations a message names before it counts the rest.
constexpr size_t kMostNamesListed = 10;

std::string Usage() {
  const auto code = [](common::ExitCode c) { return std::to_string(int(c)); };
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

struct Options {
  std::vector<std::string> inputs;
  std::optional<std::string> png;
  std::optional<std::string> animation;  // --anim: a name, an index or "all"
  picture::SheetOptions sheet;
  bool sheetOptionGiven = false;
  common::ChildLimits limits;  // for --png: no memory limit, the time as given
  bool timeoutGiven = false;
  uint64_t maxMemoryBytes = common::HalfOfPhysicalMemory();  // for reading an IQM file
  bool help = false;
  bool version = false;
};

// False, with `reason` in `error`.
bool Refuse(const std::string& reason, std::string& error) {
  error = reason;
  return false;
}

const std::vector<common::OptionSpec>& OptionSpecs() {
  static const std::vector<common::OptionSpec> specs = {
      {"--help", "-h", false},     {"--version", nullptr, false}, {"--png", nullptr, true},
      {"--frames", nullptr, true}, {"--view", nullptr, true},     {"--size", nullptr, true},
      {"--up", nullptr, true},     {"--timeout", nullptr, true},  {"--max-memory", nullptr, true},
      {"--anim", nullptr, true}};
  return specs;
}

bool CheckPictureOptions(const Options& options, std::string& error) {
  if (!picture::SheetFits(options.sheet, error)) return false;
  if (options.png && !picture::CheckPngName(*options.png, error)) return false;
  if (options.png && options.inputs.size() > 1) {
    return Refuse(
        "--png draws one FILE, and " + std::to_string(options.inputs.size()) + " are given", error);
  }
  if ((options.sheetOptionGiven || options.timeoutGiven || options.animation) && !options.png) {
    return Refuse(
        "--anim, --frames, --view, --size, --up and --timeout apply to the picture: give --png "
        "too",
        error);
  }
  return true;
}

// What a FILE holds by its first bytes: IQE's first line or IQM's magic.
enum class Kind { kIqe, kIqm, kNeither, kUnread };

Kind KindOf(const std::string& path) {
  static const std::string kIqeStart = "# Inter-Quake Export";
  std::FILE* file = common::OpenStream(path, "rb");
  if (file == nullptr) return Kind::kUnread;
  char start[20] = {};
  const size_t got = std::fread(start, 1, sizeof start, file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return Kind::kUnread;
  if (got >= sizeof iqm::kMagic && std::memcmp(start, iqm::kMagic, sizeof iqm::kMagic) == 0)
    return Kind::kIqm;
  if (std::string(start, got) == kIqeStart) return Kind::kIqe;
  return Kind::kNeither;
}

// An IQM file (named .iqm, or starting as one) is read whole, as loaders
// read it, with the same report as an IQE document; anything else that
// starts as IQE is read as IQE.  A file that starts as neither is no model
// of either format, and its thousands of "findings" would say nothing.
iqe_document::FileCheck ReadInput(const std::string& path,
                                  const iqe_document::CheckOptions& options,
                                  uint64_t maxMemoryBytes) {
  iqe_document::FileCheck check;
  if (!common::IsReadableFile(path, check.readError)) return check;
  const Kind kind = KindOf(path);
  if (kind == Kind::kNeither) {
    check.readError =
        "neither an IQE document nor an IQM file (it starts with neither \"# Inter-Quake "
        "Export\" nor \"INTERQUAKEMODEL\")";
    return check;
  }
  if (common::LowerExtension(path) != "iqm" && kind != Kind::kIqm)
    return iqe_document::CheckFile(path, options);
  iqm::ReadResult read;
  std::string error;
  if (!iqm::ReadIqmFile(path, maxMemoryBytes, options.keepGeometry, read, error)) {
    // The reader's message names the path, which the caller names too.
    const std::string prefix = "cannot read " + path + ": ";
    check.readError =
        error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
    return check;
  }
  check.readable = true;
  check.result = std::move(read.result);
  return check;
}

// The animation --anim names in `document`: by name first, then by index;
// "all" for a row each.  False with the reason.
bool ChooseAnimation(const Options& options, const iqe_document::Document& document,
                     const std::string& shown, picture::SheetOptions& sheet, std::string& error) {
  if (!options.animation) return true;
  const std::string& asked = *options.animation;
  const size_t count = document.animations.size();
  if (asked == "all") {
    sheet.everyAnimation = true;
    if (size_t(sheet.size) * std::max<size_t>(count, 1) <= size_t(picture::kWidestSheet))
      return true;
    return Refuse("--anim all: " + common::Count(count, "animation", "animations") + " at --size " +
                      std::to_string(sheet.size) + " make a sheet taller than " +
                      std::to_string(picture::kWidestSheet) + " pixels",
                  error);
  }
  for (size_t a = 0; a < count; ++a) {
    if (document.animations[a].name == asked) {
      sheet.animation = a;
      return true;
    }
  }
  if (!asked.empty() && asked.size() < 10 &&
      asked.find_first_not_of("0123456789") == std::string::npos && std::stoul(asked) < count) {
    sheet.animation = std::stoul(asked);
    return true;
  }
  if (count == 0) return Refuse("--anim " + asked + ": " + shown + " holds no animation", error);
  std::vector<std::string> names;
  for (const iqe_document::Animation& animation : document.animations)
    names.push_back(common::Quoted(animation.name));
  return Refuse("no animation " + common::Quoted(asked) + " in " + shown + "; its " +
                    common::Count(count, "animation", "animations") + ": " +
                    common::Listed(names, kMostNamesListed) +
                    "; --anim takes a name, an index from 0 to " + std::to_string(count - 1) +
                    " or all",
                error);
}

// False with the reason in `error`.
bool ParseArguments(int argc, char** argv, Options& options, std::string& error) {
  std::vector<common::Argument> arguments;
  if (!common::SplitCommandLine(argc, argv, OptionSpecs(), arguments, error)) return false;
  for (const common::Argument& argument : arguments) {
    if (argument.operand) {
      options.inputs.push_back(argument.value);
    } else if (argument.option == "--help") {
      options.help = true;
    } else if (argument.option == "--version") {
      options.version = true;
    } else if (argument.option == "--png") {
      options.png = argument.value;
    } else if (argument.option == "--anim") {
      options.animation = argument.value;
    } else if (argument.option == "--up") {
      if (argument.value != "y" && argument.value != "z")
        return Refuse("--up takes y or z, not " + argument.value, error);
      options.sheet.zUp = argument.value == "z";
      options.sheetOptionGiven = true;
    } else if (argument.option == "--max-memory") {
      common::ChildLimits memory;
      if (!common::ParseMaxMemory(argument.value, memory, error)) return false;
      options.maxMemoryBytes = memory.maxMemoryBytes;
    } else if (argument.option == "--timeout") {
      if (!common::ParseTimeout(argument.value, options.limits, error)) return false;
      options.timeoutGiven = true;
    } else if (!picture::ParseSheetOption(argument.option, argument.value, options.sheet, error)) {
      return false;
    } else {
      options.sheetOptionGiven = true;
    }
  }
  if (options.help || options.version) return true;
  if (options.inputs.empty()) return Refuse("no FILE given", error);
  return CheckPictureOptions(options, error);
}

// What the report calls `input`.
std::string ShownName(const std::string& input) {
  return input == "-" ? std::string("standard input") : input;
}

// The picture must not take the place of a FILE, by name or through a link.
bool DrawsOverNoFile(const Options& options, std::string& error) {
  if (!options.png) return true;
  std::vector<common::RunPath> paths;
  for (const std::string& input : options.inputs)
    if (input != "-") paths.push_back({input, "FILE", false});
  paths.push_back({*options.png, "--png", true});
  return common::WritesOverNothingItReads(paths, error);
}

common::ExitCode Worse(common::ExitCode a, common::ExitCode b) { return a > b ? a : b; }

// Draws the document into options.png; answers the exit code.
int Draw(const Options& options, const picture::SheetOptions& sheetOptions,
         const std::string& shown, const iqe_document::Document& document) {
  const picture::Image sheet = picture::DrawContactSheet(document, sheetOptions);
  std::string error;
  int failureCode = 0;
  if (!picture::WritePngFile(*options.png, sheet, error, failureCode)) {
    std::fprintf(stderr, "iqe-check: %s\n", common::TerminalText(error).c_str());
    return failureCode;
  }
  std::printf("%s: drew %s: %d x %d pixels\n", common::TerminalText(shown).c_str(),
              common::TerminalText(*options.png).c_str(), sheet.width, sheet.height);
  return common::kExitSuccess;
}

// Prints the report of `input` and draws it where --png asks; answers the
// exit code.
common::ExitCode CheckAndDraw(const Options& options, const std::string& input) {
  std::string error;
  iqe_document::CheckOptions checkOptions;
  checkOptions.keepGeometry = options.png.has_value();
  const std::string shown = ShownName(input);
  const iqe_document::FileCheck check =
      input == "-" ? iqe_document::CheckStream(stdin, checkOptions)
                   : ReadInput(input, checkOptions, options.maxMemoryBytes);
  if (!check.readable) {
    std::fflush(stdout);
    std::fprintf(stderr, "iqe-check: cannot read %s: %s\n", common::TerminalText(shown).c_str(),
                 check.readError.c_str());
    return common::kExitUnreadable;
  }
  picture::SheetOptions sheet = options.sheet;
  if (!ChooseAnimation(options, check.result.document, shown, sheet, error)) {
    std::fprintf(stderr, "iqe-check: %s\n", error.c_str());
    return common::kExitUsage;
  }
  // A child started anew for the drawing (Windows) has read the document
  // again for its geometry; the report is its parent's.
  if (!picture::IsDrawingChild()) {
    std::fputs(iqe_document::FormatReport(check.result, shown).c_str(), stdout);
    std::fflush(stdout);
  }

  // The drawing takes what the document asks for: a child within --timeout
  // does it, from the geometry read here.
  const int drawn = !options.png ? common::kExitSuccess
                                 : picture::DrawInChild(
                                       options.limits, *options.png, {},
                                       [&](const common::ChildOutput&) {
                                         return Draw(options, sheet, shown, check.result.document);
                                       },
                                       error);
  if (!error.empty()) std::fprintf(stderr, "iqe-check: %s\n", common::TerminalText(error).c_str());
  if (drawn != common::kExitSuccess) return static_cast<common::ExitCode>(drawn);
  return check.result.findings.Errors() > 0 ? common::kExitDocumentError : common::kExitSuccess;
}

// Standard input holds a document's bytes, line ends included.
void ReadStandardInputAsBytes() {
#if defined(_WIN32)
  _setmode(_fileno(stdin), _O_BINARY);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  common::TakeUnicodeCommandLine(argc, argv);
  common::TakeChildArguments(argc, argv);
  Options options;
  std::string error;
  if (!ParseArguments(argc, argv, options, error)) {
    std::fprintf(stderr, "iqe-check: %s (see --help)\n", common::TerminalText(error).c_str());
    return common::kExitUsage;
  }
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return common::kExitSuccess;
  }
  if (options.version) {
    std::printf("iqe-check %s\n", KESTROVE_VERSION);
    return common::kExitSuccess;
  }

  if (!DrawsOverNoFile(options, error)) {
    std::fprintf(stderr, "iqe-check: %s\n", common::TerminalText(error).c_str());
    return common::kExitUsage;
  }
  common::CleanUpOnSignals();
  ReadStandardInputAsBytes();
  // The drawing's child reads the document again.
  if (options.png && options.inputs.front() == "-" && !common::KeepStandardInputForChild(error)) {
    std::fprintf(stderr, "iqe-check: %s\n", common::TerminalText(error).c_str());
    return common::kExitUnreadable;
  }
  common::ExitCode worst = common::kExitSuccess;
  for (const std::string& input : options.inputs)
    worst = Worse(worst, CheckAndDraw(options, input));
  return worst;
}
