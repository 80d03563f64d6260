/*
 * Decodes PNG bytes from memory with stb_image, whose implementation is compiled here.
 */
#include "tests/support/png_decode.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace check_test {

DecodedPng DecodePng(const std::string& bytes) {
  DecodedPng png;
  int channels = 0;
  // The final 3 asks for RGB whatever the file holds, so `channels` goes unused.
  unsigned char* pixels =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                            &png.width, &png.height, &channels, 3);
  // `ok` stays false and `rgb` empty.
  if (pixels == nullptr) return png;
  png.rgb.assign(pixels, pixels + size_t(png.width) * size_t(png.height) * 3);
  stbi_image_free(pixels);
  png.ok = true;
  return png;
}

}  // namespace check_test
