// The Assimp scene as the tool reads it: the file, its node hierarchy walked
// with null checks, and the skeleton with its bind pose.
#pragma once

#include <assimp/scene.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/import/axes.h"
#include "tools/import/dropped.h"

namespace Assimp {
class Importer;
}

namespace model_import {

// The post-processing every file is read with.
unsigned ImportFlags();

// Owns the importer and the scene it read.
class SceneFile {
 public:
  SceneFile();
  ~SceneFile();
  SceneFile(const SceneFile&) = delete;
  SceneFile& operator=(const SceneFile&) = delete;

  // False with Assimp's reason, on one line, in `error`.
  bool Read(const std::string& path, std::string& error);
  const aiScene& scene() const { return *scene_; }
  // The change of axes and scale the import applied to the scene, for
  // whoever compares the export with it.
  const Axes& axes() const { return axes_; }
  void SetAxes(const Axes& axes) { axes_ = axes; }
  // The weights past each vertex's strongest four, which the scene no
  // longer holds.
  const WeightsLeftOut& weightsLeftOut() const { return weightsLeftOut_; }

 private:
  std::unique_ptr<Assimp::Importer> importer_;
  Axes axes_{false, 1.0f};
  WeightsLeftOut weightsLeftOut_;
  const aiScene* scene_ = nullptr;
};

// Calls `visit` for every node, parents before children, skipping null
// children.
template <typename Visit>
void ForEachNode(const aiNode* node, Visit& visit) {
  if (node == nullptr) return;
  visit(node);
  if (node->mChildren == nullptr) return;
  for (unsigned i = 0; i < node->mNumChildren; ++i) ForEachNode(node->mChildren[i], visit);
}

// The scene's arrays, each entry null-checked, so that callers never index a
// missing array.
const aiMesh* MeshAt(const aiScene& scene, unsigned index);
const aiAnimation* AnimationAt(const aiScene& scene, unsigned index);
const aiNodeAnim* ChannelAt(const aiAnimation& animation, unsigned index);
const aiBone* BoneAt(const aiMesh& mesh, unsigned index);

// The first node of a name in depth-first order wins, as with aiNode::FindNode.
class NodeIndex {
 public:
  explicit NodeIndex(const aiScene& scene);
  const aiNode* Find(const aiString& name) const;

 private:
  std::unordered_map<std::string, const aiNode*> byName_;
};

struct MeshInstance {
  const aiNode* node;
  const aiMesh* mesh;
};

// One entry per mesh a node holds, in depth-first order.
std::vector<MeshInstance> MeshInstances(const aiScene& scene);

// The node's rest transform in model space.
aiMatrix4x4 GlobalTransform(const aiNode* node);

// The nodes that become joints, each after its parent, with their transform
// in model space in the bind pose.  A model without bones or animated nodes
// has one joint of its own, with no node, at the origin.
struct Skeleton {
  std::vector<const aiNode*> nodes;  // a null node is the added root
  std::vector<int> parents;          // position of the parent joint; -1 for a root
  std::vector<aiMatrix4x4> bindPose;
  std::unordered_map<const aiNode*, int> positions;

  int Find(const aiNode* node) const;
  bool IsAddedRoot() const { return nodes.size() == 1 && nodes[0] == nullptr; }
};

// Joints: nodes named by the meshes' bones or the animation channels, every
// node below one of them (tags and helpers, weighted or not), the nodes of
// meshes with vertices that no bone weights, and the nodes between two
// joints.  The nodes above a chain's topmost joint become none: their
// transform goes into the root joints' base pose and frames.
//
// Bind pose: a bone a mesh names sits where its offset matrix puts it,
// global(mesh node) * inverse(offset), as the first mesh naming it says;
// every other joint keeps its rest transform relative to its parent joint.
// Disagreements between meshes go to `warnings`.
Skeleton BuildSkeleton(const aiScene& scene, const NodeIndex& index,
                       std::vector<std::string>& warnings);

}  // namespace model_import
