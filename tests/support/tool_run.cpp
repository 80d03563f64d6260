#include "tests/support/tool_run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#if !defined(_WIN32)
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
  FILE* pipe = popen(ShellLine(command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

ToolRun RunShellCommandAsWritten(const std::string& command) {
  ToolRun run;
  run.status = std::system(ShellLine(command).c_str());
  return run;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace test_support
