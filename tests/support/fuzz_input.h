// Turns arbitrary bytes into a model and optional raw animation data that
// stay within the host's contract: every array a record points at is as long
// as the counts say, while the values (names, parents, matrices, vertex and
// triangle numbers, animation counts) are anything the host may hand over.
//
// Shared by the fuzz target and the robustness tests, so an input the fuzzer
// reports can be replayed as a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host_model/model.h"
#include "hostsim/host.h"

namespace test_support {

// The values a float read picks from by its selector byte, in table order.
// Raw bit patterns are rare on purpose: the table holds the values that
// stress the number formatting (non-finite, signed zero, extremes, ties).
enum class FuzzFloat : uint8_t {
  kZero,
  kMinusZero,
  kOne,
  kMinusOne,
  kHalf,
  kTwoAndAHalf,
  kTenthMillionth,
  kMinusHalfMillionth,
  kSixDigits,
  kFltMax,
  kMinusFltMax,
  kFltMin,
  kFltTrueMin,
  kTwoToThe24,
  kTwoToThe32,
  kTenToThe20,
  kMinusTenToThe38,
  kHalfMillionth,
  kBelowHalfMillionth,
  kOneAndAHalfMillionths,
  kInfinity,
  kMinusInfinity,
  kNan,
  kMinusNan,
  kCount
};

// A selector byte whose remainder by 4 is 0 reads the raw bits that follow
// it; any other picks table entry (selector / 4) modulo the table's size.
constexpr uint8_t FuzzFloatSelector(FuzzFloat value) {
  return static_cast<uint8_t>(4 * static_cast<uint8_t>(value) + 1);
}

struct FuzzCase {
  host_model::ModelDesc model;
  std::optional<std::vector<uint8_t>> anim;  // absent: a model export without animation
  // How the host answers the writers: whether a model export is under way,
  // the format it goes to, and GetAnimMatrices' counts and poses.
  hostsim::ExportContext context;
  bool animAlone = false;          // the animation exported on its own: only its writer runs
  bool pluginMallocFails = false;  // malloc answers null inside the plug-in's writers
};

// The bits of the host-mode byte, read after the animation data; an input
// that ends before it is a plain model export.
enum FuzzHostMode : uint8_t {
  kFuzzNullBones = 1,
  kFuzzNullMeshes = 2,
  kFuzzNullTriangles = 4,
  kFuzzMallocFails = 8,
  kFuzzNotExportingModel = 16,
  kFuzzOtherFormat = 32,  // followed by the format's selector
  kFuzzAnimAlone = 64,
  kFuzzScriptedFrames = 128  // followed by GetAnimMatrices' answer
};

// How many poses a scripted GetAnimMatrices answer may point at: counts that
// would need more are answered with a null array.
inline constexpr size_t kFuzzMaxScriptedPoses = 4096;

// Reads the bytes front to back: the bones, the meshes, the animation data,
// then the host-mode byte. once they run out every read answers zero,
// so any input, even an empty one, decodes to a valid case.
FuzzCase DecodeFuzzCase(const uint8_t* data, size_t size);

}  // namespace test_support
