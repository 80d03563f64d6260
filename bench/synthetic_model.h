// A large, realistic-looking skinned and animated model for throughput
// measurements: a deterministic jumble of digits, never a pattern of zeros
// that would flatter a number formatter.
#pragma once

#include <cstdint>
#include <vector>

#include "host_model/model.h"

namespace bench {

struct SyntheticSize {
  int32_t vertexCount = 1000000;  // spread evenly over the meshes
  int32_t meshCount = 4;
  int32_t boneCount = 256;
  int32_t frameCount = 1000;
};

struct SyntheticModel {
  host_model::ModelDesc model;
  std::vector<uint8_t> anim;  // empty when frameCount is 0
};

// Bones form a tree (each bone's parent is a random earlier bone) with
// rotated and translated transforms; vertices have positions up to a few
// hundred units, unit normals, texture coordinates in [0, 1] and four bone
// weights that sum to one; each frame carries a rotation and translation per
// bone.  The same size always gives the same model.
SyntheticModel BuildSyntheticModel(const SyntheticSize& size);

}  // namespace bench
