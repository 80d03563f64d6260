// The warning for joints whose poses IQM cannot hold exactly, with how far
// the approximation moves the vertices they carry.
#pragma once

#include <string>
#include <vector>

#include "tools/check/document.h"
#include "tools/iqm/pose_decomposition.h"

namespace iqm {

// `base` holds one decomposition per joint, `frames` frames x joints, both
// in the document's joint order.  One warning per joint with an inexact
// pose, in joint order.
std::vector<std::string> ShearWarnings(const check::Document& document,
                                       const std::vector<Decomposition>& base,
                                       const std::vector<Decomposition>& frames);

}  // namespace iqm
