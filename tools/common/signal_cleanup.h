// What SIGINT and SIGTERM must undo before the tool ends: a temporary file
// that has a name, and a child process still importing.
#pragma once

namespace common {

// Installs the handlers.  On either signal the named file is removed, the
// child is killed, and the tool ends by the same signal.  SIGPIPE is ignored.
void CleanUpOnSignals();

// The file to remove, or null for none.  The name is copied.
void SetFileToRemoveOnSignal(const char* path);

// The process to kill, or 0 for none.
void SetChildToKillOnSignal(long pid);

// Back to the default handlers, in a child that the parent cleans up after.
void RestoreDefaultSignals();

}  // namespace common
