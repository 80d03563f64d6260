#include "tools/iqm/cache_order.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <numeric>
#include <utility>

#include "tools/common/text.h"

namespace iqm {

namespace {

// The mesh's triangles as indexes counted from its first vertex, those that
// use one vertex twice left out.
std::vector<unsigned int> LocalIndices(const Model& model, const MeshRecord& mesh) {
  std::vector<unsigned int> indices;
  indices.reserve(size_t(mesh.triangleCount) * 3);
  for (size_t t = mesh.firstTriangle; t < size_t(mesh.firstTriangle) + mesh.triangleCount; ++t) {
    const Triangle& triangle = model.triangles[t];
    if (UsesVertexTwice(triangle)) continue;
    for (uint32_t v : triangle) indices.push_back(v - mesh.firstVertex);
  }
  return indices;
}

size_t Transformed(const std::vector<unsigned int>& indices, size_t vertexCount) {
  return meshopt_analyzeVertexCache(indices.data(), indices.size(), vertexCount, kCacheEntries, 0,
                                    0)
      .vertices_transformed;
}

// meshoptimizer's order of the triangles in `indices`, unless theirs misses
// less: a document an optimiser has ordered already (the format's own
// compiler's, read back) can be a little better than meshoptimizer's.
// Answers the vertices the order kept transforms.
size_t KeepTheBetterOrder(std::vector<unsigned int>& indices, size_t vertexCount) {
  std::vector<unsigned int> optimised(indices.size());
  meshopt_optimizeVertexCache(optimised.data(), indices.data(), indices.size(), vertexCount);
  const size_t theirs = Transformed(indices, vertexCount);
  const size_t ours = Transformed(optimised, vertexCount);
  if (ours > theirs) return theirs;
  indices.swap(optimised);
  return ours;
}

// Where each of the mesh's vertices goes: by first use in `indices`, then
// the unused ones in their order.
std::vector<unsigned int> FirstUseOrder(const std::vector<unsigned int>& indices,
                                        size_t vertexCount) {
  std::vector<unsigned int> newIndex(vertexCount);
  if (vertexCount == 0) return newIndex;
  unsigned int next = unsigned(meshopt_optimizeVertexFetchRemap(newIndex.data(), indices.data(),
                                                                indices.size(), vertexCount));
  for (unsigned int& n : newIndex) {
    if (n == ~0u) n = next++;
  }
  return newIndex;
}

// Moves values[first + v] to values[first + newIndex[v]] for every v, in
// place: each cycle of the permutation is followed once.
template <typename T>
void Permute(std::vector<T>& values, size_t first, const std::vector<unsigned int>& newIndex,
             std::vector<bool>& placed) {
  if (values.empty()) return;
  placed.assign(newIndex.size(), false);
  for (size_t start = 0; start < newIndex.size(); ++start) {
    if (placed[start]) continue;
    T carried = values[first + start];
    size_t at = start;
    do {
      at = newIndex[at];
      std::swap(carried, values[first + at]);
      placed[at] = true;
    } while (at != start);
  }
}

void MoveVertices(Model& model, const MeshRecord& mesh, const std::vector<unsigned int>& newIndex,
                  std::vector<uint32_t>& sourceVertex) {
  std::vector<bool> placed;
  const size_t first = mesh.firstVertex;
  Permute(model.positions, first, newIndex, placed);
  Permute(model.texcoords, first, newIndex, placed);
  Permute(model.normals, first, newIndex, placed);
  Permute(model.tangents, first, newIndex, placed);
  Permute(model.blendIndexes, first, newIndex, placed);
  Permute(model.blendWeights, first, newIndex, placed);
  Permute(model.colours, first, newIndex, placed);
  Permute(sourceVertex, first, newIndex, placed);
}

// Whether each mesh's vertices lie in the model after the previous mesh's,
// and its triangles, which use only its vertices, right after the previous
// mesh's, the last mesh's ending the array: the ordering moves vertices
// within their mesh alone, and the triangles kept close up.
bool RangesInOrder(const Model& model) {
  size_t vertexEnd = 0, triangleEnd = 0;
  for (const MeshRecord& mesh : model.meshes) {
    if (mesh.firstVertex < vertexEnd || mesh.firstTriangle != triangleEnd) return false;
    vertexEnd = size_t(mesh.firstVertex) + mesh.vertexCount;
    triangleEnd = size_t(mesh.firstTriangle) + mesh.triangleCount;
    if (vertexEnd > model.positions.size() || triangleEnd > model.triangles.size()) return false;
    for (size_t t = mesh.firstTriangle; t < triangleEnd; ++t) {
      for (uint32_t v : model.triangles[t])
        if (v < mesh.firstVertex || v >= vertexEnd) return false;
    }
  }
  return triangleEnd == model.triangles.size();
}

}  // namespace

double MissesPerTriangle(const Triangle* triangles, size_t count) {
  if (count == 0) return 0;
  static_assert(sizeof(Triangle) == 3 * sizeof(unsigned int), "triangles are packed indices");
  const unsigned int* given = reinterpret_cast<const unsigned int*>(triangles);
  const size_t indexCount = count * 3;
  const auto [lo, hi] = std::minmax_element(given, given + indexCount);
  // The analyzer keeps a word for each vertex below the highest index: the
  // indices go in as they are where that costs no more than the indices do
  // (a file's big mesh, read within its memory), else counted from the
  // lowest, and where they are spread wider than they are many (as many
  // meshes of a hostile file may be), the ones used numbered anew.  The
  // misses are the same whichever way: only which vertices repeat counts.
  const size_t slack = 4 * indexCount;
  std::vector<unsigned int> local;
  size_t vertices = size_t(*hi) + 1;
  if (vertices > slack) {
    local.assign(given, given + indexCount);
    for (unsigned int& index : local) index -= *lo;
    vertices = size_t(*hi - *lo) + 1;
  }
  if (vertices > slack) {
    std::vector<unsigned int> used = local;
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    for (unsigned int& index : local)
      index = unsigned(std::lower_bound(used.begin(), used.end(), index) - used.begin());
    vertices = used.size();
  }
  const unsigned int* indices = local.empty() ? given : local.data();
  const meshopt_VertexCacheStatistics stats =
      meshopt_analyzeVertexCache(indices, indexCount, vertices, kCacheEntries, 0, 0);
  // The count, not meshoptimizer's float ratio: the same digits on every build.
  return double(stats.vertices_transformed) / double(count);
}

CacheOrder OrderForVertexCache(Model& model) {
  CacheOrder order;
  order.sourceVertex.resize(model.positions.size());
  std::iota(order.sourceVertex.begin(), order.sourceVertex.end(), 0u);
  if (!RangesInOrder(model)) return order;
  size_t written = 0;  // triangles kept so far
  for (MeshRecord& mesh : model.meshes) {
    MeshOrderNote note;
    note.mesh = mesh.name;
    note.missesBefore =
        MissesPerTriangle(model.triangles.data() + mesh.firstTriangle, mesh.triangleCount);
    std::vector<unsigned int> indices = LocalIndices(model, mesh);
    const size_t transformed = KeepTheBetterOrder(indices, mesh.vertexCount);
    const std::vector<unsigned int> newIndex = FirstUseOrder(indices, mesh.vertexCount);
    MoveVertices(model, mesh, newIndex, order.sourceVertex);
    const size_t kept = indices.size() / 3;
    note.droppedTriangles = mesh.triangleCount - kept;
    for (size_t t = 0; t < kept; ++t) {
      for (size_t i = 0; i < 3; ++i)
        model.triangles[written + t][i] = mesh.firstVertex + newIndex[indices[t * 3 + i]];
    }
    mesh.firstTriangle = uint32_t(written);
    mesh.triangleCount = uint32_t(kept);
    written += kept;
    // Numbering the vertices anew changes no miss.
    note.missesAfter = kept == 0 ? 0 : double(transformed) / double(kept);
    order.meshes.push_back(note);
  }
  model.triangles.resize(written);
  return order;
}

namespace {

// values[source[v]] = old values[v], where `values` has one per vertex.
template <typename T>
void PutBack(std::vector<T>& values, const std::vector<uint32_t>& source) {
  if (values.size() != source.size()) return;
  std::vector<T> back(values.size());
  for (size_t v = 0; v < source.size(); ++v) back[source[v]] = std::move(values[v]);
  values = std::move(back);
}

}  // namespace

void PutVerticesBack(iqe_document::Document& document, const CacheOrder& order) {
  const std::vector<uint32_t>& source = order.sourceVertex;
  if (source.size() != document.positions.size()) return;
  PutBack(document.positions, source);
  PutBack(document.blends, source);
  PutBack(document.texcoords, source);
  PutBack(document.normals, source);
  PutBack(document.colours, source);
  for (Triangle& triangle : document.triangles) {
    for (uint32_t& v : triangle) v = source[v];
  }
}

size_t CacheOrder::DroppedTriangles() const {
  size_t dropped = 0;
  for (const MeshOrderNote& note : meshes) dropped += note.droppedTriangles;
  return dropped;
}

std::vector<std::string> DescribeOrder(const CacheOrder& order) {
  std::vector<std::string> lines;
  for (const MeshOrderNote& note : order.meshes) {
    std::string line = "mesh " + common::Quoted(note.mesh) + ": ";
    if (note.droppedTriangles > 0) {
      line += common::Count(note.droppedTriangles, "triangle that uses", "triangles that use") +
              " one vertex twice dropped; ";
    }
    lines.push_back(line + common::Fixed(note.missesBefore, 3) +
                    " vertex cache misses per triangle in the document's order, " +
                    common::Fixed(note.missesAfter, 3) + " as written");
  }
  return lines;
}

}  // namespace iqm
