#include "tools/iqm/adjacency.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "tools/iqm/format.h"

namespace iqm {

namespace {

// Each vertex's first vertex of equal position, found by sorting (the same
// order on every build, unlike a hash).
std::vector<uint32_t> WeldedPositions(const std::vector<iqe_document::Vec3>& positions,
                                      const std::vector<uint32_t>* sourceVertex) {
  // With `sourceVertex`, one per written vertex, which may outnumber the
  // document's (vertices copied or split for their normals).
  const size_t count = sourceVertex ? sourceVertex->size() : positions.size();
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  auto key = [&](uint32_t i) {
    const iqe_document::Vec3& p = positions[sourceVertex ? (*sourceVertex)[i] : i];
    return std::make_tuple(p.x, p.y, p.z);
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
  std::vector<uint32_t> first(count);
  for (size_t i = 0; i < order.size(); ++i) {
    const bool same = i > 0 && key(order[i]) == key(order[i - 1]);
    first[order[i]] = same ? first[order[i - 1]] : order[i];
  }
  return first;
}

struct Edge {
  uint32_t from, to;  // welded vertices
  uint32_t triangle;
  int side;
  bool operator<(const Edge& other) const {
    return std::tie(from, to, triangle, side) <
           std::tie(other.from, other.to, other.triangle, other.side);
  }
};

}  // namespace

std::vector<std::array<uint32_t, 3>> Adjacency(const std::vector<iqe_document::Vec3>& positions,
                                               const std::vector<Triangle>& triangles,
                                               const std::vector<uint32_t>* sourceVertex) {
  const std::vector<uint32_t> welded = WeldedPositions(positions, sourceVertex);
  std::vector<Edge> edges;
  edges.reserve(triangles.size() * 3);
  for (size_t t = 0; t < triangles.size(); ++t) {
    for (int side = 0; side < 3; ++side) {
      edges.push_back({welded[triangles[t][size_t(side)]],
                       welded[triangles[t][size_t((side + 1) % 3)]], uint32_t(t), side});
    }
  }
  std::sort(edges.begin(), edges.end());
  std::vector<std::array<uint32_t, 3>> result(
      triangles.size(), std::array<uint32_t, 3>{kNoNeighbour, kNoNeighbour, kNoNeighbour});
  for (const Edge& edge : edges) {
    const Edge reversed{edge.to, edge.from, 0, 0};
    auto it = std::lower_bound(edges.begin(), edges.end(), reversed);
    for (; it != edges.end() && it->from == edge.to && it->to == edge.from; ++it) {
      if (it->triangle == edge.triangle) continue;
      result[edge.triangle][size_t(edge.side)] = it->triangle;
      break;
    }
  }
  return result;
}

}  // namespace iqm
