// The adjacency table against a deliberate independent copy of its
// definition (every edge in one list, sorted by its welded vertices, then
// triangle and side; each edge's neighbour the first triangle other than its
// own on the same edge the other way round), on meshes with shared,
// repeated, one-sided and degenerate edges.
#include "tools/iqm/adjacency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "tools/iqm/format.h"

namespace {

using iqm::Triangle;

std::vector<Triangle> ByDefinition(const std::vector<iqe_document::Vec3>& positions,
                                   const std::vector<Triangle>& triangles) {
  // The first vertex of equal position stands for each.
  std::vector<uint32_t> welded(positions.size());
  for (size_t v = 0; v < positions.size(); ++v) {
    welded[v] = uint32_t(v);
    for (size_t w = 0; w < v; ++w) {
      const auto& a = positions[v];
      const auto& b = positions[w];
      if (a.x == b.x && a.y == b.y && a.z == b.z) {
        welded[v] = uint32_t(w);
        break;
      }
    }
  }
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t, int>> edges;
  for (size_t t = 0; t < triangles.size(); ++t)
    for (int side = 0; side < 3; ++side)
      edges.emplace_back(welded[triangles[t][size_t(side)]],
                         welded[triangles[t][size_t((side + 1) % 3)]], uint32_t(t), side);
  std::sort(edges.begin(), edges.end());
  std::vector<Triangle> result(triangles.size(),
                               Triangle{iqm::kNoNeighbour, iqm::kNoNeighbour, iqm::kNoNeighbour});
  for (const auto& [from, to, triangle, side] : edges) {
    for (const auto& [otherFrom, otherTo, other, otherSide] : edges) {
      if (otherFrom != to || otherTo != from || other == triangle) continue;
      result[triangle][size_t(side)] = other;
      break;
    }
  }
  return result;
}

TEST(Adjacency, FindsTheNeighboursItsDefinitionNames) {
  std::mt19937 random(5);
  for (int mesh = 0; mesh < 300; ++mesh) {
    // Few positions for many triangles, so that edges are shared by several
    // triangles, both ways and the same way, and some vertices weld.
    const size_t vertices = 3 + random() % 12;
    std::vector<iqe_document::Vec3> positions;
    for (size_t v = 0; v < vertices; ++v)
      positions.push_back({double(random() % 4), double(random() % 3), 0.0});
    std::vector<Triangle> triangles(1 + random() % 40);
    for (Triangle& triangle : triangles) {
      for (uint32_t& corner : triangle) corner = uint32_t(random() % vertices);
    }
    ASSERT_EQ(iqm::Adjacency(positions, triangles), ByDefinition(positions, triangles))
        << "mesh " << mesh;
  }
}

// A strip of two quads: each inner edge has its one neighbour, every outer
// edge none.  A triangle and its mirror meet across all three edges (the
// first mirror in order, for both copies of the first); a copy the same way
// round is no neighbour.
TEST(Adjacency, NamesEachSharedEdgesOtherTriangle) {
  const std::vector<iqe_document::Vec3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                                     {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
  const uint32_t none = iqm::kNoNeighbour;
  EXPECT_EQ(iqm::Adjacency(positions, {{0, 1, 3}, {0, 3, 2}, {1, 4, 5}, {1, 5, 3}}),
            (std::vector<Triangle>{{none, 3, 1}, {0, none, none}, {none, none, 3}, {2, none, 0}}));
  EXPECT_EQ(iqm::Adjacency(positions, {{0, 1, 2}, {0, 1, 2}, {1, 0, 2}}),
            (std::vector<Triangle>{{2, 2, 2}, {2, 2, 2}, {0, 0, 0}}));
}

}  // namespace
