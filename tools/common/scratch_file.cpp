/*
 * Builds the Windows stream in layers, a HANDLE wrapped in a C descriptor wrapped in a FILE*,
 * while elsewhere std::tmpfile() does it all. Each layer takes over the one below, so a failed
 * step closes just the topmost layer made so far. `error` is written only on failure.
 */
#include "tools/common/scratch_file.h"

#include <cerrno>
#include <cstring>

#include "tools/common/native_path.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <cstdint>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace common {

#if defined(_WIN32)
namespace {

// A file in the user's temporary folder, `folder`, that the system deletes
// once no process holds it open; INVALID_HANDLE_VALUE with GetLastError() set.
HANDLE CreateTemporaryFile(std::string& folder) {
  // Wide, since the user's name, in the folder's path, may be any.
  wchar_t name[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, name);
  if (length == 0 || length > MAX_PATH) return INVALID_HANDLE_VALUE;
  folder = Utf8(name);
  // The 0 asks for a unique name and makes Windows create the empty file at once, so CREATE_ALWAYS
  // below meets a file that is already there.
  if (GetTempFileNameW(name, L"kst", 0, path) == 0) return INVALID_HANDLE_VALUE;
  const HANDLE file =
      CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD reason = GetLastError();
    // The file created with the name would stay behind, as delete-on-close never took hold.
    // Deleting it can change the last error, which ScratchFile reports.
    DeleteFileW(path);
    SetLastError(reason);
  }
  return file;
}

}  // namespace

std::FILE* ScratchFile(std::string& error) {
  std::string folder;
  const HANDLE file = CreateTemporaryFile(folder);
  const std::string cannot = "cannot open a scratch file" + (folder.empty() ? "" : " in " + folder);
  if (file == INVALID_HANDLE_VALUE) {
    error = cannot + ": Windows error " + std::to_string(GetLastError());
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    error = cannot + ": " + std::strerror(errno);
    CloseHandle(file);
    return nullptr;
  }
  std::FILE* scratch = _fdopen(fd, "w+b");
  if (scratch == nullptr) {
    error = cannot + ": " + std::strerror(errno);
    // Closing the descriptor closes the HANDLE under it too, which deletes the file.
    _close(fd);
  }
  return scratch;
}

#else

std::FILE* ScratchFile(std::string& error) {
  std::FILE* scratch = std::tmpfile();
  if (scratch == nullptr)
    error = std::string("cannot open a scratch file: ") + std::strerror(errno);
  return scratch;
}

#endif

}  // namespace common
