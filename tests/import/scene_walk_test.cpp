// The scene is walked with a check at every pointer, so a scene with holes
// that got past Assimp's validation cannot take the tool down.
#include <gtest/gtest.h>

#include <memory>

#include "tools/import/animation.h"
#include "tools/import/axes.h"
#include "tools/import/meshes.h"
#include "tools/import/scene.h"

namespace {

// root
//   (null)
//   "arm", holding mesh 0 (null in the mesh array) and mesh 7 (out of range)
// one animation with a null channel, a channel without keys and one for "arm"
std::unique_ptr<aiScene> SceneWithHoles() {
  auto scene = std::make_unique<aiScene>();
  scene->mRootNode = new aiNode("root");
  aiNode* arm = new aiNode("arm");
  arm->mParent = scene->mRootNode;
  arm->mNumMeshes = 2;
  arm->mMeshes = new unsigned[2]{0, 7};
  scene->mRootNode->mNumChildren = 2;
  scene->mRootNode->mChildren = new aiNode* [2] { nullptr, arm };
  scene->mNumMeshes = 1;
  scene->mMeshes = new aiMesh* [1] { nullptr };

  aiAnimation* animation = new aiAnimation();
  animation->mDuration = 10;
  animation->mTicksPerSecond = 10;
  animation->mNumChannels = 3;
  animation->mChannels = new aiNodeAnim* [3] { nullptr, new aiNodeAnim(), new aiNodeAnim() };
  animation->mChannels[1]->mNodeName = aiString("root");
  aiNodeAnim& moves = *animation->mChannels[2];
  moves.mNodeName = aiString("arm");
  moves.mNumPositionKeys = 2;
  moves.mPositionKeys =
      new aiVectorKey[2]{aiVectorKey(0, aiVector3D(0, 0, 0)), aiVectorKey(5, aiVector3D(2, 0, 0))};
  scene->mNumAnimations = 2;
  scene->mAnimations = new aiAnimation* [2] { animation, nullptr };
  return scene;
}

TEST(SceneWalk, HolesInTheSceneAreSkipped) {
  const std::unique_ptr<aiScene> scene = SceneWithHoles();
  const model_import::NodeIndex index(*scene);
  EXPECT_NE(index.Find(aiString("arm")), nullptr);
  EXPECT_TRUE(model_import::MeshInstances(*scene).empty());
  EXPECT_EQ(model_import::AnimationAt(*scene, 1), nullptr);
  EXPECT_EQ(model_import::AnimationAt(*scene, 2), nullptr);

  std::vector<std::string> warnings;
  const model_import::Skeleton skeleton = model_import::BuildSkeleton(*scene, index, warnings);
  ASSERT_EQ(skeleton.nodes.size(), 2u);  // the animated nodes; "arm" below "root"
  EXPECT_EQ(skeleton.parents, (std::vector<int>{-1, 0}));
  const model_import::Axes axes(false, 1);
  const host_model::ModelDesc model =
      model_import::BuildModel(*scene, index, skeleton, axes, {}, warnings);
  EXPECT_TRUE(model.meshes.empty());
  EXPECT_TRUE(warnings.empty());

  const aiAnimation& animation = *scene->mAnimations[0];
  EXPECT_EQ(model_import::SampledTicks(animation), 5.0);
  const host_model::AnimDesc anim =
      model_import::SampleAnimation(index, skeleton, axes, animation, 2);
  ASSERT_EQ(anim.frameCount, 2);                // ticks 0 and 5, where the last key is
  EXPECT_EQ(anim.poses[0 * 2 + 1].m[9], 0.0f);  // frame 0, "arm"
  EXPECT_EQ(anim.poses[1 * 2 + 1].m[9], 2.0f);  // frame 1
}

}  // namespace
