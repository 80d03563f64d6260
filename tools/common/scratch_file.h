// The scratch file every program opens the same way: a file for bytes a
// program writes and reads back, which the system removes once it is closed.
#pragma once

#include <cstdio>
#include <string>

namespace common {

// A new empty file opened "w+b" that vanishes when closed: std::tmpfile() on
// POSIX; on Windows a file in the folder GetTempPath names (TMP, else TEMP,
// else the user's profile) opened for deletion on close, because msvcrt's
// tmpfile() creates its file in the root of the current drive, which Windows
// refuses an ordinary user.  Null with "cannot open a scratch file: reason"
// in `error`, on Windows "cannot open a scratch file in FOLDER: reason".
std::FILE* ScratchFile(std::string& error);

}  // namespace common
