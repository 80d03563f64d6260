#include "tools/iqm/partly_kept.h"

#include "tools/common/text.h"

namespace iqm {
namespace {

// Meshes named in the warning; past these, how many more.
constexpr size_t kMeshesNamed = 3;

std::string CustomArrays(unsigned arrays) {
  std::string names;
  size_t count = 0;
  for (unsigned n = 0; n < 10; ++n) {
    if ((arrays & (1u << n)) == 0) continue;
    names += (names.empty() ? "v" : ", v") + std::to_string(n);
    ++count;
  }
  return count == 1 ? "custom vertex array " + names + " is not carried over"
                    : "custom vertex arrays " + names + " are not carried over";
}

// Empty where every mesh with vertices has normals, or none has.
std::string MeshesWithoutNormals(const check::Document& doc) {
  bool any = false;
  std::vector<const check::Mesh*> without;
  for (const check::Mesh& mesh : doc.meshes) {
    any = any || mesh.hasNormals;
    if (!mesh.hasNormals && mesh.vertexCount > 0) without.push_back(&mesh);
  }
  if (!any || without.empty()) return "";
  const char* const what = " no normals, while others have: they are zero";
  if (without.size() == 1) return "mesh " + common::Quoted(without[0]->name) + " has" + what;
  std::vector<std::string> names;
  for (const check::Mesh* mesh : without) names.push_back(common::Quoted(mesh->name));
  return "meshes " + common::Listed(names, kMeshesNamed) + " have" + what;
}

}  // namespace

std::vector<std::string> PartlyKeptWarnings(const check::Document& doc) {
  std::vector<std::string> warnings;
  if (doc.blendsPastFour > 0) {
    warnings.push_back(common::Count(doc.blendsPastFour, "vertex is", "vertices are") +
                       " weighted by more than four joints: the four largest are kept");
  }
  if (doc.customArrays != 0) warnings.push_back(CustomArrays(doc.customArrays));
  if (doc.arrayDeclarations > 0) {
    warnings.push_back(common::Count(doc.arrayDeclarations, "vertexarray declaration is",
                                     "vertexarray declarations are") +
                       " ignored");
  }
  if (doc.hasTangents)
    warnings.push_back("vx tangents are computed again from the positions and texture coordinates");
  std::string normals = MeshesWithoutNormals(doc);
  if (!normals.empty()) warnings.push_back(std::move(normals));
  return warnings;
}

}  // namespace iqm
