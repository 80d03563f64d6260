// Where a path's folder ends, once for every program: the temporary file
// goes beside its target, the plug-in lies beside the tool.
#pragma once

#include <string>

namespace common {

// The folder that holds `path`, without a trailing separator: "." for a bare
// file name, "/" for a file at the root.  Both '/' and '\\' separate.
std::string FolderOf(const std::string& path);

// `path` with its last component replaced by `name`, keeping the separator
// the path uses.
std::string Beside(const std::string& path, const std::string& name);

// True where `path` opens a device rather than a file: on Windows, NUL, CON,
// COM1 and the like, which exist in every folder and which stat does not see.
bool IsWindowsDevice(const std::string& path);

}  // namespace common
