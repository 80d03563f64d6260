// Frames as IQM stores them: per joint and channel an offset and a scale
// over all frames of all animations, and one 16-bit step count per frame
// for each channel that varies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/iqm/pose_decomposition.h"

namespace iqm {

// A channel varies, and gets values in the frames, when its range over all
// frames reaches this.
constexpr double kLeastVaryingRange = 1e-10;

struct PoseQuantisation {
  uint32_t mask = 0;  // bit c: channel c varies
  float offset[10] = {};
  float scale[10] = {};
};

struct QuantisedFrames {
  std::vector<PoseQuantisation> poses;  // one per joint
  std::vector<uint16_t> values;         // frames x channelsPerFrame
  size_t channelsPerFrame = 0;
};

// Puts each frame's quaternion in the hemisphere of the previous frame of
// the same joint (the first frame in that of the joint's base rotation), so
// that engines interpolating the stored values never turn the long way
// round.  `frames` holds frames x joints channels, joint by joint.
void KeepHemispheres(std::vector<Channels>& frames, const std::vector<Channels>& base);

// Offset = the channel's minimum, scale = range / 65535, both as floats
// chosen so that [offset, offset + 65535 x scale] covers the range; each
// value is the step count nearest the channel, so its error is at most half
// a step (scale / 2).
QuantisedFrames QuantiseFrames(const std::vector<Channels>& frames, size_t joints);

// The channel as a reader decodes it, in double.
double DecodedChannel(const PoseQuantisation& pose, int channel, uint16_t value);

}  // namespace iqm
