/*
 * Turns the text of the sheet's options into SheetOptions fields, checks their combined width, and
 * prints usage text from the same constants the parser enforces. A caller asks IsSheetOption
 * first, parses each option, and checks the fit once all are read, since it depends on two of
 * them.
 */
#include "tools/picture/sheet_options.h"

#include <cstdlib>

namespace picture {
namespace {

bool ParseWhole(const std::string& text, int least, int most, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // Empty text needs its own test, as strtol would give 0, a valid --frames. Trailing characters
  // as in "12x" are refused, and a number too large for long saturates and fails the range.
  // `value` changes only on success.
  if (text.empty() || *end != '\0' || parsed < least || parsed > most) return false;
  value = int(parsed);
  return true;
}

bool ParseView(const std::string& text, picture::View& view) {
  if (text == "auto") {
    view = View::kAuto;
  } else if (text == "front") {
    view = View::kFront;
  } else if (text == "side") {
    view = View::kSide;
  } else if (text == "top") {
    view = View::kTop;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool IsSheetOption(const std::string& argument) {
  return argument == "--frames" || argument == "--view" || argument == "--size";
}

// Success is judged by `error` alone, so it must be empty on entry. An argument that is none of
// the three changes nothing and returns true.
bool ParseSheetOption(const std::string& argument, const std::string& value,
                      picture::SheetOptions& sheet, std::string& error) {
  if (argument == "--frames" && !ParseWhole(value, kFewestFrames, kMostFrames, sheet.frames)) {
    error = "--frames takes a whole number from " + std::to_string(kFewestFrames) + " to " +
            std::to_string(kMostFrames);
  } else if (argument == "--view" && !ParseView(value, sheet.view)) {
    error = "--view takes auto, front, side or top";
  } else if (argument == "--size" && !ParseWhole(value, kSmallestSize, kLargestSize, sheet.size)) {
    error = "--size takes a whole number from " + std::to_string(kSmallestSize) + " to " +
            std::to_string(kLargestSize);
  }
  return error.empty();
}

bool SheetFits(const picture::SheetOptions& sheet, std::string& error) {
  // The extra one is the base pose: size 2048 with 15 frames gives exactly 32768 and passes, 16
  // frames do not. With both values in their parsed ranges the product stays within int.
  if (sheet.size * (sheet.frames + 1) <= kWidestSheet) return true;
  error = "--size times the pictures (--frames + 1) is wider than " + std::to_string(kWidestSheet) +
          " pixels";
  return false;
}

std::string SheetOptionsHelp() {
  // Default-constructed so that the printed defaults follow the struct's initialisers.
  const SheetOptions defaults;
  return "  --frames N      at most N frames, evenly spaced (default " +
         std::to_string(defaults.frames) + ", " + std::to_string(kFewestFrames) + " to " +
         std::to_string(kMostFrames) +
         ")\n"
         "  --view V        auto (default: the one of the three below in which the\n"
         "                  model covers the most area), front (along -Z; with Z up,\n"
         "                  along +Y), side (along -X) or top (down the up axis)\n"
         "  --size N        each picture N x N pixels (default " +
         std::to_string(defaults.size) + ", " + std::to_string(kSmallestSize) + " to " +
         std::to_string(kLargestSize) + ")\n";
}

}  // namespace picture
