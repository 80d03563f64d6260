/*
 * Encodes a picture to PNG in memory: stb_image_write hands its output to a callback, which
 * appends it to the byte vector passed as context.
 */
#include "tools/picture/png_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace picture {
namespace {

void Append(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(context);
  const auto* begin = static_cast<const uint8_t*>(data);
  bytes->insert(bytes->end(), begin, begin + size);
}

}  // namespace

std::vector<uint8_t> EncodePng(const Image& image) {
  std::vector<uint8_t> bytes;
  // Rows are packed without padding, so the stride is width * 3.
  stbi_write_png_to_func(Append, &bytes, image.width, image.height, 3, image.rgb.data(),
                         image.width * 3);
  return bytes;
}

}  // namespace picture
