// Faces of one mesh that use another mesh's vertices, as IQE's `fa` allows:
// IQM gives each mesh a range of vertices of its own, so such vertices are
// copied into the face's mesh, as the format's compiler does.
#pragma once

#include "tools/iqe_document/document.h"

namespace merge {

// Copies every vertex a mesh's triangles take from outside the mesh to the
// end of that mesh's range, once per mesh, and points the triangles at the
// copies; the meshes after it move up.  Answers how many vertices were
// copied.  A document whose meshes do not cover its vertices in order is
// left as it is.
size_t CopySharedVertices(iqe_document::Document& document);

}  // namespace merge
