// What --timings prints: where a conversion's time went, and its peak memory
// against the memory the model and the animation need.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace iqe_export {

struct ConversionTimings {
  double importSeconds = 0;    // reading MODEL and building the model
  double samplingSeconds = 0;  // sampling the animation
  double exportSeconds = 0;    // the plug-in writing the document, the writes left out
  double writingSeconds = 0;   // handing the document to the system, putting it in place
  uint64_t flatModelBytes = 0;
  uint64_t rawAnimationBytes = 0;
  uint64_t startBytes = 0;  // resident before the import: the tool and its libraries
};

// The phases as the child sends them to the parent, and back.
std::string EncodeTimings(const ConversionTimings& timings);
bool DecodeTimings(const std::string& text, ConversionTimings& timings);

// The resident set of this process now, in bytes; 0 where the system does
// not say.
uint64_t ResidentBytes();

// The largest resident set of this process or any child it waited for, in
// bytes; 0 where the system does not say.
uint64_t PeakResidentBytes();

// One line: the phases, the wall time, the peak resident memory and what the
// model and animation hold.
std::string DescribeTimings(const ConversionTimings& timings, double wallSeconds,
                            uint64_t peakBytes);

}  // namespace iqe_export
