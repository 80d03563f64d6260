// The limits of the format's readers, written once: the importer holds a
// model to them and the checker warns when a document passes them.
#pragma once

#include <cstddef>
#include <limits>

namespace common {

// IQM stores a vertex's blend indexes as bytes, so joints 0 to 255 only.
constexpr size_t kMostJoints = 256;

// Readers that number a mesh's vertices in 16 bits reach no further.
constexpr size_t kMostVerticesPerMesh = 65535;

// The reference compiler reads a line into a 512-byte buffer: 511 bytes and
// the terminator; the rest of a longer line comes back as the next line.
constexpr size_t kLongestLine = 511;

// IQM holds every value as a 32-bit float: a value of larger magnitude is
// infinite to its readers, and a non-zero value below the smallest normal
// float has lost its precision on the way to 0.
constexpr double kMostFloat = double(std::numeric_limits<float>::max());
constexpr double kLeastNormalFloat = double(std::numeric_limits<float>::min());

}  // namespace common
