// Loads a plug-in library file and finds its four exports by name, as the
// host does: dlopen/dlsym on Linux, LoadLibrary/GetProcAddress on Windows.
#pragma once

#include <memory>
#include <string>

#include "host/host_api.h"

namespace hostsim {

class PluginLibrary {
 public:
  // Null on failure, with the loader's own message (or the missing export's
  // name) in `error`.
  static std::unique_ptr<PluginLibrary> Open(const std::string& path, std::string& error);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  VXM_GetPluginVerFn getPluginVer = nullptr;
  VXM_GetPluginInfoFn getPluginInfo = nullptr;
  VXM_InitFn init = nullptr;
  VXM_ShutdownFn shutdown = nullptr;

  // The process holds one copy of a library however often it is opened, so
  // two PluginLibrary objects may stand for the same one.
  bool IsSameLibrary(const PluginLibrary& other) const { return handle_ == other.handle_; }

 private:
  PluginLibrary() = default;
  void* handle_ = nullptr;
};

}  // namespace hostsim
