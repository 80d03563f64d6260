#include "tools/iqe-export/overwrite_check.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "tools/common/native_path.h"
#include "tools/common/paths.h"
#include "tools/iqe-export/options.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace iqe_export {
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
  const fs::path canonical =
      fs::weakly_canonical(fs::absolute(common::PathOf(path), failed), failed);
  if (failed) return std::nullopt;
  FileIdentity identity;
  identity.name = common::Utf8Of(canonical);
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
    file = link[0] == '/' ? std::string(link) : common::FolderOf(file) + "/" + link;
  }
  struct stat folder;
  if (stat(common::FolderOf(file).c_str(), &folder) != 0) return std::nullopt;
  return FileIdentity{folder.st_dev, folder.st_ino, fs::path(file).filename().string()};
}

#endif

}  // namespace

std::vector<RunPath> PathsOfRun(const Settings& settings, const std::string& target) {
  std::vector<RunPath> paths;
  if (settings.model) paths.push_back({*settings.model, "MODEL", false});
  for (const std::string& file : settings.animsFrom) paths.push_back({file, "--anims-from", false});
  if (target != "-" && !settings.WritesOneFilePerAnimation()) paths.push_back({target, "-o", true});
  if (settings.png) paths.push_back({*settings.png, "--png", true});
  return paths;
}

std::vector<RunPath> PathsOfBatch(const Settings& batch) {
  std::vector<RunPath> paths;
  for (const std::string& model : batch.models) paths.push_back({model, "MODEL", false});
  const std::string role = batch.outputFolder ? "-O" : "-o";
  for (const std::string& document : batch.documents) paths.push_back({document, role, true});
  if (batch.png) paths.push_back({*batch.png, "--png", true});
  return paths;
}

bool WritesOverNothingItReads(const std::vector<RunPath>& paths, std::string& error) {
  std::vector<std::pair<FileIdentity, const RunPath*>> seen;
  for (const RunPath& path : paths) {
    const std::optional<FileIdentity> identity = IdentityOf(path.path);
    // A path whose folder is missing names no file; writing it fails later.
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

}  // namespace iqe_export
