// libFuzzer target: every input becomes a model (and maybe animation data)
// within the host's contract, with the host's answers to the writers, and is
// exported through the built plug-in.  Besides the sanitizers' own reports,
// any difference from the expected answers, pieces, log or table calls is a
// finding.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "hostsim/host.h"
#include "tests/support/expected_export.h"
#include "tests/support/fuzz_input.h"

namespace {

// Loaded once: a real host keeps its plug-ins loaded across many exports.
std::unique_ptr<hostsim::Host> g_host;

// Malloc answers null while an input asks for it, a writer runs and the host
// is not at work inside one of its table functions: only the plug-in's own
// requests fail.
bool g_mallocFails = false;
bool g_inWriter = false;
int g_hostDepth = 0;

}  // namespace

// The plug-in's malloc binds to this one, since the executable comes first
// in the lookup order; the sanitizer's malloc is a weak definition, reached
// under its own name.
extern "C" void* __interceptor_malloc(size_t size);
extern "C" void* malloc(size_t size) {
  if (g_mallocFails && g_inWriter && g_hostDepth == 0) return nullptr;
  return __interceptor_malloc(size);
}

namespace {

// Each table slot is swapped for a forwarder that marks the host's own work.
template <int Slot, typename Result, typename... Args>
struct HostWork {
  static inline Result(VXM_CALL* original)(Args...) = nullptr;
  static Result VXM_CALL Forward(Args... args) {
    ++g_hostDepth;
    struct Leave {
      ~Leave() { --g_hostDepth; }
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
    g_inWriter = true;
    struct Leave {
      ~Leave() { g_inWriter = false; }
    } leave;
    return original(args...);
  }
};

template <int Slot, typename Result, typename... Args>
void MarkWriterWork(Result(VXM_CALL*& slot)(Args...)) {
  WriterWork<Slot, Result, Args...>::original = slot;
  slot = &WriterWork<Slot, Result, Args...>::Forward;
}

void WatchPluginMalloc(hostsim::Host& host) {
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_host = std::make_unique<hostsim::Host>();
  std::string error;
  if (!g_host->Load(KESTROVE_PLUGIN_PATH, error) || !g_host->initResult) {
    std::fprintf(stderr, "cannot load %s: %s\n", KESTROVE_PLUGIN_PATH, error.c_str());
    std::abort();
  }
  WatchPluginMalloc(*g_host);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const test_support::FuzzCase input = test_support::DecodeFuzzCase(data, size);
  g_mallocFails = input.pluginMallocFails;
  const test_support::ExportResult actual = test_support::RunExport(*g_host, input);
  g_mallocFails = false;
  const std::string mismatch =
      test_support::DescribeMismatch(test_support::ExpectedExport(input), actual);
  if (!mismatch.empty()) {
    std::fprintf(stderr, "export mismatch: %s\n", mismatch.c_str());
    std::abort();
  }
  return 0;
}
