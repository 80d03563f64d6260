// Preloaded into a tool by the tests: the signal KESTROVE_SIGNAL_WHILE_NAMING
// gives (a number) arrives while the tool's temporary file gets its name,
// the name already made and the call not yet returned, as a signal sent to a
// batch's process group may arrive.  Both ways of naming the file are
// covered: the link of an unnamed file and an exclusive create.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool IsTemporary(const char* path) { return std::strstr(path, ".partial") != nullptr; }

// To this process, or with KESTROVE_SIGNAL_GROUP to its whole process
// group, as a terminal's ^C or a batch's supervisor sends it.
void SignalNow() {
  const char* number = std::getenv("KESTROVE_SIGNAL_WHILE_NAMING");
  if (number == nullptr) return;
  kill(std::getenv("KESTROVE_SIGNAL_GROUP") != nullptr ? 0 : getpid(), std::atoi(number));
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using Open = int (*)(const char*, int, ...);

// As the C library's open reads its third argument.
bool TakesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

int OpenAndSignal(const char* name, const char* path, int flags, mode_t mode) {
  const int fd = Next<Open>(name)(path, flags, mode);
  if (fd >= 0 && (flags & O_EXCL) != 0 && IsTemporary(path)) SignalNow();
  return fd;
}

}  // namespace

extern "C" {

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  using Linkat = int (*)(int, const char*, int, const char*, int);
  const int linked = Next<Linkat>("linkat")(fromFolder, from, toFolder, to, flags);
  if (linked == 0 && IsTemporary(to)) SignalNow();
  return linked;
}

int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = TakesMode(flags) ? static_cast<mode_t>(va_arg(rest, int)) : 0;
  va_end(rest);
  return OpenAndSignal("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = TakesMode(flags) ? static_cast<mode_t>(va_arg(rest, int)) : 0;
  va_end(rest);
  return OpenAndSignal("open64", path, flags, mode);
}

}  // extern "C"
