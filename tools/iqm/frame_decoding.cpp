/*
 * Turns the packed 16-bit frame values back into ten channels per pose. DecodeFrame indexes
 * without checks, so the model must have passed FramesDecodable and the frame must be below
 * frameCount.
 */
#include "tools/iqm/frame_decoding.h"

#include <algorithm>

#include "tools/iqm/format.h"

namespace iqm {

namespace {

size_t MostPosesDecoded(const Model& model) {
  const size_t bytes = model.frames.values.size() * 2 + model.bounds.size() * kBoundsSize +
                       model.positions.size() * 12 + model.triangles.size() * 12 +
                       model.joints.size() * kJointSize + model.frames.poses.size() * kPoseSize;
  return std::max(kLeastPosesDecoded, 64 * bytes);
}

}  // namespace

bool FramesDecodable(const Model& model) {
  const size_t joints = model.joints.size();
  const size_t poses = model.frames.poses.size();
  if (poses == 0 || (joints != 0 && poses != joints)) return false;
  size_t channels = 0;
  for (const PoseQuantisation& pose : model.frames.poses) {
    if (pose.mask >> 10 != 0) return false;
    for (int c = 0; c < 10; ++c) channels += pose.mask >> c & 1u;
  }
  // With every mask zero no values are stored and any frameCount passes the size test, so only the
  // last test limits the work. Dividing by poses, non-zero here, avoids an overflowing product.
  return channels == model.frames.channelsPerFrame &&
         model.frames.values.size() == model.frameCount * channels &&
         model.frameCount <= MostPosesDecoded(model) / poses;
}

// FramesDecodable accepts poses without joints; skinning needs one pose per joint.
bool FramesSkinnable(const Model& model) {
  return model.frames.poses.size() == model.joints.size() && FramesDecodable(model);
}

void DecodeFrame(const Model& model, size_t frame, std::vector<Channels>& channels) {
  const size_t poses = model.frames.poses.size();
  channels.resize(poses);
  const uint16_t* value = model.frames.values.data() + frame * model.frames.channelsPerFrame;
  for (size_t j = 0; j < poses; ++j) {
    const PoseQuantisation& pose = model.frames.poses[j];
    for (int c = 0; c < 10; ++c) {
      // Only varying channels take a stored value: mask 5 reads two, for channels 0 and 2, and the
      // others pass 0.
      const bool varies = (pose.mask >> c & 1u) != 0;
      channels[j][size_t(c)] = DecodedChannel(pose, c, varies ? *value++ : 0);
    }
  }
}

std::vector<Channels> DecodedFrame(const Model& model, size_t frame) {
  std::vector<Channels> result;
  DecodeFrame(model, frame, result);
  return result;
}

}  // namespace iqm
