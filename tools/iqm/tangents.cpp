/*
 * Builds one tangent per vertex in two passes. The first works out, for each triangle, the
 * directions in which u and v grow across its surface and adds them, weighted by area, to the sums
 * of its three corners. The second flattens each u sum against the vertex normal and takes the
 * sign w from the v sum. `normals` needs an entry for each position, and the triangles' numbers
 * must lie within `positions`.
 */
#include "tools/iqm/tangents.h"

#include <cmath>

namespace iqm {

namespace {

using iqe_document::Vec3;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Scaled(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

// Any unit vector orthogonal to the unit vector n: n crossed with the axis
// it leans on least.
Vec3 AnyOrthogonal(const Vec3& n) {
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  // The smallest component of a unit vector is at most 1/sqrt(3), so the cross product is at least
  // about 0.8 long and divides without losing precision.
  const Vec3 axis = ax <= ay && ax <= az ? Vec3{1, 0, 0} : ay <= az ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
  const Vec3 t = Cross(n, axis);
  const double length = Length(t);
  return length > 0 ? Scaled(t, 1 / length) : Vec3{1, 0, 0};
}

Vec3 UnitOr(const Vec3& v, const Vec3& fallback) {
  const double length = Length(v);
  return length > 0 && std::isfinite(length) ? Scaled(v, 1 / length) : fallback;
}

}  // namespace

std::vector<std::array<float, 4>> Tangents(const std::vector<Vec3>& positions,
                                           const std::vector<std::array<float, 2>>& texcoords,
                                           const std::vector<Vec3>& normals,
                                           const std::vector<Triangle>& triangles) {
  std::vector<Vec3> uSums(positions.size()), vSums(positions.size());
  // Without one texture coordinate per position the sums stay zero, and each vertex ends with
  // AnyOrthogonal and w = 1.
  if (texcoords.size() == positions.size()) {
    for (const Triangle& t : triangles) {
      const Vec3 e1 = Sub(positions[t[1]], positions[t[0]]);
      const Vec3 e2 = Sub(positions[t[2]], positions[t[0]]);
      const double du1 = double(texcoords[t[1]][0]) - texcoords[t[0]][0];
      const double dv1 = double(texcoords[t[1]][1]) - texcoords[t[0]][1];
      const double du2 = double(texcoords[t[2]][0]) - texcoords[t[0]][0];
      const double dv2 = double(texcoords[t[2]][1]) - texcoords[t[0]][1];
      const double determinant = du1 * dv2 - du2 * dv1;
      // Zero means the three corners lie on one line in the texture, so they fix no direction.
      // Otherwise the edges are solved for u and v: corners (0,0), (1,0), (0,1) give determinant
      // 1, u along e1 and v along e2.
      if (determinant == 0) continue;
      const double area = Length(Cross(e1, e2)) / 2;
      const Vec3 uDirection = Scaled(Sub(Scaled(e1, dv2), Scaled(e2, dv1)), 1 / determinant);
      const Vec3 vDirection = Scaled(Sub(Scaled(e2, du1), Scaled(e1, du2)), 1 / determinant);
      // Taking the unit vector first removes the texture's density on the triangle, leaving area
      // as the only weight. A direction without a usable length adds zero.
      const Vec3 u = Scaled(UnitOr(uDirection, Vec3{}), area);
      const Vec3 v = Scaled(UnitOr(vDirection, Vec3{}), area);
      for (uint32_t i : t) uSums[i] = Add(uSums[i], u), vSums[i] = Add(vSums[i], v);
    }
  }
  std::vector<std::array<float, 4>> tangents(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    const Vec3 n = UnitOr(normals[i], Vec3{0, 0, 1});
    const Vec3 orthogonal = Sub(uSums[i], Scaled(n, Dot(n, uSums[i])));
    const double length = Length(orthogonal);
    // The limit is relative to the sum, so a u direction almost parallel to the normal, whose
    // remainder is mere rounding, counts as no direction at any model size.
    const bool given = length > 1e-12 * Length(uSums[i]) && length > 0;
    const Vec3 t = given ? Scaled(orthogonal, 1 / length) : AnyOrthogonal(n);
    // The bitangent readers rebuild as cross(n, t) * w must point up the
    // image, and IQE's v runs down it: w is +1 where v decreases along it.
    const float w = given && Dot(Cross(n, t), vSums[i]) > 0 ? -1.0f : 1.0f;
    tangents[i] = {float(t.x), float(t.y), float(t.z), w};
  }
  return tangents;
}

}  // namespace iqm
