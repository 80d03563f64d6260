// Runs work that reads untrusted files (an import, an export, a drawing) in
// a child process within a time and a memory limit, so that a loader that
// crashes, hangs or eats all memory ends only the child.  The parent keeps
// everything that must outlive a failure: the temporary file and the terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace common {

// The range --timeout and --max-memory accept: a time below a millisecond
// would end every child at once, one above a year is no limit anyone means,
// and a memory limit must fit the address space it limits (and, in bytes,
// the unsigned 64-bit count the child's limit is set from).
constexpr double kLeastTimeoutSeconds = 0.001;
constexpr double kMostTimeoutSeconds = 365.0 * 24 * 3600;
constexpr double kLeastMemoryMB = 1;
constexpr double kMostMemoryMB = sizeof(void*) >= 8 ? 17592186044416.0 : 4096.0;  // 2^64 or 2^32 B
constexpr double kDefaultTimeoutSeconds = 120;

struct ChildLimits {
  double timeoutSeconds = kDefaultTimeoutSeconds;
  uint64_t maxMemoryBytes = 0;  // 0: no limit
};

// Reads a --timeout value (seconds) into `limits`; false with "--timeout
// takes seconds from 0.001 to 31536000 (a year), not TEXT" in `error`.
bool ParseTimeout(const std::string& text, ChildLimits& limits, std::string& error);

// Reads a --max-memory value (MB) into `limits`; false with the range in
// `error`.
bool ParseMaxMemory(const std::string& text, ChildLimits& limits, std::string& error);

// Half of the machine's physical memory, the default memory limit.
uint64_t HalfOfPhysicalMemory();

struct ChildOutcome;

// What the work reports to the parent while it runs: down a pipe from a
// child, or straight into the outcome where the work runs in this process.
class ChildReport {
 public:
  explicit ChildReport(int fd) : fd_(fd) {}
  explicit ChildReport(ChildOutcome& outcome) : outcome_(&outcome) {}
  // The work moves from importing to exporting.
  void Exporting();
  // The line the parent prints once the file is in place.
  void Summary(const std::string& text);
  // The work is done and wrote `bytes` in all.  Sent last: a child that
  // ends without it (a library calling exit(0) mid-import) did not finish,
  // whatever its exit code says.
  void Finished(uint64_t bytes);
  // Where the time went, for --timings.
  void Timings(const std::string& text);
  // The compiler command that keeps the animation's name and rate, printed
  // once the file is in place.
  void MergeCommand(const std::string& text);

 private:
  void Send(const std::string& line);
  int fd_ = -1;
  ChildOutcome* outcome_ = nullptr;
};

struct ChildOutcome {
  enum class Ending { kExited, kCrashed, kTimedOut, kOutOfMemory, kNotStarted };
  Ending ending = Ending::kNotStarted;
  int exitCode = 0;  // kExited
  int signal = 0;    // kCrashed
  bool exporting = false;
  bool finished = false;
  uint64_t writtenBytes = 0;  // finished: what the work says it wrote
  std::string summary;
  std::string timings;
  std::string mergeCommand;
  std::string error;  // kNotStarted: why
};

// Runs `work` within the limits and answers how it ended.  Where there is no
// fork (Windows), runs it in this process without limits.
ChildOutcome RunInChild(const ChildLimits& limits, const std::function<int(ChildReport&)>& work);

// "SUBJECT crashed (signal 11)", "SUBJECT ran out of time (5 s; see
// --timeout)" and the like, for an outcome that is not an exit.
std::string DescribeEnding(const ChildOutcome& outcome, const ChildLimits& limits,
                           const std::string& subject);

}  // namespace common
