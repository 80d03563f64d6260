#include "tools/iqm/pose_decomposition.h"

#include <algorithm>
#include <cmath>

namespace iqm {

namespace {

using Matrix = double[3][3];

// The quaternion (x, y, z, w) of a rotation matrix, taken from its largest
// diagonal term so that no square root nears 0.
std::array<double, 4> QuaternionOfRotation(const Matrix& r) {
  const double trace = r[0][0] + r[1][1] + r[2][2];
  std::array<double, 4> q;
  if (trace >= r[0][0] && trace >= r[1][1] && trace >= r[2][2]) {
    const double s = 2 * std::sqrt(std::max(0.0, 1 + trace));
    q = {(r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s, s / 4};
  } else if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2]) {
    const double s = 2 * std::sqrt(std::max(0.0, 1 + r[0][0] - r[1][1] - r[2][2]));
    q = {s / 4, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s, (r[2][1] - r[1][2]) / s};
  } else if (r[1][1] >= r[2][2]) {
    const double s = 2 * std::sqrt(std::max(0.0, 1 + r[1][1] - r[0][0] - r[2][2]));
    q = {(r[0][1] + r[1][0]) / s, s / 4, (r[1][2] + r[2][1]) / s, (r[0][2] - r[2][0]) / s};
  } else {
    const double s = 2 * std::sqrt(std::max(0.0, 1 + r[2][2] - r[0][0] - r[1][1]));
    q = {(r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, s / 4, (r[1][0] - r[0][1]) / s};
  }
  return q;
}

void Normalise(std::array<double, 4>& q) {
  const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (!(length > 0) || !std::isfinite(length)) {
    q = {0, 0, 0, 1};
    return;
  }
  for (double& c : q) c /= length;
}

// The symmetric 4x4 matrix whose eigenvector of the largest eigenvalue is
// the quaternion q maximising trace(R(q)^T a), that of the rotation
// nearest `a`; where a is R(q) itself the matrix is 4 q q^T - I.
void QuaternionFitMatrix(const Matrix& a, double k[4][4]) {
  const double rows[4][4] = {
      {a[0][0] - a[1][1] - a[2][2], a[0][1] + a[1][0], a[0][2] + a[2][0], a[2][1] - a[1][2]},
      {a[0][1] + a[1][0], a[1][1] - a[0][0] - a[2][2], a[1][2] + a[2][1], a[0][2] - a[2][0]},
      {a[0][2] + a[2][0], a[1][2] + a[2][1], a[2][2] - a[0][0] - a[1][1], a[1][0] - a[0][1]},
      {a[2][1] - a[1][2], a[0][2] - a[2][0], a[1][0] - a[0][1], a[0][0] + a[1][1] + a[2][2]}};
  std::copy(&rows[0][0], &rows[0][0] + 16, &k[0][0]);
}

// The unit eigenvector of k's largest eigenvalue, by power iteration from
// the estimate `q` on k + shift I: a shift beyond the largest eigenvalue's
// magnitude makes every eigenvalue positive, so the largest dominates.
std::array<double, 4> TopEigenvector(double k[4][4], double shift, std::array<double, 4> q) {
  for (int i = 0; i < 4; ++i) k[i][i] += shift;
  for (int iteration = 0; iteration < 500; ++iteration) {
    std::array<double, 4> next{};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) next[size_t(i)] += k[i][j] * q[size_t(j)];
    Normalise(next);
    double change = 0;
    for (int i = 0; i < 4; ++i)
      change = std::max(change, std::fabs(next[size_t(i)] - q[size_t(i)]));
    q = next;
    if (change < 1e-15) break;
  }
  return q;
}

// The quaternion of the rotation nearest `a`, refined from the estimate
// `q`.  The fit matrix's eigenvalues are sums of a's singular values with
// signs, so none is beyond sqrt(3) times a's Frobenius norm.
std::array<double, 4> NearestRotation(const Matrix& a, std::array<double, 4> q) {
  double k[4][4];
  QuaternionFitMatrix(a, k);
  double squares = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) squares += a[i][j] * a[i][j];
  return TopEigenvector(k, std::sqrt(3 * squares), q);
}

void RotationOfQuaternion(const std::array<double, 4>& q, Matrix& r) {
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  const double rows[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                             {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                             {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  std::copy(&rows[0][0], &rows[0][0] + 9, &r[0][0]);
}

}  // namespace

Decomposition DecomposePose(const iqe_document::Affine& pose) {
  Decomposition result;
  // A mirror is a proper rotation of the negated matrix: M = (-R)(-S), so
  // the columns are divided by their negated lengths and the scale keeps
  // the sign, as readers apply R (S p) and so reproduce the mirror exactly.
  result.mirrored = iqe_document::Determinant(pose) < 0;
  const double sign = result.mirrored ? -1.0 : 1.0;
  Matrix a;
  double largest = 0;
  for (int j = 0; j < 3; ++j) {
    const double length = std::sqrt(pose.m[0][j] * pose.m[0][j] + pose.m[1][j] * pose.m[1][j] +
                                    pose.m[2][j] * pose.m[2][j]);
    result.channels[size_t(7 + j)] = sign * length;
    largest = std::max(largest, length);
    for (int i = 0; i < 3; ++i) a[i][j] = length > 0 ? sign * pose.m[i][j] / length : 0.0;
  }
  for (int i = 0; i < 3; ++i) result.channels[size_t(i)] = pose.m[i][3];
  std::array<double, 4> q = QuaternionOfRotation(a);
  Normalise(q);
  // Text with six decimals makes a rotation only to within them, so only
  // a departure well beyond that counts as a shear.
  Matrix r;
  RotationOfQuaternion(q, r);
  const double tolerance = 1e-5 * std::max(1.0, largest);
  double departure = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      departure =
          std::max(departure, std::fabs(r[i][j] * result.channels[size_t(7 + j)] - pose.m[i][j]));
    }
  }
  if (departure > tolerance) {
    q = NearestRotation(a, q);
    result.exact = false;
  }
  for (int c = 0; c < 4; ++c) result.channels[size_t(3 + c)] = q[size_t(c)];
  return result;
}

iqe_document::Affine PoseFromChannels(const Channels& c) {
  const double t[3] = {c[0], c[1], c[2]};
  const double q[4] = {c[3], c[4], c[5], c[6]};
  const double s[3] = {c[7], c[8], c[9]};
  return iqe_document::PoseFromQuaternion(t, q, s);
}

iqe_document::Affine PoseFromChannels(const std::array<float, 10>& channels) {
  Channels c;
  for (size_t i = 0; i < 10; ++i) c[i] = channels[i];
  return PoseFromChannels(c);
}

double RotationDot(const Channels& a, const Channels& b) {
  return a[3] * b[3] + a[4] * b[4] + a[5] * b[5] + a[6] * b[6];
}

void NegateRotation(Channels& c) {
  for (int i = 3; i < 7; ++i) c[size_t(i)] = -c[size_t(i)];
}

Channels WithCanonicalRotation(Channels c) {
  if (c[6] < 0) NegateRotation(c);
  return c;
}

}  // namespace iqm
