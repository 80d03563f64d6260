// The files an iqe-export run names, for the check that it writes over
// none of its inputs (tools/common/overwrite_check.h).
#pragma once

#include <string>
#include <vector>

#include "tools/common/overwrite_check.h"

namespace iqe_export {

struct Settings;

using common::RunPath;
using common::SameFile;
using common::WritesOverNothingItReads;

// The files a run names on its command line: MODEL (and any other input the
// settings list) and the targets, -o with its default and --png.  -o -
// writes no file and is left out.
std::vector<RunPath> PathsOfRun(const Settings& settings, const std::string& target);

// The files of a batch (several MODELs, or -O): every MODEL, then every
// document it writes into OUTDIR, then --png; so that no conversion writes
// over another's MODEL before that one is read.
std::vector<RunPath> PathsOfBatch(const Settings& batch);

}  // namespace iqe_export
