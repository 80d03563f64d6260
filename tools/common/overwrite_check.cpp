#include "tools/common/overwrite_check.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <utility>

#include "tools/common/native_path.h"
#include "tools/common/paths.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace common {
namespace {

namespace fs = std::filesystem;

// What makes two paths one file.  Windows' stat gives no inode, so there the
// canonical path stands in for it.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  std::string name;  // a file not there yet: its name in the folder (device, inode)

  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && name == other.name;
  }
};

#if defined(_WIN32)

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  std::error_code failed;
  const fs::path canonical = fs::weakly_canonical(fs::absolute(PathOf(path), failed), failed);
  if (failed) return std::nullopt;
  FileIdentity identity;
  identity.name = Utf8Of(canonical);
  for (char& c : identity.name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return identity;
}

#else

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  std::string file = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info;
    if (stat(file.c_str(), &info) == 0) return FileIdentity{info.st_dev, info.st_ino, ""};
    // A link to a file not there yet writes that file.
    char link[4096];
    const ssize_t length = readlink(file.c_str(), link, sizeof link - 1);
    if (length <= 0) break;
    link[length] = '\0';
    file = link[0] == '/' ? std::string(link) : FolderOf(file) + "/" + link;
  }
  struct stat folder;
  // A folder not there yet (--textures makes it) holds nothing to write
  // over, but two outputs may still be named into it: the name stands alone.
  if (stat(FolderOf(file).c_str(), &folder) != 0) {
    std::error_code failed;
    const fs::path absolute = fs::absolute(file, failed);
    if (failed) return std::nullopt;
    return FileIdentity{0, 0, absolute.lexically_normal().string()};
  }
  return FileIdentity{folder.st_dev, folder.st_ino, fs::path(file).filename().string()};
}

#endif

}  // namespace

bool WritesOverNothingItReads(const std::vector<RunPath>& paths, std::string& error) {
  std::vector<std::pair<FileIdentity, const RunPath*>> seen;
  for (const RunPath& path : paths) {
    const std::optional<FileIdentity> identity = IdentityOf(path.path);
    // A path the system cannot place names no file; writing it fails later.
    if (!identity) continue;
    for (const auto& [other, earlier] : seen) {
      if (!(other == *identity) || !(path.output || earlier->output)) continue;
      const RunPath& written = path.output ? path : *earlier;
      const RunPath& over = path.output ? *earlier : path;
      error =
          written.role + " " + written.path + " would write over " + over.role + " " + over.path;
      return false;
    }
    seen.emplace_back(*identity, &path);
  }
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::optional<FileIdentity> first = IdentityOf(a);
  const std::optional<FileIdentity> second = IdentityOf(b);
  return first && second && *first == *second;
}

}  // namespace common
