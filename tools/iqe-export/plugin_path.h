// Where iqe-export finds the plug-in when --plugin does not name it.
#pragma once

#include <string>

namespace iqe_export {

// The plug-in file in the folder of the running executable.
std::string PluginBesideTool(const char* argv0);

}  // namespace iqe_export
