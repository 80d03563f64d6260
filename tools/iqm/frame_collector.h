// A document's frames taken one at a time into what an IQM file stores of
// them, so that the reader can hand each frame over as it completes it and
// nobody holds every pose of a long animation.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tools/iqe_document/document_check.h"
#include "tools/iqm/frame_quantisation.h"

namespace iqm {

class FrameCollector : public iqe_document::FrameSink {
 public:
  FrameCollector();
  ~FrameCollector() override;
  FrameCollector(const FrameCollector&) = delete;
  FrameCollector& operator=(const FrameCollector&) = delete;

  void Frame(const std::vector<iqe_document::Joint>& joints,
             const std::vector<iqe_document::Affine>& basePoses,
             const std::vector<iqe_document::Affine>& relative) override;
  // The same from `relative`, one pose per joint.
  void AddFrame(const std::vector<iqe_document::Joint>& joints,
                const std::vector<iqe_document::Affine>& basePoses,
                const iqe_document::Affine* relative);

  // After the last frame: waits for the thread that takes the frames apart
  // while the reader reads on, and throws what it threw (std::bad_alloc).
  // What follows reads what the frames gave, and only after this; a frame
  // handed over later is taken at once.
  void FinishCollecting();

  // False with "cannot write IQM: reason" when the frames were not those of
  // `document` (joints or base poses that came after the frames, a frame
  // count that differs).
  bool Matches(const iqe_document::Document& document, std::string& error) const;

  // The frames in the order `JointOrder` gives, quantised; the values
  // held for it are let go, so that they and the file are not held at once.
  QuantisedFrames TakeQuantised(size_t joints);
  // Per frame and joint, in the document's joint order: kPoseInexact
  // (shear_warnings.h).
  const std::vector<unsigned char>& PoseFlags() const;
  // True, with the first such frame and its joint (in the document's
  // order), when a frame's translation, rotation or scale is beyond float.
  bool ValueBeyondFloat(size_t& frame, size_t& joint) const;
  // The relative poses of frame `frame`, for a frame that holds an inexact
  // pose (or any frame, where a base pose is inexact).
  std::vector<iqe_document::Affine> KeptFrame(size_t frame) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace iqm
