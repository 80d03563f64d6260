// Doubles to the floats an IQM file holds, rounded the way each use needs:
// outward for a range or a box that must hold its values, and to nearest
// for a byte's share of 255 as a reader widens it.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace iqm {

// The largest float not above `value` (for a value beyond float: the
// largest float, or -infinity).
inline float FloatAtMost(double value) {
  float f = float(value);
  if (double(f) > value) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

// The smallest float not below `value`.
inline float FloatAtLeast(double value) {
  float f = float(value);
  if (double(f) < value) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

// A byte's share of 255 (a blend weight, a colour channel) as a document
// read from IQM holds it: the quotient rounded to float.
inline float ByteFraction(uint8_t byte) { return float(byte / 255.0); }

}  // namespace iqm
