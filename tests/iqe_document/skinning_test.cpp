// Skinning by the format's definition, with each pose command read the
// format's way (pm by rows).
#include "tools/iqe_document/skinning.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/iqe_document/document_check.h"

namespace {

using iqe_document::Vec3;

iqe_document::Document Read(const std::string& text) {
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::CheckResult result = iqe_document::CheckText(text, options);
  EXPECT_EQ(result.findings.Errors(), 0u);
  return result.document;
}

void ExpectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6);
  EXPECT_NEAR(actual.y, expected.y, 1e-6);
  EXPECT_NEAR(actual.z, expected.z, 1e-6);
}

// A root, and a child one up from it; one vertex on the child's joint
// level one to the right, bound half to each; in the frame the child turns
// +90 degrees about Z with the pose `childTurn`.
std::string Arm(const std::string& childTurn) {
  return "# Inter-Quake Export\n"
         "joint \"root\" -1\n"
         "pm 0 0 0  1 0 0  0 1 0  0 0 1\n"
         "joint \"child\" 0\n"
         "pm 0 1 0  1 0 0  0 1 0  0 0 1\n"
         "mesh \"m\"\n"
         "vp 1 1 0\n"
         "vb 0 0.5 1 0.5\n"
         "animation\n"
         "frame\n"
         "pm 0 0 0  1 0 0  0 1 0  0 0 1\n" +
         childTurn + "\n";
}

class TurnedChild : public testing::TestWithParam<const char*> {};

TEST_P(TurnedChild, MovesItsHalfOfTheVertexAboutItsJoint) {
  const iqe_document::Document document = Read(Arm(GetParam()));
  const iqe_document::SkinnedPose base = iqe_document::Skin(document, document.basePoses);
  ExpectNear(base.positions[0], {1, 1, 0});
  const iqe_document::SkinnedPose frame =
      iqe_document::Skin(document, iqe_document::FramePoses(document, 0));
  // Through the child the vertex goes to (0, 2, 0); through the root it stays.
  ExpectNear(frame.positions[0], {0.5, 1.5, 0});
  ExpectNear(frame.joints[1], {0, 1, 0});
}

INSTANTIATE_TEST_SUITE_P(
    PoseCommands, TurnedChild,
    testing::Values(
        // Rows (0 -1 0), (1 0 0), (0 0 1): the X axis goes to the first column, +Y.
        "pm 0 1 0  0 -1 0  1 0 0  0 0 1", "pq 0 1 0  0 0 0.70710678 0.70710678",
        "pq 0 1 0  0 0 -0.70710678", "pa 0 1 0  0 0 1.57079633",
        "pm 0 1 0  0 -2 0  2 0 0  0 0 2  0.5 0.5 0.5"));

TEST(Skinning, ComposesAChainOfTurnedAndScaledJoints) {
  // Each joint one along its parent's X, turned +90 degrees about Z and
  // scaled by 2: the joints land at (0,0,0), (0,2,0), (-4,2,0), (-4,-6,0).
  const std::string text =
      "# Inter-Quake Export\n"
      "joint \"a\" -1\n"
      "pm 0 0 0  0 -2 0  2 0 0  0 0 2\n"
      "joint \"b\" 0\n"
      "pm 1 0 0  0 -2 0  2 0 0  0 0 2\n"
      "joint \"c\" 1\n"
      "pm 1 0 0  0 -2 0  2 0 0  0 0 2\n"
      "joint \"d\" 2\n"
      "pm 1 0 0  0 -2 0  2 0 0  0 0 2\n";
  const iqe_document::Document document = Read(text);
  const iqe_document::SkinnedPose pose = iqe_document::Skin(document, document.basePoses);
  ExpectNear(pose.joints[0], {0, 0, 0});
  ExpectNear(pose.joints[1], {0, 2, 0});
  ExpectNear(pose.joints[2], {-4, 2, 0});
  ExpectNear(pose.joints[3], {-4, -6, 0});
}

// The IQM writer's bounds are made from joints listed parents first and
// must match the checker's skinning of any order to the bit: the one pass
// for parents first and the walk up the chains compose alike.
TEST(Skinning, ComposesTheSameBitsInEitherOrderOfJoints) {
  const char* poses[] = {"pq 0.3 1.7 -0.2  0.1 0.2 0.3 0.9  1.1 0.9 1.3",
                         "pq 1.1 -0.4 0.7  -0.3 0.5 0.1 0.8  0.7 1.2 1",
                         "pa 0.2 0.9 1.3  0.7 -1.1 2.3  1.3 1.3 0.6"};
  std::string parentsFirst = "# Inter-Quake Export\n", childrenFirst = parentsFirst;
  for (int j = 0; j < 3; ++j) {
    parentsFirst +=
        "joint \"j" + std::to_string(j) + "\" " + std::to_string(j - 1) + "\n" + poses[j] + "\n";
    const int k = 2 - j;  // j2 first, its parent j1 next, the root last
    childrenFirst += "joint \"j" + std::to_string(k) + "\" " + std::to_string(k == 0 ? -1 : j + 1) +
                     "\n" + poses[k] + "\n";
  }
  const iqe_document::Document first = Read(parentsFirst), last = Read(childrenFirst);
  // A buffer that held more poses is cut to one per joint.
  std::vector<iqe_document::Affine> a(7), b;
  iqe_document::AbsolutePoses(first.joints, first.basePoses, a);
  iqe_document::AbsolutePoses(last.joints, last.basePoses, b);
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  for (size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(std::memcmp(&a[j], &b[2 - j], sizeof a[j]), 0) << "joint j" << j;
  }
  // A joint the relative poses do not reach stands at the identity on its parent.
  const std::vector<iqe_document::Affine> shorter(first.basePoses.begin(),
                                                  first.basePoses.begin() + 2);
  const std::vector<iqe_document::Affine> cut = iqe_document::AbsolutePoses(first.joints, shorter);
  EXPECT_EQ(std::memcmp(&cut[2], &a[1], sizeof cut[2]), 0);
}

TEST(Skinning, TreatsAJointOnACycleAsARoot) {
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::Document document = iqe_document::CheckText(
                                              "# Inter-Quake Export\n"
                                              "joint \"a\" 1\npm 1 0 0  1 0 0  0 1 0  0 0 1\n"
                                              "joint \"b\" 0\npm 0 1 0  1 0 0  0 1 0  0 0 1\n",
                                              options)
                                              .document;
  const std::vector<iqe_document::Affine> absolute =
      iqe_document::AbsolutePoses(document.joints, document.basePoses);
  // b closes the cycle, so it stands alone and a hangs from it.
  EXPECT_EQ(absolute[1].m[1][3], 1);
  EXPECT_EQ(absolute[0].m[0][3], 1);
  EXPECT_EQ(absolute[0].m[1][3], 1);
}

}  // namespace
