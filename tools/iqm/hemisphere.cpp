/*
 * Compares each rotation with the one stored last, after any flip there, so signs carry on through
 * the frames.
 */
#include "tools/iqm/hemisphere.h"

#include <cstddef>

namespace iqm {

void KeepHemisphere(std::vector<Channels>& frame, std::vector<Channels>& previous) {
  for (size_t j = 0; j < frame.size(); ++j) {
    if (RotationDot(frame[j], previous[j]) < 0) NegateRotation(frame[j]);
    previous[j] = frame[j];
  }
}

}  // namespace iqm
