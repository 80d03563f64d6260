// Where a path's folder ends and what its extension is, once for every
// program: the temporary file goes beside its target, the plug-in lies beside
// the tool, and an output's format is its extension.
#pragma once

#include <string>

namespace common {

// The folder that holds `path`, without a trailing separator: "." for a bare
// file name, "/" for a file at the root.  Both '/' and '\\' separate.
std::string FolderOf(const std::string& path);

// `name` in `folder`, with the separator the folder's path uses (its last
// one), else the system's own ('\\' on Windows): a printed path then holds
// one separator style, as the user wrote it.  `name` alone for no folder.
std::string InFolder(const std::string& folder, const std::string& name);

// `path` with its last component replaced by `name`, keeping the separator
// the path uses.
std::string Beside(const std::string& path, const std::string& name);

// True where `path` opens a device rather than a file: on Windows, NUL, CON,
// COM1 and the like, which exist in every folder and which stat does not see.
bool IsWindowsDevice(const std::string& path);

// The extension after the last component's last dot, in lower case, without
// the dot; empty for none ("out", and ".iqe", which names a hidden file).
std::string LowerExtension(const std::string& path);

// `path` with its extension (if any) replaced by `extension` (".png").
std::string WithExtension(const std::string& path, const std::string& extension);

// Whether `path` ends in a separator, naming a folder to write into.
bool NamesFolder(const std::string& path);

}  // namespace common
