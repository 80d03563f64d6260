// Tangents as normal-mapping readers take them: along growing u, orthogonal
// to the normal, with w saying on which side growing v lies.
#include "tools/iqm/tangents.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/iqm/iqm_fixture.h"

namespace {

using iqe_document::Vec3;

// A unit square in the XY plane, wound clockwise as seen from +Z, two
// triangles; `uv` gives each corner's texture coordinates.
std::vector<std::array<float, 4>> SquareTangents(const std::vector<std::array<float, 2>>& uv,
                                                 const Vec3& normal) {
  const std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  const std::vector<iqm::Triangle> triangles{{0, 2, 1}, {1, 2, 3}};
  return iqm::Tangents(positions, uv, std::vector<Vec3>(4, normal), triangles);
}

// w is the SDK's: +1 where normal x tangent points the way v decreases, up
// the image, as IQE's texture origin is at the top left.
TEST(Tangents, FollowGrowingUWithWPositiveWhereNormalCrossTangentPointsUpTheImage) {
  struct Case {
    const char* what;
    std::vector<std::array<float, 2>> uv;  // at (0,0), (1,0), (0,1), (1,1)
    std::array<float, 4> tangent;
  };
  const Case cases[] = {
      // The format's worked example: (0,0) at the top left, (1,1) at the
      // bottom right.
      {"u right, v down", {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, {1, 0, 0, 1}},
      {"u right, v up", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {1, 0, 0, -1}},
      {"u left, v down", {{1, 1}, {0, 1}, {1, 0}, {0, 0}}, {-1, 0, 0, -1}},
      {"u left, v up", {{1, 0}, {0, 0}, {1, 1}, {0, 1}}, {-1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const auto t = SquareTangents(c.uv, {0, 0, 1});
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(t[i], c.tangent) << c.what << ", corner " << i;
  }
}

// The format's worked example as a file: a quad facing +Z with (0,0) at its
// top left and (1,1) at its bottom right, through the writer both tools use.
TEST(Tangents, OfTheWrittenQuadAreXWithWPlusOne) {
  const std::string quad =
      "# Inter-Quake Export\n"
      "mesh \"quad\"\n"
      "vp 0 0 0\nvt 0 1\n"
      "vp 1 0 0\nvt 1 1\n"
      "vp 0 1 0\nvt 0 0\n"
      "vp 1 1 0\nvt 1 0\n"
      "fm 0 2 1\nfm 1 2 3\n";
  const std::vector<unsigned char> bytes = iqm_test::Written(iqm_test::ReadDocument(quad));
  const iqm::ReadResult read = iqm::ReadIqm(bytes.data(), bytes.size());
  ASSERT_EQ(read.model.tangents.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(read.model.normals[i], (iqm::Float3{0, 0, 1})) << i;
    EXPECT_EQ(read.model.tangents[i], (iqm::Float4{1, 0, 0, 1})) << i;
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

}  // namespace
