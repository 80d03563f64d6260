// A file's frames decoded as its readers decode them, and whether they can
// be: the checker's poses and bounds come from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/iqm/model.h"
#include "tools/iqm/pose_decomposition.h"

namespace iqm {

// Most poses (frames x joints) a document is given: an IQM file stores a
// frame of constant channels in no bytes at all, the document in 96 per
// joint, so a small hostile file could ask for gigabytes.  A file may have
// at least this many, or 64 for each byte its records take.
constexpr size_t kLeastPosesDecoded = size_t(1) << 20;

// True when the poses, one per joint, set as many channels as each frame
// holds, the frames hold all their values and there are not too many.  A
// file of animations alone (no joints, the form engines load onto another
// file's skeleton) decodes its frames on its poses.
bool FramesDecodable(const Model& model);
// The same, with one pose for each of the file's own joints, so that the
// frames can skin its vertices.
bool FramesSkinnable(const Model& model);

// The channel as a reader decodes it, in double.  Inline: every frame of
// every joint decodes through it.
inline double DecodedChannel(const PoseQuantisation& pose, int channel, uint16_t value) {
  if ((pose.mask >> channel & 1u) == 0) return pose.offset[channel];
  return double(pose.offset[channel]) + double(value) * double(pose.scale[channel]);
}

// The parent-relative pose of each joint in frame `frame`, decoded as
// readers decode it.
std::vector<Channels> DecodedFrame(const Model& model, size_t frame);
// The same into `channels`, which keeps its storage from frame to frame.
void DecodeFrame(const Model& model, size_t frame, std::vector<Channels>& channels);

}  // namespace iqm
