/*
 * Attributes what happens on a thread to the plug-in or to the host. Table functions and
 * registered writers are replaced by static forwarders that update two thread-local marks around
 * the original call, and PluginAtWork combines the marks. WatchPluginWork has to run after the
 * plug-in has registered its writers, because it wraps only the formats it finds, and before the
 * exports to be watched.
 */
#include "tests/support/plugin_work.h"

namespace test_support {
namespace {

// Plain zero-initialised thread-locals: they are read from inside malloc.
thread_local bool t_inWriter = false;
thread_local int t_hostDepth = 0;

// Each table slot is swapped for a forwarder that marks the host's own work.
template <int Slot, typename Result, typename... Args>
struct HostWork {
  // Slot keeps the instantiations apart: two table functions with the same signature would
  // otherwise share one `original`.
  static inline Result(VXM_CALL* original)(Args...) = nullptr;
  static Result VXM_CALL Forward(Args... args) {
    ++t_hostDepth;
    // The destructor lowers the depth after the call's result is formed, which also works for a
    // void Result.
    struct Leave {
      ~Leave() { --t_hostDepth; }
    } leave;
    return original(args...);
  }
};

template <int Slot, typename Result, typename... Args>
void MarkHostWork(Result(VXM_CALL*& slot)(Args...)) {
  HostWork<Slot, Result, Args...>::original = slot;
  slot = &HostWork<Slot, Result, Args...>::Forward;
}

// The writers are swapped for forwarders that mark the plug-in's work.
template <int Slot, typename Result, typename... Args>
struct WriterWork {
  static inline Result(VXM_CALL* original)(Args...) = nullptr;
  static Result VXM_CALL Forward(Args... args) {
    t_inWriter = true;
    struct Leave {
      ~Leave() { t_inWriter = false; }
    } leave;
    return original(args...);
  }
};

template <int Slot, typename Result, typename... Args>
void MarkWriterWork(Result(VXM_CALL*& slot)(Args...)) {
  WriterWork<Slot, Result, Args...>::original = slot;
  slot = &WriterWork<Slot, Result, Args...>::Forward;
}

}  // namespace

void WatchPluginWork(hostsim::Host& host) {
  MarkHostWork<0>(host.mathApi.InvertMatrix);
  MarkHostWork<1>(host.mathApi.MultiplyMatrix);
  MarkHostWork<2>(host.pluginApi.WriteText);
  MarkHostWork<3>(host.exportApi.Alloc);
  MarkHostWork<4>(host.exportApi.LoadAnimFromData);
  MarkHostWork<5>(host.exportApi.IsExportingModel);
  MarkHostWork<6>(host.exportApi.ModelExportFormat);
  MarkHostWork<7>(host.exportApi.GetFlatModel);
  MarkHostWork<8>(host.exportApi.GetAnimMatrices);
  MarkHostWork<9>(host.exportApi.PrintLog);
  MarkHostWork<10>(host.exportApi.SetPendingAnimData);
  MarkHostWork<11>(host.exportApi.GetPendingAnimData);
  for (hostsim::RegisteredFormat& format : host.formats) {
    MarkWriterWork<0>(format.modelWriter);
    MarkWriterWork<1>(format.animWriter);
  }
}

// While a writer calls Alloc the depth is 1 and this is false; once Alloc returns it is true
// again.
bool PluginAtWork() { return t_inWriter && t_hostDepth == 0; }

}  // namespace test_support
