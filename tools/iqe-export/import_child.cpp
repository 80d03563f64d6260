#include "tools/iqe-export/import_child.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "tools/common/signal_cleanup.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <poll.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define KESTROVE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROVE_ADDRESS_SANITIZER 1
#endif
#endif

namespace iqe_export {
namespace {

constexpr char kExportingLine[] = "exporting";
constexpr char kSummaryPrefix[] = "summary ";
constexpr char kTimingsPrefix[] = "timings ";

void Record(ChildOutcome& outcome, const std::string& line) {
  if (line == kExportingLine) outcome.exporting = true;
  if (line.rfind(kSummaryPrefix, 0) == 0) outcome.summary = line.substr(sizeof kSummaryPrefix - 1);
  if (line.rfind(kTimingsPrefix, 0) == 0) outcome.timings = line.substr(sizeof kTimingsPrefix - 1);
}

#if !defined(_WIN32)

void RecordLines(ChildOutcome& outcome, const std::string& received) {
  size_t start = 0;
  for (size_t end; (end = received.find('\n', start)) != std::string::npos; start = end + 1) {
    Record(outcome, received.substr(start, end - start));
  }
}

// The child's exit status for memory that ran out; no exit code of the tool.
constexpr int kOutOfMemoryStatus = 99;

// Called by operator new when the limit is reached: the child ends here
// rather than unwind through loaders that catch every exception and carry on.
void EndOutOfMemory() { _exit(kOutOfMemoryStatus); }

// AddressSanitizer reserves terabytes of address space up front, so a limit
// on it would stop the sanitizer build from allocating anything.
void LimitMemory(uint64_t bytes) {
#if !defined(KESTROVE_ADDRESS_SANITIZER)
  if (bytes == 0) return;
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max =
      static_cast<rlim_t>(std::min<uint64_t>(bytes, static_cast<uint64_t>(RLIM_INFINITY - 1)));
  setrlimit(RLIMIT_AS, &limit);
#else
  (void)bytes;
#endif
}

// A parent killed outright (SIGKILL) cannot end its child; the kernel does.
void EndWithParent(pid_t parent) {
#if defined(__linux__)
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);  // it died before the call
#else
  (void)parent;
#endif
}

[[noreturn]] void RunChild(const ChildLimits& limits, const std::function<int(ChildReport&)>& work,
                           int reportFd) {
  LimitMemory(limits.maxMemoryBytes);
  std::set_new_handler(EndOutOfMemory);
  ChildReport report(reportFd);
  int code = kOutOfMemoryStatus;
  try {
    code = work(report);
  } catch (const std::bad_alloc&) {
  }
  std::fflush(nullptr);
  _exit(code);
}

// Reads the child's report until it closes its end (it exited) or the time
// is up.  False when the time ran out.
bool ReadReport(int fd, double timeoutSeconds, std::string& received) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(timeoutSeconds, 0.0)));
  char buffer[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd watched{fd, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (ready <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<size_t>(n));
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return true;
  }
}

#endif

}  // namespace

void ChildReport::Exporting() { Send(kExportingLine); }

void ChildReport::Summary(const std::string& text) { Send(kSummaryPrefix + text); }

void ChildReport::Timings(const std::string& text) { Send(kTimingsPrefix + text); }

void ChildReport::Send(const std::string& line) {
  if (outcome_ != nullptr) return Record(*outcome_, line);
#if !defined(_WIN32)
  const std::string text = line + "\n";
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = write(fd_, text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
#endif
}

#if defined(_WIN32)

uint64_t HalfOfPhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys / 2 : 0;
}

ChildOutcome RunInChild(const ChildLimits& /*limits*/,
                        const std::function<int(ChildReport&)>& work) {
  ChildOutcome outcome;
  ChildReport report(outcome);
  try {
    outcome.exitCode = work(report);
    outcome.ending = ChildOutcome::Ending::kExited;
  } catch (const std::bad_alloc&) {
    outcome.ending = ChildOutcome::Ending::kOutOfMemory;
  }
  return outcome;
}

#else

uint64_t HalfOfPhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2;
}

ChildOutcome RunInChild(const ChildLimits& limits, const std::function<int(ChildReport&)>& work) {
  ChildOutcome outcome;
  int fds[2];
  if (pipe(fds) != 0) {
    outcome.error = std::strerror(errno);
    return outcome;
  }
  std::fflush(nullptr);  // or the child would print the parent's buffered text again
  // Held back until the parent knows the child's pid, so that SIGINT or
  // SIGTERM cannot end the parent and leave the child running.
  sigset_t endings, previous;
  sigemptyset(&endings);
  sigaddset(&endings, SIGINT);
  sigaddset(&endings, SIGTERM);
  sigprocmask(SIG_BLOCK, &endings, &previous);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    EndWithParent(parent);
    common::RestoreDefaultSignals();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    close(fds[0]);
    RunChild(limits, work, fds[1]);
  }
  if (pid > 0) common::SetChildToKillOnSignal(pid);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  close(fds[1]);
  if (pid < 0) {
    outcome.error = std::strerror(errno);
    close(fds[0]);
    return outcome;
  }
  std::string received;
  const bool inTime = ReadReport(fds[0], limits.timeoutSeconds, received);
  if (!inTime) kill(pid, SIGKILL);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  common::SetChildToKillOnSignal(0);
  RecordLines(outcome, received);

  using Ending = ChildOutcome::Ending;
  if (!inTime) {
    outcome.ending = Ending::kTimedOut;
  } else if (WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
    outcome.ending =
        outcome.exitCode == kOutOfMemoryStatus ? Ending::kOutOfMemory : Ending::kExited;
  } else {
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // Nobody here sent SIGKILL: the kernel's out-of-memory killer did.
    outcome.ending = outcome.signal == SIGKILL ? Ending::kOutOfMemory : Ending::kCrashed;
  }
  return outcome;
}

#endif

bool IsReadableModelFile(const std::string& path, std::string& reason) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  switch (info.st_mode & S_IFMT) {
    case S_IFREG:
#if !defined(_WIN32)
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
    default:
      reason = "not a regular file";
      return false;
  }
}

std::string DescribeFailure(const ChildOutcome& outcome, const ChildLimits& limits) {
  const std::string who = outcome.exporting ? "the export" : "the importer";
  switch (outcome.ending) {
    case ChildOutcome::Ending::kCrashed:
      return who + " crashed (signal " + std::to_string(outcome.signal) + ")";
    case ChildOutcome::Ending::kTimedOut: {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", limits.timeoutSeconds);
      return who + " ran out of time (" + seconds + " s; see --timeout)";
    }
    case ChildOutcome::Ending::kOutOfMemory:
      return who + " ran out of memory (" + std::to_string(limits.maxMemoryBytes >> 20) +
             " MB; see --max-memory)";
    case ChildOutcome::Ending::kNotStarted:
      return "cannot start the import: " + outcome.error;
    case ChildOutcome::Ending::kExited:
      break;
  }
  return who + " exited with " + std::to_string(outcome.exitCode);
}

}  // namespace iqe_export
