// Wall time measured the one way the programs measure it.
#pragma once

#include <chrono>

namespace common {

// Seconds since `start` on the steady clock.
double SecondsSince(std::chrono::steady_clock::time_point start);

}  // namespace common
