// PNG files read back with stb_image, as a picture viewer would read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace check_test {

struct DecodedPng {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

DecodedPng DecodePng(const std::string& bytes);

}  // namespace check_test
