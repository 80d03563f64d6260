#include "tests/support/fuzz_input.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace test_support {
namespace {

using host_model::AnimDesc;
using host_model::BoneDesc;
using host_model::MeshDesc;
using host_model::ModelDesc;

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Little-endian; each read is its own statement so the byte order does
  // not depend on the compiler's choice of operand order.
  uint16_t U16() {
    const uint16_t low = U8();
    return static_cast<uint16_t>(low | U8() << 8);
  }
  uint32_t U32() {
    const uint32_t low = U16();
    return low | static_cast<uint32_t>(U16()) << 16;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  bool Bit() { return (U8() & 1) != 0; }

  // In the order of FuzzFloat.
  float Float() {
    static const float kTable[] = {0.0f,
                                   -0.0f,
                                   1.0f,
                                   -1.0f,
                                   0.5f,
                                   2.5f,
                                   1e-7f,
                                   -5e-7f,
                                   123456.789f,
                                   FLT_MAX,
                                   -FLT_MAX,
                                   FLT_MIN,
                                   FLT_TRUE_MIN,
                                   16777216.0f,
                                   4294967296.0f,
                                   1e20f,
                                   -1e38f,
                                   0.0000005f,
                                   0.00000049f,
                                   0.0000015f,
                                   std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::quiet_NaN(),
                                   -std::numeric_limits<float>::quiet_NaN()};
    constexpr size_t kTableSize = sizeof kTable / sizeof kTable[0];
    static_assert(kTableSize == static_cast<size_t>(FuzzFloat::kCount), "one entry per FuzzFloat");
    const uint8_t selector = U8();
    if (selector % 4 == 0) {
      const uint32_t bits = U32();
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    return kTable[(selector / 4) % kTableSize];
  }

  std::string Bytes(size_t count) {
    std::string text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i) text.push_back(static_cast<char>(U8()));
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Lengths around the field size, the stream's 16 KiB piece and far beyond.
size_t LongNameLength(ByteReader& in) {
  static const size_t kLengths[] = {254, 255, 256, 257, 511, 16383, 16384, 16385, 65536, 100000};
  return kLengths[in.U8() % (sizeof kLengths / sizeof kLengths[0])];
}

// A short run of input bytes, repeated out to the length asked for.
std::string RepeatedText(ByteReader& in, size_t length) {
  std::string unit = in.Bytes(1 + in.U8() % 8);
  std::string text;
  text.reserve(length);
  while (text.size() < length) text.push_back(unit[text.size() % unit.size()]);
  return text;
}

std::string Name(ByteReader& in) {
  const uint8_t mode = in.U8() % 8;
  if (mode == 0) return std::string();
  if (mode < 6) return in.Bytes(in.U8() % 24);
  return RepeatedText(in, LongNameLength(in));
}

std::optional<std::string> OptionalName(ByteReader& in, bool absent) {
  if (absent) return std::nullopt;
  return Name(in);
}

Matrix43 MatrixFrom(ByteReader& in) {
  switch (in.U8() % 4) {
    case 0:
      return host_model::IdentityMatrix();
    case 1: {
      const float x = in.Float(), y = in.Float(), z = in.Float();
      return host_model::TranslationMatrix(x, y, z);
    }
    case 2: {
      Matrix43 m = host_model::IdentityMatrix();
      m.m[in.U8() % 12] = in.Float();
      return m;
    }
    default: {
      Matrix43 m;
      for (float& f : m.m) f = in.Float();
      return m;
    }
  }
}

// Any bone of the array (itself included, so cycles and self-parents occur),
// no parent, or a position past the array (which the host turns into none).
int ParentFrom(ByteReader& in, size_t boneTotal) {
  const uint8_t selector = in.U8();
  if (selector == 0xFF) return static_cast<int>(boneTotal) + (in.U8() % 3);
  return static_cast<int>(selector % (boneTotal + 1)) - 1;
}

int32_t IndexFrom(ByteReader& in, size_t position) {
  switch (in.U8() % 4) {
    case 0:
      return static_cast<int32_t>(position);
    case 1:
      return -1;
    case 2:
      return in.U8();
    default:
      return in.I32();
  }
}

std::vector<BoneDesc> BonesFrom(ByteReader& in) {
  const uint8_t selector = in.U8();
  const size_t total = selector == 0xFF ? 300 : selector % 10;
  std::vector<BoneDesc> bones(total);
  for (size_t i = 0; i < total; ++i) {
    BoneDesc& bone = bones[i];
    bone.name = Name(in);
    bone.unterminatedName = in.U8() % 4 == 0;
    bone.index = IndexFrom(in, i);
    bone.parent = ParentFrom(in, total);
    bone.absolute = MatrixFrom(in);
  }
  return bones;
}

// The record count the host reports for an array of `total` entries: the
// size itself, any smaller count, or a negative one (which counts as none).
std::optional<int32_t> CountFrom(ByteReader& in, size_t total) {
  switch (in.U8() % 8) {
    case 0:
      return static_cast<int32_t>(in.U8() % (total + 1));
    case 1:
      return -1 - static_cast<int32_t>(in.U8());
    case 2:
      return std::numeric_limits<int32_t>::min();
    default:
      return std::nullopt;
  }
}

std::vector<float> Floats(ByteReader& in, size_t count) {
  std::vector<float> values(count);
  for (float& f : values) f = in.Float();
  return values;
}

std::vector<int32_t> BoneNumbers(ByteReader& in, size_t count) {
  std::vector<int32_t> values(count);
  for (int32_t& v : values) v = in.Bit() ? in.I32() : in.U8() % 8;
  return values;
}

int32_t VertexNumber(ByteReader& in, size_t vertexTotal) {
  const uint8_t selector = in.U8();
  if (selector % 4 == 0) return in.I32();
  return static_cast<int32_t>(selector % (vertexTotal + 2)) - 1;
}

// Either fresh triples appended to the model's array, a range already there
// (meshes may share triangles), or a count of none with any first number.
void PlaceTriangles(ByteReader& in, ModelDesc& model, MeshDesc& mesh, size_t vertexTotal) {
  const int32_t count = in.U8() % 6;
  const int32_t available = static_cast<int32_t>(model.triangles.size() / 3);
  switch (in.U8() % 4) {
    case 0:
      mesh.triangleCount = in.Bit() ? 0 : -1 - (in.U8() % 4);
      mesh.firstTriangle = in.I32();
      return;
    case 1:
      if (available >= count) {
        mesh.triangleCount = count;
        mesh.firstTriangle = in.U8() % (available - count + 1);
        return;
      }
      break;
    default:
      break;
  }
  mesh.firstTriangle = available;
  mesh.triangleCount = count;
  for (int32_t i = 0; i < 3 * count; ++i) model.triangles.push_back(VertexNumber(in, vertexTotal));
}

size_t VertexTotalFrom(ByteReader& in) {
  const uint8_t selector = in.U8();
  if (selector == 0xFF) return in.U16() % 5000;
  return selector % 8;
}

MeshDesc MeshFrom(ByteReader& in, ModelDesc& model) {
  const uint8_t absent = in.U8();
  const uint8_t options = in.U8();
  MeshDesc mesh;
  mesh.name = OptionalName(in, (options & 1) != 0);
  mesh.material = OptionalName(in, (options & 2) != 0);
  mesh.hasGeometryA = (absent & 0x20) == 0;
  mesh.hasGeometryB = (absent & 0x40) == 0;

  // The arrays hold `total` vertices; the record may claim fewer.
  const size_t total = VertexTotalFrom(in);
  auto present = [&](int bit) { return (absent & (1 << bit)) == 0; };
  mesh.positions = present(0) ? std::optional(Floats(in, 3 * total)) : std::nullopt;
  mesh.normals = present(1) ? std::optional(Floats(in, 3 * total)) : std::nullopt;
  mesh.texCoords = present(2) ? std::optional(Floats(in, 2 * total)) : std::nullopt;
  mesh.boneIndices = present(3) ? std::optional(BoneNumbers(in, 4 * total)) : std::nullopt;
  mesh.boneWeights = present(4) ? std::optional(Floats(in, 4 * total)) : std::nullopt;
  if ((options & 4) != 0) {
    mesh.vertexCount = CountFrom(in, total).value_or(static_cast<int32_t>(total));
  }
  PlaceTriangles(in, model, mesh, total);
  return mesh;
}

std::vector<Matrix43> Poses(ByteReader& in, size_t count) {
  std::vector<Matrix43> poses(count);
  for (Matrix43& pose : poses) pose = MatrixFrom(in);
  return poses;
}

std::vector<uint8_t> WellFormedAnim(ByteReader& in, int32_t boneCount) {
  AnimDesc anim;
  anim.boneCount = boneCount;
  anim.frameCount = in.U8() % 4;
  anim.poses =
      Poses(in, static_cast<size_t>(anim.boneCount) * static_cast<size_t>(anim.frameCount));
  return host_model::EncodeAnim(anim);
}

int32_t ModelBoneCount(const ModelDesc& model) {
  const int32_t count = model.boneCount.value_or(static_cast<int32_t>(model.bones.size()));
  return count < 0 ? 0 : count;
}

// Data the host's loader accepts, or data that is cut short, whose header
// counts disagree with its size, whose magic or version is wrong, or empty.
std::optional<std::vector<uint8_t>> AnimFrom(ByteReader& in, const ModelDesc& model) {
  const int32_t modelBones = ModelBoneCount(model);
  switch (in.U8() % 8) {
    case 0:
      return std::nullopt;
    case 1:
      return WellFormedAnim(in, modelBones);
    case 2:
      return WellFormedAnim(in, in.U8() % 5);
    case 3: {
      std::vector<uint8_t> raw = WellFormedAnim(in, modelBones);
      raw.resize(in.U16() % raw.size());
      return raw;
    }
    case 4: {
      // Poses for one count, header for another.
      AnimDesc anim;
      anim.boneCount = modelBones;
      anim.frameCount = 1 + in.U8() % 3;
      anim.poses =
          Poses(in, static_cast<size_t>(modelBones) * (anim.frameCount + (in.Bit() ? 1 : -1)));
      if (in.Bit()) anim.boneCount = in.I32();
      return host_model::EncodeAnim(anim);
    }
    case 5: {
      std::vector<uint8_t> raw = WellFormedAnim(in, modelBones);
      const size_t at = in.U8() % 8;
      raw[at] ^= static_cast<uint8_t>(1 + in.U8() % 255);
      return raw;
    }
    case 6:
      return std::vector<uint8_t>();
    default: {
      std::vector<uint8_t> raw = host_model::EncodeAnim(AnimDesc{});
      for (size_t i = 8; i < 16; ++i) raw[i] = in.U8();
      const size_t extra = in.U8();
      for (size_t i = 0; i < extra; ++i) raw.push_back(in.U8());
      return raw;
    }
  }
}

// Another format than the plug-in's own (handle 0 in a fresh host), or by
// chance that one.
int32_t ModelFormatFrom(ByteReader& in) {
  switch (in.U8() % 4) {
    case 0:
      return 1;
    case 1:
      return -1;
    case 2:
      return std::numeric_limits<int32_t>::min();
    default:
      return in.I32();
  }
}

// Counts near the model's skeleton, none, negative and extreme ones.
int32_t AnsweredCount(ByteReader& in, int32_t modelBones) {
  switch (in.U8() % 8) {
    case 0:
      return modelBones;
    case 1:
      return modelBones + 1;
    case 2:
      return modelBones - 1;
    case 3:
      return in.U8() % 4;
    case 4:
      return -1;
    case 5:
      return std::numeric_limits<int32_t>::min();
    case 6:
      return std::numeric_limits<int32_t>::max();
    default:
      return in.I32();
  }
}

size_t PosesCounted(int32_t frameCount, int32_t boneCount) {
  if (frameCount <= 0 || boneCount <= 0) return 0;
  return static_cast<size_t>(frameCount) * static_cast<size_t>(boneCount);
}

// Whatever the animation data held: the host's records keep their contract
// (a non-null array holds at least the poses its counts say, here with a few
// to spare), but the counts need not fit the model or the data.
hostsim::AnimMatricesAnswer AnimMatricesFrom(ByteReader& in, int32_t modelBones) {
  hostsim::AnimMatricesAnswer answer;
  answer.frameCount = AnsweredCount(in, 1);
  answer.boneCount = AnsweredCount(in, modelBones);
  answer.spare = in.I32();
  const size_t counted = PosesCounted(answer.frameCount, answer.boneCount);
  if (in.Bit() && counted <= kFuzzMaxScriptedPoses) {
    answer.poses = Poses(in, counted + in.U8() % 3);
  }
  return answer;
}

void HostModeFrom(ByteReader& in, FuzzCase& result) {
  const uint8_t mode = in.U8();
  result.model.nullBones = (mode & kFuzzNullBones) != 0;
  result.model.nullMeshes = (mode & kFuzzNullMeshes) != 0;
  result.model.nullTriangles = (mode & kFuzzNullTriangles) != 0;
  result.pluginMallocFails = (mode & kFuzzMallocFails) != 0;
  result.context.exportingModel = (mode & kFuzzNotExportingModel) == 0;
  if ((mode & kFuzzOtherFormat) != 0) result.context.modelFormat = ModelFormatFrom(in);
  result.animAlone = (mode & kFuzzAnimAlone) != 0;
  if ((mode & kFuzzScriptedFrames) != 0) {
    result.context.animMatrices = AnimMatricesFrom(in, ModelBoneCount(result.model));
  }
}

}  // namespace

FuzzCase DecodeFuzzCase(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  FuzzCase result;
  ModelDesc& model = result.model;
  model.bones = BonesFrom(in);
  model.boneCount = CountFrom(in, model.bones.size());
  const size_t meshTotal = in.U8() % 5;
  for (size_t i = 0; i < meshTotal; ++i) model.meshes.push_back(MeshFrom(in, model));
  model.meshCount = CountFrom(in, model.meshes.size());
  result.anim = AnimFrom(in, model);
  HostModeFrom(in, result);
  return result;
}

}  // namespace test_support
