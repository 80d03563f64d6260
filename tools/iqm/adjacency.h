// Which triangle lies across each edge, as shadow-volume code reads the
// adjacency array.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/iqe_document/affine.h"
#include "tools/iqm/triangle.h"

namespace iqm {

// For edges (v0,v1), (v1,v2), (v2,v0) of each triangle, the triangle that
// has the same edge the other way round, or 0xFFFFFFFF.  Vertices count as
// one where their positions are equal, since meshes split vertices at
// texture seams; of several candidates the first in order is taken.
// Vertex v's position is positions[(*sourceVertex)[v]] where `sourceVertex`
// is given (the document's positions, read through the order the vertices
// were put in), else positions[v].
std::vector<std::array<uint32_t, 3>> Adjacency(const std::vector<iqe_document::Vec3>& positions,
                                               const std::vector<Triangle>& triangles,
                                               const std::vector<uint32_t>* sourceVertex = nullptr);

}  // namespace iqm
