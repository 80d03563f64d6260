/*
 * Handles frames one at a time on their way to a collector: it drops those outside the kept
 * ranges, lays the rest out by a model's joints if one is set, and scales them. Keep and MatchTo
 * belong before the first Frame, since the frame counter and range cursor only move forward.
 */
#include "tools/compile/frame_router.h"

#include <utility>

namespace compile {

FrameRouter::FrameRouter(iqm::FrameCollector& collector, double scale)
    : collector_(collector), scale_(scale) {}

void FrameRouter::Keep(std::vector<FrameRange> kept) {
  keepAll_ = false;
  kept_ = std::move(kept);
}

void FrameRouter::MatchTo(const check::Document& model) {
  // Only the pointer is kept, so the model must outlive the routing.
  model_ = &model;
  modelBase_ = model.basePoses;
  for (check::Affine& pose : modelBase_) ScalePose(pose, scale_);
}

bool FrameRouter::Kept(size_t frame) {
  if (keepAll_) return true;
  // Ranges must be in ascending order, as a passed one is not looked at again. With 3 frames from
  // 5 and 2 from 10, frame 8 moves on to the second range and is dropped.
  while (nextRange_ < kept_.size() && frame >= kept_[nextRange_].first + kept_[nextRange_].count)
    ++nextRange_;
  return nextRange_ < kept_.size() && frame >= kept_[nextRange_].first;
}

void FrameRouter::Frame(const std::vector<check::Joint>& joints,
                        const std::vector<check::Affine>& basePoses,
                        const std::vector<check::Affine>& relative) {
  // Dropped frames are counted too, since ranges use the input's numbering.
  if (!Kept(frame_++)) return;
  if (model_ == nullptr && scale_ == 1) {
    collector_.AddFrame(joints, basePoses, relative.data());
    return;
  }
  if (model_ == nullptr) {
    std::vector<check::Affine> base = basePoses;
    for (check::Affine& pose : base) ScalePose(pose, scale_);
    Pass(joints, base, relative);
    return;
  }
  // The match is reused while the joint count stays the same, so the names must stay the same too.
  if (match_.empty() || matchedJoints_ != joints.size()) {
    size_t shared = 0;
    match_ = JointsByName(model_->joints, joints, shared);
    matchedJoints_ = joints.size();
  }
  // Missing joints take the model's unscaled base pose, because Pass scales every pose; from
  // modelBase_, at scale 2, an offset of 3 would become 12 instead of 6.
  std::vector<check::Affine> poses(model_->joints.size());
  for (size_t j = 0; j < poses.size(); ++j)
    poses[j] = match_[j] >= 0 ? relative[size_t(match_[j])] : model_->basePoses[j];
  Pass(model_->joints, modelBase_, std::move(poses));
}

void FrameRouter::Pass(const std::vector<check::Joint>& joints,
                       const std::vector<check::Affine>& basePoses,
                       std::vector<check::Affine> poses) {
  for (check::Affine& pose : poses) {
    // Recorded before scaling, so in the input's own units.
    for (int r = 0; r < 3; ++r) translations_.Add(pose.m[r][3]);
    ScalePose(pose, scale_);
  }
  collector_.AddFrame(joints, basePoses, poses.data());
}

}  // namespace compile
