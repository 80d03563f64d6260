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

// What the work reports to the parent while it runs, down a pipe.
class ChildReport {
 public:
  explicit ChildReport(int fd) : fd_(fd) {}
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
};

struct ChildOutcome {
  enum class Ending { kExited, kCrashed, kTimedOut, kOutOfMemory, kNotStarted };
  Ending ending = Ending::kNotStarted;
  int exitCode = 0;        // kExited
  int signal = 0;          // kCrashed
  uint32_t exception = 0;  // kCrashed on Windows by an exception no signal stands for
  bool exporting = false;
  bool finished = false;
  uint64_t writtenBytes = 0;  // finished: what the work says it wrote
  std::string summary;
  std::string timings;
  std::string mergeCommand;
  uint64_t peakBytes = 0;  // a child started anew: its largest working set, as it ended
  std::string error;       // kNotStarted: why
};

// Where the work writes: a file the parent opened (-1 where the work writes
// its own files or none) and its name for messages.  A forked child shares
// the parent's descriptor; a child started anew inherits its handle.
struct ChildOutput {
  int descriptor = -1;
  std::string shownName;
};

using ChildWork = std::function<int(ChildReport&, const ChildOutput&)>;

// Runs `work` in a child within the limits and answers how it ended.  Where
// there is no fork (Windows) the child is this program started again with a
// hidden first argument naming `task`; there, in the child, the call runs
// `work` and ends the process.  The program must reach the call for `task`
// without doing the parent's part again: ContainedChildTask() says which.
ChildOutcome RunInChild(const std::string& task, const ChildLimits& limits,
                        const ChildOutput& output, const ChildWork& work);

// For a program whose child reads standard input again, called before
// anything reads it.  A child started anew (Windows) cannot read a pipe or a
// file the program has read to its end, so standard input becomes a
// temporary copy of itself, which RunInChild hands the child from its start;
// a forked child has what the program read, and nothing is done.  False with
// "cannot copy standard input ...: reason" in `error`.
bool KeepStandardInputForChild(std::string& error);

// Called first by main: keeps the arguments for starting a child on Windows,
// and takes the hidden ones off in a child so started.
void TakeChildArguments(int& argc, char** argv);

// The task of a child started anew (Windows), empty in the program itself
// and in a forked child, which never runs main again.
const std::string& ContainedChildTask();

// The shown name of the file a child started anew writes into, by which a
// program that runs several such children knows whose child it is; empty
// elsewhere.
const std::string& ContainedChildOutputName();

#if defined(_WIN32)
// The largest working set of this process or of any child RunInChild waited
// for, in bytes, as getrusage tells it elsewhere.  Windows keeps no figure
// for a child once it has ended, and Wine none for its job either (both
// answer 0), so each child sends its own down the pipe as it ends.
uint64_t PeakWorkingSetBytes();
#endif

// "SUBJECT crashed (signal 11)", "SUBJECT ran out of time (5 s; see
// --timeout)" and the like, for an outcome that is not an exit.
std::string DescribeEnding(const ChildOutcome& outcome, const ChildLimits& limits,
                           const std::string& subject);

}  // namespace common
