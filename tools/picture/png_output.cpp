#include "tools/picture/png_output.h"

#include <cstdint>
#include <vector>

#include "tools/common/paths.h"
#include "tools/common/safe_output.h"
#include "tools/picture/png_file.h"

namespace picture {

bool WritePngFile(const std::string& path, const picture::Image& image, std::string& error) {
  const std::vector<uint8_t> bytes = picture::EncodePng(image);
  if (bytes.empty()) {
    error = "cannot write " + path + ": the picture could not be encoded";
    return false;
  }
  common::OutputFile output;
  return output.Open(path, error) && output.Write(bytes.data(), bytes.size(), error) &&
         output.Commit(error);
}

bool CheckPngName(const std::string& path, std::string& error) {
  if (common::LowerExtension(path) == "png") return true;
  error = "--png " + path + ": the picture is a PNG (name it " +
          common::WithExtension(path, ".png") + ")";
  return false;
}

}  // namespace picture
