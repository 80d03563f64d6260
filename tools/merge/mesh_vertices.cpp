/*
 * Gives each mesh its own copies of the outside vertices its triangles use. It works in three
 * stages: collect the borrowed vertices per mesh, build a list of which old vertex each new one
 * copies, then renumber triangles and meshes and rebuild the per-vertex arrays from that list.
 * Nothing in the document changes until the first two are done.
 */
#include "tools/merge/mesh_vertices.h"

#include <map>
#include <type_traits>
#include <vector>

namespace merge {
namespace {

// Whether mesh m's vertices follow mesh m - 1's and the last ends with the
// vertices: then every vertex has one mesh.
bool MeshesCoverTheVertices(const iqe_document::Document& doc) {
  size_t next = 0;
  for (const iqe_document::Mesh& mesh : doc.meshes) {
    if (mesh.firstVertex != next) return false;
    next += mesh.vertexCount;
  }
  return next == doc.positions.size() && doc.meshOfTriangle.size() == doc.triangles.size() &&
         doc.blends.size() == doc.positions.size();
}

bool Inside(const iqe_document::Mesh& mesh, uint32_t v) {
  // The first test guards the subtraction, which is unsigned and would wrap for a vertex below the
  // range.
  return v >= mesh.firstVertex && v - mesh.firstVertex < mesh.vertexCount;
}

// Each mesh's vertices from outside it, in the order its triangles first
// use them.
std::vector<std::vector<uint32_t>> Borrowed(const iqe_document::Document& doc, size_t& total) {
  std::vector<std::vector<uint32_t>> borrowed(doc.meshes.size());
  std::vector<std::map<uint32_t, bool>> seen(doc.meshes.size());
  total = 0;
  for (size_t t = 0; t < doc.triangles.size(); ++t) {
    const size_t m = doc.meshOfTriangle[t];
    for (uint32_t v : doc.triangles[t]) {
      // emplace reports false for a vertex this mesh has already borrowed, so it is listed and
      // counted once however many corners use it.
      if (Inside(doc.meshes[m], v) || !seen[m].emplace(v, true).second) continue;
      borrowed[m].push_back(v);
      ++total;
    }
  }
  return borrowed;
}

// The per-vertex arrays in the new order: `from[i]` is the old vertex that
// new vertex i copies.
void Reorder(iqe_document::Document& doc, const std::vector<uint32_t>& from) {
  const auto reorder = [&](auto& values) {
    // An array without one value per vertex, such as an absent one, stays as it is. Positions go
    // last below because their old size is what this test compares with.
    if (values.size() != doc.positions.size()) return;
    std::remove_reference_t<decltype(values)> reordered;
    reordered.reserve(from.size());
    for (uint32_t v : from) reordered.push_back(values[v]);
    values.swap(reordered);
  };
  reorder(doc.blends);
  reorder(doc.texcoords);
  reorder(doc.normals);
  reorder(doc.colours);
  reorder(doc.positions);
}

}  // namespace

size_t CopySharedVertices(iqe_document::Document& doc) {
  if (!MeshesCoverTheVertices(doc)) return 0;
  size_t total = 0;
  const std::vector<std::vector<uint32_t>> borrowed = Borrowed(doc, total);
  if (total == 0) return 0;
  std::vector<uint32_t> from;
  std::vector<std::map<uint32_t, uint32_t>> copyOf(doc.meshes.size());
  std::vector<size_t> newFirst(doc.meshes.size());
  // Say meshes A and B own vertices 0-2 and 3-5, and A also uses 4. Then `from` becomes 0, 1, 2,
  // 4, 3, 4, 5 and B starts at 4. A's index 4 turns into 3, its copy, while B's own 4 turns into 4
  // + (4 - 3) = 5.
  for (size_t m = 0; m < doc.meshes.size(); ++m) {
    const iqe_document::Mesh& mesh = doc.meshes[m];
    newFirst[m] = from.size();
    for (size_t v = mesh.firstVertex; v < mesh.firstVertex + mesh.vertexCount; ++v)
      from.push_back(uint32_t(v));
    for (uint32_t v : borrowed[m]) {
      copyOf[m][v] = uint32_t(from.size());
      from.push_back(v);
    }
  }
  for (size_t t = 0; t < doc.triangles.size(); ++t) {
    const size_t m = doc.meshOfTriangle[t];
    for (uint32_t& v : doc.triangles[t]) {
      // This needs the old ranges, so the meshes are updated only after every triangle is
      // renumbered.
      const iqe_document::Mesh& mesh = doc.meshes[m];
      v = Inside(mesh, v) ? uint32_t(newFirst[m] + (v - mesh.firstVertex)) : copyOf[m][v];
    }
  }
  for (size_t m = 0; m < doc.meshes.size(); ++m) {
    doc.meshes[m].firstVertex = newFirst[m];
    doc.meshes[m].vertexCount += borrowed[m].size();
  }
  Reorder(doc, from);
  doc.vertexCount = doc.positions.size();
  return total;
}

}  // namespace merge
