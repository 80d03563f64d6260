#include "tests/support/tool_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/wait.h>
#endif
#include <sstream>

namespace test_support {
namespace {

// popen hands the line to cmd.exe /c on Windows, which drops the first and the
// last quote of a line that starts with one; one more pair keeps ours intact.
std::string ShellLine(const std::string& command) {
#if defined(_WIN32)
  return "\"" + command + "\"";
#else
  return command;
#endif
}

#if defined(_WIN32)
// The tests' strings are UTF-8; cmd.exe gets them as Unicode, so that a name
// outside the ANSI code page reaches the program whole.
std::wstring Wide(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], length);
  return wide;
}

FILE* OpenPipe(const std::string& command) { return _wpopen(Wide(command).c_str(), L"r"); }

int RunSystem(const std::string& command) { return _wsystem(Wide(command).c_str()); }
#else
FILE* OpenPipe(const std::string& command) { return popen(command.c_str(), "r"); }

int RunSystem(const std::string& command) { return std::system(command.c_str()); }
#endif

}  // namespace

int ToolRun::exitCode() const {
#if defined(_WIN32)
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// The shell reports a command that a signal ended as 128 + the signal.
bool ToolRun::endedBySignal() const {
#if defined(_WIN32)
  return false;
#else
  return WIFSIGNALED(status) || (exitCode() > 128 && exitCode() <= 128 + 64);
#endif
}

ToolRun RunShellCommand(const std::string& command) {
  ToolRun run;
  FILE* pipe = OpenPipe(ShellLine(command + " 2>&1"));
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

ToolRun RunShellCommandAsWritten(const std::string& command) {
  ToolRun run;
  run.status = RunSystem(ShellLine(command));
  return run;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace test_support
