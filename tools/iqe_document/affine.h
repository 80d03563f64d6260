// Poses as the format defines them: p' = M p + T, with the rotation-and-scale
// matrix M held by rows.  All of it is plain double arithmetic (no libm
// transcendentals), so every build computes the same bits.
#pragma once

namespace iqe_document {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

// Row-major 3x4: m[row][0..2] is the matrix, m[row][3] the translation.
struct Affine {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

Affine Multiply(const Affine& a, const Affine& b);
// Inline: the bounds of every frame transform every vertex.
inline Vec3 Transform(const Affine& a, const Vec3& p) {
  return {a.m[0][0] * p.x + a.m[0][1] * p.y + a.m[0][2] * p.z + a.m[0][3],
          a.m[1][0] * p.x + a.m[1][1] * p.y + a.m[1][2] * p.z + a.m[1][3],
          a.m[2][0] * p.x + a.m[2][1] * p.y + a.m[2][2] * p.z + a.m[2][3]};
}
double Determinant(const Affine& a);

// The inverse, or the identity when the matrix is singular.
Affine Inverse(const Affine& a);

// True when the matrix maps space onto a plane or less: its determinant is
// negligible next to the product of its column lengths.
bool IsSingular(const Affine& a);

// The three pose commands, values in the order the document lists them.
// Scale is applied before the rotation.
Affine PoseFromMatrix(const double t[3], const double rows[9], const double scale[3]);
Affine PoseFromQuaternion(const double t[3], const double q[4], const double scale[3]);
Affine PoseFromAngles(const double t[3], const double angles[3], const double scale[3]);

// Sine and cosine by our own polynomial, identical on every C library.
void SineCosine(double angle, double& sine, double& cosine);

}  // namespace iqe_document
