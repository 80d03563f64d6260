#include "tools/iqe-export/import_child.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "tools/common/paths.h"
#include "tools/common/signal_cleanup.h"
#include "tools/common/text.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <vector>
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
constexpr char kSignalPrefix[] = "crashed signal ";
constexpr char kExceptionPrefix[] = "crashed exception ";

void Record(ChildOutcome& outcome, const std::string& line) {
  if (line == kExportingLine) outcome.exporting = true;
  if (line.rfind(kSummaryPrefix, 0) == 0) outcome.summary = line.substr(sizeof kSummaryPrefix - 1);
  if (line.rfind(kTimingsPrefix, 0) == 0) outcome.timings = line.substr(sizeof kTimingsPrefix - 1);
  if (line.rfind(kSignalPrefix, 0) == 0) {
    outcome.signal = std::atoi(line.c_str() + sizeof kSignalPrefix - 1);
  }
  if (line.rfind(kExceptionPrefix, 0) == 0) {
    outcome.exception = static_cast<uint32_t>(
        std::strtoul(line.c_str() + sizeof kExceptionPrefix - 1, nullptr, 16));
  }
}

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

// Writes all of `text` to `fd`, as a child's report goes to its parent.
void WriteAll(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
#if defined(_WIN32)
    const int n = _write(fd, text.data() + sent, static_cast<unsigned>(text.size() - sent));
#else
    const ssize_t n = write(fd, text.data() + sent, text.size() - sent);
#endif
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

#if !defined(_WIN32)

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

[[noreturn]] void RunChild(const ChildLimits& limits, const ChildOutput& output,
                           const ChildWork& work, int reportFd) {
  LimitMemory(limits.maxMemoryBytes);
  std::set_new_handler(EndOutOfMemory);
  ChildReport report(reportFd);
  int code = kOutOfMemoryStatus;
  try {
    code = work(report, output);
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

void ChildReport::Send(const std::string& line) { WriteAll(fd_, line + "\n"); }

#if defined(_WIN32)

uint64_t HalfOfPhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys / 2 : 0;
}

namespace {

// The child's exit status after it reported a crash down the pipe.
constexpr int kCrashedStatus = 98;
// The first argument of a child, followed by the handles of the report pipe,
// the go-ahead pipe and the temporary file (0: none), and the file's shown
// name.
constexpr char kChildArgument[] = "--kestrove-import-child";
constexpr int kChildArgumentCount = 5;

struct ChildRole {
  bool active = false;
  HANDLE report = nullptr;
  HANDLE goAhead = nullptr;
  HANDLE output = nullptr;
  std::string shownName;
};
ChildRole g_role;
std::vector<std::string> g_arguments;  // the tool's, for its child
int g_reportFd = -1;                   // the child's end of the report pipe

std::string WindowsError() { return "Windows error " + std::to_string(GetLastError()); }

std::string HandleText(HANDLE handle) {
  return std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

HANDLE HandleFrom(const char* text) {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(text, nullptr, 10)));
}

std::string ThisProgram() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

std::string ChildCommandLine(const std::string& program, HANDLE report, HANDLE goAhead,
                             HANDLE output, const std::string& shownName) {
  std::string line = common::WindowsArgument(program) + " " + kChildArgument + " " +
                     HandleText(report) + " " + HandleText(goAhead) + " " + HandleText(output) +
                     " " + common::WindowsArgument(shownName);
  for (const std::string& argument : g_arguments) line += " " + common::WindowsArgument(argument);
  return line;
}

void ReportCrash(const std::string& line) {
  if (g_reportFd >= 0) WriteAll(g_reportFd, line + "\n");
  TerminateProcess(GetCurrentProcess(), kCrashedStatus);
}

extern "C" void ReportSignal(int signal) { ReportCrash(kSignalPrefix + std::to_string(signal)); }

// The C runtime's signal for an exception where it has one, as on Linux.
int SignalFor(DWORD exception) {
  switch (exception) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_IN_PAGE_ERROR:
      return SIGSEGV;
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
      return SIGILL;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
      return SIGFPE;
    default:
      return 0;
  }
}

LONG WINAPI ReportException(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  const int signal = SignalFor(code);
  if (signal != 0) {
    ReportCrash(kSignalPrefix + std::to_string(signal));
  } else {
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(code));
    ReportCrash(kExceptionPrefix + std::string(text));
  }
  return EXCEPTION_EXECUTE_HANDLER;
}

// A crash ends the child with a line to the parent, never with a dialog or
// a debugger waiting for a user.
void ReportCrashesToParent() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(ReportException);
  for (const int signal : {SIGSEGV, SIGILL, SIGFPE, SIGABRT}) std::signal(signal, ReportSignal);
}

// The tool sends one byte once the child is in its job.  A tool that ended
// before that leaves the pipe without a writer, and the child ends too,
// having done nothing.
void WaitForGoAhead() {
  char go = 0;
  DWORD got = 0;
  if (!ReadFile(g_role.goAhead, &go, 1, &got, nullptr) || got != 1) _exit(1);
  CloseHandle(g_role.goAhead);
}

[[noreturn]] void RunAsChild(const ChildWork& work) {
  WaitForGoAhead();
  g_reportFd = _open_osfhandle(reinterpret_cast<intptr_t>(g_role.report), _O_WRONLY | _O_BINARY);
  ReportCrashesToParent();
  std::set_new_handler(EndOutOfMemory);
  ChildOutput output;
  output.shownName = g_role.shownName;
  if (g_role.output != nullptr) {
    output.descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(g_role.output), _O_RDWR | _O_BINARY);
  }
  ChildReport report(g_reportFd);
  int code = kOutOfMemoryStatus;
  try {
    code = work(report, output);
  } catch (const std::bad_alloc&) {
  }
  std::fflush(nullptr);
  _exit(code);
}

uint64_t PrivateBytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return 0;
  }
  return counters.PrivateUsage;
}

void ReadAvailable(HANDLE pipe, std::string& received) {
  char buffer[4096];
  DWORD available = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) || got == 0) return;
    received.append(buffer, got);
  }
}

// Ends with the tool: closing the last handle of the job ends every process
// in it, however the tool itself ends.  Windows enforces the memory limit;
// Wine accepts it and does not, so the parent also watches the child.
HANDLE CreateChildJob(const ChildLimits& limits) {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (limits.maxMemoryBytes != 0) {
    info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    info.ProcessMemoryLimit = static_cast<SIZE_T>(
        std::min<uint64_t>(limits.maxMemoryBytes, std::numeric_limits<SIZE_T>::max()));
  }
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

// The child shares the tool's standard handles.
void ShareStandardHandles(STARTUPINFOA& startup) {
  startup.dwFlags |= STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
      SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
  }
}

enum class Watch { kExited, kTimedOut, kOverMemory };

// Waits for the child, reading its report, until it exits, the time is up or
// it holds more memory than the limit; ends it in the last two cases.
Watch WatchChild(HANDLE process, HANDLE job, HANDLE pipe, const ChildLimits& limits,
                 std::string& received) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(limits.timeoutSeconds, 0.0)));
  Watch watch = Watch::kExited;
  for (;;) {
    ReadAvailable(pipe, received);
    if (WaitForSingleObject(process, 10) == WAIT_OBJECT_0) break;
    if (Clock::now() >= deadline) {
      watch = Watch::kTimedOut;
    } else if (limits.maxMemoryBytes != 0 && PrivateBytes(process) > limits.maxMemoryBytes) {
      watch = Watch::kOverMemory;
    } else {
      continue;
    }
    TerminateJobObject(job, 1);
    WaitForSingleObject(process, INFINITE);
    break;
  }
  ReadAvailable(pipe, received);
  return watch;
}

ChildOutcome OutcomeOf(Watch watch, DWORD status, const std::string& received) {
  ChildOutcome outcome;
  RecordLines(outcome, received);
  using Ending = ChildOutcome::Ending;
  if (watch == Watch::kTimedOut) {
    outcome.ending = Ending::kTimedOut;
  } else if (watch == Watch::kOverMemory || status == kOutOfMemoryStatus) {
    outcome.ending = Ending::kOutOfMemory;
  } else if (status == kCrashedStatus) {
    outcome.ending = Ending::kCrashed;
  } else if ((status & 0xC0000000u) == 0xC0000000u) {
    // An exception that gave the child no chance to report it, such as a
    // stack overflow.
    outcome.ending = Ending::kCrashed;
    outcome.exception = status;
  } else {
    outcome.ending = Ending::kExited;
    outcome.exitCode = static_cast<int>(status);
  }
  return outcome;
}

// Handles the child inherits, closed in the tool once the child has them.
struct Inherited {
  HANDLE reportRead = nullptr;
  HANDLE reportWrite = nullptr;
  HANDLE goAheadRead = nullptr;
  HANDLE goAheadWrite = nullptr;
  HANDLE output = nullptr;
  ~Inherited() {
    for (HANDLE handle : {reportRead, reportWrite, goAheadRead, goAheadWrite, output}) {
      if (handle != nullptr) CloseHandle(handle);
    }
  }
};

bool MakeInheritedHandles(const ChildOutput& output, Inherited& handles) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&handles.reportRead, &handles.reportWrite, &inherit, 0)) return false;
  SetHandleInformation(handles.reportRead, HANDLE_FLAG_INHERIT, 0);
  if (!CreatePipe(&handles.goAheadRead, &handles.goAheadWrite, &inherit, 0)) return false;
  SetHandleInformation(handles.goAheadWrite, HANDLE_FLAG_INHERIT, 0);
  if (output.descriptor < 0) return true;
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(output.descriptor));
  return DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &handles.output, 0, TRUE,
                         DUPLICATE_SAME_ACCESS) != 0;
}

}  // namespace

void TakeChildArguments(int& argc, char** argv) {
  if (argc > kChildArgumentCount && std::strcmp(argv[1], kChildArgument) == 0) {
    g_role.active = true;
    g_role.report = HandleFrom(argv[2]);
    g_role.goAhead = HandleFrom(argv[3]);
    g_role.output = HandleFrom(argv[4]);
    g_role.shownName = argv[5];
    for (int i = kChildArgumentCount + 1; i <= argc; ++i) argv[i - kChildArgumentCount] = argv[i];
    argc -= kChildArgumentCount;
  }
  g_arguments.assign(argv + 1, argv + argc);
}

bool IsImportChild() { return g_role.active; }

ChildOutcome RunInChild(const ChildLimits& limits, const ChildOutput& output,
                        const ChildWork& work) {
  if (g_role.active) RunAsChild(work);
  ChildOutcome failed;
  Inherited handles;
  if (!MakeInheritedHandles(output, handles)) {
    failed.error = WindowsError();
    return failed;
  }
  const HANDLE job = CreateChildJob(limits);
  if (job == nullptr) {
    failed.error = WindowsError();
    return failed;
  }
  const std::string program = ThisProgram();
  std::string commandLine = ChildCommandLine(program, handles.reportWrite, handles.goAheadRead,
                                             handles.output, output.shownName);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  ShareStandardHandles(startup);
  PROCESS_INFORMATION child{};
  std::fflush(nullptr);
  // The child waits for the go-ahead before it reads anything, so that no
  // import runs outside the job's limits.
  if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &child)) {
    failed.error = WindowsError();
    CloseHandle(job);
    return failed;
  }
  CloseHandle(handles.reportWrite);
  handles.reportWrite = nullptr;
  if (!AssignProcessToJobObject(job, child.hProcess)) {
    failed.error = WindowsError();
    TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    CloseHandle(job);
    return failed;
  }
  CloseHandle(child.hThread);
  const char go = 1;
  DWORD sent = 0;
  WriteFile(handles.goAheadWrite, &go, 1, &sent, nullptr);
  std::string received;
  const Watch watch = WatchChild(child.hProcess, job, handles.reportRead, limits, received);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  CloseHandle(job);
  return OutcomeOf(watch, status, received);
}
#else

uint64_t HalfOfPhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2;
}

void TakeChildArguments(int& /*argc*/, char** /*argv*/) {}

bool IsImportChild() { return false; }

ChildOutcome RunInChild(const ChildLimits& limits, const ChildOutput& output,
                        const ChildWork& work) {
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
    RunChild(limits, output, work, fds[1]);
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
  if (common::IsWindowsDevice(path)) {
    reason = "not a regular file (a device)";
    return false;
  }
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
    case ChildOutcome::Ending::kCrashed: {
      if (outcome.signal != 0)
        return who + " crashed (signal " + std::to_string(outcome.signal) + ")";
      char code[16];
      std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(outcome.exception));
      return who + " crashed (exception " + code + ")";
    }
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
