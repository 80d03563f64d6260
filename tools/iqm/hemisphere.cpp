#include "tools/iqm/hemisphere.h"

#include <cstddef>

namespace iqm {

namespace {

double Dot(const Channels& a, const Channels& b) {
  return a[3] * b[3] + a[4] * b[4] + a[5] * b[5] + a[6] * b[6];
}

void Negate(Channels& c) {
  for (int i = 3; i < 7; ++i) c[size_t(i)] = -c[size_t(i)];
}

}  // namespace

void KeepHemisphere(std::vector<Channels>& frame, std::vector<Channels>& previous) {
  for (size_t j = 0; j < frame.size(); ++j) {
    if (Dot(frame[j], previous[j]) < 0) Negate(frame[j]);
    previous[j] = frame[j];
  }
}

}  // namespace iqm
