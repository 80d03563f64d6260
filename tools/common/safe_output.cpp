#include "tools/common/safe_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "tools/common/exit_codes.h"
#include "tools/common/native_path.h"
#include "tools/common/paths.h"
#include "tools/common/signal_cleanup.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace common {
namespace {

// A hidden name beside the target that no earlier run can have left: the
// random part makes a planted file unlikely, and O_EXCL makes one harmless.
// Of fixed length, so that a target whose name is as long as the system
// allows still gets one.
std::string TemporaryNameFor(const std::string& target) {
  static std::random_device device;
  static std::mt19937_64 random((static_cast<uint64_t>(device()) << 32) ^ device());
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return FolderOf(target) + "/.iqe-export-" + suffix + ".partial";
}

std::string Reason(int error) { return std::strerror(error); }

#if defined(_WIN32)

bool FollowLinks(const std::string& path, std::string& resolved, int& /*error*/,
                 std::string& /*refusal*/) {
  resolved = path;
  return true;
}

int CreateExclusive(const std::string& path) {
  return OpenDescriptor(path, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

#else

constexpr char kProtectedLinkRule[] =
    "a link in a sticky world-writable folder is followed only when it belongs to you or to the "
    "folder's owner (fs.protected_symlinks)";

// The kernel's rule for links in a folder such as /tmp, where anyone can
// plant one: the open that follows it must be the link owner's, or the link
// the folder owner's.  The tool follows links itself, so it keeps the rule.
bool MayFollow(const std::string& link, const struct stat& linkInfo) {
  struct stat folder;
  if (stat(FolderOf(link).c_str(), &folder) != 0) return false;
  const bool openToAll = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !openToAll || linkInfo.st_uid == geteuid() || linkInfo.st_uid == folder.st_uid;
}

// The file a chain of symbolic links ends at, as editors write through a
// link; a link to a file that does not exist yet names the file to create.
// False with errno's value in `error`, or with `refusal` set.
bool FollowLinks(const std::string& path, std::string& resolved, int& error, std::string& refusal) {
  resolved = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info;
    if (lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    if (!MayFollow(resolved, info)) {
      refusal = kProtectedLinkRule;
      return false;
    }
    std::string link(4096, '\0');
    const ssize_t length = readlink(resolved.c_str(), &link[0], link.size());
    if (length < 0 || static_cast<size_t>(length) >= link.size()) {
      error = length < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    link.resize(static_cast<size_t>(length));
    resolved = link[0] == '/' ? link : FolderOf(resolved) + "/" + link;
  }
  error = ELOOP;
  return false;
}

int CreateExclusive(const std::string& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

#endif

}  // namespace

OutputFile::~OutputFile() { Discard(); }

int OutputFile::FailureExitCode() const { return inPlace_ ? kExitNotDurable : kExitUnwritable; }

bool OutputFile::Open(const std::string& target, std::string& error) {
  if (target == "-") {
    shown_ = "standard output";
    standardOutput_ = true;
#if defined(_WIN32)
    _setmode(1, _O_BINARY);
#endif
    fd_ = 1;
    return true;
  }
  shown_ = target;
  auto fail = [&](const std::string& reason) {
    error = "cannot write " + shown_ + ": " + reason;
    return false;
  };
  if (target.empty()) return fail(Reason(ENOENT));
  int linkError = 0;
  std::string refusal;
  if (!FollowLinks(target, target_, linkError, refusal))
    return fail(refusal.empty() ? Reason(linkError) : refusal);
  if (IsWindowsDevice(target_)) return fail("not a regular file");
  struct stat info;
  if (StatPath(target_, info) == 0) {
    if ((info.st_mode & S_IFMT) == S_IFDIR) return fail(Reason(EISDIR));
    if ((info.st_mode & S_IFMT) != S_IFREG) return fail("not a regular file");
#if !defined(_WIN32)
    if (access(target_.c_str(), W_OK) != 0) return fail(Reason(errno));
    owner_ = static_cast<long>(info.st_uid);
    group_ = static_cast<long>(info.st_gid);
#endif
    keepMode_ = true;
    // A replaced program must not stay set-user-ID or set-group-ID: the new
    // bytes are not what whoever set the bits vouched for.
    mode_ = static_cast<unsigned>(info.st_mode) & 01777u;
  } else if (errno != ENOENT) {
    return fail(Reason(errno));
  }
  if ((forceNamedTemporary || !OpenUnnamed()) && !OpenNamed()) return fail(Reason(errno));
  return OpenFolder(error);
}

bool OutputFile::Write(const void* data, size_t size, std::string& error) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    // Windows' write takes an unsigned count; a gigabyte at a time suits both.
    const unsigned piece = static_cast<unsigned>(size < (1u << 30) ? size : (1u << 30));
#if defined(_WIN32)
    const int written = _write(fd_, at, piece);
#else
    const ssize_t written = write(fd_, at, piece);
#endif
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = "cannot write " + shown_ + ": " + Reason(written < 0 ? errno : EIO);
      return false;
    }
    at += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool OutputFile::OpenUnnamed() {
#if defined(O_TMPFILE)
  fd_ = open(FolderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  return fd_ >= 0;
#else
  return false;
#endif
}

bool OutputFile::OpenNamed() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryNameFor(target_);
    if (!HoldSignalsWhileNaming()) {
      errno = EINTR;
      return false;
    }
    fd_ = CreateExclusive(name);
    const int created = errno;
    NamingDone(fd_ >= 0 ? name.c_str() : nullptr);
    if (fd_ >= 0) {
      named_ = name;
      return true;
    }
    if (created != EEXIST) {
      errno = created;
      return false;
    }
  }
  return false;
}

#if defined(_WIN32)

// MoveFileEx's write-through makes the rename durable: no folder to sync.
bool OutputFile::OpenFolder(std::string& /*error*/) { return true; }

bool OutputFile::GiveName(std::string& /*error*/) { return true; }

bool OutputFile::Commit(std::string& error) {
  if (standardOutput_) return true;
  auto fail = [&](const std::string& reason) {
    error = "cannot write " + shown_ + ": " + reason;
    Discard();
    return false;
  };
  if (_commit(fd_) != 0) return fail(Reason(errno));
  const int fd = fd_;
  fd_ = -1;
  if (_close(fd) != 0) return fail(Reason(errno));
  if (!MoveFileExW(Wide(named_).c_str(), Wide(target_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail("cannot replace it (Windows error " + std::to_string(GetLastError()) + ")");
  }
  named_.clear();
  SetFileToRemoveOnSignal(nullptr);
  return true;
}

void OutputFile::Discard() {
  if (standardOutput_) return;
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  if (!named_.empty()) RemovePath(named_);
  named_.clear();
  SetFileToRemoveOnSignal(nullptr);
}

#else

// The rename is durable only once the folder is synced, which needs the
// folder open for reading: a folder that can be written but not read
// (mode 0333) would otherwise have its file replaced and then fail the sync,
// so it is refused now, before any work.
bool OutputFile::OpenFolder(std::string& error) {
  folder_ = FolderOf(target_);
  folderFd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd_ >= 0) return true;
  error = "cannot write " + shown_ + ": cannot open its folder " + folder_ +
          ", which is synced after the rename: " + Reason(errno);
  Discard();
  return false;
}

// An unnamed file gets its name only now, by a link that fails rather than
// replace anything already there.
bool OutputFile::GiveName(std::string& error) {
  if (!named_.empty()) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  int failure = EINTR;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryNameFor(target_);
    if (!HoldSignalsWhileNaming()) break;
    const bool linked =
        linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    failure = errno;
    NamingDone(linked ? name.c_str() : nullptr);
    if (linked) {
      named_ = name;
      return true;
    }
    if (failure != EEXIST) break;
  }
  error = "cannot write " + shown_ + ": " + Reason(failure);
  return false;
}

bool OutputFile::Commit(std::string& error) {
  if (standardOutput_) return true;
  auto fail = [&](const std::string& reason) {
    error = "cannot write " + shown_ + ": " + reason;
    Discard();
    return false;
  };
  if (keepMode_) {
    if (fchmod(fd_, mode_) != 0) return fail(Reason(errno));
    // Only root can give the file back to its owner; anyone else owns the
    // new file, as with any editor's save.
    if (geteuid() == 0 &&
        fchown(fd_, static_cast<uid_t>(owner_), static_cast<gid_t>(group_)) != 0) {
      return fail(Reason(errno));
    }
  }
  if (fsync(fd_) != 0) return fail(Reason(errno));
  if (!GiveName(error)) {
    Discard();
    return false;
  }
  // Every failure that can still leave the target as it was comes before
  // the rename.
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) return fail(Reason(errno));
  // The file's bytes are on disk; the folder's sync after the rename is
  // what makes the rename durable, and one before it would only add a wait.
  if (std::rename(named_.c_str(), target_.c_str()) != 0) return fail(Reason(errno));
  named_.clear();
  SetFileToRemoveOnSignal(nullptr);
  inPlace_ = true;
  const bool synced = fsync(folderFd_) == 0;
  const int syncError = errno;
  Discard();
  if (synced) return true;
  error = "wrote " + shown_ + ", but cannot sync its folder " + folder_ + ": " + Reason(syncError) +
          "; the file is in place, but a crash of the system may yet lose it";
  return false;
}

void OutputFile::Discard() {
  if (standardOutput_) return;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (folderFd_ >= 0) close(folderFd_);
  folderFd_ = -1;
  if (!named_.empty()) unlink(named_.c_str());
  named_.clear();
  SetFileToRemoveOnSignal(nullptr);
}

#endif

namespace {
// Large enough that the calls cost nothing beside the writes, small enough
// that the disk starts on a document long before it is whole.
constexpr uint64_t kWriteBackStep = uint64_t(4) << 20;
}  // namespace

void WriteBack::WrittenUpTo(uint64_t end) {
  if (end < started_ + kWriteBackStep) return;
#if defined(__linux__)
  // Only starts the writing (no wait), and fails harmlessly on a pipe.
  sync_file_range(fd_, static_cast<off64_t>(started_), static_cast<off64_t>(end - started_),
                  SYNC_FILE_RANGE_WRITE);
#endif
  started_ = end;
}

}  // namespace common
