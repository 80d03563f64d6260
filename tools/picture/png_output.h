// A picture written as the tools write documents: through a temporary file
// that takes the target's place whole, or not at all.
#pragma once

#include <string>

#include "tools/picture/raster.h"

namespace picture {

// False with "cannot write PATH: reason" in `error`, and the exit code
// common::OutputFile::FailureExitCode gives in `failureCode`.
bool WritePngFile(const std::string& path, const picture::Image& image, std::string& error,
                  int& failureCode);

// False, with "--png PATH: ..." and the name to give in `error`, for a path
// whose extension is not .png: PNG bytes under another format's name.
bool CheckPngName(const std::string& path, std::string& error);

}  // namespace picture
