#include "tools/picture/sheet_options.h"

#include <cstdlib>

namespace picture {
namespace {

constexpr int kWidestSheet = 32768;

bool ParseWhole(const std::string& text, int least, int most, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || parsed < least || parsed > most) return false;
  value = int(parsed);
  return true;
}

bool ParseView(const std::string& text, picture::View& view) {
  if (text == "front") return view = picture::View::kFront, true;
  if (text == "side") return view = picture::View::kSide, true;
  if (text == "top") return view = picture::View::kTop, true;
  return false;
}

}  // namespace

bool IsSheetOption(const std::string& argument) {
  return argument == "--frames" || argument == "--view" || argument == "--size";
}

bool ParseSheetOption(const std::string& argument, const std::string& value,
                      picture::SheetOptions& sheet, std::string& error) {
  if (argument == "--frames" && !ParseWhole(value, 0, 64, sheet.frames)) {
    error = "--frames takes a whole number from 0 to 64";
  } else if (argument == "--view" && !ParseView(value, sheet.view)) {
    error = "--view takes front, side or top";
  } else if (argument == "--size" && !ParseWhole(value, 16, 2048, sheet.size)) {
    error = "--size takes a whole number from 16 to 2048";
  }
  return error.empty();
}

bool SheetFits(const picture::SheetOptions& sheet, std::string& error) {
  if (sheet.size * (sheet.frames + 1) <= kWidestSheet) return true;
  error = "--size times the pictures (--frames + 1) is wider than " + std::to_string(kWidestSheet) +
          " pixels";
  return false;
}

}  // namespace picture
