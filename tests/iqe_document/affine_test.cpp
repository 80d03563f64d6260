// The singular-pose test against its definition, the determinant measured
// against the product of the columns' lengths, across scales where the test
// takes a shortcut and where it does not.
#include "tools/iqe_document/affine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using iqe_document::Affine;

bool SingularByDefinition(const Affine& a) {
  double volume = 1;
  for (int c = 0; c < 3; ++c) {
    volume *= std::sqrt(a.m[0][c] * a.m[0][c] + a.m[1][c] * a.m[1][c] + a.m[2][c] * a.m[2][c]);
  }
  return !(std::fabs(iqe_document::Determinant(a)) > 1e-9 * volume) || volume == 0.0;
}

// A rotation about z with its columns scaled, and the third column tilted
// towards the first by `tilt`: the determinant shrinks to nothing as the
// tilt nears 1.
Affine Tilted(double angle, const double scale[3], double tilt) {
  Affine a;
  const double c = std::cos(angle), s = std::sin(angle);
  const double columns[3][3] = {{c, s, 0}, {-s, c, 0}, {c * tilt, s * tilt, 1 - tilt}};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) a.m[i][j] = columns[j][i] * scale[j];
  return a;
}

TEST(Affine, IsSingularAsItsDefinitionSays) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  int shown = 0, disagreements = 0, singular = 0;
  for (int i = 0; i < 400000; ++i) {
    double scale[3];
    for (double& s : scale)
      s = std::pow(10.0, -60 + 120 * unit(random)) * (unit(random) < 0.1 ? -1 : 1);
    // Tilts whose determinants fall on both sides of the bound, and near it.
    const double tilt = 1 - std::pow(10.0, -12 * unit(random));
    const Affine a = Tilted(6.3 * unit(random), scale, i % 4 == 0 ? 0.0 : tilt);
    const bool expected = SingularByDefinition(a);
    singular += expected ? 1 : 0;
    if (iqe_document::IsSingular(a) == expected) continue;
    ++disagreements;
    if (shown++ < 10)
      ADD_FAILURE() << "scales " << scale[0] << " " << scale[1] << " " << scale[2] << ", tilt "
                    << tilt;
  }
  EXPECT_EQ(disagreements, 0);
  // Both answers were met often enough to mean something.
  EXPECT_GT(singular, 20000);
  EXPECT_LT(singular, 380000);
}

TEST(Affine, IsSingularOnTheEdges) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  const struct {
    double columns[3][3];
    bool singular;
  } cases[] = {
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false},
      {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true},
      {{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}, true},
      {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false},
      {{{1e-200, 0, 0}, {0, 1e-200, 0}, {0, 0, 1e-200}}, true},  // the volume underflows
      {{{1e200, 0, 0}, {0, 1e200, 0}, {0, 0, 1}}, true},         // the determinant overflows
      {{{nan, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true},
      {{{inf, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true},
  };
  for (const auto& c : cases) {
    Affine a;
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) a.m[i][j] = c.columns[j][i];
    EXPECT_EQ(iqe_document::IsSingular(a), c.singular) << c.columns[0][0];
    EXPECT_EQ(SingularByDefinition(a), c.singular) << c.columns[0][0];
  }
}

}  // namespace
