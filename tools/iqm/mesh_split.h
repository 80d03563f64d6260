// Meshes too large for the readers that number a mesh's vertices with 16
// bits, split into parts those readers can take.
#pragma once

#include <string>

#include "tools/iqm/mesh_geometry.h"

namespace iqm {

// Each mesh of more than common::kMostVerticesPerMesh vertices becomes
// meshes of at most that many, with its material, named NAME, NAME.1,
// NAME.2 and on: its triangles in their order, each part taking triangles
// while their vertices fit, a vertex copied into every part that uses it,
// and the vertices no triangle uses after the last triangle.  The warning
// that says so, one for all the meshes split, or "" where none is.
std::string SplitLargeMeshes(Geometry& geometry);

}  // namespace iqm
