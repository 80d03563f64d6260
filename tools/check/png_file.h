// The picture as the bytes of a PNG file, by stb_image_write.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/check/raster.h"

namespace iqecheck {

std::vector<uint8_t> EncodePng(const Image& image);

}  // namespace iqecheck
