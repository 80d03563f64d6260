// Frames as IQM stores them: per joint and channel an offset and a scale
// over all frames of all animations, and one 16-bit step count per frame
// for each channel that varies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/iqm/block_pool.h"
#include "tools/iqm/pose_decomposition.h"

namespace iqm {

// A channel varies, and gets values in the frames, when its range over all
// frames reaches this.
constexpr double kLeastVaryingRange = 1e-10;

// Until the last frame fixes its range, a varying channel's values are held
// as floats relative to its first value, to within this share of the range:
// some 2^-8 of a step, so that a value lands on its nearest step or, within
// that much of the middle between two, on the other one.
constexpr double kHeldValueRounding = 0x1p-24;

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

// Takes the frames one by one and quantises them at the end, holding each
// channel's range and first value (in double) and, once a channel has left
// its first value, its values (within kHeldValueRounding of the range, in
// half the memory of doubles: the values of a long animation are most of
// what a compile holds).
class FrameAccumulator {
 public:
  explicit FrameAccumulator(size_t joints);
  void Add(const std::vector<Channels>& frame);  // one Channels per joint
  // Once.  Offset = the channel's minimum, scale = range / 65535, both as
  // floats chosen so that [offset, offset + 65535 x scale] covers the range;
  // each value is the step count nearest the channel, so its error is at
  // most half a step (scale / 2).  The values are let go of a block of
  // frames at a time as their steps are written, so that the values and the
  // steps are not both whole.
  QuantisedFrames Quantise();

 private:
  size_t joints_;
  size_t frames_ = 0;
  std::vector<double> low_, high_, first_;  // per joint and channel
  BlockPool pool_;
  std::vector<ChannelColumn> columns_;  // empty while the channel holds its first value
};

}  // namespace iqm
