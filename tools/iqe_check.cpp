// iqe-check: reads an IQE document as the format's readers do, reports what
// it holds and what is wrong with it, and draws it.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tools/check/contact_sheet.h"
#include "tools/check/document_check.h"
#include "tools/check/png_file.h"
#include "tools/check/report.h"

namespace {

// These values are promised in kUsage's exit status text; change both together.
constexpr int kExitClean = 0;
constexpr int kExitDocumentError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnreadable = 3;
constexpr int kExitUnwritable = 5;

// Keeps the sheet within what picture viewers open and memory holds.
constexpr int kWidestSheet = 32768;

constexpr char kUsage[] =
    "usage: iqe-check FILE.iqe [--png OUT.png [--frames N] [--view front|side|top] [--size N]]\n"
    "\n"
    "Reads FILE.iqe as IQE readers read it and prints what it holds (meshes,\n"
    "vertices, triangles, joints, animations, frames and the bounding box in the\n"
    "base pose), then one line per error or warning with its line number.\n"
    "\n"
    "options:\n"
    "  --png OUT.png   also draw a contact sheet: the base pose and frames of the\n"
    "                  first animation, shaded, with the skeleton over them\n"
    "  --frames N      at most N frames, evenly spaced (default 4, 0 to 64)\n"
    "  --view V        front (default, along -Z), side (along -X) or top (along -Y)\n"
    "  --size N        each picture N x N pixels (default 256, 16 to 2048)\n"
    "  --help          show this help and exit\n"
    "\n"
    "exit status: 0 no error, 1 the document has an error, 2 bad usage,\n"
    "3 the file cannot be read, 5 the picture cannot be written\n";

struct Options {
  std::string input;
  // Unset means no picture, which also spares keeping the geometry.
  std::optional<std::string> png;
  iqecheck::SheetOptions sheet;
  // Set by --frames, --view and --size, so that they can be refused without --png even when they
  // repeat a default.
  bool sheetOptionGiven = false;
  bool help = false;
};

// Accepts the text only if all of it is one decimal number from `least` to `most`; otherwise
// `value` is left alone.
bool ParseWhole(const std::string& text, int least, int most, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // strtol gives 0 for an empty text with `end` at its terminator, which would pass as --frames 0,
  // hence the separate test. "12x" stops at the x and is refused. A number too large for long
  // comes back as the type's limit, which is outside the ranges used here.
  if (text.empty() || *end != '\0' || parsed < least || parsed > most) return false;
  value = int(parsed);
  return true;
}

bool ParseView(const std::string& text, iqecheck::View& view) {
  // The comma sets the view first and then returns true.
  if (text == "front") return view = iqecheck::View::kFront, true;
  if (text == "side") return view = iqecheck::View::kSide, true;
  if (text == "top") return view = iqecheck::View::kTop, true;
  return false;
}

// False with the reason in `error`.
bool ParseArguments(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      // Returns before the checks after the loop, so --help needs no FILE. An error in an argument
      // before it is still reported first.
      return true;
    }
    const bool takesValue = argument == "--png" || argument == "--frames" || argument == "--view" ||
                            argument == "--size";
    if (takesValue) {
      if (i + 1 >= argc) return error = argument + " needs a value", false;
      // The next argument is the value whatever it looks like, even with a leading dash; ++i keeps
      // the loop from reading it again.
      const std::string value = argv[++i];
      if (argument == "--png") {
        options.png = value;
      } else if (argument == "--frames") {
        if (!ParseWhole(value, 0, 64, options.sheet.frames)) {
          return error = "--frames takes a whole number from 0 to 64", false;
        }
        options.sheetOptionGiven = true;
      } else if (argument == "--view") {
        if (!ParseView(value, options.sheet.view)) {
          return error = "--view takes front, side or top", false;
        }
        options.sheetOptionGiven = true;
      } else {
        if (!ParseWhole(value, 16, 2048, options.sheet.size)) {
          return error = "--size takes a whole number from 16 to 2048", false;
        }
        options.sheetOptionGiven = true;
      }
      continue;
    }
    // A lone "-" is not an option and is taken as the file name.
    if (argument.size() > 1 && argument[0] == '-')
      return error = "unknown option " + argument, false;
    if (!options.input.empty()) return error = "more than one FILE given", false;
    options.input = argument;
  }
  // The checks from here on wait for the end of the loop because the options may come in any
  // order.
  if (options.input.empty()) return error = "no FILE given", false;
  // The sheet is one picture wider than its frames, for the base pose. --size 2048 with --frames
  // 15 gives 2048 * 16 = 32768, which is allowed; 16 frames give 34816, which is refused. With the
  // limits above, the product is at most 2048 * 65 = 133120, which fits an int.
  if (options.sheet.size * (options.sheet.frames + 1) > kWidestSheet) {
    return error = "--size times the pictures (--frames + 1) is wider than " +
                   std::to_string(kWidestSheet) + " pixels",
           false;
  }
  if (options.sheetOptionGiven && !options.png) {
    return error = "--frames, --view and --size apply to the picture: give --png too", false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseArguments(argc, argv, options, error)) {
    std::fprintf(stderr, "iqe-check: %s\n\n%s", error.c_str(), kUsage);
    return kExitUsage;
  }
  if (options.help) {
    // Help that was asked for goes to standard output and succeeds; after bad usage the same text
    // goes to standard error.
    std::fputs(kUsage, stdout);
    return kExitClean;
  }

  iqecheck::CheckOptions checkOptions;
  // Only the drawing needs the geometry, so a plain check does not keep it.
  checkOptions.keepGeometry = options.png.has_value();
  const iqecheck::FileCheck check = iqecheck::CheckFile(options.input, checkOptions);
  if (!check.readable) {
    std::fprintf(stderr, "iqe-check: cannot read %s: %s\n", options.input.c_str(),
                 check.readError.c_str());
    return kExitUnreadable;
  }
  std::fputs(iqecheck::FormatReport(check.result, options.input).c_str(), stdout);
  // Puts the report out before the drawing, so it comes ahead of an error message about the
  // picture.
  std::fflush(stdout);

  // The picture is drawn for a document with errors too. If it cannot be written, exit code 5
  // takes precedence over the 1 for those errors.
  if (options.png) {
    const iqecheck::Image sheet = iqecheck::DrawContactSheet(check.result.document, options.sheet);
    if (!iqecheck::WritePng(*options.png, sheet, error)) {
      std::fprintf(stderr, "iqe-check: cannot write %s: %s\n", options.png->c_str(), error.c_str());
      return kExitUnwritable;
    }
    std::printf("%s: drew %s: %d x %d pixels\n", options.input.c_str(), options.png->c_str(),
                sheet.width, sheet.height);
  }
  return check.result.findings.Errors() > 0 ? kExitDocumentError : kExitClean;
}
