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

#include "hostsim/model.h"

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
  hostsim::ModelDesc model;
  std::optional<std::vector<uint8_t>> anim;  // absent: a model export without animation
};

// Reads the bytes front to back; once they run out every read answers zero,
// so any input, even an empty one, decodes to a valid case.
FuzzCase DecodeFuzzCase(const uint8_t* data, size_t size);

}  // namespace test_support
