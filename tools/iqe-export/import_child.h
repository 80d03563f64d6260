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

// What the work reports to the parent while it runs, down a pipe.
class ChildReport {
 public:
  explicit ChildReport(int fd) : fd_(fd) {}
  // The work moves from importing to exporting.
  void Exporting();
  // The line the parent prints once the file is in place.
  void Summary(const std::string& text);
  // Where the time went, for --timings.
  void Timings(const std::string& text);

 private:
  void Send(const std::string& line);
  int fd_ = -1;
};

struct ChildOutcome {
  enum class Ending { kExited, kCrashed, kTimedOut, kOutOfMemory, kNotStarted };
  Ending ending = Ending::kNotStarted;
  int exitCode = 0;        // kExited
  int signal = 0;          // kCrashed
  uint32_t exception = 0;  // kCrashed on Windows by an exception no signal stands for
  bool exporting = false;
  std::string summary;
  std::string timings;
  std::string error;  // kNotStarted: why
};

// Where the work writes its document: the temporary file (-1 where the work
// writes its own files or none) and its name for messages.
struct ChildOutput {
  int descriptor = -1;
  std::string shownName;
};

using ChildWork = std::function<int(ChildReport&, const ChildOutput&)>;

// Runs `work` in a child within the limits and answers how it ended.  On
// Windows, which has no fork, the child is this program started again with
// a hidden first argument; there the call runs `work` and ends the process.
ChildOutcome RunInChild(const ChildLimits& limits, const ChildOutput& output,
                        const ChildWork& work);

// Called first by main: keeps the arguments for starting the child, and takes
// the hidden one off in a child so started.
void TakeChildArguments(int& argc, char** argv);

// True in such a child, which writes into its parent's temporary file rather
// than open one of its own.
bool IsImportChild();

// False with the reason when `path` is not a regular file that exists: a
// FIFO would block the importer for ever, a device could feed it without end.
bool IsReadableModelFile(const std::string& path, std::string& reason);

// "the importer crashed (signal 11)" and the like, for an outcome that is not
// an exit.
std::string DescribeFailure(const ChildOutcome& outcome, const ChildLimits& limits);

}  // namespace iqe_export
