// A picture written as the tools write documents: through a temporary file
// that takes the target's place whole, or not at all.
#pragma once

#include <string>

#include "tools/check/raster.h"

namespace tools {

// False with "cannot write PATH: reason" in `error`.
bool WritePngFile(const std::string& path, const iqecheck::Image& image, std::string& error);

}  // namespace tools
