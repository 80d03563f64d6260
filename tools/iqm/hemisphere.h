// The quaternions of consecutive frames kept on one side, so that engines
// interpolating the stored values never turn the long way round.
#pragma once

#include <vector>

#include "tools/iqm/pose_decomposition.h"

namespace iqm {

// Puts each frame's quaternion in the hemisphere of the previous frame of
// the same joint (the first frame in that of the joint's base rotation), so
// that engines interpolating the stored values never turn the long way
// round.  `frames` holds frames x joints channels, joint by joint.
void KeepHemispheres(std::vector<Channels>& frames, const std::vector<Channels>& base);
// The same for one frame of all joints, after `previous` (the frame before,
// or the base); `previous` becomes the frame.
void KeepHemisphere(std::vector<Channels>& frame, std::vector<Channels>& previous);

}  // namespace iqm
