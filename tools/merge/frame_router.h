// Hands an input's frames, as the checker's reader completes them, to the
// IQM file's frame collector: only the frames --start and --end keep,
// scaled, and for an input after the first matched to the model's joints by
// name, so that no input's poses are ever held whole.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/iqe_document/document.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqm/frame_collector.h"
#include "tools/merge/animations.h"

namespace merge {

class FrameRouter : public iqe_document::FrameSink {
 public:
  // Frames go to `collector` as they are, but for their translations
  // multiplied by `scale`.
  FrameRouter(iqm::FrameCollector& collector, double scale);

  // Only these frames of the input, in increasing order, go on.
  void Keep(std::vector<FrameRange> kept);
  // The frames are another input's, to go on as `model`'s: each joint of
  // `model` takes the pose of the input's joint of its name, or keeps its
  // base pose.  `model` outlives the router.
  void MatchTo(const iqe_document::Document& model);

  void Frame(const std::vector<iqe_document::Joint>& joints,
             const std::vector<iqe_document::Affine>& basePoses,
             const std::vector<iqe_document::Affine>& relative) override;

  // The frames' translations as they came, before the scale, where it is
  // not 1: what it multiplies.
  const Magnitudes& translations() const { return translations_; }

 private:
  bool Kept(size_t frame);
  void Pass(const std::vector<iqe_document::Joint>& joints,
            const std::vector<iqe_document::Affine>& basePoses,
            std::vector<iqe_document::Affine> poses);

  iqm::FrameCollector& collector_;
  double scale_;
  bool keepAll_ = true;
  std::vector<FrameRange> kept_;
  size_t nextRange_ = 0;
  size_t frame_ = 0;  // of the input
  const iqe_document::Document* model_ = nullptr;
  std::vector<iqe_document::Affine> modelBase_;  // scaled
  std::vector<long> match_;                      // input joint of each model joint
  size_t matchedJoints_ = 0;                     // input joints when match_ was made
  Magnitudes translations_;
};

}  // namespace merge
