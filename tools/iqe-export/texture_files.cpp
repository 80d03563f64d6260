#include "tools/iqe-export/texture_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/common/exit_codes.h"
#include "tools/common/safe_output.h"
#include "tools/common/terminal_text.h"
#include "tools/common/text.h"
#include "tools/picture/png_file.h"

namespace iqe_export {
namespace {

// Texels become a PNG; stored bytes are the file as the model holds it.
std::vector<uint8_t> FileBytes(const model_import::EmbeddedTexture& texture) {
  if (texture.height == 0) return texture.bytes;
  picture::Image image(texture.width, texture.height, picture::Rgb{});
  image.rgb = texture.bytes;
  return picture::EncodePng(image);
}

bool WriteOne(const std::string& path, const std::vector<uint8_t>& bytes, bool namedTemporary,
              bool quiet, std::string& error, int& failureCode) {
  common::OutputFile output;
  output.forceNamedTemporary = namedTemporary;
  if (!output.Open(path, error) || !output.Write(bytes.data(), bytes.size(), error) ||
      !output.Commit(error)) {
    failureCode = output.FailureExitCode();
    return false;
  }
  if (quiet) return true;
  std::fprintf(stderr, "iqe-export: wrote %s: %s\n", common::TerminalText(path).c_str(),
               common::Count(bytes.size(), "byte", "bytes").c_str());
  return true;
}

}  // namespace

std::string TexturePath(const std::string& folder, const model_import::EmbeddedTexture& texture) {
  // Joined with the separator both systems take, so that the path reads as
  // the user wrote the folder.
  const bool separated = folder.empty() || folder.back() == '/' || folder.back() == '\\';
  return folder + (separated ? "" : "/") + texture.name;
}

bool WriteTextureFiles(const std::string& folder,
                       const std::vector<model_import::EmbeddedTexture>& textures,
                       bool namedTemporary, bool quiet, std::string& error, int& failureCode) {
  failureCode = common::kExitUnwritable;
  std::error_code made;
  if (!textures.empty()) std::filesystem::create_directories(folder, made);
  if (made) {
    error = "cannot write " + folder + ": " + made.message();
    return false;
  }
  for (const model_import::EmbeddedTexture& texture : textures) {
    if (!WriteOne(TexturePath(folder, texture), FileBytes(texture), namedTemporary, quiet, error,
                  failureCode))
      return false;
  }
  return true;
}

}  // namespace iqe_export
