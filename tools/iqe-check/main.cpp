// iqe-check: reads an IQE document as the format's readers do, reports what
// it holds and what is wrong with it, and draws it.
#include <cstdio>
#include <optional>
#include <string>

#include "tools/check/document_check.h"
#include "tools/check/report.h"
#include "tools/common/contained_run.h"
#include "tools/common/exit_codes.h"
#include "tools/common/signal_cleanup.h"
#include "tools/common/text.h"
#include "tools/picture/contact_sheet.h"
#include "tools/picture/contained_drawing.h"
#include "tools/picture/png_output.h"
#include "tools/picture/sheet_options.h"

namespace {

std::string Usage() {
  const auto code = [](common::ExitCode c) { return std::to_string(int(c)); };
  return "usage: iqe-check FILE.iqe [--png OUT.png [--frames N] [--view auto|front|side|top]\n"
         "                 [--size N] [--up y|z] [--timeout SECONDS]]\n"
         "\n"
         "Reads FILE.iqe as IQE readers read it and prints what it holds (meshes,\n"
         "vertices, triangles, joints, animations, frames and the bounding box in the\n"
         "base pose), then one line per error or warning with its line number.\n"
         "\n"
         "options:\n"
         "  --png OUT.png   also draw a contact sheet: the base pose and frames of the\n"
         "                  first animation, shaded, with the skeleton over them\n" +
         picture::SheetOptionsHelp() +
         "  --up y|z        the document's up axis (default y), which the views follow\n"
         "  --timeout SECONDS  give up drawing after this long (default " +
         common::Number(common::kDefaultTimeoutSeconds) + ", " +
         common::Number(common::kLeastTimeoutSeconds) + " to " +
         common::Number(common::kMostTimeoutSeconds, 10) +
         ")\n"
         "  --help          show this help and exit\n"
         "\n"
         "exit status: " +
         code(common::kExitSuccess) + " no error, " + code(common::kExitDocumentError) +
         " the document has an error, " + code(common::kExitUsage) + " bad usage,\n" +
         code(common::kExitUnreadable) + " the file cannot be read, " +
         code(common::kExitUnwritable) + " the picture cannot be written\n";
}

struct Options {
  std::string input;
  std::optional<std::string> png;
  picture::SheetOptions sheet;
  bool sheetOptionGiven = false;
  common::ChildLimits limits;  // for --png: no memory limit, the time as given
  bool timeoutGiven = false;
  bool help = false;
};

// False, with `reason` in `error`.
bool Refuse(const std::string& reason, std::string& error) {
  error = reason;
  return false;
}

// False with the reason in `error`.
bool ParseArguments(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return true;
    }
    const bool takesValue = argument == "--png" || argument == "--up" || argument == "--timeout" ||
                            picture::IsSheetOption(argument);
    if (takesValue) {
      if (i + 1 >= argc) return Refuse(argument + " needs a value", error);
      const std::string value = argv[++i];
      if (argument == "--png") {
        options.png = value;
      } else if (argument == "--up") {
        if (value != "y" && value != "z") return Refuse("--up takes y or z, not " + value, error);
        options.sheet.zUp = value == "z";
        options.sheetOptionGiven = true;
      } else if (argument == "--timeout") {
        if (!common::ParseTimeout(value, options.limits, error)) return false;
        options.timeoutGiven = true;
      } else {
        if (!picture::ParseSheetOption(argument, value, options.sheet, error)) return false;
        options.sheetOptionGiven = true;
      }
      continue;
    }
    if (argument.size() > 1 && argument[0] == '-')
      return Refuse("unknown option " + argument, error);
    if (!options.input.empty()) return Refuse("more than one FILE given", error);
    options.input = argument;
  }
  if (options.input.empty()) return Refuse("no FILE given", error);
  if (!picture::SheetFits(options.sheet, error)) return false;
  if ((options.sheetOptionGiven || options.timeoutGiven) && !options.png) {
    return Refuse(
        "--frames, --view, --size, --up and --timeout apply to the picture: give --png too", error);
  }
  return true;
}

// Draws the document into options.png; answers the exit code.
int Draw(const Options& options, const check::Document& document) {
  const picture::Image sheet = picture::DrawContactSheet(document, options.sheet);
  std::string error;
  if (!picture::WritePngFile(*options.png, sheet, error)) {
    std::fprintf(stderr, "iqe-check: %s\n", error.c_str());
    return common::kExitUnwritable;
  }
  std::printf("%s: drew %s: %d x %d pixels\n", options.input.c_str(), options.png->c_str(),
              sheet.width, sheet.height);
  return common::kExitSuccess;
}

// Prints the report of options.input and draws it where --png asks; answers
// the exit code.
int CheckAndDraw(const Options& options) {
  std::string error;
  check::CheckOptions checkOptions;
  checkOptions.keepGeometry = options.png.has_value();
  const check::FileCheck check = check::CheckFile(options.input, checkOptions);
  if (!check.readable) {
    std::fprintf(stderr, "iqe-check: cannot read %s: %s\n", options.input.c_str(),
                 check.readError.c_str());
    return common::kExitUnreadable;
  }
  // A child started anew for the drawing (Windows) has read the document
  // again for its geometry; the report is its parent's.
  if (!picture::IsDrawingChild()) {
    std::fputs(check::FormatReport(check.result, options.input).c_str(), stdout);
    std::fflush(stdout);
  }

  // The drawing takes what the document asks for: a child within --timeout
  // does it, from the geometry read here.
  const int drawn =
      !options.png
          ? common::kExitSuccess
          : picture::DrawInChild(
                options.limits, *options.png, {},
                [&](const common::ChildOutput&) { return Draw(options, check.result.document); },
                error);
  if (!error.empty()) std::fprintf(stderr, "iqe-check: %s\n", error.c_str());
  if (drawn != common::kExitSuccess) return drawn;
  return check.result.findings.Errors() > 0 ? common::kExitDocumentError : common::kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  common::TakeChildArguments(argc, argv);
  Options options;
  std::string error;
  if (!ParseArguments(argc, argv, options, error)) {
    std::fprintf(stderr, "iqe-check: %s\n\n%s", error.c_str(), Usage().c_str());
    return common::kExitUsage;
  }
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return common::kExitSuccess;
  }

  common::CleanUpOnSignals();
  return CheckAndDraw(options);
}
