// An IQM file's records as the checker's document, which its checks and
// report read as they read an IQE document's.
#pragma once

#include "tools/iqe_document/document.h"
#include "tools/iqm/model.h"

namespace iqm {

// The model as the checker's document: meshes, joints, animations, the
// geometry with blend weights of weight / 255, and the poses built from the
// joint records and the decoded frames (the base poses where the frames
// cannot be decoded).  Triangles that index outside the vertices are left
// out; blend indexes beyond the joints are kept, as skinning ignores them.
// Without `keepGeometry` only what the checks and the report need is kept:
// no triangles and no attributes but the positions and blends, and those
// and the frames' poses only where the frames' bounds are checked by
// skinning (FramesAreSkinned).
iqe_document::Document DocumentOfModel(const Model& model, bool keepGeometry = true);

// Whether the checks skin the frames to test their bounds.
bool FramesAreSkinned(const Model& model);

}  // namespace iqm
