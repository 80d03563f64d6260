// A joint's scale is folded out of the skeleton only where it is one
// uniform factor in the base pose and every frame; the joints below then
// sit where they sat.
#include "tools/import/joint_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host_model/matrix.h"
#include "host_model/model.h"

namespace {

Matrix43 Scaled(float x, float y, float z) {
  Matrix43 m = host_model::IdentityMatrix();
  m.m[0] = x;
  m.m[4] = y;
  m.m[8] = z;
  return m;
}

// A root scaled by `base` with a child 1 along X from it, and two frames
// in which the root is scaled by `first` and `second`.
model_import::ImportedModel ScaledRoot(const Matrix43& base, const Matrix43& first,
                                       const Matrix43& second) {
  model_import::ImportedModel imported;
  const Matrix43 childPose = host_model::TranslationMatrix(1, 0, 0);
  imported.model.bones = {{"root", false, 0, -1, base},
                          {"child", false, 1, 0, host_model::MultiplyAffine(base, childPose)}};
  host_model::AnimDesc anim;
  anim.boneCount = 2;
  anim.frameCount = 2;
  anim.poses = {first, childPose, second, childPose};
  model_import::SampledAnimation sampled;
  sampled.raw = host_model::EncodeAnim(anim);
  sampled.frameCount = 2;
  imported.sampled.push_back(sampled);
  return imported;
}

TEST(JointScale, OnlyAConstantUniformFactorIsFolded) {
  struct Case {
    std::string what;
    Matrix43 base, first, second;
    size_t folded;
    float childX;  // the child's translation in the frames
  };
  const Case cases[] = {
      {"uniform 2 throughout", Scaled(2, 2, 2), Scaled(2, 2, 2), Scaled(2, 2, 2), 1, 2},
      {"stretched along Y", Scaled(1, 2, 1), Scaled(1, 2, 1), Scaled(1, 2, 1), 0, 1},
      {"growing", Scaled(2, 2, 2), Scaled(2, 2, 2), Scaled(3, 3, 3), 0, 1},
      {"mirrored", Scaled(-2, -2, -2), Scaled(-2, -2, -2), Scaled(-2, -2, -2), 0, 1},
      {"unscaled", Scaled(1, 1, 1), Scaled(1, 1, 1), Scaled(1, 1, 1), 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model_import::ImportedModel imported = ScaledRoot(c.base, c.first, c.second);
    const Matrix43 childBefore = imported.model.bones[1].absolute;
    EXPECT_EQ(model_import::FoldUniformJointScale(imported), c.folded);
    const std::optional<host_model::AnimDesc> anim =
        host_model::DecodeAnim(imported.sampled[0].raw.data(), imported.sampled[0].raw.size());
    ASSERT_TRUE(anim.has_value());
    EXPECT_EQ(anim->poses[1].m[9], c.childX);
    EXPECT_EQ(anim->poses[3].m[9], c.childX);
    // The child's origin stays; with the fold, every axis is of unit length.
    for (int i = 9; i < 12; ++i) EXPECT_EQ(imported.model.bones[1].absolute.m[i], childBefore.m[i]);
    if (c.folded > 0) {
      for (const Matrix43& pose : {imported.model.bones[0].absolute, anim->poses[0], anim->poses[2],
                                   imported.model.bones[1].absolute}) {
        EXPECT_EQ(pose.m[0], 1.0f);
        EXPECT_EQ(pose.m[4], 1.0f);
        EXPECT_EQ(pose.m[8], 1.0f);
      }
    } else {
      EXPECT_EQ(anim->poses[2].m[0], c.second.m[0]);
    }
  }
}

}  // namespace
