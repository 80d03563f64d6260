// Assimp's own answer for where a model's vertices are at a time of an
// animation, computed from the scene alone: node transforms from the keys at
// time t, the bones' offset matrices and their raw weights,
// sum of w * global(bone, t) * offset * v.
#pragma once

#include <assimp/scene.h>

#include <unordered_map>
#include <vector>

namespace model_import {

// The last key of any channel, or the duration where that is shorter.  The
// same rule as SampledTicks (animation.h), written again on purpose: this is
// the reference the exported documents are compared with, so it shares no
// code with the import it checks.
double EndTicks(const aiAnimation& animation);

// Every node's transform in model space with the animation at `ticks`;
// without an animation, the rest pose.
class PosedScene {
 public:
  PosedScene(const aiScene& scene, const aiAnimation* animation, double ticks);
  // `scene` moved by another file's posed scene: a node that `other` has a
  // node of the same name for sits where that node sits in model space;
  // every other node keeps its rest transform relative to its parent.
  PosedScene(const aiScene& scene, const aiScene& otherScene, const PosedScene& other);
  const aiMatrix4x4& Global(const aiNode* node) const;

 private:
  void Pose(const aiNode* node);

  std::unordered_map<std::string, const aiNodeAnim*> channels_;
  std::unordered_map<const aiNode*, aiMatrix4x4> locals_;
  mutable std::unordered_map<const aiNode*, aiMatrix4x4> globals_;
  double ticks_;
};

// The skinned vertices of each mesh instance, instances in depth-first node
// order.  A vertex that no bone naming a node holds moves with its node.
std::vector<std::vector<aiVector3D>> SkinnedMeshes(const aiScene& scene, const PosedScene& posed);

}  // namespace model_import
