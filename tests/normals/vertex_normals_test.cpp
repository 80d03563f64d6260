// Normals per vertex: the area-weighted normals of clockwise faces, and the
// copies of a vertex whose faces must not share one.
#include "tools/normals/vertex_normals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using iqe_document::Smoothing;
using iqe_document::Vec3;
using normals::Triangle;

void ExpectNormal(const Vec3& n, const Vec3& expected, size_t vertex) {
  EXPECT_NEAR(n.x, expected.x, 1e-15) << "vertex " << vertex;
  EXPECT_NEAR(n.y, expected.y, 1e-15) << "vertex " << vertex;
  EXPECT_NEAR(n.z, expected.z, 1e-15) << "vertex " << vertex;
}

TEST(VertexNormals, AreTheAreaWeightedFaceNormalsOfClockwiseFaces) {
  const std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Seen from +Z, 0, 2, 1 runs clockwise: the front faces +Z.
  const auto n = normals::SmoothNormals(positions, {{0, 2, 1}}, {}).normals;
  ExpectNormal(n[0], {0, 0, 1}, 0);
  EXPECT_EQ(normals::SmoothNormals(positions, {}, {}).normals[1].z, 1);  // no face: +Z
}

// The larger face outweighs the smaller where they meet.
TEST(VertexNormals, WeighEachFaceByItsArea) {
  // At vertex 0: a face of area 2 facing +Z, one of area 0.5 facing +X.
  const std::vector<Vec3> positions{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 1, 0}, {0, 0, 1}};
  const auto n = normals::SmoothNormals(positions, {{0, 2, 1}, {0, 4, 3}}, {}).normals;
  const double length = std::sqrt(4 + 0.25);
  ExpectNormal(n[0], {0.5 / length, 0, 2 / length}, 0);
  ExpectNormal(n[1], {0, 0, 1}, 1);
  ExpectNormal(n[4], {1, 0, 0}, 4);
}

// Two triangles folded along the edge 1-2 by 90 degrees.  Where they may not
// smooth, the edge's vertices are copied after the given ones, in the order
// their corners come, and the second triangle takes the copies.
TEST(VertexNormals, SplitTheVerticesOfAnEdgeTheFacesMayNotSmoothOver) {
  const std::vector<Vec3> positions{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}};
  const std::vector<Triangle> triangles{{0, 1, 2}, {1, 3, 2}};
  struct Case {
    const char* what;
    std::vector<Smoothing> smoothing;
    std::vector<uint32_t> source;
    Triangle second;
  };
  const Case cases[] = {
      {"no smoothing given", {}, {0, 1, 2, 3}, {1, 3, 2}},
      {"within the angle", {{-1, 91, 0, 0}, {-1, 180, 1, 0}}, {0, 1, 2, 3}, {1, 3, 2}},
      {"beyond one face's angle", {{-1, 180, 0, 0}, {-1, 89, 1, 0}}, {0, 1, 2, 3, 1, 2}, {4, 3, 5}},
      {"other groups", {{1, 180, 0, 0}, {2, 180, 1, 0}}, {0, 1, 2, 3, 1, 2}, {4, 3, 5}},
      {"one group", {{7, 180, 0, 0}, {7, 180, 1, 0}}, {0, 1, 2, 3}, {1, 3, 2}},
      // Edge 1 of the first runs 1-2, edge 2 of the second 2-1.
      {"sharp in the first", {{-1, 180, 0, 2}, {-1, 180, 1, 0}}, {0, 1, 2, 3, 1, 2}, {4, 3, 5}},
      {"sharp in the second", {{-1, 180, 0, 0}, {-1, 180, 1, 4}}, {0, 1, 2, 3, 1, 2}, {4, 3, 5}},
      {"another edge sharp", {{-1, 180, 0, 5}, {-1, 180, 1, 3}}, {0, 1, 2, 3}, {1, 3, 2}},
      {"one polygon, beyond the angle", {{-1, 0, 4, 7}, {-1, 0, 4, 7}}, {0, 1, 2, 3}, {1, 3, 2}},
  };
  for (const Case& c : cases) {
    const normals::SmoothedMesh mesh = normals::SmoothNormals(positions, triangles, c.smoothing);
    EXPECT_EQ(mesh.source, c.source) << c.what;
    EXPECT_EQ(mesh.triangles[0], (Triangle{0, 1, 2})) << c.what;
    EXPECT_EQ(mesh.triangles[1], c.second) << c.what;
  }
}

// Four faces around vertex 0, cut by sharp edges between the first and the
// second and between the third and the fourth: two copies of vertex 0, the
// second and third faces on one, the fourth and first on the other; and the
// far end of each sharp edge is split as well.
TEST(VertexNormals, SplitAFanCutByTwoSharpEdgesInTwo) {
  const std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  const std::vector<Triangle> triangles{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}};
  // Edge 2 runs from corner 2 back to vertex 0.
  const std::vector<Smoothing> smoothing{
      {-1, 180, 0, 4}, {-1, 180, 1, 0}, {-1, 180, 2, 4}, {-1, 180, 3, 0}};
  const normals::SmoothedMesh mesh = normals::SmoothNormals(positions, triangles, smoothing);
  EXPECT_EQ(mesh.source, (std::vector<uint32_t>{0, 1, 2, 3, 4, 0, 2, 4}));
  EXPECT_EQ(mesh.triangles, (std::vector<Triangle>{{0, 1, 2}, {5, 6, 3}, {5, 3, 4}, {0, 7, 1}}));
}

// A triangle that names one vertex twice is one corner of it, not two.
TEST(VertexNormals, KeepOneCopyForAVertexATriangleNamesTwice) {
  const std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const normals::SmoothedMesh mesh = normals::SmoothNormals(positions, {{0, 0, 1}}, {});
  EXPECT_EQ(mesh.source, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(mesh.triangles[0], (Triangle{0, 0, 1}));
}

}  // namespace
