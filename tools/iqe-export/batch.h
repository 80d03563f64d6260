// Several MODELs in one run: each converted into its own document in OUTDIR,
// up to -j at a time, each in its own contained process, their messages
// printed model by model and then one total.
#pragma once

#include <string>

#include "tools/iqe-export/options.h"

namespace iqe_export {

// Makes -O's folder and its parents where they are missing, as --textures
// makes its own; false with "cannot write into FOLDER: reason".
bool MakeOutputFolder(const std::string& folder, std::string& error);

// Converts every model of settings.models; answers 0 when all succeeded,
// else the exit code of the first that failed.
int ExportModels(const Settings& settings);

}  // namespace iqe_export
