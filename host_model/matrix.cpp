// The 4x3 affine helpers behind the math table: identity, translation,
// inverse and composition.
#include "host_model/matrix.h"

namespace host_model {
namespace {

// Element of the 3x3 linear part at row r, column c; column c is axis c.
double Lin(const Matrix43& m, int r, int c) { return m.m[c * 3 + r]; }

}  // namespace

Matrix43 IdentityMatrix() {
  Matrix43 m{};
  m.m[0] = m.m[4] = m.m[8] = 1.0f;
  return m;
}

Matrix43 TranslationMatrix(float x, float y, float z) {
  Matrix43 m = IdentityMatrix();
  m.m[9] = x;
  m.m[10] = y;
  m.m[11] = z;
  return m;
}

// Inverse of the linear part via cofactors, translation = -inverse * T.  A
// singular linear part has no inverse; the identity is answered then.
Matrix43 InvertAffine(const Matrix43& m) {
  double cof[3][3];  // cof[r][c]: cofactor of element (r, c)
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3;
      const int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      // Cyclic index order gives the cofactor sign directly.
      cof[r][c] = Lin(m, r1, c1) * Lin(m, r2, c2) - Lin(m, r1, c2) * Lin(m, r2, c1);
    }
  }
  const double det = Lin(m, 0, 0) * cof[0][0] + Lin(m, 0, 1) * cof[0][1] + Lin(m, 0, 2) * cof[0][2];
  if (det == 0.0) return IdentityMatrix();

  double inv[3][3];  // inverse = adjugate / det, adjugate = transposed cofactors
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inv[r][c] = cof[c][r] / det;
  }

  Matrix43 out{};
  for (int r = 0; r < 3; ++r) {
    double t = 0.0;
    for (int c = 0; c < 3; ++c) {
      out.m[c * 3 + r] = static_cast<float>(inv[r][c]);
      t += inv[r][c] * m.m[9 + c];
    }
    out.m[9 + r] = static_cast<float>(-t);
  }
  return out;
}

Matrix43 MultiplyAffine(const Matrix43& first, const Matrix43& second) {
  Matrix43 out{};
  for (int r = 0; r < 3; ++r) {
    // Columns 0-2: first.lin * second's axes; column 3: first.lin * second.T + first.T.
    for (int c = 0; c < 4; ++c) {
      double sum = (c == 3) ? first.m[9 + r] : 0.0;
      for (int k = 0; k < 3; ++k) sum += Lin(first, r, k) * second.m[c * 3 + k];
      out.m[c * 3 + r] = static_cast<float>(sum);
    }
  }
  return out;
}

}  // namespace host_model
