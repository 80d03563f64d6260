// The mesh list: each mesh's header, vertices and faces.
#pragma once

#include "host/host_api.h"
#include "iqe/names.h"

// Writes every mesh in array order.  False, after an "ERROR: " message, at
// the first mesh without geometry or bone weights; what was written stays.
bool WriteMeshSection(HostStream *out, const HostModel *model, HostExportApi *api,
                      NameCleaning *cleaning);
