// The contact sheet's options, as iqe-check and iqe-export take them, with
// the ranges their messages and usage text print.
#pragma once

#include <string>

#include "tools/picture/contact_sheet.h"

namespace picture {

constexpr int kFewestFrames = 0;
constexpr int kMostFrames = 64;
constexpr int kSmallestSize = 16;
constexpr int kLargestSize = 2048;
// Wider than this, picture viewers refuse the sheet and memory barely holds it.
constexpr int kWidestSheet = 32768;

// --frames, --view and --size.
bool IsSheetOption(const std::string& argument);

// Reads one of them into `sheet`; false with the reason in `error`.
bool ParseSheetOption(const std::string& argument, const std::string& value, SheetOptions& sheet,
                      std::string& error);

// False with the reason when the sheet would be wider than kWidestSheet.
bool SheetFits(const SheetOptions& sheet, std::string& error);

// The usage text's lines for --frames, --view and --size, with their
// defaults and ranges.
std::string SheetOptionsHelp();

}  // namespace picture
