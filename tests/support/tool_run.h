// Running a command as a user runs it, and reading back what it wrote.
#pragma once

#include <string>

namespace test_support {

struct ToolRun {
  int status = -1;
  std::string output;  // standard output and standard error together
  // The command's exit code; -1 when it ended by a signal.
  int exitCode() const;
  // True when the command, or the shell's last command, ended by a signal.
  bool endedBySignal() const;
};

// Runs `command` (UTF-8) through the shell (cmd.exe on Windows, which gets
// it as Unicode) with its standard error joined to its standard output.
ToolRun RunShellCommand(const std::string& command);

// Runs `command` through the shell as it stands, its output going where its
// own redirections send it (none of it is collected).  Wine's cmd.exe cannot
// group redirections, so a command that sends each stream to its own file
// runs this way rather than in parentheses.
ToolRun RunShellCommandAsWritten(const std::string& command);

// The whole file, byte for byte; empty when it cannot be read.  `path` is
// UTF-8 on every system.
std::string ReadFile(const std::string& path);

}  // namespace test_support
