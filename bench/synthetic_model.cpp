/*
 * Builds the benchmark's skinned mesh and animation data from one seeded random stream. Bones come
 * first, then each mesh's vertices followed by its triangles, then the encoded frames, all drawing
 * from the same engine passed by reference. The order and number of draws therefore decide every
 * later value: one extra draw for a bone changes all the meshes and frames after it.
 */
#include "bench/synthetic_model.h"

#include <cmath>
#include <random>
#include <string>

#include "hostsim/host.h"

namespace bench {
namespace {

// Fixed-seed engine with hand-rolled mapping: the standard distributions are
// implementation-defined, and the model should be identical everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  float Uniform(float low, float high) {
    // The shift leaves 53 bits, as many as a double holds exactly, so unit lies in [0, 1). The
    // cast to float can still round a result up to high itself.
    const double unit = static_cast<double>(engine_() >> 11) * 0x1.0p-53;
    return static_cast<float>(low + (high - low) * unit);
  }
  int32_t Below(int32_t limit) {
    // The limit must be positive, since zero would divide by zero; answers run from 0 to limit -
    // 1.
    return static_cast<int32_t>(engine_() % static_cast<uint64_t>(limit));
  }

 private:
  std::mt19937_64 engine_;
};

// A random point inside the unit ball, away from its centre (rejection
// sampling keeps directions uniform); answers its squared length.
template <size_t N>
float PointInUnitBall(Random& random, float (&point)[N]) {
  float squared = 0;
  do {
    // Each attempt sums afresh, or a rejected point's length would count against the next one. The
    // lower bound keeps 1 / sqrt(squared) below about 32.
    squared = 0;
    for (float& c : point) {
      c = random.Uniform(-1, 1);
      squared += c * c;
    }
  } while (squared < 1e-3f || squared > 1);
  return squared;
}

// A rotation from a random unit quaternion and a random translation.
Matrix43 RandomTransform(Random& random, float reach) {
  float q[4];
  const float norm = PointInUnitBall(random, q);
  const float s = 1 / std::sqrt(norm);
  // With w = z = sqrt(0.5) and x = y = 0, a quarter turn, the first axis below comes out as (0, 1,
  // 0).
  const float w = q[0] * s, x = q[1] * s, y = q[2] * s, z = q[3] * s;
  Matrix43 m{};
  // X, Y and Z axes, then the translation.
  m.m[0] = 1 - 2 * (y * y + z * z);
  m.m[1] = 2 * (x * y + w * z);
  m.m[2] = 2 * (x * z - w * y);
  m.m[3] = 2 * (x * y - w * z);
  m.m[4] = 1 - 2 * (x * x + z * z);
  m.m[5] = 2 * (y * z + w * x);
  m.m[6] = 2 * (x * z + w * y);
  m.m[7] = 2 * (y * z - w * x);
  m.m[8] = 1 - 2 * (x * x + y * y);
  for (int i = 9; i < 12; ++i) m.m[i] = random.Uniform(-reach, reach);
  return m;
}

void AddBones(host_model::ModelDesc& model, int32_t boneCount, Random& random) {
  for (int32_t b = 0; b < boneCount; ++b) {
    host_model::BoneDesc bone;
    bone.name = "bone_" + std::to_string(b);
    bone.index = b;
    // The root makes no draw, as Below(0) is not allowed. Every other parent has a smaller number,
    // so its absolute transform is finished before it is read below.
    bone.parent = b == 0 ? -1 : random.Below(b);
    const Matrix43 local = RandomTransform(random, 40);
    bone.absolute = bone.parent < 0
                        ? local
                        : host_model::MultiplyAffine(model.bones[bone.parent].absolute, local);
    model.bones.push_back(std::move(bone));
  }
}

void AddVertex(host_model::MeshDesc& mesh, int32_t boneCount, Random& random) {
  for (int i = 0; i < 3; ++i) mesh.positions->push_back(random.Uniform(-500, 500));
  float n[3];
  const float length = PointInUnitBall(random, n);
  // length holds the squared length, hence the root.
  for (float c : n) mesh.normals->push_back(c / std::sqrt(length));
  mesh.texCoords->push_back(random.Uniform(0, 1));
  mesh.texCoords->push_back(random.Uniform(0, 1));
  float w[4];
  float total = 0;
  // Draws and sums in one pass; the 0.01 floor keeps total above zero for the division below.
  for (float& c : w) total += (c = random.Uniform(0.01f, 1));
  for (int i = 0; i < 4; ++i) {
    // The four draws are independent, so one vertex may name the same bone twice.
    mesh.boneIndices->push_back(random.Below(boneCount));
    mesh.boneWeights->push_back(w[i] / total);
  }
}

// Two triangles per vertex, joining nearby vertex numbers like a strip does.
std::vector<int32_t> StripTriangles(int32_t vertexCount, Random& random) {
  std::vector<int32_t> triangles;
  // Below needs a positive limit, so fewer than three vertices give no triangles; with exactly
  // three, base is always 0.
  if (vertexCount < 3) return triangles;
  triangles.reserve(static_cast<size_t>(vertexCount) * 6);
  for (int32_t t = 0; t < 2 * vertexCount; ++t) {
    const int32_t base = random.Below(vertexCount - 2);
    triangles.insert(triangles.end(), {base, base + 1, base + 2});
  }
  return triangles;
}

void AddMeshes(host_model::ModelDesc& model, const SyntheticSize& size, Random& random) {
  for (int32_t m = 0; m < size.meshCount; ++m) {
    // Integer division drops the remainder: 10 vertices over 4 meshes give 2 each, 8 in all.
    const int32_t vertexCount = size.vertexCount / size.meshCount;
    host_model::MeshDesc mesh;
    mesh.name = "mesh_" + std::to_string(m);
    mesh.material = "material_" + std::to_string(m);
    mesh.positions->reserve(3 * static_cast<size_t>(vertexCount));
    mesh.normals->reserve(3 * static_cast<size_t>(vertexCount));
    mesh.texCoords->reserve(2 * static_cast<size_t>(vertexCount));
    mesh.boneIndices->reserve(4 * static_cast<size_t>(vertexCount));
    mesh.boneWeights->reserve(4 * static_cast<size_t>(vertexCount));
    for (int32_t v = 0; v < vertexCount; ++v) AddVertex(mesh, size.boneCount, random);
    host_model::AddMesh(model, std::move(mesh), StripTriangles(vertexCount, random));
  }
}

std::vector<uint8_t> BuildAnim(const SyntheticSize& size, Random& random) {
  host_model::AnimDesc anim;
  anim.boneCount = size.boneCount;
  anim.frameCount = size.frameCount;
  anim.poses.reserve(static_cast<size_t>(size.boneCount) * static_cast<size_t>(size.frameCount));
  for (int32_t i = 0; i < size.boneCount * size.frameCount; ++i) {
    // Unlike the bones' absolute transforms, poses are not multiplied by a parent's.
    anim.poses.push_back(RandomTransform(random, 40));
  }
  return host_model::EncodeAnim(anim);
}

}  // namespace

SyntheticModel BuildSyntheticModel(const SyntheticSize& size) {
  Random random(0x4b657374726f7665u);
  SyntheticModel result;
  AddBones(result.model, size.boneCount, random);
  if (size.meshCount > 0) AddMeshes(result.model, size, random);
  // Frames are drawn last, so changing frameCount alone leaves bones and meshes as they were.
  if (size.frameCount > 0) result.anim = BuildAnim(size, random);
  return result;
}

}  // namespace bench
