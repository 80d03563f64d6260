/*
 * Takes frames one at a time, drops those outside the kept ranges, and passes the rest to the
 * collector scaled. With a model set, the poses are first rearranged into the model's joint order
 * through a name match that is reused from frame to frame. Keep and MatchTo have to come before
 * the first frame they should affect.
 */
#include "tools/merge/frame_router.h"

#include <utility>

namespace merge {

FrameRouter::FrameRouter(iqm::FrameCollector& collector, double scale)
    : collector_(collector), scale_(scale) {}

void FrameRouter::Keep(std::vector<FrameRange> kept) {
  keepAll_ = false;
  kept_ = std::move(kept);
}

void FrameRouter::MatchTo(const iqe_document::Document& model) {
  model_ = &model;
  modelBase_ = model.basePoses;
  for (iqe_document::Affine& pose : modelBase_) ScalePose(pose, scale_);
}

bool FrameRouter::Kept(size_t frame) {
  if (keepAll_) return true;
  // The range index only moves forward, so frames must be asked for in increasing order. With
  // ranges of 3 frames from 2 and 1 from 8, frame 5 steps to the second range and is refused, and
  // 8 passes.
  while (nextRange_ < kept_.size() && frame >= kept_[nextRange_].first + kept_[nextRange_].count)
    ++nextRange_;
  return nextRange_ < kept_.size() && frame >= kept_[nextRange_].first;
}

void FrameRouter::Frame(const std::vector<iqe_document::Joint>& joints,
                        const std::vector<iqe_document::Affine>& basePoses,
                        const std::vector<iqe_document::Affine>& relative) {
  // The count advances for dropped frames too, because the ranges number the input's frames.
  if (!Kept(frame_++)) return;
  if (model_ == nullptr && scale_ == 1) {
    collector_.AddFrame(joints, basePoses, relative.data());
    return;
  }
  if (model_ == nullptr) {
    std::vector<iqe_document::Affine> base = basePoses;
    for (iqe_document::Affine& pose : base) ScalePose(pose, scale_);
    Pass(joints, base, relative);
    return;
  }
  if (match_.empty() || matchedJoints_ != joints.size()) {
    size_t shared = 0;
    match_ = JointsByName(model_->joints, joints, shared);
    matchedJoints_ = joints.size();
  }
  std::vector<iqe_document::Affine> poses(model_->joints.size());
  // An unmatched joint takes the unscaled base pose, not modelBase_, since Pass scales every pose
  // it is given.
  for (size_t j = 0; j < poses.size(); ++j)
    poses[j] = match_[j] >= 0 ? relative[size_t(match_[j])] : model_->basePoses[j];
  Pass(model_->joints, modelBase_, std::move(poses));
}

void FrameRouter::Pass(const std::vector<iqe_document::Joint>& joints,
                       const std::vector<iqe_document::Affine>& basePoses,
                       std::vector<iqe_document::Affine> poses) {
  for (iqe_document::Affine& pose : poses) {
    for (int r = 0; r < 3; ++r) translations_.Add(pose.m[r][3]);
    ScalePose(pose, scale_);
  }
  collector_.AddFrame(joints, basePoses, poses.data());
}

}  // namespace merge
