#include "tools/iqm/frame_quantisation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace iqm {

namespace {

double Dot(const Channels& a, const Channels& b) {
  return a[3] * b[3] + a[4] * b[4] + a[5] * b[5] + a[6] * b[6];
}

void Negate(Channels& c) {
  for (int i = 3; i < 7; ++i) c[size_t(i)] = -c[size_t(i)];
}

float FloatAtMost(double value) {
  float f = float(value);
  if (double(f) > value) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

float FloatAtLeast(double value) {
  float f = float(value);
  if (double(f) < value) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

uint16_t NearestStep(const PoseQuantisation& pose, int channel, double value) {
  const double step = (value - double(pose.offset[channel])) / double(pose.scale[channel]);
  double rounded = std::floor(step + 0.5);
  rounded = std::min(65535.0, std::max(0.0, rounded));
  // The division above rounds; settle on the neighbour that decodes nearest.
  uint16_t best = uint16_t(rounded);
  double bestError = std::fabs(DecodedChannel(pose, channel, best) - value);
  for (const double candidate : {rounded - 1, rounded + 1}) {
    if (candidate < 0 || candidate > 65535) continue;
    const double error = std::fabs(DecodedChannel(pose, channel, uint16_t(candidate)) - value);
    if (error < bestError) best = uint16_t(candidate), bestError = error;
  }
  return best;
}

PoseQuantisation ChannelRanges(const std::vector<Channels>& frames, size_t joints, size_t joint) {
  PoseQuantisation pose;
  const size_t frameCount = frames.size() / joints;
  for (int c = 0; c < 10; ++c) {
    double low = frames[joint][size_t(c)], high = low;
    for (size_t f = 1; f < frameCount; ++f) {
      const double v = frames[f * joints + joint][size_t(c)];
      low = std::min(low, v), high = std::max(high, v);
    }
    if (high - low < kLeastVaryingRange) {
      pose.offset[c] = float(low);
      continue;
    }
    pose.mask |= 1u << c;
    pose.offset[c] = FloatAtMost(low);
    pose.scale[c] = FloatAtLeast((high - double(pose.offset[c])) / 65535.0);
  }
  return pose;
}

}  // namespace

void KeepHemispheres(std::vector<Channels>& frames, const std::vector<Channels>& base) {
  const size_t joints = base.size();
  if (joints == 0) return;
  for (size_t i = 0; i < frames.size(); ++i) {
    const Channels& previous = i < joints ? base[i] : frames[i - joints];
    if (Dot(frames[i], previous) < 0) Negate(frames[i]);
  }
}

QuantisedFrames QuantiseFrames(const std::vector<Channels>& frames, size_t joints) {
  QuantisedFrames result;
  if (joints == 0) return result;
  for (size_t j = 0; j < joints; ++j) {
    result.poses.push_back(frames.empty() ? PoseQuantisation() : ChannelRanges(frames, joints, j));
    for (int c = 0; c < 10; ++c) result.channelsPerFrame += (result.poses[j].mask >> c) & 1u;
  }
  const size_t frameCount = frames.size() / joints;
  result.values.reserve(frameCount * result.channelsPerFrame);
  for (size_t f = 0; f < frameCount; ++f) {
    for (size_t j = 0; j < joints; ++j) {
      const PoseQuantisation& pose = result.poses[j];
      for (int c = 0; c < 10; ++c) {
        if ((pose.mask >> c & 1u) == 0) continue;
        result.values.push_back(NearestStep(pose, c, frames[f * joints + j][size_t(c)]));
      }
    }
  }
  return result;
}

double DecodedChannel(const PoseQuantisation& pose, int channel, uint16_t value) {
  if ((pose.mask >> channel & 1u) == 0) return pose.offset[channel];
  return double(pose.offset[channel]) + double(value) * double(pose.scale[channel]);
}

}  // namespace iqm
