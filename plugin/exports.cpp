/*
 * Fills the host's plug-in record and, in VXM_Init, registers one format whose handle ties the
 * model and animation writers to it. The host tables are stored before the registration, so they
 * stay set even when the format is refused.
 */
#include "plugin/exports.h"

#include "iqe/animation.h"
#include "iqe/host_tables.h"
#include "iqe/model_writer.h"
#include "plugin/bounded_copy.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

constexpr int32_t kPluginVersion = 3;
constexpr char kShortName[] = "kestrove";
constexpr char kDescription[] = "IQE format exporter, by Delmaro.";
constexpr char kFormatName[] = "Inter-Quake Export";
constexpr char kFormatExtension[] = ".iqe";

}  // namespace

int32_t VXM_CALL VXM_GetPluginVer(void) { return kPluginVersion; }

bool VXM_CALL VXM_GetPluginInfo(PluginInfo *info) {
  CopyBounded(info->shortName, sizeof info->shortName, kShortName);
  CopyBounded(info->description, sizeof info->description, kDescription);
  return true;
}

bool VXM_CALL VXM_Init(HostMathApi *math, HostPluginApi *plugin) {
  mathApi = math;
  pluginApi = plugin;
  formatHandle = plugin->RegisterFormat(kFormatName, kFormatExtension);
  // A negative handle ends the call here, so neither setter is given one; 0 counts as a valid
  // handle.
  if (formatHandle < 0) return false;
  plugin->SetModelWriter(formatHandle, WriteIqeModel);
  plugin->SetAnimWriter(formatHandle, WriteIqeAnim);
  return true;
}

void VXM_CALL VXM_Shutdown(void) {}

#if defined(_WIN32)
// Loading and unloading touch none of the plug-in's state.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
