// What iqe-check is asked to do: the usage text, the one settings record
// and the parser that fills it from the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/common/contained_run.h"
#include "tools/picture/contact_sheet.h"

namespace iqe_check {

// What --help prints.
std::string Usage();

struct Settings {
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

// Fills `settings` from the command line; false with what is wrong in `error`.
bool ParseOptions(int argc, char** argv, Settings& settings, std::string& error);

}  // namespace iqe_check
