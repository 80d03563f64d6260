// The checks on what an IQM file's records say, once their ranges are
// known to lie in the file: indexes, weights, the skeleton, the frames and
// the bounds.
#pragma once

#include "tools/iqe_document/document.h"
#include "tools/iqe_document/findings.h"
#include "tools/iqm/file_parse.h"
#include "tools/iqm/model.h"

namespace iqm {

// A rotation whose length is further than this from 1 is reported.
constexpr double kUnitTolerance = 1e-3;

// How far, as a share of the model's reach, a skinned vertex may lie
// outside its frame's bounds: writers box the frames before quantising
// them and skin in float, which moves vertices by about 1e-4 of the size;
// culling by a box that much too small hides nothing that shows.
constexpr double kBoundsTolerance = 1e-3;

// `document` is DocumentOfModel(model), for skinning the frames.
void CheckModel(const Model& model, const FileOffsets& offsets,
                const iqe_document::Document& document, iqe_document::Findings& findings);

}  // namespace iqm
