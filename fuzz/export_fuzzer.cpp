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
#include "tests/support/plugin_work.h"

namespace {

// Loaded once: a real host keeps its plug-ins loaded across many exports.
std::unique_ptr<hostsim::Host> g_host;

// Malloc answers null while an input asks for it and the plug-in is at
// work: only the plug-in's own requests fail.
bool g_mallocFails = false;

}  // namespace

// The plug-in's malloc binds to this one, since the executable comes first
// in the lookup order; the sanitizer's malloc is a weak definition, reached
// under its own name.
extern "C" void* __interceptor_malloc(size_t size);
extern "C" void* malloc(size_t size) {
  if (g_mallocFails && test_support::PluginAtWork()) return nullptr;
  return __interceptor_malloc(size);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_host = std::make_unique<hostsim::Host>();
  std::string error;
  if (!g_host->Load(KESTROVE_PLUGIN_PATH, error) || !g_host->initResult) {
    std::fprintf(stderr, "cannot load %s: %s\n", KESTROVE_PLUGIN_PATH, error.c_str());
    std::abort();
  }
  test_support::WatchPluginWork(*g_host);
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
