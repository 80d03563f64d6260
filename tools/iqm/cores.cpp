/*
 * Counts the processors that this process's affinity mask allows, or the machine's hardware
 * threads when the mask cannot be read.
 */
#include "tools/iqm/cores.h"

#include <algorithm>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace iqm {

size_t AvailableCores() {
#if defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    size_t count = 0;
    // Each step clears the lowest set bit, so 0b1011 takes three steps.
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
#elif defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return std::max(1, CPU_COUNT(&set));
  }
#endif
  // The standard lets hardware_concurrency return 0 when it does not know.
  return std::max<size_t>(1, std::thread::hardware_concurrency());
}

}  // namespace iqm
