// Reads an IQM file as a loader would, verifying every range and index it
// trusts, into the checker's findings and document, so that the checker's
// report and picture serve IQM files as they serve IQE documents.
#pragma once

#include <cstddef>
#include <string>

#include "tools/check/document_check.h"
#include "tools/iqm/file_parse.h"
#include "tools/iqm/model.h"

namespace iqm {

struct ReadResult {
  bool headerReadable = false;  // false: too short, wrong magic or version
  Model model;                  // the records, each part empty where its range is wrong
  FileOffsets offsets;
  // The document with its geometry and poses, and the findings in byte
  // order: their "line" is the byte offset of the record at fault.
  check::CheckResult result;
};

// The checker's kinds serve the IQM findings until it has kinds of its own:
//   kUnreadableLine     a range, offset, alignment, count, text offset, vertex
//                       array format or type order, channel count, or bounds
//                       that do not hold the skinned vertices (errors);
//   kFaceIndex          a triangle or adjacency index out of range or outside
//                       its mesh; kBlendIndex a blend index beyond the joints;
//   kParentOutOfRange   a joint's or pose's parent out of range or not the
//                       joint's; kChildBeforeParent a joint before its parent;
//   kFramePoseCount     poses not one per joint; kNotFinite a float;
//   kBlendWeights       weights not summing 255 or not largest first;
//   kSingularPose       a rotation not of unit length, or one that changes
//                       hemisphere from the frame before (warnings);
//   kFramerateZero      an animation at framerate 0.
// Never reads outside [data, data + size), whatever the bytes say.
ReadResult ReadIqm(const unsigned char* data, size_t size);

// The whole file; false with "cannot read PATH: reason" when it cannot be read.
bool ReadIqmFile(const std::string& path, ReadResult& result, std::string& error);

}  // namespace iqm
