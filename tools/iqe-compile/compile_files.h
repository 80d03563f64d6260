// What iqe-compile does once its command line is read: reads and checks each
// input, gathers their animations and writes the IQM file.
#pragma once

#include "tools/iqe-compile/options.h"

namespace iqe_compile {

// Answers the exit code, having said why on standard error when it is not
// success.
int CompileFiles(const Settings& settings, const char* toolVersion);

}  // namespace iqe_compile
