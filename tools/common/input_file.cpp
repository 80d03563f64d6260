/*
 * Judges a path by its kind without reading its contents: device first, then stat's mode, then
 * permission, and the first test to fail supplies the reason, which success leaves untouched.
 */
#include "tools/common/input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "tools/common/native_path.h"
#include "tools/common/paths.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace common {

bool IsReadableFile(const std::string& path, std::string& reason) {
  if (IsWindowsDevice(path)) {
    reason = "not a regular file (a device)";
    return false;
  }
  struct stat info;
  if (StatPath(path, info) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  switch (info.st_mode & S_IFMT) {
    case S_IFREG:
#if !defined(_WIN32)
      // The mode checked so far gives the file's type only; access asks whether this user may read
      // it.
      if (access(path.c_str(), R_OK) != 0) {
        reason = std::strerror(errno);
        return false;
      }
#endif
      return true;
    case S_IFDIR:
      reason = std::strerror(EISDIR);
      return false;
#if defined(S_IFIFO)
    case S_IFIFO:
      reason = "not a regular file (a FIFO)";
      return false;
#endif
    case S_IFCHR:
#if defined(S_IFBLK)
    case S_IFBLK:
#endif
      reason = "not a regular file (a device)";
      return false;
    // Sockets, for one, end here.
    default:
      reason = "not a regular file";
      return false;
  }
}

}  // namespace common
