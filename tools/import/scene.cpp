/*
 * Loads a model file through Assimp and turns its node tree into a list of joints with a bind
 * pose. SceneFile::Read must succeed before scene() is used. The importer owns the scene, so the
 * node and mesh pointers kept in NodeIndex, MeshInstance and Skeleton are good only while that
 * scene is loaded. BuildSkeleton finds joints by looking names up in a NodeIndex, takes bind
 * transforms from the meshes' offset matrices, and derives the others from the nodes' rest
 * transforms.
 */
#include "tools/import/scene.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <unordered_set>

namespace model_import {
namespace {

using NodeSet = std::unordered_set<const aiNode*>;

// Each line break becomes a space and trailing spaces go, so "bad file\r\n" comes out as "bad
// file".
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A weight counts only if it is above zero, its vertex is in range and its bone names a node of
// the tree, since a bone without a node cannot become a joint. A mesh without bones answers true
// as soon as it has one vertex; a mesh without vertices answers false.
bool HasUnweightedVertex(const aiMesh& mesh, const NodeIndex& index) {
  std::vector<bool> weighted(mesh.mNumVertices, false);
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone* bone = BoneAt(mesh, b);
    if (bone == nullptr || index.Find(bone->mName) == nullptr || bone->mWeights == nullptr) {
      continue;
    }
    for (unsigned w = 0; w < bone->mNumWeights; ++w) {
      const aiVertexWeight& weight = bone->mWeights[w];
      if (weight.mVertexId < mesh.mNumVertices && weight.mWeight > 0) {
        weighted[weight.mVertexId] = true;
      }
    }
  }
  return std::find(weighted.begin(), weighted.end(), false) != weighted.end();
}

NodeSet NodesNamedByBones(const aiScene& scene, const NodeIndex& index) {
  NodeSet nodes;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh* mesh = MeshAt(scene, m);
    if (mesh == nullptr) continue;
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
      const aiBone* bone = BoneAt(*mesh, b);
      if (bone == nullptr) continue;
      if (const aiNode* node = index.Find(bone->mName)) nodes.insert(node);
    }
  }
  return nodes;
}

NodeSet NodesNamedByChannels(const aiScene& scene, const NodeIndex& index) {
  NodeSet nodes;
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    const aiAnimation* animation = AnimationAt(scene, a);
    if (animation == nullptr) continue;
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
      const aiNodeAnim* channel = ChannelAt(*animation, c);
      if (channel == nullptr) continue;
      if (const aiNode* node = index.Find(channel->mNodeName)) nodes.insert(node);
    }
  }
  return nodes;
}

void AddAncestors(NodeSet& nodes) {
  // The climb starts from a copy, because inserting into the set may rehash it and invalidate its
  // iterators. Afterwards the parent node of every joint is a joint as well, up to the root.
  const std::vector<const aiNode*> named(nodes.begin(), nodes.end());
  for (const aiNode* node : named) {
    for (const aiNode* up = node->mParent; up != nullptr; up = up->mParent) nodes.insert(up);
  }
}

// The tolerance grows with the largest entry of the first matrix, but never drops below 1e-4: a
// translation of 500 allows a difference of 0.05, while a matrix with entries up to 1 allows
// 0.0001.
bool NearlyEqual(const aiMatrix4x4& a, const aiMatrix4x4& b) {
  float largest = 1;
  float difference = 0;
  for (unsigned r = 0; r < 4; ++r) {
    for (unsigned c = 0; c < 4; ++c) {
      largest = std::max(largest, std::abs(a[r][c]));
      difference = std::max(difference, std::abs(a[r][c] - b[r][c]));
    }
  }
  return difference <= 1e-4f * largest;
}

struct BoneBind {
  const aiMesh* mesh = nullptr;  // the first mesh that names the bone
  aiMatrix4x4 transform;
  // Set at the first disagreement, so that a bone is warned about once however many meshes differ.
  bool disagreed = false;
};

// Where each mesh's offset matrices put its bones, the first mesh's word
// kept.
std::unordered_map<const aiNode*, BoneBind> BindTransformsFromOffsets(
    const aiScene& scene, const NodeIndex& index, std::vector<std::string>& warnings) {
  std::unordered_map<const aiNode*, BoneBind> binds;
  for (const MeshInstance& instance : MeshInstances(scene)) {
    const aiMatrix4x4 meshGlobal = GlobalTransform(instance.node);
    for (unsigned b = 0; b < instance.mesh->mNumBones; ++b) {
      const aiBone* bone = BoneAt(*instance.mesh, b);
      const aiNode* node = bone != nullptr ? index.Find(bone->mName) : nullptr;
      if (node == nullptr) continue;
      const float determinant = bone->mOffsetMatrix.Determinant();
      if (!std::isfinite(determinant) || determinant == 0) {
        // Assimp inverts a singular matrix to NaN; the rest transform is the
        // better guess.
        warnings.push_back(std::string("bone \"") + bone->mName.C_Str() + "\" of mesh \"" +
                           instance.mesh->mName.C_Str() +
                           "\" has an offset matrix without an inverse; it is ignored");
        continue;
      }
      aiMatrix4x4 inverseOffset = bone->mOffsetMatrix;
      inverseOffset.Inverse();
      // The offset matrix takes mesh space to bone space, so its inverse places the bone in the
      // mesh, and the mesh node's transform carries that into model space. With the mesh at x = 1
      // and an offset of x = -4, the bone sits at x = 5.
      const aiMatrix4x4 transform = meshGlobal * inverseOffset;
      // When the node already has an entry, emplace leaves it alone, which is what keeps the first
      // mesh's transform; the new one is then only compared with it.
      const auto [entry, added] = binds.emplace(node, BoneBind{instance.mesh, transform, false});
      BoneBind& bind = entry->second;
      if (added || bind.disagreed || NearlyEqual(bind.transform, transform)) continue;
      bind.disagreed = true;
      warnings.push_back(std::string("meshes \"") + bind.mesh->mName.C_Str() + "\" and \"" +
                         instance.mesh->mName.C_Str() + "\" bind bone \"" + bone->mName.C_Str() +
                         "\" in different places; the first mesh's is taken");
    }
  }
  return binds;
}

// The one joint has a null node and an identity bind pose. Its position is stored under the null
// key, so Find(nullptr) answers 0 here, but -1 for a skeleton built from nodes.
Skeleton AddedRoot() {
  Skeleton skeleton;
  skeleton.nodes.push_back(nullptr);
  skeleton.parents.push_back(-1);
  skeleton.bindPose.push_back(aiMatrix4x4());
  skeleton.positions.emplace(nullptr, 0);
  return skeleton;
}

}  // namespace

// No normals from Assimp where a file has none: its smoothing joins the
// normals of vertices that only share a position, which rounds off the
// hard edges that separate vertices keep.  The meshes make their own.
unsigned ImportFlags() {
  // The removal of points and lines set in SceneFile's constructor is carried out by the
  // SortByPType step, so that flag has to stay.
  return aiProcess_ValidateDataStructure | aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
         aiProcess_LimitBoneWeights | aiProcess_SortByPType;
}

namespace {

// Assimp runs the limit on bone weights after every other step the import
// asks for, so the file is read without it, the weights it would leave out
// are counted, and then it runs.
constexpr unsigned kLastStep = aiProcess_LimitBoneWeights;

}  // namespace

SceneFile::SceneFile() : importer_(std::make_unique<Assimp::Importer>()) {
  // Points and lines have no place in a triangle list.
  importer_->SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
}

// Defined here, where Assimp::Importer is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
SceneFile::~SceneFile() = default;

bool SceneFile::Read(const std::string& path, std::string& error) {
  scene_ = importer_->ReadFile(path, ImportFlags() & ~kLastStep);
  if (scene_ != nullptr && scene_->mRootNode != nullptr) {
    // The count must come before the last step, which discards the weights being counted.
    weightsLeftOut_ = CountWeightsLeftOut(*scene_);
    scene_ = importer_->ApplyPostProcessing(kLastStep);
  }
  // Catches a failure of either call, since ApplyPostProcessing also answers null when a step
  // fails.
  if (scene_ == nullptr) {
    error = OneLine(importer_->GetErrorString());
    if (error.empty()) error = "Assimp read no scene";
    return false;
  }
  if (scene_->mRootNode == nullptr) {
    scene_ = nullptr;
    error = "the file holds no node hierarchy";
    return false;
  }
  return true;
}

const aiMesh* MeshAt(const aiScene& scene, unsigned index) {
  return scene.mMeshes != nullptr && index < scene.mNumMeshes ? scene.mMeshes[index] : nullptr;
}

const aiAnimation* AnimationAt(const aiScene& scene, unsigned index) {
  return scene.mAnimations != nullptr && index < scene.mNumAnimations ? scene.mAnimations[index]
                                                                      : nullptr;
}

const aiNodeAnim* ChannelAt(const aiAnimation& animation, unsigned index) {
  return animation.mChannels != nullptr && index < animation.mNumChannels
             ? animation.mChannels[index]
             : nullptr;
}

const aiBone* BoneAt(const aiMesh& mesh, unsigned index) {
  return mesh.mBones != nullptr && index < mesh.mNumBones ? mesh.mBones[index] : nullptr;
}

NodeIndex::NodeIndex(const aiScene& scene) {
  // The visitor has a name because ForEachNode takes it by non-const reference. Since emplace
  // ignores a key it already has, the first node visited keeps a repeated name.
  auto add = [&](const aiNode* node) { byName_.emplace(node->mName.C_Str(), node); };
  ForEachNode(scene.mRootNode, add);
}

const aiNode* NodeIndex::Find(const aiString& name) const {
  const auto found = byName_.find(name.C_Str());
  return found == byName_.end() ? nullptr : found->second;
}

std::vector<MeshInstance> MeshInstances(const aiScene& scene) {
  std::vector<MeshInstance> instances;
  auto add = [&](const aiNode* node) {
    if (node->mMeshes == nullptr) return;
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      // A node holds indices into the scene's mesh array, so a mesh used by two nodes gets two
      // entries, each with its own placement.
      if (const aiMesh* mesh = MeshAt(scene, node->mMeshes[i])) instances.push_back({node, mesh});
    }
  };
  ForEachNode(scene.mRootNode, add);
  return instances;
}

aiMatrix4x4 GlobalTransform(const aiNode* node) {
  aiMatrix4x4 global = node->mTransformation;
  for (const aiNode* up = node->mParent; up != nullptr; up = up->mParent) {
    // Each ancestor multiplies from the left, so the node's own transform is applied to a point
    // first and the root's last.
    global = up->mTransformation * global;
  }
  return global;
}

int Skeleton::Find(const aiNode* node) const {
  const auto found = positions.find(node);
  return found == positions.end() ? -1 : found->second;
}

Skeleton BuildSkeleton(const aiScene& scene, const NodeIndex& index,
                       std::vector<std::string>& warnings) {
  NodeSet joints = NodesNamedByBones(scene, index);
  // Channels are consulted only when no bone names a node. In a skinned file, an animated node
  // that no bone names becomes a joint only through the two steps below.
  if (joints.empty()) joints = NodesNamedByChannels(scene, index);
  if (joints.empty()) return AddedRoot();
  for (const MeshInstance& instance : MeshInstances(scene)) {
    // This has to precede AddAncestors, so that the nodes above these meshes become joints too.
    if (HasUnweightedVertex(*instance.mesh, index)) joints.insert(instance.node);
  }
  AddAncestors(joints);
  const auto binds = BindTransformsFromOffsets(scene, index, warnings);

  Skeleton skeleton;
  auto add = [&](const aiNode* node) {
    if (joints.count(node) == 0) return;
    int parent = -1;
    // Parents are visited before children, so an ancestor that is a joint already has its
    // position. The search stops at the nearest one; a joint with none keeps -1.
    for (const aiNode* up = node->mParent; up != nullptr && parent < 0; up = up->mParent) {
      parent = skeleton.Find(up);
    }
    aiMatrix4x4 bind;
    const auto fromOffset = binds.find(node);
    if (fromOffset != binds.end()) {
      bind = fromOffset->second.transform;
    } else if (parent < 0) {
      bind = GlobalTransform(node);
    } else {
      // The rest transform relative to the parent joint, hung from where
      // that joint sits in the bind pose.
      aiMatrix4x4 inverseParentRest = GlobalTransform(skeleton.nodes[parent]);
      inverseParentRest.Inverse();
      // With translations only, a parent resting at x = 2 but bound at x = 5, and this node
      // resting at x = 3, the result is 5 - 2 + 3 = 6: still 1 from its parent.
      bind = skeleton.bindPose[parent] * inverseParentRest * GlobalTransform(node);
    }
    // The size before the push is this joint's index. The entry must exist before the walk reaches
    // the node's children, which look it up as their parent, and the three vectors must grow
    // together to stay parallel.
    skeleton.positions.emplace(node, static_cast<int>(skeleton.nodes.size()));
    skeleton.nodes.push_back(node);
    skeleton.parents.push_back(parent);
    skeleton.bindPose.push_back(bind);
  };
  ForEachNode(scene.mRootNode, add);
  return skeleton;
}

}  // namespace model_import
