/*
 * Counts what a scene holds beyond what the export keeps, and words the counts as one
 * comma-separated line. The weights are counted by a call of their own, because that must see the
 * scene before its weights are cut to four; WhatIsDropped takes that result, adds the other counts
 * and hands everything to DescribeDropped. Meshes are visited per instance throughout, so a mesh
 * held by two nodes counts twice.
 */
#include "tools/import/dropped.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "tools/common/text.h"
#include "tools/import/model_import.h"
#include "tools/import/scene.h"

namespace model_import {
namespace {

// DescribeDropped spells this number out as "the strongest four", so the two must change together.
constexpr size_t kWeightsKept = 4;

bool HasColours(const aiMesh& mesh) {
  for (unsigned c = 0; c < AI_MAX_NUMBER_OF_COLOR_SETS; ++c) {
    if (mesh.HasVertexColors(c)) return true;
  }
  return false;
}

// Starts at set 1, since set 0 is the one kept.
bool HasMoreTexCoordSets(const aiMesh& mesh) {
  for (unsigned t = 1; t < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++t) {
    if (mesh.HasTextureCoords(t)) return true;
  }
  return false;
}

// Gathers each vertex's weights across all bones first, as a bone lists its vertices and not the
// other way round. Zero weights are passed over, so four real weights and a zero do not count as
// five.
void AddWeightsLeftOut(const aiMesh& mesh, WeightsLeftOut& left) {
  std::vector<std::vector<float>> weights(mesh.mNumVertices);
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone* bone = BoneAt(mesh, b);
    if (bone == nullptr || bone->mWeights == nullptr) continue;
    for (unsigned w = 0; w < bone->mNumWeights; ++w) {
      const aiVertexWeight& weight = bone->mWeights[w];
      // The id indexes `weights` below, so one past the mesh's vertices is skipped.
      if (weight.mVertexId < mesh.mNumVertices && weight.mWeight > 0) {
        weights[weight.mVertexId].push_back(weight.mWeight);
      }
    }
  }
  for (std::vector<float>& vertex : weights) {
    if (vertex.size() <= kWeightsKept) continue;
    // Puts the fifth largest weight at index 4 with the four larger ones before it, without a full
    // sort. Weights 0.3, 0.1, 0.25, 0.2 and 0.15 leave 0.1 there. The size check above guarantees
    // that the index exists.
    std::nth_element(vertex.begin(), vertex.begin() + kWeightsKept, vertex.end(),
                     std::greater<float>());
    // Counts vertices, not weights: a vertex with seven weights adds one.
    ++left.vertices;
    left.largest = std::max(left.largest, vertex[kWeightsKept]);
  }
}

std::string MeshCount(size_t meshes) { return "(" + common::Count(meshes, "mesh", "meshes") + ")"; }

// One IQE document holds one animation, and --all-anims writes one per
// animation (for one MODEL at a time); an .iqm file holds every one unless
// the command line leaves them out.
std::string HowToKeepEveryAnimation(const ImportOptions& options) {
  if (!options.iqmTarget && options.oneOfSeveral) return "--format iqm keeps every one";
  if (!options.iqmTarget) return "--all-anims exports every one";
  // Reached only for an .iqm target, where the advice is to leave out the option that limited the
  // animations.
  return std::string("an .iqm holds every one without ") +
         (options.noAnimation ? "--no-anim" : "--anim");
}

}  // namespace

WeightsLeftOut CountWeightsLeftOut(const aiScene& scene) {
  WeightsLeftOut left;
  for (const MeshInstance& instance : MeshInstances(scene)) {
    AddWeightsLeftOut(*instance.mesh, left);
  }
  return left;
}

Dropped WhatIsDropped(const aiScene& scene, const WeightsLeftOut& weights,
                      size_t animationsExported) {
  Dropped dropped;
  for (const MeshInstance& instance : MeshInstances(scene)) {
    const aiMesh& mesh = *instance.mesh;
    // The bool adds 0 or 1, so a mesh with several colour sets counts once.
    dropped.meshesWithColours += HasColours(mesh);
    dropped.meshesWithMoreTexCoordSets += HasMoreTexCoordSets(mesh);
    if (mesh.mNumAnimMeshes > 0 && mesh.mAnimMeshes != nullptr) {
      dropped.morphTargets += mesh.mNumAnimMeshes;
      ++dropped.meshesWithMorphTargets;
    }
  }
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    const aiAnimation* animation = AnimationAt(scene, a);
    if (animation == nullptr) continue;
    // Adds one per animation, however many morph or mesh channels it has.
    dropped.morphAnimations +=
        animation->mNumMorphMeshChannels > 0 || animation->mNumMeshChannels > 0;
  }
  dropped.weights = weights;
  dropped.animations = scene.mNumAnimations;
  // The min keeps the unsigned subtraction from wrapping: 3 exported of 2 gives 0, not a huge
  // number.
  dropped.animationsLeftOut =
      scene.mNumAnimations - std::min<size_t>(animationsExported, scene.mNumAnimations);
  dropped.cameras = scene.mNumCameras;
  dropped.lights = scene.mNumLights;
  return dropped;
}

std::string DescribeDropped(const Dropped& dropped, const ImportOptions& options) {
  std::vector<std::string> parts;
  if (dropped.meshesWithColours > 0) {
    parts.push_back("vertex colours " + MeshCount(dropped.meshesWithColours));
  }
  if (dropped.meshesWithMoreTexCoordSets > 0) {
    parts.push_back("texture-coordinate sets after the first " +
                    MeshCount(dropped.meshesWithMoreTexCoordSets));
  }
  if (dropped.morphTargets > 0) {
    parts.push_back(common::Count(dropped.morphTargets, "morph target", "morph targets") + " " +
                    MeshCount(dropped.meshesWithMorphTargets));
  }
  if (dropped.morphAnimations > 0) {
    parts.push_back("morph animation (" +
                    common::Count(dropped.morphAnimations, "animation", "animations") + ")");
  }
  if (dropped.weights.vertices > 0) {
    parts.push_back("weights past the strongest four on " +
                    common::Count(dropped.weights.vertices, "vertex", "vertices") +
                    " (the largest left out " + common::Number(dropped.weights.largest, 3) + ")");
  }
  if (dropped.animationsLeftOut > 0) {
    // Two left out of five reads "2 of 5 animations"; when all five are left out the prefix is
    // empty and it reads "5 animations".
    const std::string some = dropped.animationsLeftOut < dropped.animations
                                 ? std::to_string(dropped.animationsLeftOut) + " of "
                                 : std::string();
    parts.push_back(some + common::Count(dropped.animations, "animation", "animations") + " (" +
                    HowToKeepEveryAnimation(options) + ")");
  }
  if (dropped.cameras > 0) parts.push_back(common::Count(dropped.cameras, "camera", "cameras"));
  if (dropped.lights > 0) parts.push_back(common::Count(dropped.lights, "light", "lights"));
  std::string text;
  // `text` is empty only before the first part, so the separator falls between parts and an export
  // that drops nothing yields an empty string.
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

}  // namespace model_import
