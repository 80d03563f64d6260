/*
 * Encodes the whole picture before the output file is opened, so a failed encoding leaves the
 * target alone, and refuses picture names with another extension.
 */
#include "tools/picture/png_output.h"

#include <cstdint>
#include <vector>

#include "tools/common/exit_codes.h"
#include "tools/common/paths.h"
#include "tools/common/safe_output.h"
#include "tools/picture/png_file.h"

namespace picture {

bool WritePngFile(const std::string& path, const picture::Image& image, std::string& error,
                  int& failureCode) {
  // Set beforehand for the encoding failure, where there is no output file to ask; it means
  // nothing when the function returns true.
  failureCode = common::kExitUnwritable;
  const std::vector<uint8_t> bytes = picture::EncodePng(image);
  if (bytes.empty()) {
    error = "cannot write " + path + ": the picture could not be encoded";
    return false;
  }
  common::OutputFile output;
  // Each step runs only if the one before succeeded, and Commit comes last.
  if (output.Open(path, error) && output.Write(bytes.data(), bytes.size(), error) &&
      output.Commit(error))
    return true;
  failureCode = output.FailureExitCode();
  return false;
}

bool CheckPngName(const std::string& path, std::string& error) {
  if (common::LowerExtension(path) == "png") return true;
  error = "--png " + path + ": the picture is a PNG (name it " +
          common::WithExtension(path, ".png") + ")";
  return false;
}

}  // namespace picture
