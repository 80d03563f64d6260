// libFuzzer target: every input is a document for iqe-check's readers, an
// IQM file where it starts with IQM's magic and IQE text otherwise, checked
// as tests/support/check_fuzz.h describes; besides the sanitizers' own
// reports, what that finds is a finding.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/check_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string finding = test_support::CheckFuzzFinding(data, size);
  if (finding.empty()) return 0;
  std::fprintf(stderr, "check mismatch: %s", finding.c_str());
  std::abort();
}
