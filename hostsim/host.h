// The stand-in for Vexmor: loads a plug-in, keeps the format it registers,
// fills the three function tables and runs exports through the plug-in's
// writers the way the host does.
//
// One Host is active at a time: the table functions carry no context, so the
// host that is loading or exporting is reached through a process-wide pointer.
// Several Hosts may live at once, each with a library of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "host_model/model.h"
#include "hostsim/flat_model.h"
#include "hostsim/library.h"
#include "hostsim/sinks.h"

namespace hostsim {

struct RegisteredFormat {
  int32_t handle = -1;
  std::string displayName;
  std::string extension;
  ModelWriterFn modelWriter = nullptr;
  AnimWriterFn animWriter = nullptr;
};

// What GetAnimMatrices answers for an animation it loaded, in place of what
// the animation holds: counts that need not match the poses or the data.
struct AnimMatricesAnswer {
  int32_t frameCount = 0;
  int32_t spare = 0;
  int32_t boneCount = 0;
  std::optional<std::vector<Matrix43>> poses;  // absent: null; present and empty: non-null
};

// How the host answers the writers' questions.
struct ExportContext {
  bool exportingModel = true;          // IsExportingModel
  std::optional<int32_t> modelFormat;  // ModelExportFormat; default: the format exported to
  std::optional<AnimMatricesAnswer> animMatrices;  // default: the loaded animation's own
};

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Opens the library, calls VXM_GetPluginVer, VXM_GetPluginInfo and VXM_Init.
  // False with a reason in `error` when the file cannot be loaded, or when
  // another live Host has the same library loaded (the plug-in keeps the
  // tables of one VXM_Init until VXM_Shutdown); a plug-in whose VXM_Init
  // answers false still counts as loaded (see initResult).
  bool Load(const std::string& path, std::string& error);
  // Calls VXM_Shutdown and unloads the library.
  void Unload();

  int32_t pluginVersion = 0;
  PluginInfo pluginInfo{};
  bool initResult = false;
  std::vector<RegisteredFormat> formats;
  const RegisteredFormat* FindFormat(const std::string& extension) const;

  // What RegisterFormat answers: by default 0 for the first format, 1 for the
  // next and so on.
  std::optional<int32_t> registerFormatAnswer;
  // Copy the animation data the plug-in passes back even where it is the
  // export's own, as a host that cannot tell how long data lives would.
  bool copyAnimData = false;

  // The tables as handed to the plug-in; tests may call through them.
  HostMathApi mathApi{};
  HostPluginApi pluginApi{};
  HostExportApi exportApi{};

  // Exports `model` (and, when given, the raw animation data) to the format
  // registered for `extension`, writing into `sink`.  With an animation the
  // animation writer runs first, while the model export is under way, then the
  // model writer.  Answers the model writer's result; false without calling
  // any writer when no such format is registered.
  bool ExportModel(const std::string& extension, const host_model::ModelDesc& model,
                   const std::vector<uint8_t>* rawAnim, TextSink& sink,
                   const ExportContext& context = {});
  // Exports an animation on its own: only the animation writer runs.  Answers
  // its result.
  bool ExportAnim(const std::string& extension, const std::vector<uint8_t>& rawAnim,
                  const ExportContext& context = {});
  // Answer of the animation writer during the last ExportModel, if it ran.
  std::optional<bool> lastAnimWriterResult;

  // Everything PrintLog received, one entry per call.
  std::vector<std::string> log;
  // Also hands each log text to this callback (the tool prints it).
  std::function<void(const std::string&)> onLog;
  // Names of the table functions the plug-in called, in order ("Alloc",
  // "LoadAnimFromData", "GetFlatModel", ...).  WriteText is not listed.
  std::vector<std::string> calls;
  // Set when memory ran out inside a table function, which then answered as
  // for a failure (LoadAnimFromData null, for one).  Never reset.
  bool outOfMemory = false;
  // The name LoadAnimFromData last received and the flags GetFlatModel last
  // received, during the last export ("" and 0 when not called).
  std::string lastLoadedAnimName;
  uint32_t lastFlatModelFlags = 0;

 private:
  struct ExportState;
  bool LoadedByAnother(const PluginLibrary& library) const;
  std::unique_ptr<PluginLibrary> library_;
  std::unique_ptr<ExportState> export_;
  friend struct HostCallbacks;
};

}  // namespace hostsim
