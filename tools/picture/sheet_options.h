// The contact sheet's options, as iqe-check and iqe-export take them.
#pragma once

#include <string>

#include "tools/picture/contact_sheet.h"

namespace picture {

// --frames, --view and --size.
bool IsSheetOption(const std::string& argument);

// Reads one of them into `sheet`; false with the reason in `error`.
bool ParseSheetOption(const std::string& argument, const std::string& value,
                      picture::SheetOptions& sheet, std::string& error);

// False with the reason when the sheet would be wider than picture viewers
// open and memory holds.
bool SheetFits(const picture::SheetOptions& sheet, std::string& error);

}  // namespace picture
