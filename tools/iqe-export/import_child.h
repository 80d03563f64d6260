// Runs the import and the export in a child process, so that a loader that
// crashes, hangs or eats all memory ends only the child.  The parent keeps
// everything that must outlive a failure: the temporary file and the terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace iqe_export {

struct ChildLimits {
  double timeoutSeconds = 120;
  uint64_t maxMemoryBytes = 0;  // 0: no limit
};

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
  // Where the time went, for --timings.
  void Timings(const std::string& text);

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
  std::string summary;
  std::string timings;
  std::string error;  // kNotStarted: why
};

// Runs `work` within the limits and answers how it ended.  Where there is no
// fork (Windows), runs it in this process without limits.
ChildOutcome RunInChild(const ChildLimits& limits, const std::function<int(ChildReport&)>& work);

// False with the reason when `path` is not a regular file that exists: a
// FIFO would block the importer for ever, a device could feed it without end.
bool IsReadableModelFile(const std::string& path, std::string& reason);

// "the importer crashed (signal 11)" and the like, for an outcome that is not
// an exit.
std::string DescribeFailure(const ChildOutcome& outcome, const ChildLimits& limits);

}  // namespace iqe_export
