// Every seed of the check fuzz target, real exports and the inputs that once
// showed a fault, read as the fuzz target reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/check_fuzz.h"
#include "tests/support/tool_run.h"

namespace {

TEST(CheckFuzzCorpus, EveryInputHoldsUp) {
  size_t replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KESTROVE_CHECK_CORPUS_DIR)) {
    const std::string bytes = test_support::ReadFile(entry.path().string());
    EXPECT_EQ(test_support::CheckFuzzFinding(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size()),
              "")
        << entry.path().filename();
    ++replayed;
  }
  EXPECT_GT(replayed, 0u) << "no inputs in " << KESTROVE_CHECK_CORPUS_DIR;
}

}  // namespace
