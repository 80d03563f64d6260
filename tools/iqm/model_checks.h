// The checks on what an IQM file's records say, once their ranges are
// known to lie in the file: indexes, weights, the skeleton, the frames and
// the bounds.
#pragma once

#include "tools/check/document.h"
#include "tools/check/findings.h"
#include "tools/iqm/file_parse.h"
#include "tools/iqm/model.h"

namespace iqm {

// A rotation whose length is further than this from 1 is reported.
constexpr double kUnitTolerance = 1e-3;

// `document` is DocumentOfModel(model), for skinning the frames.
void CheckModel(const Model& model, const FileOffsets& offsets, const check::Document& document,
                check::Findings& findings);

}  // namespace iqm
