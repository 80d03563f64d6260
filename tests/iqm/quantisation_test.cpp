// What the stored numbers can be off by: blend bytes against the best any
// bytes could do, frame channels within half a step, quaternions kept in one
// hemisphere, and poses taken apart into what a joint holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/iqm/blend_weights.h"
#include "tools/iqm/frame_decoding.h"
#include "tools/iqm/frame_quantisation.h"
#include "tools/iqm/hemisphere.h"
#include "tools/iqm/pose_decomposition.h"

namespace {

struct WeightCase {
  std::vector<float> weights;  // up to four, as the document holds them
};

void PrintTo(const WeightCase& c, std::ostream* os) {
  for (float w : c.weights) *os << w << " ";
}

// The smallest largest error any bytes summing to 255 reach, by trying them all.
double BestLargestError(const std::vector<double>& targets) {
  const size_t n = targets.size();
  double best = 1e9;
  int q[4] = {};
  for (q[0] = 0; q[0] <= 255; ++q[0]) {
    for (q[1] = 0; q[1] <= (n > 1 ? 255 - q[0] : 0); ++q[1]) {
      for (q[2] = 0; q[2] <= (n > 2 ? 255 - q[0] - q[1] : 0); ++q[2]) {
        q[3] = 255 - q[0] - q[1] - q[2];
        if (n < 4 && q[3] != 0) continue;
        if (n < 3 && q[2] != 0) continue;
        if (n < 2 && q[1] != 0) continue;
        double worst = 0;
        for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::fabs(q[i] - targets[i]));
        best = std::min(best, worst);
      }
    }
  }
  return best;
}

class BlendBytes : public ::testing::TestWithParam<WeightCase> {};

TEST_P(BlendBytes, SumTo255LargestFirstWithTheSmallestLargestErrorAnyBytesHave) {
  iqe_document::Blend blend;
  double sum = 0;
  for (size_t i = 0; i < GetParam().weights.size(); ++i) {
    blend.joints[i] = int32_t(10 + i);
    blend.weights[i] = GetParam().weights[i];
    sum += blend.weights[i] > 0 ? blend.weights[i] : 0;
  }
  const iqm::QuantisedBlend q = iqm::QuantiseBlend(blend);
  EXPECT_EQ(q.weights[0] + q.weights[1] + q.weights[2] + q.weights[3], 255);
  for (size_t i = 1; i < 4; ++i) EXPECT_GE(q.weights[i - 1], q.weights[i]);
  // Each pair's byte against 255 x its share; pairs of weight 0 are gone.
  std::vector<double> targets;
  double largest = 0;
  for (size_t i = 0; i < GetParam().weights.size(); ++i) {
    if (!(blend.weights[i] > 0)) continue;
    const double target = blend.weights[i] / sum * 255;
    targets.push_back(target);
    int byte = 0;
    for (size_t k = 0; k < 4; ++k)
      byte += q.indexes[k] == blend.joints[i] && q.weights[k] > 0 ? q.weights[k] : 0;
    largest = std::max(largest, std::fabs(byte - target));
  }
  for (size_t k = 0; k < 4; ++k) {
    if (q.weights[k] == 0) {
      EXPECT_EQ(q.indexes[k], 0) << "slot " << k;
    }
  }
  EXPECT_NEAR(largest, BestLargestError(targets), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    WeightSets, BlendBytes,
    ::testing::Values(WeightCase{{1}}, WeightCase{{0.5f, 0.5f}},
                      WeightCase{{0.25f, 0.25f, 0.25f, 0.25f}},
                      WeightCase{{0.75f, 0.25f, 0, 0}},              // the plug-in's padding
                      WeightCase{{0.1f, 0.7f, 0.2f}},                // not largest first
                      WeightCase{{0.997f, 0.001f, 0.001f, 0.001f}},  // bytes that round to 0
                      WeightCase{{1 / 3.0f, 1 / 3.0f, 1 / 3.0f}},
                      WeightCase{{0.4f, 0.3f, 0.2f, 0.1f}},
                      WeightCase{{0.9981f, 0.0019f}},     // 254.5 and 0.5: a tie
                      WeightCase{{2, 1, 1}},              // not normalised
                      WeightCase{{0.6f, -0.2f, 0.6f}}));  // a negative pair drops

TEST(BlendBytes, AVertexWithoutWeightsHasNone) {
  const iqm::QuantisedBlend q = iqm::QuantiseBlend(iqe_document::Blend());
  EXPECT_EQ(q.weights, (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

// `frames` (frames x joints channels, joint by joint) through the frame
// collector's accumulator, one frame at a time.
iqm::QuantisedFrames Quantised(const std::vector<iqm::Channels>& frames, size_t joints) {
  iqm::FrameAccumulator accumulator(joints);
  for (size_t f = 0; f + joints <= frames.size(); f += joints)
    accumulator.Add(std::vector<iqm::Channels>(frames.begin() + std::ptrdiff_t(f),
                                               frames.begin() + std::ptrdiff_t(f + joints)));
  return accumulator.Quantise();
}

// Frames of three joints over channels of very different ranges, from a
// constant to thousands; every decoded channel is within half its step.
TEST(FrameChannels, EveryValueIsWithinHalfAStepOfItsChannel) {
  const size_t joints = 3, frames = 200;
  std::vector<iqm::Channels> values(frames * joints);
  for (size_t f = 0; f < frames; ++f) {
    for (size_t j = 0; j < joints; ++j) {
      iqm::Channels& c = values[f * joints + j];
      const double t = double(f) / (frames - 1);
      c = {1234.5 * t - 300,
           std::sin(7.0 * t) * 0.001,
           5.0,
           0,
           0,
           0,
           1,
           1 + 1e-12 * t,
           1e6 * t * t,
           0.1};
      c[3] = std::sin(t * 3) * (j + 1) / 4.0;
      c[6] = std::cos(t * 3) / 2;
      c[7 + j % 3] = 3.0e-7 * double(f % 7);  // a tiny range just above 1e-10
    }
  }
  const iqm::QuantisedFrames q = Quantised(values, joints);
  ASSERT_EQ(q.poses.size(), joints);
  size_t channels = 0;
  for (const iqm::PoseQuantisation& pose : q.poses) {
    for (int c = 0; c < 10; ++c) channels += pose.mask >> c & 1u;
  }
  EXPECT_EQ(q.channelsPerFrame, channels);
  ASSERT_EQ(q.values.size(), frames * channels);
  // The constant channels (2, 9, and 8's 1e-12 range on joint 0) have no bit.
  EXPECT_EQ(q.poses[0].mask & (1u << 2 | 1u << 9), 0u);
  size_t at = 0;
  for (size_t f = 0; f < frames; ++f) {
    for (size_t j = 0; j < joints; ++j) {
      const iqm::PoseQuantisation& pose = q.poses[j];
      for (int c = 0; c < 10; ++c) {
        const double value = values[f * joints + j][size_t(c)];
        const bool varies = pose.mask >> c & 1u;
        const double decoded = iqm::DecodedChannel(pose, c, varies ? q.values[at++] : 0);
        if (varies) {
          double low = 1e300, high = -1e300;
          for (size_t g = 0; g < frames; ++g) {
            low = std::min(low, values[g * joints + j][size_t(c)]);
            high = std::max(high, values[g * joints + j][size_t(c)]);
          }
          // Half a step, and the rounding of the value as it was held.
          EXPECT_LE(std::fabs(decoded - value),
                    double(pose.scale[c]) / 2 + iqm::kHeldValueRounding * (high - low))
              << "frame " << f << " joint " << j << " channel " << c;
          // The stored scale is range / 65535 to within a float's rounding.
          EXPECT_NEAR(double(pose.scale[c]), (high - low) / 65535, (high - low) / 65535 * 1e-6);
          EXPECT_LE(double(pose.offset[c]), low);
        } else {
          EXPECT_NEAR(decoded, value, 1e-10 + std::fabs(value) * 1e-7);
        }
      }
    }
  }
}

// A long animation of twelve joints, every channel varying, one from frame
// 700 on only and one by less than the least range that varies: the values
// of each frame keep their frame through the blocks they are held in, each
// stored step decoding at least as near its value as either neighbour (to
// within the rounding of the value as it was held).
TEST(FrameChannels, EachFrameOfALongAnimationGetsItsNearestSteps) {
  const size_t joints = 12, frames = 1300;
  std::vector<iqm::Channels> values(frames * joints);
  for (size_t f = 0; f < frames; ++f) {
    for (size_t j = 0; j < joints; ++j) {
      for (size_t c = 0; c < 10; ++c)
        values[f * joints + j][c] = std::sin(0.01 * double(f) * double(c + 1) + double(j));
    }
    values[f * joints + 1][4] = f < 700 ? 0.25 : 0.25 + 1e-3 * double(f - 700);
    values[f * joints + 2][9] = 1 + 1e-12 * double(f % 5);
  }
  const iqm::QuantisedFrames q = Quantised(values, joints);
  ASSERT_EQ(q.poses.size(), joints);
  EXPECT_EQ(q.poses[2].mask, 0x1ffu);  // all but the scale that stays within 1e-12
  EXPECT_EQ(q.poses[2].offset[9], 1.0f);
  ASSERT_EQ(q.channelsPerFrame, 10 * joints - 1);
  ASSERT_EQ(q.values.size(), frames * q.channelsPerFrame);
  size_t at = 0;
  for (size_t f = 0; f < frames; ++f) {
    for (size_t j = 0; j < joints; ++j) {
      const iqm::PoseQuantisation& pose = q.poses[j];
      for (int c = 0; c < 10; ++c) {
        if ((pose.mask >> c & 1u) == 0) continue;
        const double value = values[f * joints + j][size_t(c)];
        const uint16_t step = q.values[at++];
        const double error = std::fabs(iqm::DecodedChannel(pose, c, step) - value);
        // The value as it was held is nearer the stored step than either
        // neighbour; the value itself, to within twice its rounding.
        const double held = 2 * iqm::kHeldValueRounding * 65535 * double(pose.scale[c]);
        for (const int neighbour : {int(step) - 1, int(step) + 1}) {
          if (neighbour < 0 || neighbour > 65535) continue;
          EXPECT_LE(error,
                    std::fabs(iqm::DecodedChannel(pose, c, uint16_t(neighbour)) - value) + held)
              << "frame " << f << " joint " << j << " channel " << c;
        }
      }
    }
  }
}

double Dot(const iqm::Channels& a, const iqm::Channels& b) {
  return a[3] * b[3] + a[4] * b[4] + a[5] * b[5] + a[6] * b[6];
}

// A joint turning steadily about Z through two whole turns, given with the
// sign the source happens to give (flipped every few frames).
TEST(FrameChannels, EachQuaternionIsInTheHemisphereOfTheFrameBefore) {
  const size_t frames = 50;
  std::vector<iqm::Channels> base{{0, 0, 0, 0, 0, 0, -1, 1, 1, 1}};
  std::vector<iqm::Channels> values;
  for (size_t f = 0; f < frames; ++f) {
    const double half = 2 * 3.14159265358979 * 2 * double(f) / frames / 2;
    const double sign = (f / 3) % 2 == 0 ? 1 : -1;
    values.push_back({0, 0, 0, 0, 0, sign * std::sin(half), sign * std::cos(half), 1, 1, 1});
  }
  const std::vector<iqm::Channels> given = values;
  std::vector<iqm::Channels> previous = base;
  for (iqm::Channels& value : values) {
    std::vector<iqm::Channels> frame{value};
    iqm::KeepHemisphere(frame, previous);
    value = frame[0];
  }
  EXPECT_GE(Dot(values[0], base[0]), 0);
  for (size_t f = 1; f < frames; ++f) EXPECT_GE(Dot(values[f], values[f - 1]), 0) << "frame " << f;
  // The same rotations: each is the given quaternion or its negation.
  for (size_t f = 0; f < frames; ++f) EXPECT_NEAR(std::fabs(Dot(values[f], given[f])), 1, 1e-12);
}

iqe_document::Affine Pose(const double rows[9], const double t[3]) {
  const double one[3] = {1, 1, 1};
  return iqe_document::PoseFromMatrix(t, rows, one);
}

double LargestDifference(const iqe_document::Affine& a, const iqe_document::Affine& b) {
  double worst = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) worst = std::max(worst, std::fabs(a.m[i][j] - b.m[i][j]));
  return worst;
}

TEST(PoseDecomposition, ARotationTimesAPositiveScaleComesBackExactly) {
  const double t[3] = {1, -2, 3};
  const double q[4] = {0.1, -0.7, 0.3, 0.5};
  const double s[3] = {2, 0.5, 3};
  const iqe_document::Affine pose = iqe_document::PoseFromQuaternion(t, q, s);
  const iqm::Decomposition d = iqm::DecomposePose(pose);
  EXPECT_TRUE(d.exact);
  EXPECT_FALSE(d.mirrored);
  EXPECT_LT(LargestDifference(iqm::PoseFromChannels(d.channels), pose), 1e-14);
  EXPECT_NEAR(d.channels[7], 2, 1e-15);
  EXPECT_NEAR(d.channels[9], 3, 1e-15);
}

TEST(PoseDecomposition, AShearGetsTheNearestRotationAndItsColumnLengths) {
  // X stays, Y leans 0.2 towards X.
  const double rows[9] = {1, 0.2, 0, 0, 1, 0, 0, 0, 1};
  const double t[3] = {0, 0, 0};
  const iqm::Decomposition d = iqm::DecomposePose(Pose(rows, t));
  EXPECT_FALSE(d.exact);
  EXPECT_FALSE(d.mirrored);
  EXPECT_NEAR(d.channels[7], 1, 1e-15);
  EXPECT_NEAR(d.channels[8], std::sqrt(1.04), 1e-15);
  // In the XY plane the nearest rotation to [[a b] [c d]] turns by
  // atan2(c - b, a + d); about Z only, so x = y = 0.
  const double length = std::sqrt(Dot(d.channels, d.channels));
  EXPECT_NEAR(length, 1, 1e-12);
  EXPECT_NEAR(d.channels[3], 0, 1e-12);
  EXPECT_NEAR(d.channels[4], 0, 1e-12);
  const double angle = 2 * std::atan2(d.channels[5], d.channels[6]);
  EXPECT_NEAR(angle, -std::atan(0.2 / std::sqrt(1.04) / (1 + 1 / std::sqrt(1.04))), 1e-3);
}

// A mirror is held exactly: the three scales negated and the proper rotation
// that remains, M = (-R)(-S), which readers' R (S p) gives back.
TEST(PoseDecomposition, AMirrorComesBackExactlyWithNegatedScales) {
  struct Case {
    const char* what;
    double rows[9];
    std::array<double, 4> rotation;  // x y z w, up to sign
    std::array<double, 3> scale;
  };
  const double h = std::sqrt(0.5);
  const Case cases[] = {
      // -diag(-1, 1, 1) is the half turn about X.
      {"X mirrored", {-1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0}, {-1, -1, -1}},
      {"Z mirrored", {1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 0, 1, 0}, {-1, -1, -1}},
      {"every axis inverted", {-1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0, 1}, {-1, -1, -1}},
      // Columns (0, -2, 0), (-0.5, 0, 0), (0, 0, 3): X and Y swapped and scaled.
      {"X and Y swapped, scaled", {0, -0.5, 0, -2, 0, 0, 0, 0, 3}, {h, h, 0, 0}, {-2, -0.5, -3}},
  };
  const double t[3] = {1, 2, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const iqe_document::Affine pose = Pose(c.rows, t);
    const iqm::Decomposition d = iqm::DecomposePose(pose);
    EXPECT_TRUE(d.exact);
    EXPECT_TRUE(d.mirrored);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(d.channels[7 + i], c.scale[i]) << i;
    const double sign = Dot(d.channels, {0, 0, 0, c.rotation[0], c.rotation[1], c.rotation[2],
                                         c.rotation[3], 0, 0, 0}) < 0
                            ? -1
                            : 1;
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(d.channels[3 + i], sign * c.rotation[i], 1e-15);
    EXPECT_LT(LargestDifference(iqm::PoseFromChannels(d.channels), pose), 1e-15);
  }
}

TEST(PoseDecomposition, AShearedMirrorIsApproximatedWithNegatedScales) {
  const double rows[9] = {-1, 0.2, 0, 0, 1, 0, 0, 0, 1};
  const double t[3] = {0, 0, 0};
  const iqm::Decomposition d = iqm::DecomposePose(Pose(rows, t));
  EXPECT_FALSE(d.exact);
  EXPECT_TRUE(d.mirrored);
  EXPECT_EQ(d.channels[7], -1);
  EXPECT_NEAR(d.channels[8], -std::sqrt(1.04), 1e-15);
  EXPECT_LT(iqe_document::Determinant(iqm::PoseFromChannels(d.channels)), 0);
}

TEST(PoseDecomposition, SixDecimalsOfARotationAreStillARotation) {
  // Rotation by 30 degrees about Z, printed as the plug-in prints it.
  const double rows[9] = {0.866025, -0.5, 0, 0.5, 0.866025, 0, 0, 0, 1};
  const double t[3] = {0, 0, 0};
  EXPECT_TRUE(iqm::DecomposePose(Pose(rows, t)).exact);
}

}  // namespace
