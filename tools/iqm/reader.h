// Reads an IQM file as a loader would, verifying every range and index it
// trusts, into the checker's findings and document, so that the checker's
// report and picture serve IQM files as they serve IQE documents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/iqe_document/document_check.h"
#include "tools/iqm/file_parse.h"
#include "tools/iqm/model.h"

namespace iqm {

struct ReadResult {
  bool headerReadable = false;  // false: too short, wrong magic or version
  Model model;                  // the records, each part empty where its range is wrong
  FileOffsets offsets;
  // The document with its geometry and poses, and the findings in byte
  // order: their "line" is the byte offset of the record at fault.
  iqe_document::CheckResult result;
};

// The findings' kinds:
//   kIqmStructure       a range, offset, count, text offset, vertex array
//                       format or type order, channel mask or count, a pose
//                       count not one per joint (a file of animations alone
//                       has poses and no joints), frames with nothing to
//                       move, or a pose's parent not its joint's (errors);
//   kIqmUnaligned       an offset not a multiple of 4 (a warning: the part
//                       is read there all the same);
//   kFaceIndex          a triangle or adjacency index out of range or outside
//                       its mesh; kBlendIndex a blend index beyond the joints;
//   kParentOutOfRange   a joint's parent, or in a file of animations alone a
//                       pose's, out of range;
//   kIqmChildBeforeParent a joint or such a pose before its parent (an error:
//                       loaders build the absolute poses in order);
//   kIqmBlendWeights    weights not summing 255 or with a 0 before a weight
//                       (errors); kIqmBlendOrder weights not largest first
//                       (a warning);
//   kIqmMissingArray    no tangent or blend arrays where joints move in
//                       frames (errors);
//   kIqmDegeneratePose  a joint scale float cannot invert, a rotation of
//                       length 0 in a joint or a frame (errors);
//   kIqmBounds          bounds that do not hold a frame's skinned vertices;
//   kNotFinite          a float, bounds included, or a channel's quantised
//                       range beyond float; kFramerateZero an animation at
//                       framerate 0;
//   kIqmRotationLength  a rotation not of unit length (a warning: readers
//                       normalise it);
//   kIqmSignFlip        a rotation that changes hemisphere from the frame
//                       before (a warning: engines spin the long way round).
// Never reads outside [data, data + size), whatever the bytes say.
ReadResult ReadIqm(const unsigned char* data, size_t size);

// The whole file, within `maxBytes` of memory (0: no limit): the file's
// bytes, at its size on disk and never a size its header declares, are
// released once its records are read, and the document (with its geometry
// where `keepGeometry`, as DocumentOfModel) is built only where the records
// and it fit.  False with "cannot read PATH: reason" when the file cannot be
// read or does not fit.
bool ReadIqmFile(const std::string& path, uint64_t maxBytes, bool keepGeometry, ReadResult& result,
                 std::string& error);

// The memory DocumentOfModel(model, keepGeometry) takes, beside the model.
uint64_t DocumentBytes(const Model& model, bool keepGeometry);

// The memory `model`'s records take.
uint64_t ModelBytes(const Model& model);

}  // namespace iqm
