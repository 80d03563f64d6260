// What iqe-export is asked to do: the usage text, the one settings record and
// the parser that fills it from the command line.
#pragma once

#include <optional>
#include <string>

#include "tools/import/model_import.h"
#include "tools/iqe-export/import_child.h"
#include "tools/picture/contact_sheet.h"

namespace iqe_export {

// What --help prints.
std::string Usage();

struct Settings {
  std::optional<std::string> output;
  std::string plugin;
  std::optional<std::string> model;
  // What is read from MODEL, handed to the importer as it stands.
  model_import::ImportOptions import;
  bool list = false;
  bool check = false;
  std::optional<std::string> png;
  std::optional<std::string> texturesFolder;  // --textures: where embedded textures go
  picture::SheetOptions sheet;
  bool sheetOptionGiven = false;
  bool help = false;
  bool version = false;
  bool timings = false;
  bool modelOptionGiven = false;  // --max-frames, --material, --up or --scale
  ChildLimits limits;

  // Whether an option given applies only to reading a MODEL.
  bool UsesModelOptions() const;
};

// Fills `settings` from the command line; false with the reason in `error`.
bool ParseOptions(int argc, char** argv, Settings& settings, std::string& error);

}  // namespace iqe_export
