// Normals made where a mesh has none, as the format's tools make them: per
// vertex, from the area-weighted normals of the faces around it that smooth
// together, the vertex split where its faces must not share a normal.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/iqe_document/affine.h"
#include "tools/iqe_document/document.h"

namespace normals {

using Triangle = std::array<uint32_t, 3>;

struct SmoothedMesh {
  // Per vertex, the given vertex it copies: the given vertices first, in
  // their order, then the copies split off, in the order their corners
  // come in the triangles.
  std::vector<uint32_t> source;
  std::vector<Triangle> triangles;          // the given triangles, over these vertices
  std::vector<iqe_document::Vec3> normals;  // per vertex, unit
};

// The faces around a vertex that reach one another across edges they may
// smooth over (iqe_document::Smoothing) share one copy of it, whose normal is the
// sum of their normals weighted by their areas; a vertex on no face of any
// area gets (0, 0, 1).  Front faces are clockwise as seen, so a triangle's
// normal is (p2 - p0) x (p1 - p0).  `smoothing` holds one record per
// triangle, or none: then every face smooths with its neighbours and no
// vertex is split.  Triangles index within `positions`.  Only arithmetic,
// square roots and the checker's own cosine: every build gives the same bits.
SmoothedMesh SmoothNormals(const std::vector<iqe_document::Vec3>& positions,
                           const std::vector<Triangle>& triangles,
                           const std::vector<iqe_document::Smoothing>& smoothing);

}  // namespace normals
