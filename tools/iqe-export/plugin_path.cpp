/*
 * Finds the running executable through the system and names the plug-in file beside it, falling
 * back on argv[0] when the system gives no whole path.
 */
#include "tools/iqe-export/plugin_path.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>

#include <climits>
#endif

#include "tools/common/native_path.h"
#include "tools/common/paths.h"

namespace iqe_export {
namespace {

#if defined(_WIN32)
constexpr char kPluginFile[] = "kestrove.dll";
#else
constexpr char kPluginFile[] = "kestrove.so";
#endif

std::string ExecutablePath(const char* argv0) {
#if defined(_WIN32)
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A length of MAX_PATH means the name was cut to fit.
  if (length > 0 && length < MAX_PATH) return common::Utf8(std::wstring(path, length));
#else
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts a long path silently and adds no terminating zero, so a full buffer counts as
  // cut and the length is passed on.
  if (length > 0 && static_cast<size_t>(length) < sizeof path) return std::string(path, length);
#endif
  return argv0;
}

}  // namespace

std::string PluginBesideTool(const char* argv0) {
  return common::Beside(ExecutablePath(argv0), kPluginFile);
}

}  // namespace iqe_export
