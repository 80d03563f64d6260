/*
 * Cuts and joins paths as text, taking both slashes as separators on every system. Only
 * IsWindowsDevice asks the system anything; the rest never check that a path exists.
 * LowerExtension and WithExtension find the dot through one helper, so they agree on what an
 * extension is.
 */
#include "tools/common/paths.h"

#include <cctype>

#include "tools/common/native_path.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace common {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  // Cutting at index 0 would leave an empty folder, so /a gives / while a/b gives a.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/' || folder.back() == '\\') return folder + name;
  const size_t separator = folder.find_last_of("/\\");
#if defined(_WIN32)
  const char own = '\\';
#else
  const char own = '/';
#endif
  return folder + (separator == std::string::npos ? own : folder[separator]) + name;
}

std::string Beside(const std::string& path, const std::string& name) {
  const size_t slash = path.find_last_of("/\\");
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

#if defined(_WIN32)
bool IsWindowsDevice(const std::string& path) {
  // Asking for no access rights lets the handle be queried without permission to read the file.
  const HANDLE file = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // What cannot be opened, such as a missing file, counts as no device.
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool device = GetFileType(file) == FILE_TYPE_CHAR;
  CloseHandle(file);
  return device;
}
#else
bool IsWindowsDevice(const std::string& /*path*/) { return false; }
#endif

namespace {

// Where the last component starts, after the last separator.
size_t LastComponent(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

// The position of the extension's dot, or npos for none.
size_t ExtensionDot(const std::string& path) {
  const size_t dot = path.rfind('.');
  // The dot must come after the last component's first character: a.b/out and .iqe have no
  // extension.
  return dot == std::string::npos || dot <= LastComponent(path) ? std::string::npos : dot;
}

}  // namespace

std::string LowerExtension(const std::string& path) {
  const size_t dot = ExtensionDot(path);
  if (dot == std::string::npos) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

std::string WithExtension(const std::string& path, const std::string& extension) {
  // With no dot, npos makes substr keep the whole path: out becomes out.png, a.iqe becomes a.png.
  return path.substr(0, ExtensionDot(path)) + extension;
}

bool NamesFolder(const std::string& path) {
  return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

}  // namespace common
