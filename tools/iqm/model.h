// What an IQM file holds, record by record and in the types it stores them:
// the writer fills it from a document and lays it out, the reader fills it
// from the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/iqm/frame_quantisation.h"
#include "tools/iqm/triangle.h"

namespace iqm {

using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;
using Bytes4 = std::array<uint8_t, 4>;

struct MeshRecord {
  std::string name;
  std::string material;
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  uint32_t firstTriangle = 0;
  uint32_t triangleCount = 0;
};

struct JointRecord {
  std::string name;
  int32_t parent = -1;
  std::array<float, 10> channels{};  // translate, rotate (x y z w), scale
};

struct AnimationRecord {
  std::string name;
  uint32_t firstFrame = 0;
  uint32_t frameCount = 0;
  float framerate = 0;
  bool loop = false;
};

struct BoundsRecord {
  Float3 min{}, max{};
  float xyRadius = 0;
  float radius = 0;
};

// Arrays that a file may lack are empty; the others hold one entry per
// vertex.  Tangents are always written, blend arrays when there are joints.
struct Model {
  std::vector<MeshRecord> meshes;
  std::vector<Float3> positions;
  std::vector<std::array<float, 2>> texcoords;
  std::vector<Float3> normals;
  std::vector<Float4> tangents;
  std::vector<Bytes4> blendIndexes;
  std::vector<Bytes4> blendWeights;
  std::vector<Bytes4> colours;
  std::vector<Triangle> triangles;
  std::vector<Triangle> adjacency;  // empty or one per triangle
  std::vector<JointRecord> joints;
  std::vector<int32_t> poseParents;  // one per pose, as the pose records say
  QuantisedFrames frames;            // poses and values
  size_t frameCount = 0;
  std::vector<AnimationRecord> animations;
  std::vector<BoundsRecord> bounds;  // empty or one per frame
  std::string comment;
};

}  // namespace iqm
