// The stand-in host's own description of a model and an animation.
//
// Tests, tools and fuzzers describe a model in plain C++; the host turns it
// into the flat records a plug-in reads (see flat_model.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "host_model/matrix.h"

namespace host_model {

struct BoneDesc {
  std::string name;               // copied into the record's 256-byte name field
  bool unterminatedName = false;  // fill the whole field with no NUL (a host fault)
  int32_t index = 0;              // the record's index field
  int parent = -1;                // array position of the parent bone; -1 for a root
  Matrix43 absolute = IdentityMatrix();
};

// An absent optional array becomes a null pointer in the record; a present
// empty one becomes a valid non-null pointer.
struct MeshDesc {
  std::optional<std::string> name = std::string();
  std::optional<std::string> material = std::string();
  std::optional<std::vector<float>> positions = std::vector<float>();        // 3 per vertex
  std::optional<std::vector<float>> normals = std::vector<float>();          // 3 per vertex
  std::optional<std::vector<float>> texCoords = std::vector<float>();        // 2 per vertex
  std::optional<std::vector<int32_t>> boneIndices = std::vector<int32_t>();  // 4 per vertex
  std::optional<std::vector<float>> boneWeights = std::vector<float>();      // 4 per vertex
  bool hasGeometryA = true;
  bool hasGeometryB = true;
  std::optional<int32_t> vertexCount;  // default: positions size / 3 (0 without positions)
  int32_t firstTriangle = 0;           // first triple in ModelDesc::triangles
  int32_t triangleCount = 0;
};

struct ModelDesc {
  std::vector<BoneDesc> bones;
  std::vector<MeshDesc> meshes;
  std::vector<int32_t> triangles;    // vertex-number triples of all meshes
  std::optional<int32_t> boneCount;  // default: bones.size()
  std::optional<int32_t> meshCount;  // default: meshes.size()
  // Null array pointers in the flat model whatever the arrays above hold, as
  // from a host that has none to give; the counts stay as they are.
  bool nullBones = false;
  bool nullMeshes = false;
  bool nullTriangles = false;
};

// Appends a mesh and its own triangles (vertex numbers within the mesh),
// setting the mesh's first-triangle number and triangle count.
void AddMesh(ModelDesc& model, MeshDesc mesh, const std::vector<int32_t>& meshTriangles);

// Parent-relative poses of every bone in every frame: poses[f * boneCount + b].
struct AnimDesc {
  int32_t boneCount = 0;
  int32_t frameCount = 0;
  std::vector<Matrix43> poses;
};

// The host's raw animation data: "KSTA", version 1, bone count, frame count
// (each a little-endian uint32), then boneCount * frameCount * 12 float32.
constexpr size_t kRawAnimHeaderBytes = 16;
constexpr size_t kRawPoseBytes = 12 * 4;
std::vector<uint8_t> EncodeAnim(const AnimDesc& anim);
// The same format built pose by pose: the header, with room reserved for
// `poseCount` poses, then AppendPoses.
std::vector<uint8_t> StartAnim(int32_t boneCount, int32_t frameCount, size_t poseCount);
void AppendPoses(std::vector<uint8_t>& out, const Matrix43* poses, size_t count);
// The poses of valid raw data read where they lie, with no copy; null where
// the machine's floats differ from the format's or the data is misaligned.
const Matrix43* PosesInPlace(const void* data, size_t byteCount);
// Rejects data with the wrong magic or version, negative counts or a size
// that does not match the counts exactly.  Without poses, only checks the
// data and answers its counts.
std::optional<AnimDesc> DecodeAnim(const void* data, size_t byteCount, bool withPoses = true);

}  // namespace host_model
