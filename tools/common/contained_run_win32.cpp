// The contained child where there is no fork: the program starts itself
// again with hidden arguments, and the child runs in a Job object that holds
// the memory limit and ends it with the program.
#include <fcntl.h>
#include <io.h>
#include <process.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "tools/common/child_report_lines.h"
#include "tools/common/contained_run.h"
#include "tools/common/native_path.h"
#include "tools/common/scratch_file.h"
#include "tools/common/text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

namespace common {

uint64_t HalfOfPhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys / 2 : 0;
}

namespace {

// The child's exit status after it reported a crash down the pipe.
constexpr int kCrashedStatus = 98;
// The first argument of a child, followed by its task, the handles of the
// report pipe, the go-ahead pipe and the output file (0: none), and the
// file's shown name.
constexpr char kChildArgument[] = "--kestrove-contained-child";
constexpr int kChildArgumentCount = 6;

struct ChildRole {
  bool active = false;
  std::string task;
  HANDLE report = nullptr;
  HANDLE goAhead = nullptr;
  HANDLE output = nullptr;
  std::string shownName;
};
ChildRole g_role;
std::vector<std::string> g_arguments;  // the tool's, for its child
int g_reportFd = -1;                   // the child's end of the report pipe
uint64_t g_childrenPeakBytes = 0;      // the largest peak a child sent
bool g_inputKept = false;              // standard input is a temporary copy of itself

std::string WindowsError() { return "Windows error " + std::to_string(GetLastError()); }

std::string HandleText(HANDLE handle) {
  return std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

HANDLE HandleFrom(const char* text) {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(text, nullptr, 10)));
}

std::string ThisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    if (length < path.size()) return Utf8(path.substr(0, length));
    path.resize(path.size() * 2);
  }
}

std::string ChildCommandLine(const std::string& program, const std::string& task, HANDLE report,
                             HANDLE goAhead, HANDLE output, const std::string& shownName) {
  std::string line = WindowsArgument(program) + " " + kChildArgument + " " + WindowsArgument(task) +
                     " " + HandleText(report) + " " + HandleText(goAhead) + " " +
                     HandleText(output) + " " + WindowsArgument(shownName);
  for (const std::string& argument : g_arguments) line += " " + WindowsArgument(argument);
  return line;
}

void ReportCrash(const std::string& line) {
  if (g_reportFd >= 0) WriteAll(g_reportFd, line + "\n");
  TerminateProcess(GetCurrentProcess(), kCrashedStatus);
}

extern "C" void ReportSignal(int signal) {
  ReportCrash(kCrashedSignalPrefix + std::to_string(signal));
}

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
    ReportCrash(kCrashedSignalPrefix + std::to_string(signal));
  } else {
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(code));
    ReportCrash(kCrashedExceptionPrefix + std::string(text));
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

// The memory the process has committed.  Windows gives it twice, as the
// private usage and as the page file usage; Wine only as the second.
uint64_t PrivateBytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return 0;
  }
  return std::max<uint64_t>(counters.PrivateUsage, counters.PagefileUsage);
}

// The most the process has committed at any time.
uint64_t PeakCommittedBytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.PeakPagefileUsage : 0;
}

[[noreturn]] void RunAsChild(const std::string& task, const ChildLimits& limits,
                             const ChildWork& work) {
  if (task != g_role.task) {
    std::fprintf(stderr, "a child started for %s reached %s\n", g_role.task.c_str(), task.c_str());
    _exit(1);
  }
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
  // Where the job does not hold the limit (Wine), work quicker than the
  // parent's looks could pass it unseen; its peak tells.
  if (limits.maxMemoryBytes != 0 && PeakCommittedBytes(GetCurrentProcess()) > limits.maxMemoryBytes)
    code = kOutOfMemoryStatus;
  WriteAll(g_reportFd, kPeakPrefix + std::to_string(PeakWorkingSetBytes()) + "\n");
  std::fflush(nullptr);
  _exit(code);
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
void ShareStandardHandles(STARTUPINFOW& startup) {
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
    // Memory first: a child that is quick to finish would otherwise end
    // between two looks however much it held.  Loaded and waiting for its
    // go-ahead, it already holds what it needs to start.
    if (limits.maxMemoryBytes != 0 && PrivateBytes(process) > limits.maxMemoryBytes) {
      watch = Watch::kOverMemory;
    } else if (WaitForSingleObject(process, 10) == WAIT_OBJECT_0) {
      break;
    } else if (Clock::now() >= deadline) {
      watch = Watch::kTimedOut;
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

// Copies what standard input holds to `fd`; false with the reason in `error`.
bool CopyStandardInput(int fd, std::string& error) {
  std::vector<char> block(1 << 16);
  int got;
  while ((got = _read(0, block.data(), static_cast<unsigned>(block.size()))) > 0) {
    if (_write(fd, block.data(), static_cast<unsigned>(got)) != got) {
      error = std::strerror(errno);
      return false;
    }
  }
  if (got < 0) error = std::strerror(errno);
  return got == 0;
}

}  // namespace

bool KeepStandardInputForChild(std::string& error) {
  // A child so started has the copy as its standard input already.
  if (g_role.active) return true;
  std::string reason;
  std::FILE* copy = ScratchFile(reason);
  if (copy == nullptr) {
    error = "cannot copy standard input: " + reason;
    return false;
  }
  const int fd = fileno(copy);
  _setmode(0, _O_BINARY);
  const bool kept = CopyStandardInput(fd, reason) && _dup2(fd, 0) == 0;
  if (!kept && reason.empty()) reason = std::strerror(errno);
  std::fclose(copy);
  if (!kept) {
    error = "cannot copy standard input into a temporary file: " + reason;
    return false;
  }
  SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(0)));
  std::rewind(stdin);
  g_inputKept = true;
  return true;
}

uint64_t PeakWorkingSetBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  const uint64_t own = GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)
                           ? counters.PeakWorkingSetSize
                           : 0;
  return std::max(own, g_childrenPeakBytes);
}

void TakeChildArguments(int& argc, char** argv) {
  if (argc > kChildArgumentCount && std::strcmp(argv[1], kChildArgument) == 0) {
    g_role.active = true;
    g_role.task = argv[2];
    g_role.report = HandleFrom(argv[3]);
    g_role.goAhead = HandleFrom(argv[4]);
    g_role.output = HandleFrom(argv[5]);
    g_role.shownName = argv[6];
    for (int i = kChildArgumentCount + 1; i <= argc; ++i) argv[i - kChildArgumentCount] = argv[i];
    argc -= kChildArgumentCount;
  }
  g_arguments.assign(argv + 1, argv + argc);
}

const std::string& ContainedChildTask() { return g_role.task; }

const std::string& ContainedChildOutputName() { return g_role.shownName; }

ChildOutcome RunInChild(const std::string& task, const ChildLimits& limits,
                        const ChildOutput& output, const ChildWork& work) {
  if (g_role.active) RunAsChild(task, limits, work);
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
  std::string commandLine = ChildCommandLine(program, task, handles.reportWrite,
                                             handles.goAheadRead, handles.output, output.shownName);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  ShareStandardHandles(startup);
  PROCESS_INFORMATION child{};
  std::fflush(nullptr);
  // The child shares the copy's position, where this program's reading left it.
  if (g_inputKept) std::rewind(stdin);
  // The child waits for the go-ahead before it reads anything, so that no
  // import runs outside the job's limits.
  // Wide, so that the child reads every name as the user gave it.
  std::wstring wideCommandLine = Wide(commandLine);
  if (!CreateProcessW(Wide(program).c_str(), &wideCommandLine[0], nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &child)) {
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
  const ChildOutcome outcome = OutcomeOf(watch, status, received);
  g_childrenPeakBytes = std::max(g_childrenPeakBytes, outcome.peakBytes);
  return outcome;
}

}  // namespace common
