// Writes the seed inputs of fuzz/corpus/:
//   cmake --build --preset fuzz --target make_corpus && build/fuzz/bin/make_corpus fuzz/corpus
// Each seed spells out, in the byte order tests/support/fuzz_input.cpp reads, one kind of
// model the exporter must survive; the fuzzer mutates from there.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/fuzz_input.h"

namespace {

using test_support::FuzzFloat;
using test_support::FuzzFloatSelector;

constexpr uint8_t kZero = FuzzFloatSelector(FuzzFloat::kZero);
constexpr uint8_t kOne = FuzzFloatSelector(FuzzFloat::kOne);
constexpr uint8_t kMinusOne = FuzzFloatSelector(FuzzFloat::kMinusOne);
constexpr uint8_t kHalf = FuzzFloatSelector(FuzzFloat::kHalf);
constexpr uint8_t kInf = FuzzFloatSelector(FuzzFloat::kInfinity);
constexpr uint8_t kMinusInf = FuzzFloatSelector(FuzzFloat::kMinusInfinity);
constexpr uint8_t kNan = FuzzFloatSelector(FuzzFloat::kNan);
constexpr uint8_t kMinusNan = FuzzFloatSelector(FuzzFloat::kMinusNan);
constexpr uint8_t kFltMax = FuzzFloatSelector(FuzzFloat::kFltMax);

using Bytes = std::vector<uint8_t>;

void Put(Bytes& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }

void PutText(Bytes& out, const std::string& text) {
  Put(out, {1, static_cast<uint8_t>(text.size())});  // short name, then its bytes
  out.insert(out.end(), text.begin(), text.end());
}

// A root-or-child bone with a terminated name, its own position as index.
void PutBone(Bytes& out, const std::string& name, uint8_t parentSelector,
             std::initializer_list<uint8_t> matrix) {
  PutText(out, name);
  Put(out, {1, 0, parentSelector});
  Put(out, matrix);
}

// Three vertices with every array present, one triangle 0 1 2.
void PutTriangleMesh(Bytes& out, uint8_t absent, const std::string& name) {
  Put(out, {absent, 0});
  PutText(out, name);
  PutText(out, "skin");
  Put(out, {3});
  const bool has[5] = {!(absent & 1), !(absent & 2), !(absent & 4), !(absent & 8), !(absent & 16)};
  if (has[0]) Put(out, {kZero, kZero, kZero, kOne, kZero, kZero, kZero, kOne, kHalf});
  if (has[1]) Put(out, {kZero, kZero, kOne, kZero, kZero, kOne, kZero, kZero, kOne});
  if (has[2]) Put(out, {kZero, kZero, kOne, kZero, kZero, kOne});
  if (has[3]) {
    for (int i = 0; i < 12; ++i) Put(out, {0, 0});  // bone 0
  }
  if (has[4]) {
    for (int v = 0; v < 3; ++v) Put(out, {kOne, kZero, kZero, kZero});
  }
  Put(out, {1, 2, 1, 2, 3});  // one fresh triangle: vertices 0, 1, 2
}

// One bone, one triangle mesh and the animation part given.
Bytes Basic(std::initializer_list<uint8_t> animPart) {
  Bytes out = {1};
  PutBone(out, "root", 0, {1, kOne, kHalf, kZero});
  Put(out, {3, 1});
  PutTriangleMesh(out, 0, "body");
  Put(out, {3});
  Put(out, animPart);
  return out;
}

// Two frames of one bone, as the host's loader accepts them.
constexpr std::initializer_list<uint8_t> kTwoFrames = {1,     2, 1,     kOne, kZero,
                                                       kZero, 1, kZero, kOne, kZero};

// A self-parented bone, a two-bone cycle and matrices full of non-finite values.
Bytes OddSkeleton() {
  Bytes out = {3};
  PutBone(out, "self", 1,
          {3, kNan, kMinusNan, kInf, kMinusInf, kFltMax, kZero, kZero, kZero, kOne, kNan, kInf,
           kMinusOne});
  PutBone(out, "a", 3, {1, kInf, kZero, kMinusNan});
  PutBone(out, "b", 2, {0});
  Put(out, {3, 0, 3});
  return out;
}

// A 100,000-byte mesh name, an unterminated bone name, no normals or texture
// coordinates.
Bytes LongNames() {
  Bytes out = {1};
  PutText(out, "unterminated");
  Put(out, {0, 0, 0, 0});  // unterminated, index 0, no parent, identity
  Put(out, {3, 1});
  Put(out, {2 | 4, 0});           // no normals, no texture coordinates
  Put(out, {6, 9, 1, 'a', 'b'});  // "ab" repeated to 100,000 bytes
  PutText(out, "m");
  Put(out, {1, kOne, kHalf, kZero});  // one vertex
  for (int k = 0; k < 4; ++k) Put(out, {0, 0});
  Put(out, {kOne, kZero, kZero, kZero});
  Put(out, {1, 2, 1, 1, 1});  // one triangle 0 0 0
  Put(out, {3, 0});
  return out;
}

Bytes NoGeometry() {
  Bytes out = {1};
  PutBone(out, "root", 0, {0});
  Put(out, {3, 2});
  PutTriangleMesh(out, 0, "first");
  PutTriangleMesh(out, 0x20, "second");
  Put(out, {3, 0});
  return out;
}

// The basic model with its two frames, exported the way the host-mode byte
// says, followed by that mode's own bytes.
Bytes WithHostMode(uint8_t mode, std::initializer_list<uint8_t> modeBytes = {}) {
  Bytes out = Basic(kTwoFrames);
  Put(out, {mode});
  Put(out, modeBytes);
  return out;
}

// GetAnimMatrices answering three frames of the model's one bone with a pose
// to spare, whatever the data held.
constexpr std::initializer_list<uint8_t> kThreeScriptedFrames = {
    3, 3,               // frame count: 3
    0,                  // bone count: the model's
    7, 0,    0,     0,  // spare
    1, 1,               // poses: the three counted and one more
    1, kOne, kZero, kZero, 0, 1, kZero, kMinusOne, kZero, 0};

// Counts that cannot be met: the model's bone count and one more, the most
// frames there are, and no poses.
constexpr std::initializer_list<uint8_t> kUnmetScriptedFrames = {6, 1, 0, 0, 0, 0, 0};

Bytes LongNameWithoutMalloc() {
  Bytes out = LongNames();
  Put(out, {test_support::kFuzzMallocFails});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus DIRECTORY\n");
    return 2;
  }
  const std::pair<const char*, Bytes> seeds[] = {
      {"basic", Basic(kTwoFrames)},
      {"odd_skeleton", OddSkeleton()},
      {"long_names", LongNames()},
      // Two frames cut after 40 bytes.
      {"truncated_anim", Basic({3, 2, 1, kOne, kZero, kZero, 1, kZero, kOne, kZero, 40, 0})},
      // Two frames claimed, three poses given.
      {"mismatched_anim", Basic({4, 1, 1, 0, 0, 0, 0})},
      {"no_geometry", NoGeometry()},
      {"empty", Bytes()},
      {"null_bones", WithHostMode(test_support::kFuzzNullBones)},
      {"null_meshes", WithHostMode(test_support::kFuzzNullMeshes)},
      {"null_triangles", WithHostMode(test_support::kFuzzNullTriangles)},
      {"long_name_malloc_fails", LongNameWithoutMalloc()},
      {"anim_not_with_model", WithHostMode(test_support::kFuzzNotExportingModel)},
      {"anim_other_format", WithHostMode(test_support::kFuzzOtherFormat, {0})},
      {"anim_alone", WithHostMode(test_support::kFuzzAnimAlone)},
      {"anim_alone_refused",
       WithHostMode(test_support::kFuzzAnimAlone | test_support::kFuzzNotExportingModel)},
      {"scripted_frames", WithHostMode(test_support::kFuzzScriptedFrames, kThreeScriptedFrames)},
      {"scripted_frames_unmet",
       WithHostMode(test_support::kFuzzScriptedFrames, kUnmetScriptedFrames)}};
  for (const auto& [name, bytes] : seeds) {
    const std::string path = std::string(argv[1]) + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::fclose(file);
  }
  return 0;
}
