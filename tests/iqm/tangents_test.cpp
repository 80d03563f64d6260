// Tangents as normal-mapping readers take them: along growing u, orthogonal
// to the normal, with w saying on which side growing v lies.
#include "tools/iqm/tangents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using check::Vec3;

// A unit square in the XY plane, wound clockwise as seen from +Z, two
// triangles; `u` and `v` give each corner's texture coordinates.
std::vector<std::array<float, 4>> SquareTangents(const std::vector<std::array<float, 2>>& uv,
                                                 const Vec3& normal) {
  const std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  const std::vector<iqm::Triangle> triangles{{0, 2, 1}, {1, 2, 3}};
  return iqm::Tangents(positions, uv, std::vector<Vec3>(4, normal), triangles);
}

TEST(Tangents, FollowGrowingUWithTheHandednessOfV) {
  // u along +X, v along +Y (v grows upwards here): normal x tangent = +Y.
  const auto up = SquareTangents({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 0, 1});
  // u along +X, v downwards, as IQE's texture origin at the top left has it.
  const auto down = SquareTangents({{0, 1}, {1, 1}, {0, 0}, {1, 0}}, {0, 0, 1});
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(up[i], (std::array<float, 4>{1, 0, 0, 1})) << i;
    EXPECT_EQ(down[i], (std::array<float, 4>{1, 0, 0, -1})) << i;
  }
}

TEST(Tangents, AreMadeOrthogonalToANormalThatLeans) {
  const double s = std::sqrt(0.5);
  const auto t = SquareTangents({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {s, 0, s});
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(t[i][0] * s + t[i][2] * s, 0, 1e-7);
    EXPECT_NEAR(std::sqrt(t[i][0] * t[i][0] + t[i][1] * t[i][1] + t[i][2] * t[i][2]), 1, 1e-7);
    EXPECT_NEAR(t[i][0], s, 1e-7);
    EXPECT_NEAR(t[i][2], -s, 1e-7);
  }
}

TEST(Tangents, WithoutTextureCoordinatesAreAnyUnitVectorOrthogonalToTheNormal) {
  const auto t = SquareTangents({}, {0, 0, 1});
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(t[i][2], 0);
    EXPECT_NEAR(t[i][0] * t[i][0] + t[i][1] * t[i][1], 1, 1e-7);
    EXPECT_EQ(t[i][3], 1);
  }
}

// The larger triangle outweighs the smaller where they meet.
TEST(Tangents, WeighEachTriangleByItsArea) {
  const std::vector<Vec3> positions{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {-1, 0, 0}, {0, 1, 0}};
  // Around vertex 0: the big triangle's u runs along +X, the small one's along +Y.
  const std::vector<std::array<float, 2>> uv{{0, 0}, {1, 0}, {0, 1}, {0, -1}, {1, 0}};
  const std::vector<iqm::Triangle> triangles{{0, 2, 1}, {0, 3, 4}};
  const auto t = iqm::Tangents(positions, uv, std::vector<Vec3>(5, Vec3{0, 0, 1}), triangles);
  // Areas 8 and 0.5: the sum (8, 0.5) normalised.
  const double length = std::sqrt(64 + 0.25);
  EXPECT_NEAR(t[0][0], 8 / length, 1e-7);
  EXPECT_NEAR(t[0][1], 0.5 / length, 1e-7);
}

TEST(Normals, AreTheAreaWeightedFaceNormalsOfClockwiseFaces) {
  const std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Seen from +Z, 0, 2, 1 runs clockwise: the front faces +Z.
  const auto n = iqm::AreaWeightedNormals(positions, {{0, 2, 1}});
  EXPECT_EQ(n[0].z, 1);
  EXPECT_EQ(iqm::AreaWeightedNormals(positions, {})[1].z, 1);  // no face: +Z
}

}  // namespace
