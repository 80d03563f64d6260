#include "iqe/host_tables.h"

HostMathApi *kestroveMathApi = nullptr;
HostPluginApi *kestrovePluginApi = nullptr;
int32_t kestroveFormatHandle = -1;
