// The warnings for what an IQE document gives that its IQM file keeps only
// in part or not at all, so that a compiler drops nothing silently.
#pragma once

#include <string>
#include <vector>

#include "tools/iqe_document/document.h"

namespace iqm {

// One line for each kind found, in this order: blend pairs past the four
// largest, custom vertex arrays, `vertexarray` declarations and vx
// tangents (the writer computes its own).
std::vector<std::string> PartlyKeptWarnings(const iqe_document::Document& document);

}  // namespace iqm
