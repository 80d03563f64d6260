/*
 * Encodes the whole picture in memory before any file is opened, so a failed encoding leaves the
 * target untouched.
 */
#include "tools/png_output.h"

#include <cstdint>
#include <vector>

#include "tools/check/png_file.h"
#include "tools/safe_output.h"

namespace tools {

bool WritePngFile(const std::string& path, const iqecheck::Image& image, std::string& error) {
  const std::vector<uint8_t> bytes = iqecheck::EncodePng(image);
  if (bytes.empty()) {
    error = "cannot write " + path + ": the picture could not be encoded";
    return false;
  }
  // The first step to fail fills `error`; the destructor then discards the temporary file.
  OutputFile output;
  return output.Open(path, error) && output.Write(bytes.data(), bytes.size(), error) &&
         output.Commit(error);
}

}  // namespace tools
