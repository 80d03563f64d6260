// Every input of the fuzz corpus, decoded as the fuzz target decodes it, must
// export exactly as expected: inputs that once showed a fault are kept there.
#include <gtest/gtest.h>

#if defined(KESTROVE_FUZZ_CORPUS_DIR)

#include <filesystem>
#include <string>

#include "tests/support/expected_export.h"
#include "tests/support/test_host.h"
#include "tests/support/tool_run.h"

namespace {

TEST(FuzzCorpus, EveryInputExportsAsExpected) {
  hostsim::Host host;
  test_support::LoadPlugin(host);
  size_t replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KESTROVE_FUZZ_CORPUS_DIR)) {
    const std::string bytes = test_support::ReadFile(entry.path().string());
    test_support::FuzzCase input =
        test_support::DecodeFuzzCase(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Only the fuzz target can make the plug-in's malloc fail; here the case
    // runs with malloc working, and the long pieces go out whole.
    input.pluginMallocFails = false;
    const test_support::ExportResult actual = test_support::RunExport(host, input);
    EXPECT_EQ(test_support::DescribeMismatch(test_support::ExpectedExport(input), actual), "")
        << entry.path().filename();
    ++replayed;
  }
  EXPECT_GT(replayed, 0u) << "no inputs in " << KESTROVE_FUZZ_CORPUS_DIR;
}

}  // namespace

#endif
