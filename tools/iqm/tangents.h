// Per-vertex tangents, summed from the triangles around each vertex as IQM
// readers expect them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/iqe_document/affine.h"
#include "tools/iqm/triangle.h"

namespace iqm {

// Tangent (x, y, z) and handedness w per vertex: the direction of growing u
// from each triangle's positions and texture coordinates, weighted by its
// area, made orthogonal to the normal and unit; w is +1 where normal x
// tangent points the way v decreases (up the image, IQE's v running down
// it) and -1 where it points the way v grows.  Where the texture
// coordinates give no direction, any unit vector orthogonal to the normal,
// with w = 1.
std::vector<std::array<float, 4>> Tangents(const std::vector<iqe_document::Vec3>& positions,
                                           const std::vector<std::array<float, 2>>& texcoords,
                                           const std::vector<iqe_document::Vec3>& normals,
                                           const std::vector<Triangle>& triangles);

}  // namespace iqm
