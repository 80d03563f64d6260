#include "tools/common/signal_cleanup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/common/native_path.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <sys/types.h>
#include <sys/wait.h>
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
// The signal being handled, and whether a file is being given a name.  The
// handler may run on any thread, so these are atomics (lock-free, and so
// safe in a handler) rather than flags: whichever of the handler and the
// naming thread comes second sees what the first wrote.
std::atomic<int> g_signal{0};
std::atomic<int> g_naming{0};

void CleanUpAndEnd(int signal) {
#if !defined(_WIN32)
  // The child ends by the same signal, and removes the files it has named
  // before this process goes on: SIGKILL would leave them.
  if (g_child > 0) {
    kill(static_cast<pid_t>(g_child), signal);
    while (waitpid(static_cast<pid_t>(g_child), nullptr, 0) < 0 && errno == EINTR) {
    }
  }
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

// While a file is being named its name is not registered yet: the signal
// waits for NamingDone, which registers it and then ends the tool.
extern "C" void EndOnSignal(int signal) {
  g_signal.store(signal);
  if (g_naming.load() != 0) return;
  CleanUpAndEnd(signal);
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

bool HoldSignalsWhileNaming() {
  g_naming.store(1);
  if (g_signal.load() == 0) return true;
  // A handler is already under way on another thread and will end the
  // tool: no name must appear that it cannot know.
  g_naming.store(0);
  return false;
}

void NamingDone(const char* path) {
  if (path != nullptr) SetFileToRemoveOnSignal(path);
  g_naming.store(0);
  const int signal = g_signal.load();
  if (signal != 0) CleanUpAndEnd(signal);
}

void SetChildToKillOnSignal(long pid) { g_child = pid; }

void ForgetParentsCleanUp() {
  g_hasFile = 0;
  g_child = 0;
}

}  // namespace common
