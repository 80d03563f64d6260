// The host's two tables and the format's handle, which VXM_Init keeps for the
// rest of the plug-in's life.  They are written once, before the host can
// call either writer, and only read afterwards, so they need no lock.  Their
// names are those the host interface documents; the stand-in host's members
// of the same names live in its own class, apart from these.
#pragma once

#include "host/host_api.h"

extern HostMathApi *mathApi;
extern HostPluginApi *pluginApi;
extern int32_t formatHandle;
