// What an IQM file holds, record by record and in the types it stores them:
// the writer fills it from a document and lays it out, the reader fills it
// from the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/iqe_document/document.h"
#include "tools/iqm/frame_quantisation.h"
#include "tools/iqm/tangents.h"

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

// Most poses (frames x joints) a document is given: an IQM file stores a
// frame of constant channels in no bytes at all, the document in 96 per
// joint, so a small hostile file could ask for gigabytes.  A file may have
// at least this many, or 64 for each byte its records take.
constexpr size_t kLeastPosesDecoded = size_t(1) << 20;

// True when the poses, one per joint, set as many channels as each frame
// holds, the frames hold all their values and there are not too many.  A
// file of animations alone (no joints, the form engines load onto another
// file's skeleton) decodes its frames on its poses.
bool FramesDecodable(const Model& model);
// The same, with one pose for each of the file's own joints, so that the
// frames can skin its vertices.
bool FramesSkinnable(const Model& model);

// The parent-relative pose of each joint in frame `frame`, decoded as
// readers decode it.
std::vector<Channels> DecodedFrame(const Model& model, size_t frame);
// The same into `channels`, which keeps its storage from frame to frame.
void DecodeFrame(const Model& model, size_t frame, std::vector<Channels>& channels);

// The model as the checker's document: meshes, joints, animations, the
// geometry with blend weights of weight / 255, and the poses built from the
// joint records and the decoded frames (the base poses where the frames
// cannot be decoded).  Triangles that index outside the vertices are left
// out; blend indexes beyond the joints are kept, as skinning ignores them.
// Without `keepGeometry` only what the checks and the report need is kept:
// no triangles and no attributes but the positions and blends, and those
// and the frames' poses only where the frames' bounds are checked by
// skinning (FramesAreSkinned).
iqe_document::Document DocumentOfModel(const Model& model, bool keepGeometry = true);

// Whether the checks skin the frames to test their bounds.
bool FramesAreSkinned(const Model& model);

}  // namespace iqm
