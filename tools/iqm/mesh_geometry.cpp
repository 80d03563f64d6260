/*
 * Sorts the document's triangles by mesh, with indices relative to each mesh, then takes or makes
 * normals mesh by mesh and appends the results to one shared list of vertices and triangles.
 * Indices pass through three numberings: the document's, the mesh's own, and that of the vertices
 * written, which grows as vertices are split. The document is used up by the first pass, so the
 * conversion runs once per document.
 */
#include "tools/iqm/mesh_geometry.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "tools/common/text.h"
#include "tools/iqm/refusal.h"
#include "tools/normals/vertex_normals.h"

namespace iqm {

namespace {

using iqe_document::Document;

// Each mesh's triangles and their smoothing, as the document gives them.
struct MeshTriangles {
  std::vector<Triangle> triangles;                 // relative to the mesh's first vertex
  std::vector<iqe_document::Smoothing> smoothing;  // one per triangle, or none
};

// The document's triangles of each mesh, in their order, made relative to
// the mesh's first vertex.  The document's own lists are freed after, so
// that the triangles are held once while the normals are made.
bool TrianglesByMesh(Document& doc, std::vector<MeshTriangles>& byMesh, std::string& error) {
  byMesh.assign(doc.meshes.size(), {});
  // Smoothing counts only when there is one entry per triangle; otherwise each mesh's list stays
  // empty.
  const bool smoothed = doc.triangleSmoothing.size() == doc.triangles.size();
  for (size_t m = 0; m < doc.meshes.size(); ++m) {
    byMesh[m].triangles.reserve(doc.meshes[m].triangleCount);
    if (smoothed) byMesh[m].smoothing.reserve(doc.meshes[m].triangleCount);
  }
  for (size_t t = 0; t < doc.triangles.size(); ++t) {
    const size_t m = doc.meshOfTriangle[t];
    // A triangle whose mesh index is past the last mesh belongs to none and is left out.
    if (m >= doc.meshes.size()) continue;
    const iqe_document::Mesh& mesh = doc.meshes[m];
    Triangle local;
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t v = doc.triangles[t][k];
      // The lower bound also keeps the subtraction below from wrapping. In a mesh of 50 vertices
      // starting at 100, vertex 120 becomes 20 and vertex 150 is refused.
      if (v < mesh.firstVertex || v >= mesh.firstVertex + mesh.vertexCount) {
        return RefuseToWrite(error, "a triangle of mesh " + common::Quoted(mesh.name) +
                                        " uses vertex " + std::to_string(v) + ", outside the mesh");
      }
      local[k] = uint32_t(v - mesh.firstVertex);
    }
    byMesh[m].triangles.push_back(local);
    if (smoothed) byMesh[m].smoothing.push_back(doc.triangleSmoothing[t]);
  }
  // Swapping with an empty temporary gives the storage back, which clear() would not.
  std::vector<std::array<uint32_t, 3>>().swap(doc.triangles);
  std::vector<size_t>().swap(doc.meshOfTriangle);
  std::vector<iqe_document::Smoothing>().swap(doc.triangleSmoothing);
  return true;
}

// Given normals leave the vertices as they are, so `source` counts straight up and the triangles
// are moved out, leaving `triangles` spent. Otherwise the mesh's own positions are copied out,
// because the relative indices count from its first vertex.
normals::SmoothedMesh MeshNormals(const Document& doc, const iqe_document::Mesh& mesh,
                                  MeshTriangles& triangles) {
  const auto first = doc.positions.begin() + std::ptrdiff_t(mesh.firstVertex);
  if (mesh.hasNormals && doc.normals.size() == doc.positions.size()) {
    normals::SmoothedMesh given;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) given.source.push_back(v);
    given.triangles = std::move(triangles.triangles);
    const auto normals = doc.normals.begin() + std::ptrdiff_t(mesh.firstVertex);
    given.normals.assign(normals, normals + std::ptrdiff_t(mesh.vertexCount));
    return given;
  }
  const std::vector<iqe_document::Vec3> positions(first, first + std::ptrdiff_t(mesh.vertexCount));
  return normals::SmoothNormals(positions, triangles.triangles, triangles.smoothing);
}

}  // namespace

bool GeometryOfDocument(Document& doc, Geometry& geometry, std::string& error) {
  geometry = Geometry();
  std::vector<MeshTriangles> byMesh;
  if (!TrianglesByMesh(doc, byMesh, error)) return false;
  size_t triangles = 0;
  for (const MeshTriangles& mesh : byMesh) triangles += mesh.triangles.size();
  geometry.triangles.reserve(triangles);
  for (size_t m = 0; m < doc.meshes.size(); ++m) {
    const iqe_document::Mesh& mesh = doc.meshes[m];
    const normals::SmoothedMesh made = MeshNormals(doc, mesh, byMesh[m]);
    byMesh[m] = {};
    // Held in 64 bits so that the sum is compared before it is narrowed; once it passes, the casts
    // below keep their values.
    const uint64_t first = geometry.source.size();
    if (first + made.source.size() > std::numeric_limits<uint32_t>::max()) {
      return RefuseToWrite(error,
                           std::to_string(first + made.source.size()) +
                               " vertices once split for their normals, an index beyond 32 bits");
    }
    geometry.meshes.push_back({mesh.name, mesh.material, uint32_t(first),
                               uint32_t(made.source.size()), uint32_t(geometry.triangles.size()),
                               uint32_t(made.triangles.size())});
    // If two meshes of 4 vertices each are read and the first is split into 6, the second starts
    // at 6: its triangle 0, 1, 2 is written as 6, 7, 8, while its vertex 0 has source 4.
    for (uint32_t v : made.source) geometry.source.push_back(uint32_t(mesh.firstVertex + v));
    for (const Triangle& t : made.triangles) {
      geometry.triangles.push_back(
          {uint32_t(first + t[0]), uint32_t(first + t[1]), uint32_t(first + t[2])});
    }
    geometry.normals.insert(geometry.normals.end(), made.normals.begin(), made.normals.end());
  }
  return true;
}

}  // namespace iqm
