// Model building helper and the raw animation format.
#include "host_model/model.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace host_model {
namespace {

// Four separate characters with no closing NUL, so both the copy in StartAnim and the memcmp in
// DecodeAnim must give the length 4 themselves.
constexpr char kAnimMagic[4] = {'K', 'S', 'T', 'A'};
constexpr uint32_t kAnimVersion = 1;
constexpr size_t kAnimHeaderSize = kRawAnimHeaderBytes;
constexpr size_t kPoseSize = kRawPoseBytes;
static_assert(sizeof(Matrix43) == kPoseSize, "a pose is twelve packed floats");

// Shifting takes the bytes out by value, lowest first, so the machine's own byte order plays no
// part: 1 is appended as 1, 0, 0, 0.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool IsLittleEndian() {
  const uint32_t one = 1;
  uint8_t first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

// Each byte is widened to uint32_t before the shift; left as a promoted int, a top byte of 0x80 or
// more would not fit after shifting by 24. Reading by bytes also lets p have any alignment.
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

void AddMesh(ModelDesc& model, MeshDesc mesh, const std::vector<int32_t>& meshTriangles) {
  // Must be taken before the insert below, while the list holds only earlier meshes' triples: with
  // 6 numbers already there, this mesh starts at triple 2.
  mesh.firstTriangle = static_cast<int32_t>(model.triangles.size() / 3);
  mesh.triangleCount = static_cast<int32_t>(meshTriangles.size() / 3);
  model.triangles.insert(model.triangles.end(), meshTriangles.begin(), meshTriangles.end());
  model.meshes.push_back(std::move(mesh));
}

std::vector<uint8_t> StartAnim(int32_t boneCount, int32_t frameCount, size_t poseCount) {
  std::vector<uint8_t> out(kAnimMagic, kAnimMagic + 4);
  // Only capacity is set aside; the returned vector holds just the 16 header bytes, and poseCount
  // itself is not stored.
  out.reserve(kAnimHeaderSize + poseCount * kPoseSize);
  PutU32(out, kAnimVersion);
  PutU32(out, static_cast<uint32_t>(boneCount));
  PutU32(out, static_cast<uint32_t>(frameCount));
  return out;
}

// The poses are written as one block where the machine's floats are already
// the format's little-endian IEEE singles, which is every build here.
void AppendPoses(std::vector<uint8_t>& out, const Matrix43* poses, size_t count) {
  if (count == 0) return;
  if (IsLittleEndian()) {
    // An offset is kept, not a pointer, because resize may move the block. For the same reason
    // poses must not point into out.
    const size_t at = out.size();
    out.resize(at + count * kPoseSize);
    std::memcpy(out.data() + at, poses, count * kPoseSize);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    for (float f : poses[i].m) {
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      PutU32(out, bits);
    }
  }
}

// Writes the counts and the poses as given, so a test can also build data
// whose size does not match its counts.
std::vector<uint8_t> EncodeAnim(const AnimDesc& anim) {
  std::vector<uint8_t> out = StartAnim(anim.boneCount, anim.frameCount, anim.poses.size());
  AppendPoses(out, anim.poses.data(), anim.poses.size());
  return out;
}

const Matrix43* PosesInPlace(const void* data, size_t byteCount) {
  // Magic, version and counts are not looked at, so the data must already have passed DecodeAnim.
  // A bare header also gives null, as no pose follows it. The result points into the caller's data
  // and lives no longer than it.
  if (!IsLittleEndian() || data == nullptr || byteCount <= kAnimHeaderSize) return nullptr;
  const auto* poses = static_cast<const uint8_t*>(data) + kAnimHeaderSize;
  if (reinterpret_cast<uintptr_t>(poses) % alignof(Matrix43) != 0) return nullptr;
  return reinterpret_cast<const Matrix43*>(poses);
}

std::optional<AnimDesc> DecodeAnim(const void* data, size_t byteCount, bool withPoses) {
  if (data == nullptr || byteCount < kAnimHeaderSize) return std::nullopt;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (std::memcmp(bytes, kAnimMagic, 4) != 0 || GetU32(bytes + 4) != kAnimVersion) {
    return std::nullopt;
  }
  const uint32_t bones = GetU32(bytes + 8);
  const uint32_t frames = GetU32(bytes + 12);
  if (bones > INT32_MAX || frames > INT32_MAX) return std::nullopt;  // negative as int32

  // Compare by division so that no product can overflow.
  const size_t payload = byteCount - kAnimHeaderSize;
  if (payload % kPoseSize != 0) return std::nullopt;
  const size_t poseCount = payload / kPoseSize;
  // Zero counts are split off first because the other branch divides by bones. There, 2 bones and
  // 3 frames need 6 poses; 7 would also give 7 / 2 = 3, so the remainder is tested too.
  if (bones == 0 || frames == 0) {
    if (poseCount != 0) return std::nullopt;
  } else if (poseCount % bones != 0 || poseCount / bones != frames) {
    return std::nullopt;
  }

  AnimDesc anim;
  anim.boneCount = static_cast<int32_t>(bones);
  anim.frameCount = static_cast<int32_t>(frames);
  if (!withPoses) return anim;
  // The size comes from the bytes present, so large counts in the header cannot drive the
  // allocation.
  anim.poses.resize(poseCount);
  const uint8_t* p = bytes + kAnimHeaderSize;
  if (IsLittleEndian()) {
    if (poseCount != 0) std::memcpy(anim.poses.data(), p, poseCount * kPoseSize);
    return anim;
  }
  for (Matrix43& pose : anim.poses) {
    for (float& f : pose.m) {
      const uint32_t bits = GetU32(p);
      std::memcpy(&f, &bits, sizeof f);
      p += 4;
    }
  }
  return anim;
}

}  // namespace host_model
