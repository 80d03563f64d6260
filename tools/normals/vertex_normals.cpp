#include "tools/normals/vertex_normals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace normals {

namespace {

using iqe_document::Smoothing;
using iqe_document::Vec3;

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// Of the faces along one edge, or of one group at a vertex, each is
// compared with at most this many of those after it: pairing thousands of
// faces would take the square of their number, and where every pair may
// smooth, joining each to the next joins them all.
constexpr size_t kMostPartners = 16;

constexpr double kPi = 3.14159265358979323846;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Corners (3 x triangle + corner) that share a copy of their vertex.
class CornerSets {
 public:
  explicit CornerSets(size_t corners) : parent_(corners) {
    std::iota(parent_.begin(), parent_.end(), uint32_t(0));
  }
  uint32_t Find(uint32_t c) {
    while (parent_[c] != c) c = parent_[c] = parent_[parent_[c]];
    return c;
  }
  // The lower corner stays the root, so the sets do not depend on the order
  // of the joins.
  void Join(uint32_t a, uint32_t b) {
    a = Find(a), b = Find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<uint32_t> parent_;
};

struct EdgeCorner {
  uint32_t low, high;  // the edge's vertices, the lower first
  uint32_t corner;     // 3 x triangle + the corner the edge starts at
  bool operator<(const EdgeCorner& o) const {
    return low != o.low ? low < o.low : high != o.high ? high < o.high : corner < o.corner;
  }
};

struct Faces {
  const std::vector<Triangle>& triangles;
  const std::vector<Smoothing>& smoothing;
  std::vector<Vec3> normals;  // per triangle, twice its area long

  Smoothing Of(size_t t) const {
    return smoothing.empty() ? Smoothing{-1, 180, uint32_t(t), 0} : smoothing[t];
  }
  uint32_t CornerAt(uint32_t t, uint32_t vertex) const {
    const Triangle& v = triangles[t];
    return 3 * t + (v[0] == vertex ? 0 : v[1] == vertex ? 1 : 2);
  }
};

// Whether the normals of two faces are at most `degrees` apart; a face of
// no area has no direction and is near every other.
bool WithinAngle(const Vec3& a, const Vec3& b, double degrees) {
  if (degrees >= 180) return true;
  const double lengths = std::sqrt(Dot(a, a) * Dot(b, b));
  if (!(lengths > 0) || !std::isfinite(lengths)) return true;
  double sine, cosine;
  iqe_document::SineCosine(std::max(0.0, degrees) * kPi / 180, sine, cosine);
  // The slack lets faces that lie in one plane through text's rounding
  // smooth at an angle of 0.
  return Dot(a, b) / lengths >= cosine - 1e-12;
}

// Triangles a and b, along a's edge `ea` and b's edge `eb`.
bool SmoothAcross(const Faces& faces, uint32_t a, uint32_t ea, uint32_t b, uint32_t eb) {
  const Smoothing sa = faces.Of(a), sb = faces.Of(b);
  if (sa.face == sb.face) return true;
  if ((sa.sharpEdges >> ea & 1) != 0 || (sb.sharpEdges >> eb & 1) != 0) return false;
  if (sa.group != sb.group) return false;
  return WithinAngle(faces.normals[a], faces.normals[b], std::min(sa.angle, sb.angle));
}

void JoinAcrossEdges(const Faces& faces, CornerSets& sets) {
  std::vector<EdgeCorner> edges;
  edges.reserve(faces.triangles.size() * 3);
  for (uint32_t t = 0; t < faces.triangles.size(); ++t) {
    const Triangle& v = faces.triangles[t];
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t a = v[k], b = v[(k + 1) % 3];
      if (a == b) {
        sets.Join(3 * t + k, 3 * t + (k + 1) % 3);  // one corner twice
        continue;
      }
      edges.push_back({std::min(a, b), std::max(a, b), 3 * t + k});
    }
  }
  std::sort(edges.begin(), edges.end());
  for (size_t first = 0; first < edges.size();) {
    size_t end = first + 1;
    while (end < edges.size() && edges[end].low == edges[first].low &&
           edges[end].high == edges[first].high)
      ++end;
    for (size_t p = first; p < end; ++p) {
      for (size_t q = p + 1; q < end && q <= p + kMostPartners; ++q) {
        const uint32_t a = edges[p].corner / 3, b = edges[q].corner / 3;
        if (a == b || !SmoothAcross(faces, a, edges[p].corner % 3, b, edges[q].corner % 3))
          continue;
        for (uint32_t vertex : {edges[p].low, edges[p].high})
          sets.Join(faces.CornerAt(a, vertex), faces.CornerAt(b, vertex));
      }
    }
    first = end;
  }
}

// Faces that meet at a vertex without an edge between them there (a bow
// tie, or the two sides of a seam that did not split the vertex) smooth
// together as faces across an edge do, but not at a vertex with a sharp
// edge: a fan cut by two sharp edges must stay cut.
void JoinAtVertices(const Faces& faces, size_t vertices, CornerSets& sets) {
  std::vector<uint32_t> start(vertices + 1, 0);
  for (const Triangle& t : faces.triangles)
    for (uint32_t v : t) ++start[v + 1];
  for (size_t v = 0; v < vertices; ++v) start[v + 1] += start[v];
  std::vector<uint32_t> corners(start.back());
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  for (uint32_t c = 0; c < faces.triangles.size() * 3; ++c)
    corners[next[faces.triangles[c / 3][c % 3]]++] = c;
  std::vector<uint32_t> around;
  for (size_t v = 0; v < vertices; ++v) {
    around.clear();
    bool sharp = false;
    for (uint32_t i = start[v]; i < start[v + 1] && !sharp; ++i) {
      const uint32_t c = corners[i], k = c % 3;
      sharp = (faces.Of(c / 3).sharpEdges & (1u << k | 1u << (k + 2) % 3)) != 0;
      around.push_back(c);
    }
    if (sharp) continue;
    std::stable_sort(around.begin(), around.end(), [&](uint32_t a, uint32_t b) {
      return faces.Of(a / 3).group < faces.Of(b / 3).group;
    });
    for (size_t p = 0; p < around.size(); ++p) {
      const Smoothing sp = faces.Of(around[p] / 3);
      for (size_t q = p + 1; q < around.size() && q <= p + kMostPartners; ++q) {
        const Smoothing sq = faces.Of(around[q] / 3);
        if (sq.group != sp.group) break;
        if (WithinAngle(faces.normals[around[p] / 3], faces.normals[around[q] / 3],
                        std::min(sp.angle, sq.angle)))
          sets.Join(around[p], around[q]);
      }
    }
  }
}

// Each set of corners at a vertex gets a copy of it: the first set the
// vertex itself, the others copies after the given vertices.
void SplitVertices(const Faces& faces, size_t vertices, SmoothedMesh& mesh) {
  const std::vector<Triangle>& triangles = faces.triangles;
  CornerSets sets(triangles.size() * 3);
  JoinAcrossEdges(faces, sets);
  JoinAtVertices(faces, vertices, sets);
  std::vector<uint32_t> copyOfSet(triangles.size() * 3, kNone);
  std::vector<char> placed(vertices, 0);
  for (uint32_t c = 0; c < triangles.size() * 3; ++c) {
    const uint32_t vertex = triangles[c / 3][c % 3];
    uint32_t& copy = copyOfSet[sets.Find(c)];
    if (copy == kNone) {
      if (!placed[vertex]) {
        placed[vertex] = 1;
        copy = vertex;
      } else {
        copy = uint32_t(mesh.source.size());
        mesh.source.push_back(vertex);
      }
    }
    mesh.triangles[c / 3][c % 3] = copy;
  }
}

std::vector<Vec3> VertexSums(const Faces& faces, const SmoothedMesh& mesh) {
  std::vector<Vec3> sums(mesh.source.size());
  for (uint32_t c = 0; c < mesh.triangles.size() * 3; ++c) {
    Vec3& sum = sums[mesh.triangles[c / 3][c % 3]];
    const Vec3& n = faces.normals[c / 3];
    sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
  }
  return sums;
}

std::vector<Vec3> Normalised(std::vector<Vec3> sums) {
  for (Vec3& n : sums) {
    const double length = std::sqrt(Dot(n, n));
    const double scale = 1 / length;
    n = length > 0 && std::isfinite(length) ? Vec3{n.x * scale, n.y * scale, n.z * scale}
                                            : Vec3{0, 0, 1};
  }
  return sums;
}

}  // namespace

SmoothedMesh SmoothNormals(const std::vector<Vec3>& positions,
                           const std::vector<Triangle>& triangles,
                           const std::vector<Smoothing>& smoothing) {
  Faces faces{triangles, smoothing, {}};
  faces.normals.reserve(triangles.size());
  for (const Triangle& t : triangles) {
    // The cross product's length is twice the area: the weight comes free.
    faces.normals.push_back(
        Cross(Sub(positions[t[2]], positions[t[0]]), Sub(positions[t[1]], positions[t[0]])));
  }
  SmoothedMesh mesh;
  mesh.source.resize(positions.size());
  std::iota(mesh.source.begin(), mesh.source.end(), uint32_t(0));
  mesh.triangles = triangles;
  if (!smoothing.empty()) SplitVertices(faces, positions.size(), mesh);
  mesh.normals = Normalised(VertexSums(faces, mesh));
  return mesh;
}

}  // namespace normals
