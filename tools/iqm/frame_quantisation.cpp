#include "tools/iqm/frame_quantisation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "tools/iqm/float_rounding.h"

namespace iqm {

namespace {

// The error with which the step count `step` decodes to `value`, as a
// reader decodes a channel that varies.
double StepError(double offset, double scale, double step, double value) {
  return std::fabs(offset + step * scale - value);
}

// std::floor, without the call to the C library where the integer part
// fits: truncation, less one below zero, is the same number.
double Floor(double x) {
  if (!(std::fabs(x) < 0x1p30)) return std::floor(x);
  const double truncated = double(int32_t(x));  // one instruction on 32-bit x86 too
  return truncated > x ? truncated - 1 : truncated;
}

// One channel that varies, as its steps are counted.
struct StepScale {
  double offset, scale;
  // Below this distance from a step the value is certainly nearest that
  // step: the division and the decoding round by far less than this share
  // of a step, for any value within the channel's range.
  double sure;
  double first;  // the value the column's values are held relative to
  ChannelColumn* column;
};

StepScale StepScaleOf(const PoseQuantisation& pose, int channel, double low, double high,
                      double first, ChannelColumn* column) {
  const double offset = pose.offset[channel], scale = pose.scale[channel];
  const double largest = std::max(std::fabs(low), std::fabs(high));
  const double slack = 0x1p-40 * (largest + std::fabs(offset) + 65536 * scale) / scale;
  return {offset, scale, 0.5 - slack - 0x1p-30, first, column};
}

uint16_t NearestStep(const StepScale& channel, double value) {
  const double step = (value - channel.offset) / channel.scale;
  double rounded = Floor(step + 0.5);
  rounded = std::min(65535.0, std::max(0.0, rounded));
  if (std::fabs(step - rounded) < channel.sure) return uint16_t(rounded);
  // Near the middle between two steps, settle on the neighbour that decodes
  // nearest.
  uint16_t best = uint16_t(rounded);
  double bestError = StepError(channel.offset, channel.scale, rounded, value);
  for (const double candidate : {rounded - 1, rounded + 1}) {
    if (candidate < 0 || candidate > 65535) continue;
    const double error = StepError(channel.offset, channel.scale, candidate, value);
    if (error < bestError) best = uint16_t(candidate), bestError = error;
  }
  return best;
}

PoseQuantisation RangeQuantisation(const double* low, const double* high) {
  PoseQuantisation pose;
  for (int c = 0; c < 10; ++c) {
    if (high[c] - low[c] < kLeastVaryingRange) {
      pose.offset[c] = float(low[c]);
      continue;
    }
    pose.mask |= 1u << c;
    pose.offset[c] = FloatAtMost(low[c]);
    pose.scale[c] = FloatAtLeast((high[c] - double(pose.offset[c])) / 65535.0);
  }
  return pose;
}

}  // namespace

FrameAccumulator::FrameAccumulator(size_t joints)
    : joints_(joints),
      low_(10 * joints),
      high_(10 * joints),
      first_(10 * joints),
      columns_(10 * joints) {}

void FrameAccumulator::Add(const std::vector<Channels>& frame) {
  for (size_t j = 0; j < joints_; ++j) {
    for (size_t c = 0; c < 10; ++c) {
      const size_t at = 10 * j + c;
      const double v = frame[j][c];
      if (frames_ == 0) {
        low_[at] = high_[at] = first_[at] = v;
        continue;
      }
      low_[at] = std::min(low_[at], v), high_[at] = std::max(high_[at], v);
      ChannelColumn& column = columns_[at];
      if (column.empty()) {
        if (std::memcmp(&v, &first_[at], sizeof v) == 0) continue;
        for (size_t f = 0; f < frames_; ++f) column.push_back(0.0f, pool_);
      }
      column.push_back(float(v - first_[at]), pool_);
    }
  }
  ++frames_;
}

QuantisedFrames FrameAccumulator::Quantise() {
  QuantisedFrames result;
  std::vector<StepScale> varying;
  for (size_t j = 0; j < joints_; ++j) {
    const size_t at = 10 * j;
    result.poses.push_back(frames_ == 0 ? PoseQuantisation()
                                        : RangeQuantisation(&low_[at], &high_[at]));
    for (int c = 0; c < 10; ++c) {
      const size_t channel = at + size_t(c);
      if ((result.poses[j].mask >> c & 1u) == 0) {
        // Values within the least range that varies are not stored.
        columns_[channel].Clear(pool_);
        continue;
      }
      // A channel that varies has left its first value, so it has a column.
      varying.push_back(StepScaleOf(result.poses[j], c, low_[channel], high_[channel],
                                    first_[channel], &columns_[channel]));
    }
  }
  const size_t stride = varying.size();
  result.channelsPerFrame = stride;
  // Taken as they are written, while the values before them are let go.
  result.values.reserve(frames_ * stride);
  // A block of frames at a time, channel by channel: each column is read in
  // order and the block's values stay in the cache while they are written.
  for (size_t first = 0; first < frames_; first += ChannelColumn::kBlock) {
    const size_t count = std::min(ChannelColumn::kBlock, frames_ - first);
    const size_t block = first / ChannelColumn::kBlock;
    result.values.resize((first + count) * stride);
    for (size_t k = 0; k < stride; ++k) {
      const StepScale& channel = varying[k];
      const float* values = channel.column->Block(block);
      uint16_t* out = result.values.data() + first * stride + k;
      for (size_t i = 0; i < count; ++i) {
        out[i * stride] = NearestStep(channel, channel.first + double(values[i]));
      }
      channel.column->Release(block, pool_);
    }
  }
  return result;
}

}  // namespace iqm
