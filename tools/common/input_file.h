// Whether a path names a file the tools can read as an input: a FIFO would
// block the reader for ever, and a device (/dev/zero) could feed it without
// end.
#pragma once

#include <string>

namespace common {

// False with the reason when `path` is not a regular file that exists and
// can be read: "No such file or directory", "Is a directory", "not a regular
// file (a device)", "not a regular file (a FIFO)".
bool IsReadableFile(const std::string& path, std::string& reason);

}  // namespace common
