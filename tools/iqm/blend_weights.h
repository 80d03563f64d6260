// Blend weights as IQM stores them: four bytes summing to exactly 255, the
// largest first, with the joint indexes in the matching slots.
#pragma once

#include <array>
#include <cstdint>

#include "tools/iqe_document/document.h"

namespace iqm {

struct QuantisedBlend {
  std::array<uint8_t, 4> indexes{};
  std::array<uint8_t, 4> weights{};  // sum 255, or all 0 for a vertex bound to no joint
};

// Drops pairs of weight 0 (and below), normalises the rest and rounds them
// so that the largest error against 255 x weight is the smallest any four
// bytes summing to 255 can have.  Ties keep the earlier slot first.  Joint
// indexes must be below 256; the caller has checked them.
QuantisedBlend QuantiseBlend(const iqe_document::Blend& blend);

}  // namespace iqm
