// The model writer the plug-in attaches to its format.
#pragma once

#include "host/host_api.h"

// Writes `model` as an Inter-Quake Export document to `out`.  True when the
// whole document was written; false after an "ERROR: " message in the log,
// with whatever was already written left in the stream.
bool VXM_CALL WriteIqeModel(void *model, HostStream *out, HostExportApi *api);
