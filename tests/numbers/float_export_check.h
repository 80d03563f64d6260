// Pushes float values through the built plug-in as animation poses and
// compares every written number with the C library's "%f" of the same value.
//
// The values ride in the frames of a one-bone model, twelve to a `pm` line,
// so each value goes through the same StreamPrintf call the exporter uses for
// every pose.  While the single host runs the export, worker threads work out
// the expected text, which is what takes the time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/host.h"

namespace numbers {

struct FloatMismatch {
  uint32_t bits = 0;
  std::string written;   // what the plug-in wrote for the value
  std::string expected;  // snprintf("%f", (double)value)
};

struct FloatCheckTally {
  uint64_t checked = 0;
  uint64_t mismatched = 0;
  std::vector<FloatMismatch> examples;  // the first few mismatches
  std::string failure;                  // set when an export did not go as expected
};

// snprintf("%f", (double)value), in whatever locale the process is in.
std::string CLibraryFixed6(float value);

uint32_t BitsOf(float value);
float FloatFromBits(uint32_t bits);

class FloatExportChecker {
 public:
  // `workers`: threads that format the expected text (0: one per core).
  explicit FloatExportChecker(unsigned workers = 0);
  bool Load(const std::string& pluginPath, std::string& error);

  // Exports `values` (the last frame padded with zeros, which are checked
  // too) and adds the outcome to `tally`.  Splits long lists into exports of
  // a bounded size, so memory stays small on 32-bit builds.
  void Check(const std::vector<float>& values, FloatCheckTally& tally);

 private:
  void CheckChunk(const float* values, size_t count, FloatCheckTally& tally);
  unsigned workers_;
  hostsim::Host host_;
};

}  // namespace numbers
