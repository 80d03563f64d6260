#include "tools/iqe-check/check_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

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
#include "tools/iqm/format.h"
#include "tools/iqm/reader.h"
#include "tools/picture/contact_sheet.h"
#include "tools/picture/contained_drawing.h"
#include "tools/picture/png_output.h"
#include "tools/picture/sheet_options.h"

namespace iqe_check {
namespace {

// How many of a file's animations a message names before it counts the rest.
constexpr size_t kMostNamesListed = 10;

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
bool ChooseAnimation(const Settings& settings, const iqe_document::Document& document,
                     const std::string& shown, picture::SheetOptions& sheet, std::string& error) {
  if (!settings.animation) return true;
  const std::string& asked = *settings.animation;
  const size_t count = document.animations.size();
  if (asked == "all") {
    sheet.everyAnimation = true;
    if (size_t(sheet.size) * std::max<size_t>(count, 1) <= size_t(picture::kWidestSheet))
      return true;
    error = "--anim all: " + common::Count(count, "animation", "animations") + " at --size " +
            std::to_string(sheet.size) + " make a sheet taller than " +
            std::to_string(picture::kWidestSheet) + " pixels";
    return false;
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
  if (count == 0) {
    error = "--anim " + asked + ": " + shown + " holds no animation";
    return false;
  }
  std::vector<std::string> names;
  for (const iqe_document::Animation& animation : document.animations)
    names.push_back(common::Quoted(animation.name));
  error = "no animation " + common::Quoted(asked) + " in " + shown + "; its " +
          common::Count(count, "animation", "animations") + ": " +
          common::Listed(names, kMostNamesListed) + "; --anim takes a name, an index from 0 to " +
          std::to_string(count - 1) + " or all";
  return false;
}

// What the report calls `input`.
std::string ShownName(const std::string& input) {
  return input == "-" ? std::string("standard input") : input;
}

// The picture must not take the place of a FILE, by name or through a link.
bool DrawsOverNoFile(const Settings& settings, std::string& error) {
  if (!settings.png) return true;
  std::vector<common::RunPath> paths;
  for (const std::string& input : settings.inputs)
    if (input != "-") paths.push_back({input, "FILE", false});
  paths.push_back({*settings.png, "--png", true});
  return common::WritesOverNothingItReads(paths, error);
}

common::ExitCode Worse(common::ExitCode a, common::ExitCode b) { return a > b ? a : b; }

// Draws the document into settings.png; answers the exit code.
int Draw(const Settings& settings, const picture::SheetOptions& sheetOptions,
         const std::string& shown, const iqe_document::Document& document) {
  const picture::Image sheet = picture::DrawContactSheet(document, sheetOptions);
  std::string error;
  int failureCode = 0;
  if (!picture::WritePngFile(*settings.png, sheet, error, failureCode)) {
    std::fprintf(stderr, "iqe-check: %s\n", common::TerminalText(error).c_str());
    return failureCode;
  }
  std::printf("%s: drew %s: %d x %d pixels\n", common::TerminalText(shown).c_str(),
              common::TerminalText(*settings.png).c_str(), sheet.width, sheet.height);
  return common::kExitSuccess;
}

// Prints the report of `input` and draws it where --png asks; answers the
// exit code.
common::ExitCode CheckAndDraw(const Settings& settings, const std::string& input) {
  std::string error;
  iqe_document::CheckOptions checkOptions;
  checkOptions.keepGeometry = settings.png.has_value();
  const std::string shown = ShownName(input);
  const iqe_document::FileCheck check =
      input == "-" ? iqe_document::CheckStream(stdin, checkOptions)
                   : ReadInput(input, checkOptions, settings.maxMemoryBytes);
  if (!check.readable) {
    std::fflush(stdout);
    std::fprintf(stderr, "iqe-check: cannot read %s: %s\n", common::TerminalText(shown).c_str(),
                 check.readError.c_str());
    return common::kExitUnreadable;
  }
  picture::SheetOptions sheet = settings.sheet;
  if (!ChooseAnimation(settings, check.result.document, shown, sheet, error)) {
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
  const int drawn = !settings.png
                        ? common::kExitSuccess
                        : picture::DrawInChild(
                              settings.limits, *settings.png, {},
                              [&](const common::ChildOutput&) {
                                return Draw(settings, sheet, shown, check.result.document);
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

int CheckFiles(const Settings& settings) {
  std::string error;
  if (!DrawsOverNoFile(settings, error)) {
    std::fprintf(stderr, "iqe-check: %s\n", common::TerminalText(error).c_str());
    return common::kExitUsage;
  }
  common::CleanUpOnSignals();
  ReadStandardInputAsBytes();
  // The drawing's child reads the document again.
  if (settings.png && settings.inputs.front() == "-" && !common::KeepStandardInputForChild(error)) {
    std::fprintf(stderr, "iqe-check: %s\n", common::TerminalText(error).c_str());
    return common::kExitUnreadable;
  }
  common::ExitCode worst = common::kExitSuccess;
  for (const std::string& input : settings.inputs)
    worst = Worse(worst, CheckAndDraw(settings, input));
  return worst;
}

}  // namespace iqe_check
