// Every float bit pattern that is not a NaN, through the built plug-in,
// against the C library's "%f".  One host per process can export at a time,
// so the work is split into shards that run as separate processes:
//   kestrove_number_exhaustive SHARD SHARDS
// checks the SHARD-th of SHARDS equal runs of the 2^32 patterns and prints
// one summary line.  Exits 1 on any mismatch.
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/numbers/float_export_check.h"

namespace {

constexpr uint64_t kPatternCount = uint64_t{1} << 32;
constexpr size_t kBatch = 1200000;  // values handed to the checker at once

bool ParseShard(int argc, char** argv, uint64_t& shard, uint64_t& shards) {
  if (argc != 3) return false;
  shard = std::strtoull(argv[1], nullptr, 10);
  shards = std::strtoull(argv[2], nullptr, 10);
  return shards > 0 && shards <= 4096 && shard < shards;
}

void PrintExamples(const numbers::FloatCheckTally& tally) {
  for (const numbers::FloatMismatch& m : tally.examples) {
    std::printf("  mismatch 0x%08" PRIx32 ": wrote \"%s\", expected \"%s\"\n", m.bits,
                m.written.c_str(), m.expected.c_str());
  }
  if (!tally.failure.empty()) std::printf("  %s\n", tally.failure.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t shard = 0, shards = 1;
  if (!ParseShard(argc, argv, shard, shards)) {
    std::fprintf(stderr, "usage: %s SHARD SHARDS\n", argv[0]);
    return 2;
  }
  // One formatting thread beside the exporting one: the shards fill the cores.
  numbers::FloatExportChecker checker(1);
  std::string error;
  if (!checker.Load(KESTROVE_PLUGIN_PATH, error)) {
    std::fprintf(stderr, "cannot load the plug-in: %s\n", error.c_str());
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  const uint64_t first = kPatternCount * shard / shards;
  const uint64_t end = kPatternCount * (shard + 1) / shards;
  numbers::FloatCheckTally tally;
  std::vector<float> batch;
  batch.reserve(kBatch);
  for (uint64_t bits = first; bits < end; ++bits) {
    const float value = numbers::FloatFromBits(static_cast<uint32_t>(bits));
    if (!std::isnan(value)) batch.push_back(value);
    if (batch.size() == kBatch || bits + 1 == end) {
      checker.Check(batch, tally);
      batch.clear();
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("shard %" PRIu64 "/%" PRIu64 ": patterns 0x%08" PRIx64 "-0x%08" PRIx64
              ", checked %" PRIu64 ", mismatched %" PRIu64 ", %.1f s\n",
              shard, shards, first, end - 1, tally.checked, tally.mismatched, seconds);
  PrintExamples(tally);
  return tally.mismatched == 0 && tally.failure.empty() ? 0 : 1;
}
