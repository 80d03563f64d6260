// Where the tool finds the plug-in, and how it puts a finished file in place.
#pragma once

#include <string>

namespace tools {

// The plug-in file in the folder of the running executable.
std::string PluginBesideTool(const char* argv0);

// Renames `from` to `to`, replacing `to` if it exists.
bool ReplaceFile(const std::string& from, const std::string& to);

}  // namespace tools
