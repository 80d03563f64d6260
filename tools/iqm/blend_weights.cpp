#include "tools/iqm/blend_weights.h"

#include <algorithm>
#include <cmath>

#include "tools/iqm/format.h"

namespace iqm {

namespace {

struct Pair {
  int32_t joint;
  double target;  // 255 x the normalised weight
  int bytes;
};

}  // namespace

// Rounding every target down and giving the missing units to the largest
// remainders minimises the largest error: any vector of integers with the
// same sum that moves a unit elsewhere rounds some target further.
QuantisedBlend QuantiseBlend(const iqe_document::Blend& blend) {
  Pair pairs[4];
  int count = 0;
  double sum = 0;
  for (int i = 0; i < 4; ++i) {
    if (!(blend.weights[size_t(i)] > 0)) continue;
    pairs[count++] = {blend.joints[size_t(i)], double(blend.weights[size_t(i)]), 0};
    sum += blend.weights[size_t(i)];
  }
  QuantisedBlend result;
  if (count == 0) return result;
  // Largest first; the stable sort keeps equal weights in slot order.
  std::stable_sort(pairs, pairs + count,
                   [](const Pair& a, const Pair& b) { return a.target > b.target; });
  int given = 0;
  for (int i = 0; i < count; ++i) {
    pairs[i].target = pairs[i].target / sum * kBlendWeightSum;
    pairs[i].bytes = int(std::floor(pairs[i].target));
    given += pairs[i].bytes;
  }
  int order[4] = {0, 1, 2, 3};
  std::stable_sort(order, order + count, [&](int a, int b) {
    return pairs[a].target - pairs[a].bytes > pairs[b].target - pairs[b].bytes;
  });
  for (int k = 0; given < kBlendWeightSum; k = (k + 1) % count, ++given) ++pairs[order[k]].bytes;
  std::stable_sort(pairs, pairs + count,
                   [](const Pair& a, const Pair& b) { return a.bytes > b.bytes; });
  int slot = 0;
  for (int i = 0; i < count; ++i) {
    if (pairs[i].bytes == 0) continue;
    result.indexes[size_t(slot)] = uint8_t(pairs[i].joint);
    result.weights[size_t(slot)] = uint8_t(pairs[i].bytes);
    ++slot;
  }
  return result;
}

}  // namespace iqm
