/*
 * Locates the plug-in from the running executable's own path rather than the working directory,
 * and wraps each platform's replacing rename.
 */
#include "tools/tool_files.h"

#include <cstdio>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h maps ReplaceFile to ReplaceFileA, which would rename ours.
#undef ReplaceFile
#else
#include <unistd.h>

#include <climits>

#include "tools/common/paths.h"
#endif

namespace tools {
namespace {

#if defined(_WIN32)
constexpr char kPluginFile[] = "kestrove.dll";
#else
constexpr char kPluginFile[] = "kestrove.so";
#endif

std::string ExecutablePath(const char* argv0) {
#if defined(_WIN32)
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length > 0 && length < sizeof path) return std::string(path, length);
#else
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  // readlink adds no terminator, so the length is passed on; a result filling the buffer may be
  // cut short and is not used.
  if (length > 0 && static_cast<size_t>(length) < sizeof path) return std::string(path, length);
#endif
  // Reached when the system gives no usable path; argv0 must not be null.
  return argv0;
}

}  // namespace

std::string PluginBesideTool(const char* argv0) {
  return common::Beside(ExecutablePath(argv0), kPluginFile);
}

bool ReplaceFile(const std::string& from, const std::string& to) {
#if defined(_WIN32)
  // Without this flag the move fails when `to` exists, whereas POSIX rename replaces it.
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace tools
