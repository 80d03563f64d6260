// The picture as a PNG file, by stb_image_write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/check/raster.h"

namespace iqecheck {

std::vector<uint8_t> EncodePng(const Image& image);

// False with the C library's reason in `error` when the file cannot be
// written.
bool WritePng(const std::string& path, const Image& image, std::string& error);

}  // namespace iqecheck
