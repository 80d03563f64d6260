// Sampling walks each key list once, frame after frame; every frame must
// still land between the keys around its own time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tools/import/animation.h"
#include "tools/import/axes.h"
#include "tools/import/scene.h"

namespace {

constexpr double kTickRate = 10;

// Irregular gaps, two keys at one time (a jump) and a last key that is not
// on a frame.
const std::vector<aiVectorKey> kKeys = {
    aiVectorKey(0, aiVector3D(0, 0, 0)),    aiVectorKey(0.5, aiVector3D(1, 0, 0)),
    aiVectorKey(0.5, aiVector3D(3, 0, 0)),  aiVectorKey(2, aiVector3D(4, 0, 0)),
    aiVectorKey(7, aiVector3D(14, 0, 0)),   aiVectorKey(7.25, aiVector3D(-2, 0, 0)),
    aiVectorKey(9.9, aiVector3D(10, 0, 0)),
};

// "root" with one child "arm" that the animation moves.
std::unique_ptr<aiScene> MovingArm() {
  auto scene = std::make_unique<aiScene>();
  scene->mRootNode = new aiNode("root");
  aiNode* arm = new aiNode("arm");
  arm->mParent = scene->mRootNode;
  scene->mRootNode->mNumChildren = 1;
  scene->mRootNode->mChildren = new aiNode* [1] { arm };

  aiAnimation* animation = new aiAnimation();
  animation->mDuration = 10;
  animation->mTicksPerSecond = kTickRate;
  animation->mNumChannels = 1;
  animation->mChannels = new aiNodeAnim* [1] { new aiNodeAnim() };
  aiNodeAnim& channel = *animation->mChannels[0];
  channel.mNodeName = aiString("arm");
  channel.mNumPositionKeys = static_cast<unsigned>(kKeys.size());
  channel.mPositionKeys = new aiVectorKey[kKeys.size()];
  std::copy(kKeys.begin(), kKeys.end(), channel.mPositionKeys);
  scene->mNumAnimations = 1;
  scene->mAnimations = new aiAnimation* [1] { animation };
  return scene;
}

// The position at `ticks`, found by looking at every key.
float ExpectedX(double ticks) {
  if (ticks <= kKeys.front().mTime) return kKeys.front().mValue.x;
  if (ticks >= kKeys.back().mTime) return kKeys.back().mValue.x;
  size_t next = 0;
  while (kKeys[next].mTime <= ticks) ++next;
  const aiVectorKey& before = kKeys[next - 1];
  const float factor =
      static_cast<float>((ticks - before.mTime) / (kKeys[next].mTime - before.mTime));
  return (before.mValue + (kKeys[next].mValue - before.mValue) * factor).x;
}

TEST(KeySampling, EveryFrameLiesBetweenTheKeysAroundItsTime) {
  const std::unique_ptr<aiScene> scene = MovingArm();
  const model_import::NodeIndex index(*scene);
  std::vector<std::string> warnings;
  const model_import::Skeleton skeleton = model_import::BuildSkeleton(*scene, index, warnings);
  const model_import::Axes axes(false, 1);
  const aiAnimation& animation = *scene->mAnimations[0];
  const size_t arm = skeleton.nodes.size() - 1;
  ASSERT_EQ(skeleton.nodes[arm]->mName, aiString("arm"));

  for (const double fps : {3.0, 37.0, 240.0}) {
    SCOPED_TRACE(fps);
    const host_model::AnimDesc anim =
        model_import::SampleAnimation(index, skeleton, axes, animation, fps);
    ASSERT_EQ(anim.frameCount, model_import::FrameCount(animation, fps));
    for (int32_t f = 0; f < anim.frameCount; ++f) {
      const double ticks = std::min(f * kTickRate / fps, 9.9);
      EXPECT_EQ(anim.poses[f * skeleton.nodes.size() + arm].m[9], ExpectedX(ticks))
          << "frame " << f;
    }
  }
}

}  // namespace
