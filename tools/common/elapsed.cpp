/*
 * Measures a span on the monotonic clock, which changes to the system's time cannot disturb.
 */
#include "tools/common/elapsed.h"

namespace common {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace common
