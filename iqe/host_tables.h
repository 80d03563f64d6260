// The host's two tables and the format's handle, which VXM_Init keeps for the
// rest of the plug-in's life.  They are written once, before the host can
// call either writer, and only read afterwards, so they need no lock; the
// prefix keeps them apart from the stand-in host's members of like names.
#pragma once

#include "host/host_api.h"

extern HostMathApi *kestroveMathApi;
extern HostPluginApi *kestrovePluginApi;
extern int32_t kestroveFormatHandle;
