// The picture as the bytes of a PNG file, by stb_image_write.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/picture/raster.h"

namespace picture {

std::vector<uint8_t> EncodePng(const Image& image);

}  // namespace picture
