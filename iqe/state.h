// The three values VXM_Init keeps for the rest of the plug-in's life.  They
// are written once, before the host can call either writer, and only read
// afterwards, so they need no lock.
#pragma once

#include "host/host_api.h"

extern HostMathApi *mathApi;
extern HostPluginApi *pluginApi;
extern int32_t formatHandle;
