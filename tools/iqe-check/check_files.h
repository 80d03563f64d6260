// What iqe-check does once its command line is read: reads each FILE, IQE
// or IQM, prints its report, and draws it where --png asks.
#pragma once

#include "tools/iqe-check/options.h"

namespace iqe_check {

// Answers the exit code: the highest of the FILEs', or that of the usage or
// the reading that stopped them all, having said why on standard error.
int CheckFiles(const Settings& settings);

}  // namespace iqe_check
