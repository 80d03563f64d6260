// Puts each mesh of an IQM model in the order a GPU draws fastest: its
// triangles for the post-transform vertex cache, its vertices by first use,
// through meshoptimizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/iqe_document/document.h"
#include "tools/iqm/model.h"

namespace iqm {

// The cache the misses are counted in: a first-in first-out cache of this
// many vertices, the size engines' figures usually assume.
constexpr unsigned kCacheEntries = 16;

// Vertices transformed per triangle drawn through that cache, for the
// `count` triangles from `triangles`; 0 for no triangles.  Whatever the
// indices, it takes no more memory than a few words per index.
double MissesPerTriangle(const Triangle* triangles, size_t count);

// Whether the triangle uses one of its vertices twice: it covers no area.
inline bool UsesVertexTwice(const Triangle& t) {
  return t[0] == t[1] || t[1] == t[2] || t[2] == t[0];
}

// What the ordering did to one mesh.
struct MeshOrderNote {
  std::string mesh;             // its name
  size_t droppedTriangles = 0;  // that used one vertex twice
  double missesBefore = 0;      // per triangle, in the document's order
  double missesAfter = 0;
};

struct CacheOrder {
  std::vector<MeshOrderNote> meshes;  // one per mesh of the model
  size_t DroppedTriangles() const;
  // For each vertex of the model, the one it was before: the arrays the
  // ordering did not move (the document's own) are read through it.
  std::vector<uint32_t> sourceVertex;
};

// For each mesh: drops the triangles that use one vertex twice, orders the
// rest for the vertex cache (each keeps its winding; the document's order
// stays where meshoptimizer's would miss more), then numbers the
// mesh's vertices in the order the triangles first use them, the vertices
// no triangle uses last in their old order.  Every per-vertex array moves
// with its vertex, in place; meshes' triangle ranges shrink by what is
// dropped.  A model whose meshes' ranges overlap, leave gaps or are out of
// order (which the writer never makes) is left as it is, with no notes.
CacheOrder OrderForVertexCache(Model& model);

// `document`, read from a file the ordering wrote, with its vertices back
// in the order `order` took them from (triangles renumbered to match), so
// that vertex v is the source document's vertex v again.  Nothing changes
// where the order moved no vertex or does not fit the document.
void PutVerticesBack(iqe_document::Document& document, const CacheOrder& order);

// One line per mesh on what the ordering did, for the tools' -v:
//   mesh "body": 2 triangles that use one vertex twice dropped; 1.557 vertex
//   cache misses per triangle in the document's order, 0.913 as written
std::vector<std::string> DescribeOrder(const CacheOrder& order);

}  // namespace iqm
