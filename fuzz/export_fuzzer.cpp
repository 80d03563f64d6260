// libFuzzer target: every input becomes a model (and maybe animation data)
// within the host's contract, exported through the built plug-in.  Besides
// the sanitizers' own reports, any difference from the expected answer,
// document or log is a finding.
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_host = std::make_unique<hostsim::Host>();
  std::string error;
  if (!g_host->Load(KESTROVE_PLUGIN_PATH, error) || !g_host->initResult) {
    std::fprintf(stderr, "cannot load %s: %s\n", KESTROVE_PLUGIN_PATH, error.c_str());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const test_support::FuzzCase input = test_support::DecodeFuzzCase(data, size);
  const test_support::ExportResult actual = test_support::RunExport(*g_host, input);
  const std::string mismatch =
      test_support::DescribeMismatch(test_support::ExpectedExport(input), actual);
  if (!mismatch.empty()) {
    std::fprintf(stderr, "export mismatch: %s\n", mismatch.c_str());
    std::abort();
  }
  return 0;
}
