// Every joint and mesh leaves the import with a name, and no two joints with
// one: IQE's readers key on names.
#include "tools/import/names.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/import/axes.h"
#include "tools/import/meshes.h"
#include "tools/import/scene.h"

namespace {

// Appends a new node to the parent and returns it. The parent owns the child, so callers must not
// delete it; freeing the scene frees the whole tree.
aiNode* Child(aiNode* parent, const char* name) {
  aiNode* child = new aiNode(name);
  child->mParent = parent;
  // Assimp keeps children in a plain array with a separate count, so growing it means copying into
  // one that is longer by one.
  aiNode** children = new aiNode*[parent->mNumChildren + 1];
  for (unsigned i = 0; i < parent->mNumChildren; ++i) children[i] = parent->mChildren[i];
  children[parent->mNumChildren] = child;
  // Frees only the old pointer array, which may be null for a first child; the nodes live on in
  // the new one.
  delete[] parent->mChildren;
  parent->mChildren = children;
  ++parent->mNumChildren;
  return child;
}

// Builds the smallest usable mesh, without a name. The scene it is put into takes ownership.
aiMesh* Triangle() {
  aiMesh* mesh = new aiMesh();
  mesh->mNumVertices = 3;
  mesh->mVertices = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->mNumFaces = 1;
  mesh->mFaces = new aiFace[1];
  mesh->mFaces[0].mNumIndices = 3;
  mesh->mFaces[0].mIndices = new unsigned[3]{0, 1, 2};
  return mesh;
}

// (unnamed) > "arm" > "arm" > "arm.1", the last two animated; the unnamed
// root holds two meshes, one named "lid" and one without a name.
std::unique_ptr<aiScene> SceneOfRepeatedNames() {
  auto scene = std::make_unique<aiScene>();
  scene->mRootNode = new aiNode("");
  aiNode* arm = Child(scene->mRootNode, "arm");
  aiNode* inner = Child(arm, "arm");
  Child(inner, "arm.1");
  scene->mNumMeshes = 2;
  // Mesh 0 keeps its empty name; only mesh 1 is named below.
  scene->mMeshes = new aiMesh* [2] { Triangle(), Triangle() };
  scene->mMeshes[1]->mName = aiString("lid");
  scene->mRootNode->mNumMeshes = 2;
  // Nodes refer to meshes by index into the scene's array, not by pointer.
  scene->mRootNode->mMeshes = new unsigned[2]{0, 1};
  aiAnimation* animation = new aiAnimation();
  animation->mNumChannels = 2;
  animation->mChannels = new aiNodeAnim* [2] { new aiNodeAnim(), new aiNodeAnim() };
  // Channels find their nodes by name, and two nodes bear this one.
  animation->mChannels[0]->mNodeName = aiString("arm");
  animation->mChannels[1]->mNodeName = aiString("arm.1");
  scene->mNumAnimations = 1;
  scene->mAnimations = new aiAnimation* [1] { animation };
  return scene;
}

TEST(Names, UnnamedAndRepeatedOnesGetTheirOwnWithOneWarning) {
  const std::unique_ptr<aiScene> scene = SceneOfRepeatedNames();
  const model_import::NodeIndex index(*scene);
  // BuildSkeleton and BuildModel append to the same list, so the single entry expected at the end
  // covers both joints and meshes.
  std::vector<std::string> warnings;
  const model_import::Skeleton skeleton = model_import::BuildSkeleton(*scene, index, warnings);
  const host_model::ModelDesc model =
      model_import::BuildModel(*scene, index, skeleton, model_import::Axes(false, 1), {}, warnings);
  // Joints come parent first: index 0 has no name and becomes joint0, and the second "arm" at
  // index 2 skips "arm.1", which a later joint already holds.
  std::vector<std::string> joints;
  for (const host_model::BoneDesc& bone : model.bones) joints.push_back(bone.name);
  // The file's own "arm.1" keeps its name; the repeated "arm" takes the next.
  EXPECT_EQ(joints, (std::vector<std::string>{"joint0", "arm", "arm.2", "arm.1"}));
  ASSERT_EQ(model.meshes.size(), 2u);
  EXPECT_EQ(model.meshes[0].name, std::string("mesh0"));
  EXPECT_EQ(model.meshes[1].name, std::string("lid"));
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "1 joint without a name is named joint<N>, 1 mesh without a name is "
                          "named mesh<N> and 1 joint repeating an earlier joint's name is named "
                          "NAME.1, NAME.2, ... (N its index): IQE's readers key on names"}));
}

// Shared by the joint and mesh tests; an empty warning means that none is expected.
struct RenamingCase {
  std::vector<std::string> names;
  std::vector<std::string> expected;
  std::string warning;
};

TEST(Names, JointNamesComeApart) {
  // In the last case the unnamed joint at index 0 becomes "joint0" first, so the file's own
  // "joint0" counts as the repeat and turns into "joint0.1". The unnamed one at index 2 takes its
  // number from its index, not from a count of unnamed joints.
  const RenamingCase cases[] = {
      {{"a", "b"}, {"a", "b"}, ""},
      {{"a", "a", "a"},
       {"a", "a.1", "a.2"},
       "2 joints repeating an earlier joint's name are named NAME.1, NAME.2, ...: IQE's readers "
       "key on names"},
      {{"", "joint0", ""},
       {"joint0", "joint0.1", "joint2"},
       "2 joints without a name are named joint<N> and 1 joint repeating an earlier joint's name "
       "is named NAME.1, NAME.2, ... (N its index): IQE's readers key on names"},
  };
  for (const RenamingCase& c : cases) {
    std::vector<host_model::BoneDesc> bones(c.names.size());
    for (size_t i = 0; i < bones.size(); ++i) bones[i].name = c.names[i];
    // NameJointsApart renames the bones in place and tallies what it did here, and RenamingWarning
    // words the tally. A fresh one for each case keeps counts from adding up.
    model_import::Renaming renaming;
    model_import::NameJointsApart(bones, renaming);
    std::vector<std::string> names;
    for (const host_model::BoneDesc& bone : bones) names.push_back(bone.name);
    EXPECT_EQ(names, c.expected);
    EXPECT_EQ(model_import::RenamingWarning(renaming), c.warning);
  }
}

// One unrigged node holding a triangle of each name.
std::unique_ptr<aiScene> MeshesNamed(const std::vector<std::string>& names) {
  auto scene = std::make_unique<aiScene>();
  scene->mRootNode = new aiNode("root");
  scene->mNumMeshes = unsigned(names.size());
  scene->mMeshes = new aiMesh*[names.size()];
  scene->mRootNode->mNumMeshes = unsigned(names.size());
  scene->mRootNode->mMeshes = new unsigned[names.size()];
  // Mesh m sits at index m in both arrays, so the built meshes can be compared with the names in
  // order.
  for (size_t m = 0; m < names.size(); ++m) {
    scene->mMeshes[m] = Triangle();
    scene->mMeshes[m]->mName = aiString(names[m]);
    scene->mRootNode->mMeshes[m] = unsigned(m);
  }
  return scene;
}

// A mesh name that holds a path keeps its last part, and no two meshes come
// to share a name that way.
TEST(Names, MeshNamesHoldingAPathKeepTheirLastPart) {
  // Names that repeat without a path are left alone, as with two "body" meshes. A shortened name
  // gives way to a plain one even if that comes later: "models/body" before "body" becomes
  // "body.1". "x/" has nothing after its slash and stays whole. Shortening adds no warning.
  const RenamingCase cases[] = {
      {{"body", "body"}, {"body", "body"}, ""},
      {{"C:\\art\\body.obj", "props/body.obj", "body.obj"},
       {"body.obj.1", "body.obj.2", "body.obj"},
       ""},
      {{"body", "models/body", "x/"}, {"body", "body.1", "x/"}, ""},
      {{"models/body", "body"}, {"body.1", "body"}, ""},
      {{"", "a/"},
       {"mesh0", "a/"},
       "1 mesh without a name is named mesh<N> (N its index): IQE's readers key on names"},
  };
  for (const RenamingCase& c : cases) {
    const std::unique_ptr<aiScene> scene = MeshesNamed(c.names);
    const model_import::NodeIndex index(*scene);
    std::vector<std::string> warnings;
    const model_import::Skeleton skeleton = model_import::BuildSkeleton(*scene, index, warnings);
    const host_model::ModelDesc model = model_import::BuildModel(
        *scene, index, skeleton, model_import::Axes(false, 1), {}, warnings);
    std::vector<std::string> names;
    // The name is optional; a missing one turns into an empty string and shows up as a mismatch.
    for (const host_model::MeshDesc& mesh : model.meshes) names.push_back(mesh.name.value_or(""));
    EXPECT_EQ(names, c.expected);
    // No warning means an empty list, not a list holding one empty string.
    EXPECT_EQ(warnings,
              c.warning.empty() ? std::vector<std::string>() : std::vector<std::string>{c.warning});
  }
}

// An animation without a name takes its file's stem; several take it with
// their index.
TEST(Names, AnAnimationWithoutANameTakesItsFilesStem) {
  struct Case {
    std::string name;
    // The animation's position in its file, and how many animations there have no name.
    size_t index, unnamed;
    std::string expected;
  };
  // A name of its own wins whatever the counts. Otherwise "models/ffflag.md5anim" loses its folder
  // and extension, and with two unnamed the one at index 2 becomes "ffflag_2".
  for (const Case& c :
       {Case{"walk", 0, 1, "walk"}, Case{"", 0, 1, "ffflag"}, Case{"", 2, 2, "ffflag_2"}}) {
    EXPECT_EQ(model_import::AnimationName(c.name, "models/ffflag.md5anim", c.index, c.unnamed),
              c.expected);
  }
}

}  // namespace
