// The meshes' vertices and triangles as the file will hold them, before the
// vertices' attributes are taken from the document: normals are made where
// a mesh has none, which splits vertices where faces must not share one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/iqe_document/document.h"
#include "tools/iqm/model.h"

namespace iqm {

struct Geometry {
  std::vector<MeshRecord> meshes;           // one per document mesh, in order
  std::vector<uint32_t> source;             // per vertex written, the document's vertex
  std::vector<Triangle> triangles;          // over the vertices written, mesh by mesh
  std::vector<iqe_document::Vec3> normals;  // per vertex written
  // Per vertex written, or none: made from the whole mesh before it is
  // split, so that the parts' copies of a vertex agree.
  std::vector<Float4> tangents;
};

// The document's triangles, mesh by mesh in their order, with each mesh's
// `vn` normals, or its normals made as the format's tools make them
// (tools/normals).  False with "cannot write IQM: reason" for a triangle
// outside its mesh or more vertices than 32 bits count.  The document's
// triangle lists (triangles, meshOfTriangle, triangleSmoothing) are emptied:
// the geometry holds them from then on.
bool GeometryOfDocument(iqe_document::Document& document, Geometry& geometry, std::string& error);

}  // namespace iqm
