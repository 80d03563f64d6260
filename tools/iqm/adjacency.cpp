#include "tools/iqm/adjacency.h"

#include <algorithm>
#include <cstddef>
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

// Every edge in one list sorted by its vertices, then its triangle and side:
// 16 bytes an edge, for meshes of more triangles than ByLeavingVertex counts.
std::vector<std::array<uint32_t, 3>> BySortedEdges(const std::vector<uint32_t>& welded,
                                                   const std::vector<Triangle>& triangles) {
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

// An edge as its first vertex's list holds it: the other vertex, and the
// triangle and side as one number.
struct Leaving {
  uint32_t to;
  uint32_t triangleSide;  // 3 x triangle + side
  bool operator<(const Leaving& other) const {
    return to < other.to || (to == other.to && triangleSide < other.triangleSide);
  }
};

constexpr size_t kMostTrianglesByVertex = (size_t(UINT32_MAX) - 2) / 3;

// The same answer as BySortedEdges in half the memory: each welded vertex's
// leaving edges in a list of their own, ordered as the sorted edge list
// orders them, and each edge's neighbour looked up in its far vertex's list.
std::vector<std::array<uint32_t, 3>> ByLeavingVertex(const std::vector<uint32_t>& welded,
                                                     const std::vector<Triangle>& triangles) {
  const auto from = [&](size_t t, size_t side) { return welded[triangles[t][side]]; };
  const auto to = [&](size_t t, size_t side) { return welded[triangles[t][(side + 1) % 3]]; };
  std::vector<uint32_t> start(welded.size() + 1, 0);
  for (size_t t = 0; t < triangles.size(); ++t)
    for (size_t side = 0; side < 3; ++side) ++start[from(t, side) + 1];
  for (size_t v = 0; v < welded.size(); ++v) start[v + 1] += start[v];
  std::vector<Leaving> leaving(3 * triangles.size());
  {
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (size_t t = 0; t < triangles.size(); ++t)
      for (size_t side = 0; side < 3; ++side)
        leaving[next[from(t, side)]++] = {to(t, side), uint32_t(3 * t + side)};
  }
  for (size_t v = 0; v < welded.size(); ++v)
    std::sort(leaving.begin() + start[v], leaving.begin() + start[v + 1]);
  std::vector<std::array<uint32_t, 3>> result(
      triangles.size(), std::array<uint32_t, 3>{kNoNeighbour, kNoNeighbour, kNoNeighbour});
  for (size_t t = 0; t < triangles.size(); ++t) {
    for (size_t side = 0; side < 3; ++side) {
      const uint32_t far = to(t, side);
      const auto end = leaving.begin() + start[far + 1];
      auto it = std::lower_bound(leaving.begin() + start[far], end, Leaving{from(t, side), 0});
      for (; it != end && it->to == from(t, side); ++it) {
        if (it->triangleSide / 3 == t) continue;
        result[t][side] = it->triangleSide / 3;
        break;
      }
    }
  }
  return result;
}

}  // namespace

std::vector<std::array<uint32_t, 3>> Adjacency(const std::vector<iqe_document::Vec3>& positions,
                                               const std::vector<Triangle>& triangles,
                                               const std::vector<uint32_t>* sourceVertex) {
  const std::vector<uint32_t> welded = WeldedPositions(positions, sourceVertex);
  return triangles.size() <= kMostTrianglesByVertex ? ByLeavingVertex(welded, triangles)
                                                    : BySortedEdges(welded, triangles);
}

}  // namespace iqm
