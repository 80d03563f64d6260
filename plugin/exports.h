// The four functions the host looks up by name in kestrove.so / kestrove.dll.
#pragma once

#include "host/host_api.h"

#if defined(_WIN32)
// Exported through kestrove.def, which keeps the names undecorated.
#define KESTROVE_EXPORT extern "C"
#else
#define KESTROVE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Always 3; callable before VXM_Init.
KESTROVE_EXPORT int32_t VXM_CALL VXM_GetPluginVer(void);
// Fills the short name and the description, each NUL-terminated in its field.
KESTROVE_EXPORT bool VXM_CALL VXM_GetPluginInfo(PluginInfo *info);
// Keeps the tables, registers "Inter-Quake Export" (".iqe") and attaches the
// model and animation writers.  False when the host refuses the format.
KESTROVE_EXPORT bool VXM_CALL VXM_Init(HostMathApi *math, HostPluginApi *plugin);
// Nothing to release.
KESTROVE_EXPORT void VXM_CALL VXM_Shutdown(void);
