#include "tools/common/signal_cleanup.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/common/native_path.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <sys/types.h>
#include <unistd.h>
#endif

namespace common {
namespace {

// Read by the handler, so a plain buffer rather than a std::string; a path
// longer than this is never named here (the tool falls back to a shorter
// temporary name first).
char g_fileToRemove[4096];
#if defined(_WIN32)
wchar_t g_wideFileToRemove[4096];  // the same, as _wunlink takes it
#endif
volatile std::sig_atomic_t g_hasFile = 0;
volatile long g_child = 0;

extern "C" void EndOnSignal(int signal) {
#if !defined(_WIN32)
  if (g_child > 0) kill(static_cast<pid_t>(g_child), SIGKILL);
#endif
  if (g_hasFile) {
#if defined(_WIN32)
    _wunlink(g_wideFileToRemove);
#else
    unlink(g_fileToRemove);
#endif
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void CleanUpOnSignals() {
  std::signal(SIGINT, EndOnSignal);
  std::signal(SIGTERM, EndOnSignal);
#if !defined(_WIN32)
  // A reader that goes away (`iqe-export -o - | head`) is then a write that
  // fails with its reason, like any other.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

void SetFileToRemoveOnSignal(const char* path) {
  g_hasFile = 0;
  if (path == nullptr || std::strlen(path) >= sizeof g_fileToRemove) return;
  std::strcpy(g_fileToRemove, path);
#if defined(_WIN32)
  const std::wstring wide = Wide(path);
  if (wide.size() >= sizeof g_wideFileToRemove / sizeof g_wideFileToRemove[0]) return;
  wide.copy(g_wideFileToRemove, wide.size());
  g_wideFileToRemove[wide.size()] = L'\0';
#endif
  g_hasFile = 1;
}

void SetChildToKillOnSignal(long pid) { g_child = pid; }

void RestoreDefaultSignals() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace common
