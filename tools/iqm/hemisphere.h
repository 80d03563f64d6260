// Each joint's rotation kept in the hemisphere of its rotation in the frame
// before, so that engines interpolating the stored values never turn the
// long way round.
#pragma once

#include <vector>

#include "tools/iqm/pose_decomposition.h"

namespace iqm {

// Puts each joint's quaternion in `frame` in the hemisphere of its
// quaternion in `previous` (the frame before, or for the first frame the
// base rotation), flipping its sign where they lie apart; `previous` then
// becomes the frame.  Both hold one Channels per joint.
void KeepHemisphere(std::vector<Channels>& frame, std::vector<Channels>& previous);

}  // namespace iqm
