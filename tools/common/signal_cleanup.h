// What SIGINT and SIGTERM must undo before the tool ends: a temporary file
// that has a name, and a child process still importing.
#pragma once

namespace common {

// Installs the handlers.  On either signal the child is sent the same signal
// and waited for (it removes the files it named), the named file is
// removed, and the tool ends by the same signal.  SIGPIPE is ignored.
void CleanUpOnSignals();

// The file to remove, or null for none.  The name is copied.
void SetFileToRemoveOnSignal(const char* path);

// Brackets a call that makes a file's name appear (an exclusive create, a
// link of an unnamed file): a signal that arrives in between is held until
// NamingDone has registered the name, so that no signal leaves the file.
// False, and nothing is to be named, when a signal is already being
// handled.
bool HoldSignalsWhileNaming();
// The name made (null for none, the call having failed) is registered as the
// file to remove, and a signal held meanwhile is handled now.
void NamingDone(const char* path);

// The child to end with this process, or 0 for none.
void SetChildToKillOnSignal(long pid);

// In a forked child: the parent's file and child are the parent's to clean
// up; the handlers stay, for the files the child names itself.
void ForgetParentsCleanUp();

}  // namespace common
