/*
 * Turns a model's textures into files below one folder in two ways: embedded ones are written from
 * memory, named ones are first planned and then copied. Planning writes nothing; it reserves the
 * embedded names, and its list of copies is what CopyTextureFiles works through. Both ways end in
 * WriteOne and stop at the first failure, leaving the files already written in place.
 */
#include "tools/iqe-export/texture_files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "tools/common/exit_codes.h"
#include "tools/common/native_path.h"
#include "tools/common/paths.h"
#include "tools/common/safe_output.h"
#include "tools/common/terminal_text.h"
#include "tools/common/text.h"
#include "tools/iqe-export/overwrite_check.h"
#include "tools/picture/png_file.h"

namespace iqe_export {
namespace {

// Texels become a PNG; stored bytes are the file as the model holds it.
std::vector<uint8_t> FileBytes(const model_import::EmbeddedTexture& texture) {
  // Height 0 alone marks a stored file; the width is not looked at.
  if (texture.height == 0) return texture.bytes;
  picture::Image image(texture.width, texture.height, picture::Rgb{});
  image.rgb = texture.bytes;
  return picture::EncodePng(image);
}

// Where a named texture goes below the folder: its relative path, unless
// that climbs out of the folder or starts at a root.
std::string TargetName(const std::string& relative) {
  const std::filesystem::path path = common::PathOf(relative);
  // "maps/skin.png" stays as it is, while "../shared/skin.png" becomes "skin.png". Any ".." part
  // counts, so "a/../b.png" is cut to "b.png" too, although it would end inside the folder.
  bool climbs = path.has_root_path();
  for (const std::filesystem::path& part : path) climbs = climbs || part == "..";
  return climbs ? common::Utf8Of(path.filename()) : relative;
}

std::string Folded(std::string text) {
  // tolower is undefined for negative values, hence the step through unsigned char for bytes above
  // 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::FILE* file = common::OpenStream(path, "rb");
  if (file == nullptr) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  // fread gives 0 at the end of the file and on an error alike; ferror tells them apart and has to
  // be asked before fclose ends the stream.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) error = "cannot read " + path + ": " + std::strerror(errno);
  return !failed;
}

bool WriteOne(const std::string& path, const std::vector<uint8_t>& bytes, bool namedTemporary,
              bool quiet, std::string& error, int& failureCode) {
  common::OutputFile output;
  output.forceNamedTemporary = namedTemporary;
  if (!output.Open(path, error) || !output.Write(bytes.data(), bytes.size(), error) ||
      !output.Commit(error)) {
    // The code comes from the OutputFile, because the failed step may be Open, Write or Commit.
    failureCode = output.FailureExitCode();
    return false;
  }
  if (quiet) return true;
  std::fprintf(stderr, "iqe-export: wrote %s: %s\n", common::TerminalText(path).c_str(),
               common::Count(bytes.size(), "byte", "bytes").c_str());
  return true;
}

}  // namespace

std::string TextureFilePath(const std::string& folder, const std::string& name) {
  // Joining an empty name gives the folder with its separator at the end, so the last character is
  // the one to use: with "out/", the name "maps\skin.png" becomes "out/maps/skin.png".
  const std::string separated = common::InFolder(folder, "");
  if (separated.empty()) return name;
  std::string path = name;
  for (char& c : path) c = c == '/' || c == '\\' ? separated.back() : c;
  return separated + path;
}

std::string TexturePath(const std::string& folder, const model_import::EmbeddedTexture& texture) {
  return TextureFilePath(folder, texture.name);
}

bool WriteTextureFiles(const std::string& folder,
                       const std::vector<model_import::EmbeddedTexture>& textures,
                       bool namedTemporary, bool quiet, std::string& error, int& failureCode) {
  // Set ahead for a folder that cannot be made and left so on success: callers go by the return
  // value, not by this.
  failureCode = common::kExitUnwritable;
  std::error_code made;
  if (!textures.empty()) std::filesystem::create_directories(common::PathOf(folder), made);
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

NamedTexturePlan PlanNamedTextures(const std::string& folder, const std::string& model,
                                   const std::vector<model_import::NamedTexture>& named,
                                   const std::vector<model_import::EmbeddedTexture>& embedded) {
  NamedTexturePlan plan;
  std::set<std::string> taken;
  for (const model_import::EmbeddedTexture& texture : embedded) taken.insert(Folded(texture.name));
  const std::string modelFolder = common::FolderOf(model);
  for (const model_import::NamedTexture& texture : named) {
    const std::string source =
        modelFolder == "." ? texture.relative : TextureFilePath(modelFolder, texture.relative);
    std::error_code ignored;
    // With an error_code the check returns false instead of throwing, so a path that cannot be
    // examined counts as missing.
    if (!std::filesystem::is_regular_file(common::PathOf(source), ignored)) {
      plan.missing.push_back(texture.relative);
      continue;
    }
    const std::string name = TargetName(texture.relative);
    // Names are compared in lower case, so "Skin.png" gives way to an embedded "skin.png", which a
    // file system that ignores case would overwrite. The name is reserved before SameFile is
    // asked, so a file already in place keeps later textures off it as well.
    if (!taken.insert(Folded(name)).second) continue;
    const std::string target = TextureFilePath(folder, name);
    if (!SameFile(source, target)) plan.copies.push_back({source, target});
  }
  return plan;
}

bool CopyTextureFiles(const std::vector<TextureCopy>& copies, bool namedTemporary, bool quiet,
                      std::string& error, int& failureCode) {
  for (const TextureCopy& copy : copies) {
    std::vector<uint8_t> bytes;
    // The code follows the step: unreadable while the source is read, unwritable once the target's
    // folder is made.
    failureCode = common::kExitUnreadable;
    if (!ReadWhole(copy.source, bytes, error)) return false;
    failureCode = common::kExitUnwritable;
    std::error_code made;
    const std::string folder = common::FolderOf(copy.target);
    std::filesystem::create_directories(common::PathOf(folder), made);
    if (made) {
      error = "cannot write " + folder + ": " + made.message();
      return false;
    }
    if (!WriteOne(copy.target, bytes, namedTemporary, quiet, error, failureCode)) return false;
  }
  return true;
}

}  // namespace iqe_export
