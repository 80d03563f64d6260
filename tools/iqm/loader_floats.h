// What a loader's float arithmetic can do with a pose: invert its scale,
// normalise its rotation, hold its values.  The checker reports what fails
// these, and the writer refuses it.
#pragma once

#include <cmath>

#include "tools/common/reader_limits.h"

namespace iqm {

// A value a float holds.
inline bool WithinFloat(double value) { return std::fabs(value) <= common::kMostFloat; }

// A scale's determinant whose inverse, and whose own value, a float holds:
// loaders invert the base poses for the skin matrices.
inline bool InvertibleInFloat(double determinant) {
  const double magnitude = std::fabs(determinant);
  return magnitude >= 1 / common::kMostFloat && magnitude <= common::kMostFloat;
}

// The determinant of a scale, and the squared length of a rotation, as a
// loader computes them from a joint's float channels.
inline double ScaleDeterminant(float x, float y, float z) { return double(x) * y * z; }
inline double SquaredLength(float x, float y, float z, float w) {
  return double(x) * x + double(y) * y + double(z) * z + double(w) * w;
}

// A quaternion's squared length that a loader can divide by: below the
// smallest normal float it is 0, or its root's inverse overflows.
inline bool NormalisableInFloat(double squaredLength) {
  return squaredLength >= common::kLeastNormalFloat;
}

}  // namespace iqm
