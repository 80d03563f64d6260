/*
 * Rebuilds the geometry when a mesh has more vertices than the limit, and otherwise leaves it
 * untouched. The meshes go in order into a fresh geometry: small ones are copied with their
 * indices shifted, large ones are cut by a Splitter, which adds triangles to a part until the next
 * would overfill it and then opens another. A vertex whose triangles fall in several parts is
 * copied into each of them, so the vertex total can grow.
 */
#include "tools/iqm/mesh_split.h"

#include <limits>

#include "tools/common/reader_limits.h"
#include "tools/common/text.h"

namespace iqm {

namespace {

// Marks a vertex not yet in a part, and a Splitter that has not yet opened one.
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// Names of the parts listed in the warning; past these, how many more.
constexpr size_t kPartsNamed = 6;

// Writes one large mesh's parts into `out`, which holds the meshes before
// it; `parts` gets their names.
class Splitter {
 public:
  Splitter(const Geometry& in, const MeshRecord& mesh, Geometry& out)
      : in_(in),
        mesh_(mesh),
        out_(out),
        partOf_(mesh.vertexCount, kNone),
        localOf_(mesh.vertexCount, 0),
        used_(mesh.vertexCount, 0) {}

  void Split(std::vector<std::string>& parts) {
    Open();
    for (uint32_t t = mesh_.firstTriangle; t < mesh_.firstTriangle + mesh_.triangleCount; ++t) {
      const Triangle& triangle = in_.triangles[t];
      // Counts the distinct vertices this triangle would add. A repeated corner counts once, as
      // Take copies it once: corners 5, 5, 9 need 2 places, not 3, so a part can fill exactly to
      // the limit.
      uint32_t needed = 0;
      for (size_t k = 0; k < 3; ++k) {
        const uint32_t v = triangle[k] - mesh_.firstVertex;
        const bool repeated =
            (k > 0 && triangle[k] == triangle[0]) || (k > 1 && triangle[k] == triangle[1]);
        needed += partOf_[v] != part_ && !repeated ? 1 : 0;
      }
      // Decided before a corner is taken, so that a triangle lies whole in one part. After Open
      // the corners are all new to the part and are copied again.
      if (Current().vertexCount + needed > common::kMostVerticesPerMesh) Open();
      Triangle written;
      for (size_t k = 0; k < 3; ++k) written[k] = Take(triangle[k] - mesh_.firstVertex);
      out_.triangles.push_back(written);
      ++Current().triangleCount;
    }
    // Vertices that no triangle uses would otherwise be lost. They follow once each, in the last
    // part and in further ones if it fills up.
    for (uint32_t v = 0; v < mesh_.vertexCount; ++v) {
      if (used_[v]) continue;
      if (Current().vertexCount == common::kMostVerticesPerMesh) Open();
      Take(v);
    }
    for (uint32_t p = 0; p <= part_; ++p)
      parts.push_back(common::Quoted(out_.meshes[firstPart_ + p].name));
  }

 private:
  // Looked up afresh at each use, since Open appends to the list and may move the records.
  MeshRecord& Current() { return out_.meshes.back(); }

  // A part begins where the vertices and triangles written so far end, so its ranges are
  // contiguous only while it is the last one; no earlier part is added to again. Parts of "wall"
  // are named "wall", "wall.1", "wall.2".
  void Open() {
    if (firstPart_ == kNone) {
      firstPart_ = uint32_t(out_.meshes.size());
      part_ = 0;
    } else {
      ++part_;
    }
    const std::string name = part_ == 0 ? mesh_.name : mesh_.name + "." + std::to_string(part_);
    out_.meshes.push_back({name, mesh_.material, uint32_t(out_.source.size()), 0,
                           uint32_t(out_.triangles.size()), 0});
  }

  // The vertex's index in the current part, copied into it where needed.
  uint32_t Take(uint32_t v) {
    if (partOf_[v] != part_) {
      partOf_[v] = part_;
      used_[v] = 1;
      // Counted over the whole output, as the triangles' indices are, not from the part's first
      // vertex.
      localOf_[v] = uint32_t(out_.source.size());
      out_.source.push_back(in_.source[mesh_.firstVertex + v]);
      out_.normals.push_back(in_.normals[mesh_.firstVertex + v]);
      if (!in_.tangents.empty()) out_.tangents.push_back(in_.tangents[mesh_.firstVertex + v]);
      ++Current().vertexCount;
    }
    return localOf_[v];
  }

  const Geometry& in_;
  const MeshRecord& mesh_;
  Geometry& out_;
  uint32_t firstPart_ = kNone, part_ = 0;
  // By vertex relative to the mesh: the latest part holding a copy, and that copy's index. Older
  // copies can be forgotten, because their parts are closed.
  std::vector<uint32_t> partOf_, localOf_;
  // Set once a vertex is in some part.
  std::vector<char> used_;
};

// A mesh that moves from first vertex 70000 to 90000, because parts before it gained copies, has
// its index 70005 written as 90005.
void CopyMesh(const Geometry& in, const MeshRecord& mesh, Geometry& out) {
  const uint32_t first = uint32_t(out.source.size());
  out.meshes.push_back({mesh.name, mesh.material, first, mesh.vertexCount,
                        uint32_t(out.triangles.size()), mesh.triangleCount});
  for (uint32_t v = mesh.firstVertex; v < mesh.firstVertex + mesh.vertexCount; ++v) {
    out.source.push_back(in.source[v]);
    out.normals.push_back(in.normals[v]);
    if (!in.tangents.empty()) out.tangents.push_back(in.tangents[v]);
  }
  for (uint32_t t = mesh.firstTriangle; t < mesh.firstTriangle + mesh.triangleCount; ++t) {
    const Triangle& triangle = in.triangles[t];
    out.triangles.push_back({triangle[0] - mesh.firstVertex + first,
                             triangle[1] - mesh.firstVertex + first,
                             triangle[2] - mesh.firstVertex + first});
  }
}

// The parts of all split meshes come in one list. A single split mesh is given with its vertex
// count, several by name alone.
std::string Warning(const std::vector<const MeshRecord*>& split,
                    const std::vector<std::string>& parts) {
  const std::string limit = std::to_string(common::kMostVerticesPerMesh);
  const std::string written = " written as " + std::to_string(parts.size()) + " meshes, " +
                              common::Listed(parts, kPartsNamed);
  if (split.size() == 1) {
    return "mesh " + common::Quoted(split[0]->name) + " has " +
           std::to_string(split[0]->vertexCount) + " vertices, more than the " + limit +
           " engines index with 16 bits: it is" + written;
  }
  std::vector<std::string> names;
  for (const MeshRecord* mesh : split) names.push_back(common::Quoted(mesh->name));
  return "meshes " + common::Listed(names, kPartsNamed) + " have more than the " + limit +
         " vertices engines index with 16 bits: they are" + written;
}

}  // namespace

std::string SplitLargeMeshes(Geometry& geometry) {
  std::vector<const MeshRecord*> split;
  for (const MeshRecord& mesh : geometry.meshes) {
    if (mesh.vertexCount > common::kMostVerticesPerMesh) split.push_back(&mesh);
  }
  if (split.empty()) return "";
  Geometry out;
  std::vector<std::string> parts;
  for (const MeshRecord& mesh : geometry.meshes) {
    if (mesh.vertexCount > common::kMostVerticesPerMesh) {
      Splitter(geometry, mesh, out).Split(parts);
    } else {
      CopyMesh(geometry, mesh, out);
    }
  }
  // Made before the move, because `split` points at records in the old geometry, which the
  // assignment replaces.
  const std::string warning = Warning(split, parts);
  geometry = std::move(out);
  return warning;
}

}  // namespace iqm
