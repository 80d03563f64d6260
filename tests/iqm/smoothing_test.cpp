// Normals the writer makes where a mesh has none, honouring the document's
// smoothgroup, smoothangle and fs: the vertices and normals of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/iqm/iqm_fixture.h"

namespace {

// Each vertex of the file as "x y z: nx ny nz", in the file's order.
std::vector<std::string> WrittenVertices(const std::string& text) {
  // In the document's order, which the lists of vertices below follow.
  const std::vector<unsigned char> bytes =
      iqm_test::WrittenInDocumentOrder(iqm_test::ReadDocument(text));
  const iqm::ReadResult read = iqm::ReadIqm(bytes.data(), bytes.size());
  EXPECT_TRUE(read.result.findings.shown.empty());
  std::vector<std::string> vertices;
  for (size_t v = 0; v < read.model.positions.size(); ++v) {
    const iqm::Float3& p = read.model.positions[v];
    const iqm::Float3& n = read.model.normals[v];
    char line[128];
    std::snprintf(line, sizeof line, "%g %g %g: %g %g %g", p[0], p[1], p[2], n[0], n[1], n[2]);
    vertices.push_back(line);
  }
  return vertices;
}

// A floor facing +Z and a wall facing +Y, two quads that meet along the edge
// from vertex 1 to vertex 2 at 90 degrees; `beforeFloor` and `beforeWall`
// come before each face.
std::string Hinge(const std::string& beforeFloor, const std::string& beforeWall) {
  return "# Inter-Quake Export\n"
         "mesh hinge\n"
         "vp 0 0 0\nvp 0 1 0\nvp 1 1 0\nvp 1 0 0\nvp 1 1 1\nvp 0 1 1\n" +
         beforeFloor + "fm 0 1 2 3\n" + beforeWall + "fm 1 2 4 5\n";
}

struct HingeCase {
  const char* beforeFloor;
  const char* beforeWall;
  bool split;
};

TEST(MadeNormals, SplitTheVerticesOfAnEdgeWhereTheSmoothingCommandsSaySo) {
  // Smoothed, the edge's vertices take the normals of the triangles at
  // each: one of the floor's and both of the wall's at vertex 1.
  const std::vector<std::string> smooth{"0 0 0: 0 0 1",
                                        "0 1 0: 0 0.894427 0.447214",
                                        "1 1 0: 0 0.447214 0.894427",
                                        "1 0 0: 0 0 1",
                                        "1 1 1: 0 1 0",
                                        "0 1 1: 0 1 0"};
  // Split, the floor keeps them and the wall takes copies after the rest.
  const std::vector<std::string> split{"0 0 0: 0 0 1", "0 1 0: 0 0 1", "1 1 0: 0 0 1",
                                       "1 0 0: 0 0 1", "1 1 1: 0 1 0", "0 1 1: 0 1 0",
                                       "0 1 0: 0 1 0", "1 1 0: 0 1 0"};
  const HingeCase cases[] = {
      {"", "", false},
      {"smoothangle 30\n", "", true},
      {"smoothangle 90.5\n", "", false},
      {"", "smoothangle 89.5\n", true},
      {"smoothgroup 1\n", "smoothgroup 2\n", true},
      {"smoothgroup 1\n", "", false},  // the group holds for the faces that follow
      {"smoothuv 1\n", "", false},
      // The floor's edge 1 runs from vertex 1 to 2, the wall's edge 0 too.
      {"fs 1 0 1 1\n", "fs 1 1 1 1\n", true},
      {"fs 0 1 0 0\n", "fs 1 1 1 1\n", false},
      {"", "fs 0\n", true},
      {"", "fs 1 0 0 0\n", false},
  };
  for (const HingeCase& c : cases) {
    EXPECT_EQ(WrittenVertices(Hinge(c.beforeFloor, c.beforeWall)), c.split ? split : smooth)
        << "before the floor: " << c.beforeFloor << "before the wall: " << c.beforeWall;
  }
}

// The cube from -1 to 1, each side a quad wound clockwise as seen from out.
std::string Cube(const std::string& smoothing) {
  std::string text = "# Inter-Quake Export\nmesh cube\n";
  for (int corner = 0; corner < 8; ++corner) {
    text += "vp " + std::to_string(corner & 4 ? 1 : -1) + " " +
            std::to_string(corner & 2 ? 1 : -1) + " " + std::to_string(corner & 1 ? 1 : -1) + "\n";
  }
  return text + smoothing +
         "fm 0 2 3 1\nfm 5 7 6 4\nfm 1 5 4 0\nfm 2 6 7 3\nfm 0 4 6 2\nfm 3 7 5 1\n";
}

TEST(MadeNormals, OfACubeWithSmoothangle30AreFlatOn24Vertices) {
  std::vector<std::string> vertices = WrittenVertices(Cube("smoothangle 30\n"));
  std::sort(vertices.begin(), vertices.end());
  // Each corner three times, once with each of its sides' normals.
  std::vector<std::string> expected;
  for (int corner = 0; corner < 8; ++corner) {
    const int s[3] = {corner & 4 ? 1 : -1, corner & 2 ? 1 : -1, corner & 1 ? 1 : -1};
    char line[64];
    for (int axis = 0; axis < 3; ++axis) {
      std::snprintf(line, sizeof line, "%d %d %d: %d %d %d", s[0], s[1], s[2], axis == 0 ? s[0] : 0,
                    axis == 1 ? s[1] : 0, axis == 2 ? s[2] : 0);
      expected.push_back(line);
    }
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(vertices, expected);
  // Smoothed over every edge, the corners are not split.
  EXPECT_EQ(WrittenVertices(Cube("")).size(), 8u);
}

// A mesh without vn beside one with them gets normals made from its faces,
// and the other keeps its own.
TEST(MadeNormals, AreMadeForAMeshWithoutThemBesideOneWithThem) {
  const std::string text =
      "# Inter-Quake Export\n"
      "mesh given\nvp 0 0 0\nvn 1 0 0\nvp 1 0 0\nvn 1 0 0\nvp 0 1 0\nvn 1 0 0\nfm 0 2 1\n"
      "mesh made\nvp 0 0 0\nvp 1 0 0\nvp 0 1 0\nfm 0 1 2\n";
  EXPECT_EQ(WrittenVertices(text),
            (std::vector<std::string>{"0 0 0: 1 0 0", "1 0 0: 1 0 0", "0 1 0: 1 0 0",
                                      "0 0 0: 0 0 -1", "1 0 0: 0 0 -1", "0 1 0: 0 0 -1"}));
}

}  // namespace
