// Several MODELs in one run: each converted into its own document in OUTDIR,
// up to -j at a time, each in its own contained process, their messages
// printed model by model and then one total.
#pragma once

#include "tools/iqe-export/options.h"

namespace iqe_export {

// Converts every model of settings.models; answers 0 when all succeeded,
// else the exit code of the first that failed.
int ExportModels(const Settings& settings);

}  // namespace iqe_export
