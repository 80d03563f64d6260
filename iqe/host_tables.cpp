/*
 * Defines the shared host tables and format handle, initially unset.
 */
#include "iqe/host_tables.h"

HostMathApi *mathApi = nullptr;
HostPluginApi *pluginApi = nullptr;
int32_t formatHandle = -1;
