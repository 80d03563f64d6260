// Every %f the plug-in writes must match the C library's, byte for byte: a
// sample spread over all float bit patterns, then the values where a
// formatter is most likely to slip.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/numbers/float_export_check.h"

namespace {

using numbers::BitsOf;
using numbers::FloatFromBits;

std::string Describe(const numbers::FloatCheckTally& tally) {
  std::string text =
      std::to_string(tally.mismatched) + " of " + std::to_string(tally.checked) + " values differ";
  for (const numbers::FloatMismatch& m : tally.examples) {
    char bits[16];
    std::snprintf(bits, sizeof bits, "0x%08x", static_cast<unsigned>(m.bits));
    text += std::string("\n  ") + bits + ": wrote \"" + m.written + "\", expected \"" + m.expected +
            "\"";
  }
  if (!tally.failure.empty()) text += "\n  " + tally.failure;
  return text;
}

void ExpectWrittenLikeCLibrary(const std::vector<float>& values) {
  numbers::FloatExportChecker checker;
  std::string error;
  ASSERT_TRUE(checker.Load(KESTROVE_PLUGIN_PATH, error)) << error;
  numbers::FloatCheckTally tally;
  checker.Check(values, tally);
  EXPECT_TRUE(tally.mismatched == 0 && tally.failure.empty()) << Describe(tally);
}

// The value and `reach` neighbours on each side, stepping by bit pattern
// (which walks away from zero on both signs), kept within the finite floats.
void AddWithNeighbours(std::vector<float>& out, float value, int reach) {
  const int64_t bits = BitsOf(value);
  const int64_t signBit = bits & 0x80000000;
  const int64_t magnitude = bits & 0x7fffffff;
  for (int64_t m = magnitude - reach; m <= magnitude + reach; ++m) {
    if (m < 0 || m > 0x7f7fffff) continue;
    out.push_back(FloatFromBits(static_cast<uint32_t>(signBit | m)));
  }
}

void AddBothSigns(std::vector<float>& out, float value, int reach) {
  AddWithNeighbours(out, value, reach);
  AddWithNeighbours(out, -value, reach);
}

// A tie at the sixth decimal is an odd multiple of 2^-7: 2*10^6*v is odd only
// when v has 2^7 in its denominator.  Floats hold them below 2^17; every one
// is here, with both neighbours.
std::vector<float> SixthDecimalTies() {
  std::vector<float> values;
  values.reserve(3 * (uint32_t{1} << 24));
  for (uint32_t odd = 1; odd < (uint32_t{1} << 24); odd += 2) {
    AddBothSigns(values, std::ldexp(static_cast<float>(odd), -7), 1);
  }
  return values;
}

// Just below and above the points where the sixth decimal steps, (n + 1/2)
// millionths, in every decade a float can resolve, including the steps that
// carry into the integer part (0.9999995, 9.9999995, ...).
std::vector<float> RoundingSteps() {
  std::vector<float> values;
  for (double decade = 1; decade <= 1e13; decade *= 10) {
    for (int n = 0; n < 3000; ++n) {
      const double low = (decade + n + 0.5) / 1e6;
      const double carry = (decade - 1 - n + 0.5) / 1e6;
      AddBothSigns(values, static_cast<float>(low), 3);
      AddBothSigns(values, static_cast<float>(carry), 3);
    }
  }
  return values;
}

// Around 5e-7 a value stops printing as zero: every float near it.
std::vector<float> ZeroThreshold() {
  std::vector<float> values;
  AddBothSigns(values, 5e-7f, 300000);
  AddBothSigns(values, 1.5e-6f, 100000);
  return values;
}

std::vector<float> PowersOfTwo() {
  std::vector<float> values;
  for (int e = -149; e <= 127; ++e) AddBothSigns(values, std::ldexp(1.0f, e), 3);
  return values;
}

std::vector<float> PowersOfTen() {
  std::vector<float> values;
  for (int e = -45; e <= 38; ++e) AddBothSigns(values, static_cast<float>(std::pow(10.0, e)), 3);
  return values;
}

std::vector<float> SubnormalsAndLimits() {
  std::vector<float> values = {0.0f, -0.0f, INFINITY, -INFINITY};
  for (uint32_t bits = 1; bits <= 4096; ++bits) AddBothSigns(values, FloatFromBits(bits), 0);
  AddBothSigns(values, FloatFromBits(0x007fffff), 4096);  // largest subnormals
  AddBothSigns(values, FLT_MIN, 16);                      // smallest normal
  AddBothSigns(values, FLT_MAX, 4096);
  // Integer sizes where a formatter changes its arithmetic.
  for (double limit : {8388608.0, 16777216.0, 2147483648.0, 4294967296.0, 18446744073709551616.0}) {
    AddBothSigns(values, static_cast<float>(limit), 64);
  }
  return values;
}

struct BoundaryClass {
  const char* name;
  std::function<std::vector<float>()> values;
};

void PrintTo(const BoundaryClass& boundaryClass, std::ostream* out) { *out << boundaryClass.name; }

class FloatBoundaries : public testing::TestWithParam<BoundaryClass> {};

TEST_P(FloatBoundaries, WrittenLikeCLibrary) { ExpectWrittenLikeCLibrary(GetParam().values()); }

INSTANTIATE_TEST_SUITE_P(FloatClasses, FloatBoundaries,
                         testing::Values(BoundaryClass{"SixthDecimalTies", SixthDecimalTies},
                                         BoundaryClass{"RoundingSteps", RoundingSteps},
                                         BoundaryClass{"ZeroThreshold", ZeroThreshold},
                                         BoundaryClass{"PowersOfTwo", PowersOfTwo},
                                         BoundaryClass{"PowersOfTen", PowersOfTen},
                                         BoundaryClass{"SubnormalsAndLimits", SubnormalsAndLimits}),
                         [](const testing::TestParamInfo<BoundaryClass>& info) {
                           return info.param.name;
                         });

// A golden-ratio stride through the 2^32 patterns: an odd step, so the low
// mantissa bits take every value, and spread so evenly that every exponent of
// both signs gets its share.  NaNs are left out.
TEST(FloatSample, FiftyMillionPatternsWrittenLikeCLibrary) {
  constexpr size_t kSampleSize = 50500000;
  constexpr uint32_t kStep = 0x9E3779B9u;
  std::vector<float> values;
  values.reserve(kSampleSize);
  for (uint32_t bits = 0x12345u; values.size() < kSampleSize; bits += kStep) {
    const float value = FloatFromBits(bits);
    if (!std::isnan(value)) values.push_back(value);
  }
  ExpectWrittenLikeCLibrary(values);
}

}  // namespace
