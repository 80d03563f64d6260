/*
 * Runs work in a forked child under limits on memory and time, and turns the way it ended into a
 * ChildOutcome. The child sends text lines through ChildReport into a pipe; the parent gathers
 * them in ReadReport until the pipe closes or the time is up, reaps the child, and only then
 * parses them with RecordLines. The forking half is compiled for systems other than Windows, while
 * the line format, the parsing of limits and the wording of endings serve both.
 */
#include "tools/common/contained_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "tools/common/child_report_lines.h"
#include "tools/common/signal_cleanup.h"
#include "tools/common/text.h"

#if defined(_WIN32)
#include <io.h>
#include <process.h>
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

namespace common {

const char kCrashedSignalPrefix[] = "crashed signal ";
const char kCrashedExceptionPrefix[] = "crashed exception ";
const char kPeakPrefix[] = "peak ";

namespace {

// ChildReport writes these and Record reads them back, so both sides must share the same
// constants.
constexpr char kExportingLine[] = "exporting";
constexpr char kSummaryPrefix[] = "summary ";
constexpr char kTimingsPrefix[] = "timings ";
constexpr char kFinishedPrefix[] = "finished ";
constexpr char kMergeCommandPrefix[] = "merge ";

// Searching backwards from position 0 tests only the start of the line.
bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// Lines of an unknown kind are ignored, and a later line of the same kind replaces the earlier
// one.
void Record(ChildOutcome& outcome, const std::string& line) {
  if (line == kExportingLine) outcome.exporting = true;
  // sizeof counts the closing NUL: it is 9 for the 8 characters of "summary ".
  if (StartsWith(line, kSummaryPrefix)) outcome.summary = line.substr(sizeof kSummaryPrefix - 1);
  if (StartsWith(line, kTimingsPrefix)) outcome.timings = line.substr(sizeof kTimingsPrefix - 1);
  if (StartsWith(line, kMergeCommandPrefix)) {
    outcome.mergeCommand = line.substr(sizeof kMergeCommandPrefix - 1);
  }
  if (StartsWith(line, kFinishedPrefix)) {
    outcome.finished = true;
    outcome.writtenBytes = std::strtoull(line.c_str() + sizeof kFinishedPrefix - 1, nullptr, 10);
  }
  if (StartsWith(line, kPeakPrefix)) {
    outcome.peakBytes = std::strtoull(line.c_str() + sizeof kPeakPrefix - 1, nullptr, 10);
  }
  if (StartsWith(line, kCrashedSignalPrefix)) {
    outcome.signal = std::atoi(line.c_str() + sizeof kCrashedSignalPrefix - 1);
  }
  if (StartsWith(line, kCrashedExceptionPrefix)) {
    outcome.exception = static_cast<uint32_t>(
        std::strtoul(line.c_str() + sizeof kCrashedExceptionPrefix - 1, nullptr, 16));
  }
}

}  // namespace

// Text after the last line feed is dropped, so a line cut short by the child's death is not taken
// for a whole one.
void RecordLines(ChildOutcome& outcome, const std::string& received) {
  size_t start = 0;
  for (size_t end; (end = received.find('\n', start)) != std::string::npos; start = end + 1) {
    Record(outcome, received.substr(start, end - start));
  }
}

void WriteAll(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
#if defined(_WIN32)
    const int n = _write(fd, text.data() + sent, static_cast<unsigned>(text.size() - sent));
#else
    const ssize_t n = write(fd, text.data() + sent, text.size() - sent);
#endif
    // One call may send only part of the text, so the loop goes on from `sent`; an interrupted
    // call is repeated, and other failures drop the rest without a word to the caller.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// _exit runs no exit handlers and flushes no streams, work that might need the memory that has
// just run out.
void EndOutOfMemory() { _exit(kOutOfMemoryStatus); }

void ChildReport::Exporting() { Send(kExportingLine); }

void ChildReport::Summary(const std::string& text) { Send(kSummaryPrefix + text); }

void ChildReport::Timings(const std::string& text) { Send(kTimingsPrefix + text); }

void ChildReport::MergeCommand(const std::string& text) { Send(kMergeCommandPrefix + text); }

void ChildReport::Finished(uint64_t bytes) { Send(kFinishedPrefix + std::to_string(bytes)); }

// The line feed ends the record, so `line` must hold none itself: RecordLines would read what
// follows as a separate line.
void ChildReport::Send(const std::string& line) { WriteAll(fd_, line + "\n"); }

#if !defined(_WIN32)
namespace {

// AddressSanitizer reserves terabytes of address space up front, so a limit
// on it would stop the sanitizer build from allocating anything.
void LimitMemory(uint64_t bytes) {
#if !defined(KESTROVE_ADDRESS_SANITIZER)
  // Zero means no limit.
  if (bytes == 0) return;
  rlimit limit{};
  // Kept below RLIM_INFINITY, which would lift the limit instead of setting a large one.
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
  // The kernel signals only a death that comes after prctl; a changed parent pid reveals an
  // earlier one.
  if (getppid() != parent) _exit(1);  // it died before the call
#else
  (void)parent;
#endif
}

// Ends in _exit and never returns, so that the child runs neither the rest of the parent's code
// nor its exit handlers. The limit and the handler are set before the work starts, to cover all
// its allocations.
[[noreturn]] void RunChild(const ChildLimits& limits, const ChildOutput& output,
                           const ChildWork& work, int reportFd) {
  LimitMemory(limits.maxMemoryBytes);
  std::set_new_handler(EndOutOfMemory);
  ChildReport report(reportFd);
  // Stays as it is when a bad_alloc escapes the work, so that case is reported as out of memory
  // too.
  int code = kOutOfMemoryStatus;
  try {
    code = work(report, output);
  } catch (const std::bad_alloc&) {
  }
  // _exit flushes nothing, so output still buffered by the work would be lost.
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
    // What is left is cut to whole milliseconds, so less than one counts as time up.
    if (left <= 0) return false;
    pollfd watched{fd, POLLIN, 0};
    // poll takes an int of milliseconds, about 24.8 days at most; a longer wait goes round the
    // loop again.
    const int ready = poll(&watched, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    // A timeout or an interrupting signal: go round and measure the remaining time anew.
    if (ready <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<size_t>(n));
    // Zero bytes is the end of the pipe, when no process holds its writing end open.
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return true;
  }
}

}  // namespace

uint64_t HalfOfPhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // Zero for an unknown size, which LimitMemory takes as no limit.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2;
}

// A forked child goes on with the parent's memory and open files, so this and the next three
// functions have nothing to hand over.
void TakeChildArguments(int& /*argc*/, char** /*argv*/) {}

bool KeepStandardInputForChild(std::string& /*error*/) { return true; }

const std::string& ContainedChildTask() {
  static const std::string none;
  return none;
}

const std::string& ContainedChildOutputName() {
  static const std::string none;
  return none;
}

ChildOutcome RunInChild(const std::string& /*task*/, const ChildLimits& limits,
                        const ChildOutput& output, const ChildWork& work) {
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
    ForgetParentsCleanUp();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    close(fds[0]);
    RunChild(limits, output, work, fds[1]);
  }
  if (pid > 0) SetChildToKillOnSignal(pid);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  // The parent's own copy of the writing end must go, or ReadReport would never see the end of the
  // pipe and each run would last until its timeout.
  close(fds[1]);
  if (pid < 0) {
    outcome.error = std::strerror(errno);
    close(fds[0]);
    return outcome;
  }
  std::string received;
  const bool inTime = ReadReport(fds[0], limits.timeoutSeconds, received);
  // Killed before the wait below, which has no time limit of its own.
  if (!inTime) kill(pid, SIGKILL);
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Once reaped, the pid may be given to another process, so it must no longer be the one to kill
  // on a signal.
  SetChildToKillOnSignal(0);
  // Done after a timeout or a crash as well, so that the outcome keeps what the child reported
  // before its end.
  RecordLines(outcome, received);

  using Ending = ChildOutcome::Ending;
  // Tested first: the SIGKILL sent above would otherwise read as running out of memory.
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

namespace {

// `text` as a number wholly, finite, within [least, most].
bool ParseWithin(const std::string& text, double least, double most, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // strtod must stop at the end of the text, so "5s" is refused; NaN fails both comparisons.
  return !text.empty() && end != text.c_str() && *end == '\0' && value >= least && value <= most;
}

}  // namespace

// On failure `limits` keeps its earlier value and `error` names the range; ParseMaxMemory does the
// same.
bool ParseTimeout(const std::string& text, ChildLimits& limits, std::string& error) {
  double seconds = 0;
  if (ParseWithin(text, kLeastTimeoutSeconds, kMostTimeoutSeconds, seconds)) {
    limits.timeoutSeconds = seconds;
    return true;
  }
  error = "--timeout takes seconds from " + Number(kLeastTimeoutSeconds) + " to " +
          Number(kMostTimeoutSeconds, 10) + " (a year), not " + text;
  return false;
}

bool ParseMaxMemory(const std::string& text, ChildLimits& limits, std::string& error) {
  double megabytes = 0;
  if (ParseWithin(text, kLeastMemoryMB, kMostMemoryMB, megabytes)) {
    // 2^64 bytes itself does not fit: the top of the range is the largest
    // count there is.
    const double bytes = megabytes * 1048576;
    // Converting a double of 2^64 or more to uint64_t is undefined, and the literal here rounds to
    // 2^64. An ordinary 512 becomes 536870912 bytes.
    limits.maxMemoryBytes = bytes >= 18446744073709551615.0 ? UINT64_MAX : uint64_t(bytes);
    return true;
  }
  error = "--max-memory takes MB from " + Number(kLeastMemoryMB) + " to " +
          Number(kMostMemoryMB, 20) + " (the address space), not " + text;
  return false;
}

std::string DescribeEnding(const ChildOutcome& outcome, const ChildLimits& limits,
                           const std::string& who) {
  switch (outcome.ending) {
    case ChildOutcome::Ending::kCrashed: {
      // The signal takes precedence; the exception code is shown only when no signal was recorded.
      if (outcome.signal != 0 || outcome.exception == 0)
        return who + " crashed (signal " + std::to_string(outcome.signal) + ")";
      char code[16];
      std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(outcome.exception));
      return who + " crashed (exception " + code + ")";
    }
    case ChildOutcome::Ending::kTimedOut:
      return who + " ran out of time (" + Number(limits.timeoutSeconds) + " s; see --timeout)";
    case ChildOutcome::Ending::kOutOfMemory:
      // Shifting by 20 bits turns bytes back into whole MB, rounded down: 536870912 gives 512.
      return who + " ran out of memory (" + std::to_string(limits.maxMemoryBytes >> 20) +
             " MB; see --max-memory)";
    case ChildOutcome::Ending::kNotStarted:
      return "cannot start " + who + ": " + outcome.error;
    case ChildOutcome::Ending::kExited:
      break;
  }
  return who + " exited with " + std::to_string(outcome.exitCode);
}

}  // namespace common
