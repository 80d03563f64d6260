/*
 * Turns a scene read by Assimp into the host's flat model, with its joints, meshes, blend weights
 * and triangles. BuildModel adds the joints first, then takes each mesh instance through the same
 * steps: find its placement, collect its weights, place its vertices, pack the weights and wind
 * the triangles. The per-vertex influence lists link these steps, since an empty list marks a
 * vertex as bound rigidly both when it is placed and when its weights are packed. Joint numbers
 * are positions in the skeleton throughout. Problems that leave a usable model become warnings,
 * while FirstNonFiniteVertex lets the caller refuse a finished model.
 */
#include "tools/import/meshes.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "tools/common/reader_limits.h"
#include "tools/import/names.h"
#include "tools/normals/vertex_normals.h"

namespace model_import {
namespace {

using host_model::MeshDesc;
using host_model::ModelDesc;

// An unnamed node is named later, with the joint's index.
std::string JointName(const aiNode* node) { return node != nullptr ? node->mName.C_Str() : "root"; }

// Warnings are compared as whole text, so two bones of the same name in one mesh give a single
// line.
void AddOnce(std::vector<std::string>& warnings, const std::string& warning) {
  if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) {
    warnings.push_back(warning);
  }
}

using Influence = std::pair<int32_t, float>;  // joint, weight

// A joint listed twice for one vertex has its weights added: 0.3 and 0.2 become one influence of
// 0.5. Otherwise the joint would take two of the four slots PackStrongestFour keeps.
void AddInfluence(std::vector<Influence>& influences, int32_t joint, float weight) {
  for (Influence& influence : influences) {
    if (influence.first == joint) {
      influence.second += weight;
      return;
    }
  }
  influences.emplace_back(joint, weight);
}

// The influences on each vertex from bones that name a joint.
std::vector<std::vector<Influence>> CollectInfluences(const aiMesh& mesh, const std::string& name,
                                                      const NodeIndex& index,
                                                      const Skeleton& skeleton,
                                                      std::vector<std::string>& warnings) {
  // There is one list per vertex, in vertex order. A list left empty has a meaning: AddGeometry
  // and PackStrongestFour both take that vertex as rigid.
  std::vector<std::vector<Influence>> influences(mesh.mNumVertices);
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone* bone = BoneAt(mesh, b);
    if (bone == nullptr) continue;
    const aiNode* node = index.Find(bone->mName);
    // A negative joint covers both a bone whose node was not found and a node the skeleton does
    // not hold.
    const int joint = node != nullptr ? skeleton.Find(node) : -1;
    if (joint < 0) {
      AddOnce(warnings, std::string("bone \"") + bone->mName.C_Str() + "\" of mesh \"" + name +
                            "\" names no node; its weights are dropped");
      continue;
    }
    if (bone->mWeights == nullptr) continue;
    for (unsigned w = 0; w < bone->mNumWeights; ++w) {
      const aiVertexWeight& weight = bone->mWeights[w];
      // The vertex number comes from the file and indexes the lists, so it is checked first. The
      // comparison with 0 also turns away negative weights and NaN, which would upset the sort and
      // the sum later.
      if (weight.mVertexId < mesh.mNumVertices && weight.mWeight > 0) {
        AddInfluence(influences[weight.mVertexId], joint, weight.mWeight);
      }
    }
  }
  return influences;
}

// Keeps the four strongest, scaled to sum 1; a vertex nothing holds follows
// `rigidJoint` alone.
void PackStrongestFour(std::vector<Influence> influences, int32_t rigidJoint,
                       std::vector<int32_t>& indices, std::vector<float>& weights) {
  // Equal weights are ordered by joint number, so the choice of four does not depend on the order
  // of the bones in the file.
  std::sort(influences.begin(), influences.end(), [](const Influence& a, const Influence& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (influences.size() > 4) influences.resize(4);
  // The sum is taken after the cut, so the kept weights still add up to 1. Weights 0.4, 0.3, 0.2,
  // 0.05 and 0.05 lose the last one, and the first becomes 0.4 / 0.95, about 0.42.
  float sum = 0;
  for (const Influence& influence : influences) sum += influence.second;
  // The sum is still 0 after this line, so the next one sees the same case and sets it to 1, which
  // avoids a division by zero and leaves the rigid joint with weight 1.
  if (!(sum > 0)) influences.assign(1, Influence(rigidJoint, 1.0f));
  if (!(sum > 0)) sum = 1;
  // Exactly four entries are appended for each vertex, so those of vertex v start at 4 * v; unused
  // slots hold joint 0 with weight 0.
  for (size_t slot = 0; slot < 4; ++slot) {
    const bool used = slot < influences.size();
    indices.push_back(used ? influences[slot].first : 0);
    weights.push_back(used ? influences[slot].second / sum : 0.0f);
  }
}

// A length that is zero, infinite or NaN gives the zero vector, so the division cannot bring in a
// NaN.
aiVector3D UnitNormal(const aiMatrix3x3& normalMatrix, const aiVector3D& normal) {
  aiVector3D n = normalMatrix * normal;
  const float length = n.Length();
  if (!(length > 0) || !std::isfinite(length)) return aiVector3D(0, 0, 0);
  return n / length;
}

// Where the mesh's vertices go in the bind pose: weighted vertices through
// the mesh node's transform, which their bones' offsets are relative to;
// vertices bound rigidly to a joint through that joint's bind transform.
struct Placement {
  aiMatrix4x4 weighted;
  aiMatrix4x4 rigid;
  // This stays 0 where the mesh's node is no joint, so that the vertices still follow a joint that
  // can be addressed.
  int32_t rigidJoint = 0;
};

Placement PlacementOf(const MeshInstance& instance, const Skeleton& skeleton) {
  Placement placement;
  placement.weighted = GlobalTransform(instance.node);
  const int joint = skeleton.Find(instance.node);
  placement.rigidJoint = std::max(joint, 0);
  // A node outside the skeleton has no bind transform, so its own global transform places the
  // vertices instead.
  placement.rigid = joint >= 0 ? skeleton.bindPose[joint] : placement.weighted;
  return placement;
}

void AddGeometry(const aiMesh& mesh, const Placement& placement,
                 const std::vector<std::vector<Influence>>& influences, const Axes& axes,
                 MeshDesc& desc) {
  // The inverse transpose keeps normals at right angles to their surface under uneven scaling.
  // Stretching x by 2 turns the normal (1, 1, 0) into (0.5, 1, 0) before it is made unit length,
  // where the plain matrix would give (2, 1, 0).
  const aiMatrix3x3 weightedNormals = aiMatrix3x3(placement.weighted).Inverse().Transpose();
  const aiMatrix3x3 rigidNormals = aiMatrix3x3(placement.rigid).Inverse().Transpose();
  const bool hasNormals = mesh.HasNormals();
  const bool hasTexCoords = mesh.HasTextureCoords(0);
  std::vector<float> positions, normals, texCoords;
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    // This must be the same test by which PackStrongestFour falls back to the rigid joint;
    // otherwise a vertex would be placed by one transform and bound to another.
    const bool rigid = influences[v].empty();
    const aiVector3D p =
        axes.Point((rigid ? placement.rigid : placement.weighted) * mesh.mVertices[v]);
    positions.insert(positions.end(), {p.x, p.y, p.z});
    if (hasNormals) {
      const aiVector3D n =
          axes.Direction(UnitNormal(rigid ? rigidNormals : weightedNormals, mesh.mNormals[v]));
      normals.insert(normals.end(), {n.x, n.y, n.z});
    }
    if (hasTexCoords) {
      // Assimp puts the origin at the bottom left, the host at the top left.
      const aiVector3D& uv = mesh.mTextureCoords[0][v];
      texCoords.insert(texCoords.end(), {uv.x, 1.0f - uv.y});
    }
  }
  desc.positions = std::move(positions);
  // Missing normals are stored as no value rather than as an empty list, because BuildModel tests
  // for that before it makes its own.
  desc.normals = hasNormals ? std::optional<std::vector<float>>(std::move(normals)) : std::nullopt;
  desc.texCoords =
      hasTexCoords ? std::optional<std::vector<float>>(std::move(texCoords)) : std::nullopt;
}

// Where the file gives no normals, each vertex's is made from the faces
// around it, as the format's tools make them: it is the vertex of the file,
// not every vertex at its position, that the normal is smoothed over.
std::vector<float> MadeNormals(const std::vector<float>& positions,
                               const std::vector<int32_t>& triangles) {
  std::vector<iqe_document::Vec3> points;
  for (size_t i = 0; i + 2 < positions.size(); i += 3)
    points.push_back({positions[i], positions[i + 1], positions[i + 2]});
  std::vector<normals::Triangle> faces;
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    faces.push_back(
        {uint32_t(triangles[i]), uint32_t(triangles[i + 1]), uint32_t(triangles[i + 2])});
  }
  std::vector<float> made;
  for (const iqe_document::Vec3& n : normals::SmoothNormals(points, faces, {}).normals)
    made.insert(made.end(), {float(n.x), float(n.y), float(n.z)});
  return made;
}

// Assimp hands faces counter-clockwise; the host, like IQE's readers, takes
// clockwise front faces.  A mirroring transform turns the winding over once
// more, so such a mesh keeps Assimp's order.
std::vector<int32_t> ClockwiseTriangles(const aiMesh& mesh, bool mirrored) {
  std::vector<int32_t> triangles;
  if (mesh.mFaces == nullptr) return triangles;
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    // Points, lines and larger polygons are left out, since the result holds three indices per
    // triangle.
    if (face.mNumIndices != 3 || face.mIndices == nullptr) continue;
    const unsigned a = face.mIndices[0];
    // The face 0, 1, 2 comes out as 0, 2, 1, and unchanged when mirrored.
    const unsigned b = mirrored ? face.mIndices[1] : face.mIndices[2];
    const unsigned c = mirrored ? face.mIndices[2] : face.mIndices[1];
    // MadeNormals passes these indices on along with the vertex positions, so a triangle that
    // points past the last vertex is dropped here.
    if (a >= mesh.mNumVertices || b >= mesh.mNumVertices || c >= mesh.mNumVertices) continue;
    triangles.insert(triangles.end(),
                     {static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c)});
  }
  return triangles;
}

void AddJoints(const Skeleton& skeleton, const Axes& axes, ModelDesc& model, Renaming& renaming,
               std::vector<std::string>& warnings) {
  for (size_t j = 0; j < skeleton.nodes.size(); ++j) {
    host_model::BoneDesc bone;
    bone.name = JointName(skeleton.nodes[j]);
    // The order of the skeleton is kept, because the blend indices and the parents refer to joints
    // by this number.
    bone.index = static_cast<int32_t>(j);
    bone.parent = skeleton.parents[j];
    bone.absolute = ToMatrix43(axes.Transform(skeleton.bindPose[j]));
    model.bones.push_back(std::move(bone));
  }
  // Names are settled once all the joints are in the list, so that each can be compared with the
  // others.
  NameJointsApart(model.bones, renaming);
  if (skeleton.nodes.size() > common::kMostJoints) {
    warnings.push_back(std::to_string(skeleton.nodes.size()) +
                       " joints: IQM stores blend indices as bytes, so its readers address only "
                       "the first " +
                       std::to_string(common::kMostJoints));
  }
}

// The first vertex of `values` (`width` per vertex) holding a value that is
// not finite, or -1.
long FirstNonFinite(const std::optional<std::vector<float>>& values, size_t width) {
  if (!values) return -1;
  for (size_t i = 0; i < values->size(); ++i) {
    // The division turns a position in the flat list into a vertex: with three values each, value
    // 7 belongs to vertex 2.
    if (!std::isfinite((*values)[i])) return static_cast<long>(i / width);
  }
  return -1;
}

}  // namespace

std::string FirstNonFiniteVertex(const ModelDesc& model) {
  for (const MeshDesc& mesh : model.meshes) {
    long vertex = -1;
    for (const long found : {FirstNonFinite(mesh.positions, 3), FirstNonFinite(mesh.normals, 3),
                             FirstNonFinite(mesh.texCoords, 2)}) {
      // The lowest vertex of the three lists is reported: a bad position at vertex 5 and a bad
      // normal at vertex 2 give vertex 2.
      if (found >= 0 && (vertex < 0 || found < vertex)) vertex = found;
    }
    if (vertex >= 0)
      return "mesh \"" + mesh.name.value_or("") + "\" vertex " + std::to_string(vertex);
  }
  return std::string();
}

Matrix43 ToMatrix43(const aiMatrix4x4& m) {
  // Each group of three is a column of the source matrix: the three axes, then the translation in
  // elements 9 to 11.
  return Matrix43{{m.a1, m.b1, m.c1, m.a2, m.b2, m.c2, m.a3, m.b3, m.c3, m.a4, m.b4, m.c4}};
}

ModelDesc BuildModel(const aiScene& scene, const NodeIndex& index, const Skeleton& skeleton,
                     const Axes& axes, const MeshOptions& options,
                     std::vector<std::string>& warnings) {
  ModelDesc model;
  Renaming renaming;
  // A name shortened from a path keeps clear of every name given whole.
  std::set<std::string> meshNames;
  // This separate pass collects the whole names before the first mesh is named, so a shortened
  // name can also avoid one that comes later.
  for (const MeshInstance& instance : MeshInstances(scene)) {
    const std::string name = instance.mesh->mName.C_Str();
    if (!name.empty() && name.find_first_of("/\\") == std::string::npos) meshNames.insert(name);
  }
  AddJoints(skeleton, axes, model, renaming, warnings);
  for (const MeshInstance& instance : MeshInstances(scene)) {
    const aiMesh& mesh = *instance.mesh;
    MeshDesc desc;
    const std::string name = MeshName(mesh.mName.C_Str(), model.meshes.size(), meshNames, renaming);
    desc.name = name;
    desc.material = MaterialName(scene, mesh, options.materials);
    const Placement placement = PlacementOf(instance, skeleton);
    const auto influences = CollectInfluences(mesh, name, index, skeleton, warnings);
    AddGeometry(mesh, placement, influences, axes, desc);
    std::vector<int32_t> boneIndices;
    std::vector<float> boneWeights;
    for (const std::vector<Influence>& vertex : influences) {
      PackStrongestFour(vertex, placement.rigidJoint, boneIndices, boneWeights);
    }
    desc.boneIndices = std::move(boneIndices);
    desc.boneWeights = std::move(boneWeights);
    // One winding serves the whole mesh, so one transform decides it: the weighted one if the mesh
    // has bones, the rigid one otherwise.
    const aiMatrix4x4& placed = mesh.mNumBones > 0 ? placement.weighted : placement.rigid;
    if (mesh.mNumVertices > common::kMostVerticesPerMesh && !options.iqmTarget) {
      warnings.push_back("mesh \"" + name + "\" has " + std::to_string(mesh.mNumVertices) +
                         " vertices; readers with 16-bit vertex numbers take at most " +
                         std::to_string(common::kMostVerticesPerMesh));
    }
    // A negative determinant means the transform mirrors, as a scale of (-1, 1, 1) does.
    std::vector<int32_t> triangles = ClockwiseTriangles(mesh, placed.Determinant() < 0);
    // Normals are made from the placed positions and the final triangles, so this has to come
    // before both are moved into the model.
    if (!desc.normals && desc.positions) desc.normals = MadeNormals(*desc.positions, triangles);
    AddMesh(model, std::move(desc), std::move(triangles));
  }
  // Joints and meshes share one record of renamings, so a single warning covers both.
  const std::string renamed = RenamingWarning(renaming);
  if (!renamed.empty()) warnings.push_back(renamed);
  return model;
}

}  // namespace model_import
