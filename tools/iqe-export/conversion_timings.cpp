/*
 * Carries a conversion's measurements from the process that took them to the one that prints them,
 * and reads the memory figures from the system. The child encodes its timings as a line of text,
 * the parent decodes it and adds the wall time and peak to describe the whole run. Memory readings
 * of 0 mean unknown.
 */
#include "tools/iqe-export/conversion_timings.h"

#include <cinttypes>
#include <cstdio>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include "tools/common/contained_run.h"
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace iqe_export {
namespace {

double Megabytes(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

std::string EncodeTimings(const ConversionTimings& timings) {
  char text[256];
  // Seven fields parted by spaces, in the order DecodeTimings scans them; change both together.
  // Seconds keep nine significant digits, bytes are exact.
  std::snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g %" PRIu64 " %" PRIu64 " %" PRIu64,
                timings.importSeconds, timings.samplingSeconds, timings.exportSeconds,
                timings.writingSeconds, timings.flatModelBytes, timings.rawAnimationBytes,
                timings.startBytes);
  return text;
}

bool DecodeTimings(const std::string& text, ConversionTimings& timings) {
  // Fewer than seven fields gives false, but those already scanned have overwritten `timings`.
  return std::sscanf(text.c_str(), "%lg %lg %lg %lg %" SCNu64 " %" SCNu64 " %" SCNu64,
                     &timings.importSeconds, &timings.samplingSeconds, &timings.exportSeconds,
                     &timings.writingSeconds, &timings.flatModelBytes, &timings.rawAnimationBytes,
                     &timings.startBytes) == 7;
}

uint64_t ResidentBytes() {
#if defined(__linux__)
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long size = 0, resident = 0;
  const bool read = std::fscanf(statm, "%llu %llu", &size, &resident) == 2;
  std::fclose(statm);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // The second field counts pages, not bytes: 2560 pages of 4096 bytes make 10485760, shown as
  // 10.0 MB.
  return read && pageSize > 0 ? resident * static_cast<uint64_t>(pageSize) : 0;
#elif defined(_WIN32)
  PROCESS_MEMORY_COUNTERS counters{};
  // The call needs the structure's size filled in beforehand.
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)
             ? counters.WorkingSetSize
             : 0;
#else
  return 0;
#endif
}

uint64_t PeakResidentBytes() {
#if defined(_WIN32)
  // The import ran in a child started anew, which no call here can measure
  // once it has ended: the child sent its peak as it ended.
  return common::PeakWorkingSetBytes();
#else
  // Linux counts ru_maxrss in kilobytes.
  rusage self{}, children{};
  if (getrusage(RUSAGE_SELF, &self) != 0 || getrusage(RUSAGE_CHILDREN, &children) != 0) return 0;
  // The larger of the two, not their sum: 40 MB here and 300 MB in a child give 300 MB.
  const long peak = self.ru_maxrss > children.ru_maxrss ? self.ru_maxrss : children.ru_maxrss;
  return static_cast<uint64_t>(peak) * 1024;
#endif
}

std::string DescribeTimings(const ConversionTimings& timings, double wallSeconds,
                            uint64_t peakBytes) {
  // Only printed beside the peak, not enforced: a 10 MB model with 4 MB of animation gives 34 MB.
  const uint64_t bound = 3 * timings.flatModelBytes + timings.rawAnimationBytes;
  // Unsigned, so a peak below the start, such as an unknown 0, would wrap to a huge number without
  // this test.
  const uint64_t grown = peakBytes > timings.startBytes ? peakBytes - timings.startBytes : 0;
  char text[640];
  std::snprintf(text, sizeof text,
                "timings: import %.3f s, sampling %.3f s, export %.3f s, writing %.3f s, "
                "wall %.3f s; peak memory %.1f MB, %.1f MB above the %.1f MB before the import; "
                "flat model %.2f MB, raw animation %.2f MB, 3 x model + animation %.2f MB",
                timings.importSeconds, timings.samplingSeconds, timings.exportSeconds,
                timings.writingSeconds, wallSeconds, Megabytes(peakBytes), Megabytes(grown),
                Megabytes(timings.startBytes), Megabytes(timings.flatModelBytes),
                Megabytes(timings.rawAnimationBytes), Megabytes(bound));
  return text;
}

}  // namespace iqe_export
