// Names as IQE can hold them.
//
// IQE readers end a quoted name at the next '"' and a line at LF or CR, and
// none of them knows an escape.  So in joint, mesh and material names each
// '"' is written as '\'' and each LF or CR as a space; every other byte goes
// out as stored.
#pragma once

#include <stddef.h>

#include "host/host_api.h"

// One export's record of whether a name had to be changed, so that the user
// is told once per export, at the first such name.
struct NameCleaning {
  HostExportApi *api;
  bool warned;
};

bool NameNeedsCleaning(const char *name, size_t length);

// Rewrites the bytes IQE cannot hold, in place.
void CleanName(char *name, size_t length);

// Logs the warning about changed names, the first time only.
void NoteNameCleaned(NameCleaning *cleaning);
