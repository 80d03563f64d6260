// The per-frame bounds an IQM file carries for culling: the box and radii of
// the vertices as readers skin them from the file's own quantised frames.
#pragma once

#include <vector>

#include "tools/iqm/model.h"

namespace iqm {

// The box and radii of the skinned vertices in each frame, rounded outward
// to floats; none where the frames cannot be decoded.  The same bits as
// iqe_document::Skin's positions would give: each vertex is skinned by its
// iqe_document::SkinnedPosition.
std::vector<BoundsRecord> FrameBounds(const Model& model);

}  // namespace iqm
