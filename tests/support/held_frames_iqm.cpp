/*
 * Collects a document's stored poses frame by frame, then writes the IQM from them.
 */
#include "tests/support/held_frames_iqm.h"

#include <cstddef>

#include "tools/iqm/frame_collector.h"

namespace test_support {

bool WriteIqmOfHeldFrames(const iqe_document::Document& document, const iqm::WriteOptions& options,
                          std::vector<unsigned char>& bytes, std::vector<std::string>& warnings,
                          std::string& error) {
  iqm::FrameCollector frames;
  const size_t joints = document.joints.size();
  // Only whole frames pass: with 2 joints, 3 frames and 5 poses, the third would need 6, so two
  // are added.
  for (size_t f = 0; f < document.frameCount && (f + 1) * joints <= document.framePoses.size();
       ++f) {
    frames.AddFrame(document.joints, document.basePoses, document.framePoses.data() + f * joints);
  }
  // The writer gets a copy, leaving the caller's document unchanged.
  return iqm::WriteIqm(iqe_document::Document(document), frames, options, bytes, warnings, error);
}

}  // namespace test_support
