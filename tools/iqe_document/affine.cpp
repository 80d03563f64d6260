#include "tools/iqe_document/affine.h"

#include <cmath>

namespace iqe_document {

// Written out, as the skinning of every frame multiplies through here; the
// sums run in the order they always have, from 0.0 (which turns a product of
// -0 into +0) or from the translation.
Affine Multiply(const Affine& a, const Affine& b) {
  Affine r;
  for (int i = 0; i < 3; ++i) {
    const double a0 = a.m[i][0], a1 = a.m[i][1], a2 = a.m[i][2];
    r.m[i][0] = ((0.0 + a0 * b.m[0][0]) + a1 * b.m[1][0]) + a2 * b.m[2][0];
    r.m[i][1] = ((0.0 + a0 * b.m[0][1]) + a1 * b.m[1][1]) + a2 * b.m[2][1];
    r.m[i][2] = ((0.0 + a0 * b.m[0][2]) + a1 * b.m[1][2]) + a2 * b.m[2][2];
    r.m[i][3] = ((a.m[i][3] + a0 * b.m[0][3]) + a1 * b.m[1][3]) + a2 * b.m[2][3];
  }
  return r;
}

double Determinant(const Affine& a) {
  const auto& m = a.m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

namespace {

double SquaredColumnLength(const Affine& a, int column) {
  return a.m[0][column] * a.m[0][column] + a.m[1][column] * a.m[1][column] +
         a.m[2][column] * a.m[2][column];
}

// Whether the determinant stands so far above the bound of IsSingular that
// no rounding of that bound's roots and products could reach it: compared
// squared, with a margin of a millionth (the roundings come to about 1e-15),
// where the squared lengths lie in a range whose products neither overflow
// nor underflow.  False for anything else (and for NaN), which is then
// measured as before.
bool ClearlyRegular(double determinant, const double squares[3]) {
  constexpr double kLeast = 1e-40, kMost = 1e40;
  for (int c = 0; c < 3; ++c) {
    if (!(squares[c] >= kLeast && squares[c] <= kMost)) return false;
  }
  const double product = squares[0] * squares[1] * squares[2];
  return determinant * determinant > 1e-18 * product * (1 + 1e-6);
}

}  // namespace

// Every pose of a document comes here, so the three roots are taken only
// where the answer is close.
bool IsSingular(const Affine& a) {
  const double determinant = Determinant(a);
  const double squares[3] = {SquaredColumnLength(a, 0), SquaredColumnLength(a, 1),
                             SquaredColumnLength(a, 2)};
  if (ClearlyRegular(determinant, squares)) return false;
  const double volume = std::sqrt(squares[0]) * std::sqrt(squares[1]) * std::sqrt(squares[2]);
  return !(std::fabs(determinant) > 1e-9 * volume) || volume == 0.0;
}

Affine Inverse(const Affine& a) {
  const double det = Determinant(a);
  if (det == 0.0 || !std::isfinite(det)) return Affine();
  const auto& m = a.m;
  Affine r;
  r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  for (int i = 0; i < 3; ++i) {
    r.m[i][3] = -(r.m[i][0] * m[0][3] + r.m[i][1] * m[1][3] + r.m[i][2] * m[2][3]);
  }
  return r;
}

Affine PoseFromMatrix(const double t[3], const double rows[9], const double scale[3]) {
  Affine a;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a.m[i][j] = rows[3 * i + j] * scale[j];
    a.m[i][3] = t[i];
  }
  return a;
}

Affine PoseFromQuaternion(const double t[3], const double q[4], const double scale[3]) {
  const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  double x = 0, y = 0, z = 0, w = 0;
  if (length > 0 && std::isfinite(length)) {
    x = q[0] / length, y = q[1] / length, z = q[2] / length, w = q[3] / length;
  }
  const double rows[9] = {
      1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
      2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
      2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
  if (length > 0 && std::isfinite(length)) return PoseFromMatrix(t, rows, scale);
  const double zero[9] = {};
  return PoseFromMatrix(t, zero, scale);
}

Affine PoseFromAngles(const double t[3], const double angles[3], const double scale[3]) {
  double sx, cx, sy, cy, sz, cz;
  SineCosine(angles[0] / 2, sx, cx);
  SineCosine(angles[1] / 2, sy, cy);
  SineCosine(angles[2] / 2, sz, cz);
  const double q[4] = {sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz,
                       cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz};
  return PoseFromQuaternion(t, q, scale);
}

namespace {

// The sine's series after its first term, (sin r - r) / r^3, in powers of
// r^2, the highest first; the cosine's likewise, (1 - cos r) / r^2.
// Each is evaluated as it always was: the sums of the series, in order.
constexpr double kSineSeries[] = {
    1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0,
    1.0 / 362880.0,          -1.0 / 5040.0,          1.0 / 120.0,        -1.0 / 6.0};
constexpr double kCosineSeries[] = {1.0 / 6402373705728000.0,
                                    -1.0 / 20922789888000.0,
                                    1.0 / 87178291200.0,
                                    -1.0 / 479001600.0,
                                    1.0 / 3628800.0,
                                    -1.0 / 40320.0,
                                    1.0 / 720.0,
                                    -1.0 / 24.0,
                                    0.5};

// The polynomial with these coefficients, the highest power first, at x.
template <size_t N>
double Horner(const double (&coefficients)[N], double x) {
  double sum = coefficients[0];
  for (size_t i = 1; i < N; ++i) sum = sum * x + coefficients[i];
  return sum;
}

}  // namespace

void SineCosine(double angle, double& sine, double& cosine) {
  if (!std::isfinite(angle)) {
    sine = cosine = 0;
    return;
  }
  // Reduce to [-pi/4, pi/4] around a multiple of pi/2, in two parts of
  // pi/2 so the reduction keeps its precision for ordinary angles.
  constexpr double kTwoOverPi = 0.63661977236758134308;
  constexpr double kHalfPiHigh = 1.57079632673412561417;
  constexpr double kHalfPiLow = 6.07710050650619224932e-11;
  const double quarter = std::floor(angle * kTwoOverPi + 0.5);
  const double r = (angle - quarter * kHalfPiHigh) - quarter * kHalfPiLow;
  const double r2 = r * r;
  // Taylor series to the 17th power: below 1e-16 on the reduced range.
  const double s = r + r * r2 * Horner(kSineSeries, r2);
  const double c = 1.0 - r2 * Horner(kCosineSeries, r2);
  const long long k = static_cast<long long>(std::fmod(quarter, 4.0));
  switch ((k + 4) % 4) {
    case 0:
      sine = s, cosine = c;
      break;
    case 1:
      sine = c, cosine = -s;
      break;
    case 2:
      sine = -s, cosine = -c;
      break;
    default:
      sine = -c, cosine = s;
      break;
  }
}

}  // namespace iqe_document
