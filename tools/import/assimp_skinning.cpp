/*
 * Poses the nodes of a scene at one tick, then blends each mesh's vertices by the bones of that
 * pose. Constructing a PosedScene walks the node tree once and stores a local transform per node;
 * Global multiplies these up the parents on demand and caches the results. SkinnedMeshes reads the
 * pose only through Global. The maps are keyed by node address, so the scene must outlive its
 * PosedScene.
 */
#include "tools/import/assimp_skinning.h"

#include <algorithm>
#include <cmath>

namespace model_import {
namespace {

aiVector3D Mix(const aiVector3D& a, const aiVector3D& b, double f) {
  return a + (b - a) * static_cast<float>(f);
}

// Spherical interpolation along the shorter arc. A quaternion and its negative are the same
// rotation, so when the dot product is negative one end is flipped; otherwise the joint would turn
// the long way round.
aiQuaternion Mix(const aiQuaternion& from, const aiQuaternion& to, double f) {
  aiQuaternion a = from;
  aiQuaternion b = to;
  a.Normalize();
  b.Normalize();
  double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
  if (dot < 0) {
    b = aiQuaternion(-b.w, -b.x, -b.y, -b.z);
    dot = -dot;
  }
  double wa = 1 - f, wb = f;
  // Below this threshold the angle is at least about 0.014 radians. Closer than that its sine
  // nears 0 and the division would lose precision or fail, so the linear weights stay; the final
  // Normalize restores unit length.
  if (dot < 0.9999) {
    const double angle = std::acos(std::min(1.0, dot));
    wa = std::sin((1 - f) * angle) / std::sin(angle);
    wb = std::sin(f * angle) / std::sin(angle);
  }
  aiQuaternion out(static_cast<float>(wa * a.w + wb * b.w), static_cast<float>(wa * a.x + wb * b.x),
                   static_cast<float>(wa * a.y + wb * b.y),
                   static_cast<float>(wa * a.z + wb * b.z));
  return out.Normalize();
}

// Value of a track at `ticks`, held constant outside its keys; `rest` stands in for a track
// without keys. Keys must ascend in time. With keys at 0, 10 and 20, tick 15 fails 15 < 10, passes
// 15 < 20 and mixes the last two at (15 - 10) / 10 = 0.5. Tick 10 lands in the second span at
// factor 0, which is the key itself.
template <typename Key, typename Value>
Value AtTime(const Key* keys, unsigned count, double ticks, const Value& rest) {
  if (keys == nullptr || count == 0) return rest;
  if (ticks <= keys[0].mTime) return keys[0].mValue;
  for (unsigned k = 0; k + 1 < count; ++k) {
    if (ticks < keys[k + 1].mTime) {
      const double span = keys[k + 1].mTime - keys[k].mTime;
      return Mix(keys[k].mValue, keys[k + 1].mValue, span > 0 ? (ticks - keys[k].mTime) / span : 0);
    }
  }
  return keys[count - 1].mValue;
}

// An empty track answers 0, so it never raises the maximum taken in EndTicks.
template <typename Key>
double Last(const Key* keys, unsigned count) {
  return keys != nullptr && count > 0 ? keys[count - 1].mTime : 0;
}

// Fills two parallel lists: nodes[i] is the node that holds meshes[i]. A mesh held by two nodes
// appears twice, and a node's own meshes come before those of its children.
void Collect(const aiScene& scene, const aiNode* node, std::vector<const aiNode*>& nodes,
             std::vector<const aiMesh*>& meshes) {
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    nodes.push_back(node);
    meshes.push_back(scene.mMeshes[node->mMeshes[i]]);
  }
  for (unsigned c = 0; c < node->mNumChildren; ++c)
    Collect(scene, node->mChildren[c], nodes, meshes);
}

const aiNode* FirstNamed(const aiNode* node, const aiString& name) { return node->FindNode(name); }

}  // namespace

// With the last key at 30 and a duration of 25 this gives 25; with the last key at 20 it gives 20.
// An animation without node channels gives 0.
double EndTicks(const aiAnimation& animation) {
  double last = 0;
  for (unsigned c = 0; c < animation.mNumChannels; ++c) {
    const aiNodeAnim& channel = *animation.mChannels[c];
    last = std::max({last, Last(channel.mPositionKeys, channel.mNumPositionKeys),
                     Last(channel.mRotationKeys, channel.mNumRotationKeys),
                     Last(channel.mScalingKeys, channel.mNumScalingKeys)});
  }
  return std::min(last, animation.mDuration);
}

PosedScene::PosedScene(const aiScene& scene, const aiAnimation* animation, double ticks)
    : ticks_(ticks) {
  if (animation != nullptr) {
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
      // emplace keeps the first channel of a name and ignores later ones.
      channels_.emplace(animation->mChannels[c]->mNodeName.C_Str(), animation->mChannels[c]);
    }
  }
  // Has to come after the channels are gathered, since Pose looks them up and uses them up.
  Pose(scene.mRootNode);
}

PosedScene::PosedScene(const aiScene& scene, const aiScene& otherScene, const PosedScene& other)
    : ticks_(0) {
  Pose(scene.mRootNode);
  // channels_ is empty here, so Pose stored rest transforms. The matched nodes go into globals_
  // before anything calls Global on this object: an unmatched child then chains from its moved
  // parent, whereas an earlier call would have cached the unmoved position. `other` must have been
  // built from `otherScene`, as its Global knows only that scene's nodes.
  for (const auto& [node, local] : locals_) {
    const aiNode* named = otherScene.mRootNode->FindNode(node->mName);
    if (named != nullptr) globals_[node] = other.Global(named);
  }
}

// A node's transform is relative to its mParent.  Assimp's HL1 reader hangs
// every bone directly below <MDL_bones> in the children lists while mParent
// names the real parent bone, so the chain goes up by mParent.
const aiMatrix4x4& PosedScene::Global(const aiNode* node) const {
  const auto known = globals_.find(node);
  if (known != globals_.end()) return known->second;
  // at() throws for a node that Pose did not reach from the root. The returned reference stays
  // valid as the cache grows, because unordered_map does not move its elements on a rehash.
  const aiMatrix4x4 local = locals_.at(node);
  const aiMatrix4x4 global = node->mParent == nullptr ? local : Global(node->mParent) * local;
  return globals_.emplace(node, global).first->second;
}

void PosedScene::Pose(const aiNode* node) {
  aiMatrix4x4 local = node->mTransformation;
  const auto channel = channels_.find(node->mName.C_Str());
  // Only the first node of a name is animated, as Assimp finds nodes.
  if (channel != channels_.end()) {
    aiVector3D scaling, position;
    aiQuaternion rotation;
    // The rest transform supplies whichever parts the channel has no keys for: a channel with
    // rotation keys alone keeps the node's own position and scaling.
    node->mTransformation.Decompose(scaling, rotation, position);
    const aiNodeAnim& keys = *channel->second;
    position = AtTime(keys.mPositionKeys, keys.mNumPositionKeys, ticks_, position);
    rotation = AtTime(keys.mRotationKeys, keys.mNumRotationKeys, ticks_, rotation);
    scaling = AtTime(keys.mScalingKeys, keys.mNumScalingKeys, ticks_, scaling);
    local = aiMatrix4x4(scaling, rotation.Normalize(), position);
    channels_.erase(channel);
  }
  locals_[node] = local;
  for (unsigned c = 0; c < node->mNumChildren; ++c) Pose(node->mChildren[c]);
}

std::vector<std::vector<aiVector3D>> SkinnedMeshes(const aiScene& scene, const PosedScene& posed) {
  std::vector<const aiNode*> nodes;
  std::vector<const aiMesh*> meshes;
  Collect(scene, scene.mRootNode, nodes, meshes);
  std::vector<std::vector<aiVector3D>> skinned;
  for (size_t m = 0; m < meshes.size(); ++m) {
    const aiMesh& mesh = *meshes[m];
    std::vector<aiVector3D> sum(mesh.mNumVertices, aiVector3D(0, 0, 0));
    std::vector<float> weight(mesh.mNumVertices, 0.0f);
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
      const aiBone& bone = *mesh.mBones[b];
      const aiNode* node = FirstNamed(scene.mRootNode, bone.mName);
      // The skipped bone's weight is not added to the total either, so the vertex's other bones
      // share its influence.
      if (node == nullptr) continue;
      // The offset matrix takes a vertex from mesh space to the bone's space, and the bone's
      // global transform takes it on to model space. The mesh node's own transform therefore plays
      // no part for weighted vertices.
      const aiMatrix4x4 skin = posed.Global(node) * bone.mOffsetMatrix;
      for (unsigned w = 0; w < bone.mNumWeights; ++w) {
        const aiVertexWeight& vw = bone.mWeights[w];
        sum[vw.mVertexId] += (skin * mesh.mVertices[vw.mVertexId]) * vw.mWeight;
        weight[vw.mVertexId] += vw.mWeight;
      }
    }
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      // Dividing by the total makes up for weights that do not sum to 1: weights 0.5 and 0.25 are
      // divided by 0.75 and count as 2/3 and 1/3.
      sum[v] = weight[v] > 0 ? sum[v] / weight[v] : posed.Global(nodes[m]) * mesh.mVertices[v];
    }
    skinned.push_back(std::move(sum));
  }
  return skinned;
}

}  // namespace model_import
