// The compiled IQM file written to the conversion's output: the safe
// output's temporary file, which is put in place only once it holds every
// byte.
#pragma once

#include <vector>

#include "tools/iqe-export/conversion.h"

namespace iqe_export {

// Writes `file` to c.output, through c.file where this process opened it;
// answers the exit code, having said "cannot write NAME: reason" when it is
// not 0.
int WriteIqmFile(Conversion& c, const std::vector<unsigned char>& file);

}  // namespace iqe_export
