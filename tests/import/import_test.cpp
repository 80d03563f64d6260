// Real model files read with Assimp, exported through the built plug-in and
// read back, compared with what Assimp itself reports about the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "tests/import/plugin_export.h"
#include "tests/support/iqe_reader.h"
#include "tools/import/model_import.h"
#include "tools/import/scene.h"

namespace {

using import_test::AtFps;
using import_test::Exported;
using import_test::ExportThroughPlugin;
using import_test::ModelPath;

// Assimp's own view of the file --------------------------------------------

const aiNode* NodeNamed(const aiScene& scene, const std::string& name) {
  // Gives the first node of that name from the root down, or null when there is none, which is how
  // callers recognise bones that name no node.
  return scene.mRootNode->FindNode(name.c_str());
}

// One use of a mesh by a node. A mesh that two nodes share makes two instances, and the export is
// expected to hold a mesh for each.
struct Instance {
  const aiNode* node;
  const aiMesh* mesh;
};

// A node's own meshes come before those of its children. The tests pair the result with the
// exported meshes by index, so this order has to stay the one the export uses.
void CollectInstances(const aiScene& scene, const aiNode* node, std::vector<Instance>& out) {
  for (unsigned i = 0; i < node->mNumMeshes; ++i)
    out.push_back({node, scene.mMeshes[node->mMeshes[i]]});
  for (unsigned c = 0; c < node->mNumChildren; ++c)
    CollectInstances(scene, node->mChildren[c], out);
}

// Looks for a key at exactly this time, within rounding, and gives null otherwise, also for an
// empty list. Nothing is interpolated, so the expected poses do not depend on a second sampler
// being right.
template <typename Key>
const Key* KeyAt(const Key* keys, unsigned count, double ticks) {
  if (count == 1) return keys;  // a single key holds for the whole animation
  for (unsigned k = 0; k < count; ++k) {
    if (std::abs(keys[k].mTime - ticks) < 1e-9) return &keys[k];
  }
  return nullptr;
}

// The node's local transform at a time where its channel has keys, straight
// from the keys.
aiMatrix4x4 LocalAtKeyTime(const aiNode* node, const aiAnimation& animation, double ticks) {
  for (unsigned c = 0; c < animation.mNumChannels; ++c) {
    const aiNodeAnim& channel = *animation.mChannels[c];
    if (channel.mNodeName != node->mName) continue;
    const aiVectorKey* position = KeyAt(channel.mPositionKeys, channel.mNumPositionKeys, ticks);
    const aiQuatKey* rotation = KeyAt(channel.mRotationKeys, channel.mNumRotationKeys, ticks);
    const aiVectorKey* scaling = KeyAt(channel.mScalingKeys, channel.mNumScalingKeys, ticks);
    // ASSERT cannot be used in a function that returns a value. The failure is recorded here, and
    // the node's resting transform lets the comparison go on.
    EXPECT_TRUE(position && rotation && scaling)
        << node->mName.C_Str() << " has no key at tick " << ticks;
    if (!(position && rotation && scaling)) return node->mTransformation;
    // The constructor takes scaling, rotation and position in this order and applies them to a
    // point in the same order.
    return aiMatrix4x4(scaling->mValue, rotation->mValue, position->mValue);
  }
  // A node that the animation does not move keeps the transform the file gives it.
  return node->mTransformation;
}

// Climbs to the root and multiplies on the way back, the parent on the left, since Assimp's
// matrices act on column vectors.
aiMatrix4x4 GlobalAtKeyTime(const aiNode* node, const aiAnimation& animation, double ticks) {
  const aiMatrix4x4 local = LocalAtKeyTime(node, animation, ticks);
  return node->mParent == nullptr ? local
                                  : GlobalAtKeyTime(node->mParent, animation, ticks) * local;
}

// Comparisons ---------------------------------------------------------------

// Six decimals per value, composed down a chain of joints that may scale by
// a hundred: the allowance grows with the size of the value.
void ExpectNear(const Matrix43& actual, const aiMatrix4x4& expected, const std::string& what) {
  // Matrix43 stores columns: three axes, then the translation in elements 9 to 11. Assimp names
  // its rows a to d, so each column is read downwards, and the constant row d is left out.
  const float want[12] = {expected.a1, expected.b1, expected.c1, expected.a2,
                          expected.b2, expected.c2, expected.a3, expected.b3,
                          expected.c3, expected.a4, expected.b4, expected.c4};
  for (int i = 0; i < 12; ++i) {
    // For a value of 100 the allowance is 0.012, near zero it is 0.002.
    EXPECT_NEAR(actual.m[i], want[i], 2e-3 + 1e-4 * std::abs(want[i])) << what << ", element " << i;
  }
}

// Skeleton, meshes, weights and frame layout ----------------------------------

struct ModelCase {
  const char* file;
  std::optional<double> fps;
  size_t joints;
  size_t frames;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.file; }

class ExportedModel : public ::testing::TestWithParam<ModelCase> {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper only leaves the helper. The macro passes it on, so that a
    // failed export ends SetUp and gtest does not run the test body.
    ASSERT_NO_FATAL_FAILURE(ExportThroughPlugin(GetParam().file, AtFps(GetParam().fps), out_));
    std::string error;
    ASSERT_TRUE(file_.Read(ModelPath(GetParam().file), error)) << error;
  }
  const aiScene& scene() const { return file_.scene(); }

  Exported out_;
  model_import::SceneFile file_;
};

bool IsMadeUpName(const std::string& name) {
  return (name.size() > 1 && name.front() == '<' && name.back() == '>') || name == "$dummy_root" ||
         name == "RootNode" || name == "ROOT";
}

// Each joint hangs from its node's parent; a root joint's node has no joint
// above it, and no node an importer made up becomes a joint.
TEST_P(ExportedModel, JointsAreTheSkeletonsNodesParentsFirstWithoutMadeUpRoots) {
  const std::vector<iqe_reader::Joint>& joints = out_.document.joints;
  ASSERT_EQ(joints.size(), GetParam().joints);
  std::map<std::string, int> position;
  for (size_t j = 0; j < joints.size(); ++j) {
    const aiNode* node = NodeNamed(scene(), joints[j].name);
    ASSERT_NE(node, nullptr) << joints[j].name;
    EXPECT_FALSE(IsMadeUpName(joints[j].name)) << joints[j].name;
    ASSERT_LT(joints[j].parent, static_cast<int>(j)) << joints[j].name;
    if (joints[j].parent >= 0) {
      EXPECT_EQ(joints[joints[j].parent].name, node->mParent ? node->mParent->mName.C_Str() : "")
          << joints[j].name;
    }
    for (const aiNode* up = node->mParent; joints[j].parent < 0 && up != nullptr; up = up->mParent)
      EXPECT_EQ(position.count(up->mName.C_Str()), 0u) << joints[j].name;
    position[joints[j].name] = static_cast<int>(j);
  }
  for (unsigned m = 0; m < scene().mNumMeshes; ++m) {
    for (unsigned b = 0; b < scene().mMeshes[m]->mNumBones; ++b) {
      const std::string bone = scene().mMeshes[m]->mBones[b]->mName.C_Str();
      if (NodeNamed(scene(), bone) != nullptr) {
        EXPECT_EQ(position.count(bone), 1u) << bone;
      }
    }
  }
}

// Where the vertices land is the skinning tests' concern.
TEST_P(ExportedModel, MeshesKeepTheirVerticesTrianglesAndTextureCoordinates) {
  std::vector<Instance> instances;
  CollectInstances(scene(), scene().mRootNode, instances);
  const std::vector<iqe_reader::Mesh>& meshes = out_.document.meshes;
  ASSERT_EQ(meshes.size(), instances.size());
  for (size_t m = 0; m < meshes.size(); ++m) {
    const aiMesh& source = *instances[m].mesh;
    const std::string what = std::string(GetParam().file) + " mesh " + std::to_string(m);
    // A mesh without a name is named for its place.
    EXPECT_EQ(meshes[m].name,
              source.mName.length > 0 ? source.mName.C_Str() : "mesh" + std::to_string(m))
        << what;
    ASSERT_EQ(meshes[m].vertices.size(), source.mNumVertices) << what;
    EXPECT_EQ(meshes[m].triangles.size(), source.mNumFaces) << what;
    for (unsigned v = 0; v < source.mNumVertices; v += 97) {
      const iqe_reader::Vertex& vertex = meshes[m].vertices[v];
      if (source.HasTextureCoords(0)) {
        EXPECT_NEAR(vertex.texCoord[0], source.mTextureCoords[0][v].x, 1e-6) << what;
        EXPECT_NEAR(vertex.texCoord[1], 1 - source.mTextureCoords[0][v].y, 1e-6) << what;
      }
    }
    for (const std::array<int32_t, 3>& triangle : meshes[m].triangles) {
      for (int32_t corner : triangle) {
        EXPECT_GE(corner, 0);
        EXPECT_LT(corner, static_cast<int32_t>(source.mNumVertices));
      }
    }
  }
}

// The file's weights per vertex by joint name, scaled to sum 1; bones that
// name no node hold nothing, and a vertex nothing holds follows its mesh's node.
std::vector<std::map<std::string, float>> FileWeights(const aiScene& scene,
                                                      const Instance& instance) {
  const aiMesh& mesh = *instance.mesh;
  std::vector<std::map<std::string, float>> weights(mesh.mNumVertices);
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone& bone = *mesh.mBones[b];
    if (NodeNamed(scene, bone.mName.C_Str()) == nullptr) continue;
    for (unsigned w = 0; w < bone.mNumWeights; ++w) {
      // Adding joins the weights of bones that share a name: 0.3 and 0.2 become one entry of 0.5.
      weights[bone.mWeights[w].mVertexId][bone.mName.C_Str()] += bone.mWeights[w].mWeight;
    }
  }
  for (std::map<std::string, float>& vertex : weights) {
    float sum = 0;
    for (const auto& [joint, weight] : vertex) sum += weight;
    // Weights of 0.5 and 0.3 sum to 0.8 and become 0.625 and 0.375. An empty map skips this loop,
    // so there is no division by its sum of zero.
    for (auto& [joint, weight] : vertex) weight /= sum;
    if (vertex.empty()) vertex[instance.node->mName.C_Str()] = 1;
  }
  return weights;
}

TEST_P(ExportedModel, VerticesKeepTheFilesWeightsSummingToOne) {
  std::vector<Instance> instances;
  CollectInstances(scene(), scene().mRootNode, instances);
  const std::vector<iqe_reader::Joint>& joints = out_.document.joints;
  ASSERT_EQ(out_.document.meshes.size(), instances.size());
  for (size_t m = 0; m < instances.size(); ++m) {
    const iqe_reader::Mesh& mesh = out_.document.meshes[m];
    const std::vector<std::map<std::string, float>> expected = FileWeights(scene(), instances[m]);
    ASSERT_EQ(mesh.vertices.size(), expected.size());
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
      const iqe_reader::Vertex& vertex = mesh.vertices[v];
      std::map<std::string, float> actual;
      float sum = 0;
      for (int slot = 0; slot < 4; ++slot) {
        // Unused slots must name a real joint too, although their weight is zero.
        ASSERT_GE(vertex.bones[slot], 0);
        ASSERT_LT(vertex.bones[slot], static_cast<int>(joints.size()));
        sum += vertex.weights[slot];
        // Slots without weight are padding; leaving them out lets the number of entries be
        // compared with the file's.
        if (vertex.weights[slot] > 0)
          actual[joints[vertex.bones[slot]].name] += vertex.weights[slot];
      }
      // Four weights written with six decimals can be off by 2e-6 together, which this allowance
      // covers.
      ASSERT_NEAR(sum, 1.0f, 5e-6) << mesh.name << " vertex " << v;
      // Equal counts and equal weights for each expected joint together mean that no other joint
      // holds the vertex. It also means that the models listed here may have no more than four
      // joints to a vertex.
      ASSERT_EQ(actual.size(), expected[v].size()) << mesh.name << " vertex " << v;
      for (const auto& [joint, weight] : expected[v]) {
        ASSERT_NEAR(actual[joint], weight, 2e-6) << mesh.name << " vertex " << v << " " << joint;
      }
    }
  }
}

TEST_P(ExportedModel, EveryFrameHoldsOnePosePerJoint) {
  ASSERT_TRUE(out_.document.animated);
  // Testwuson's first animation lasts 4640 ticks at 4800 a second; at 30 fps that is 29 steps, so
  // 30 frames with the one at time zero.
  EXPECT_EQ(out_.document.frames.size(), GetParam().frames);
  for (const std::vector<Matrix43>& frame : out_.document.frames) {
    ASSERT_EQ(frame.size(), out_.document.joints.size());
  }
}

// Joints: bones plus ancestors (and, for anim_test.x, the mesh node, whose
// vertices held only by the two bones that name no node bind to it; for the
// Collada boxes, the animated nodes that each carry a rigid box).  Frames:
// floor(duration in seconds * fps) + 1.
INSTANTIATE_TEST_SUITE_P(
    Files, ExportedModel,
    ::testing::Values(ModelCase{"X/Testwuson.X", 30.0, 39, 30},
                      ModelCase{"X/anim_test.x", std::nullopt, 4, 25},
                      ModelCase{"FBX/huesitos.fbx", std::nullopt, 12, 40},
                      ModelCase{"SMD/WusonSMD.smd", std::nullopt, 1, 1},
                      ModelCase{"MDL/MDL (HL1)/man.mdl", std::nullopt, 8, 2},
                      ModelCase{"FBX/animation_with_skeleton.fbx", std::nullopt, 17, 21},
                      ModelCase{"glTF2/simple_skin/simple_skin.gltf", 10.0, 2, 56},
                      ModelCase{"BVH/01_01.bvh", 10.0, 38, 231},
                      ModelCase{"Collada/anims_with_full_rotations_between_keys.DAE", 10.0, 128,
                                121}));

// The importers' made-up roots and the scene nodes above a skeleton are no
// joints: each file's root joints are the first nodes its author made.
struct RootJointsCase {
  const char* file;
  std::vector<std::string> roots;
};

void PrintTo(const RootJointsCase& c, std::ostream* os) { *os << c.file; }

class RootJoints : public ::testing::TestWithParam<RootJointsCase> {};

TEST_P(RootJoints, AreTheSourcesOwnNodes) {
  Exported out;
  ASSERT_NO_FATAL_FAILURE(ExportThroughPlugin(GetParam().file, {}, out));
  std::vector<std::string> roots;
  for (const iqe_reader::Joint& joint : out.document.joints) {
    if (joint.parent < 0) roots.push_back(joint.name);
  }
  EXPECT_EQ(roots, GetParam().roots);
}

INSTANTIATE_TEST_SUITE_P(Files, RootJoints,
                         ::testing::Values(RootJointsCase{"MD5/SimpleCube.md5mesh", {"origin"}},
                                           RootJointsCase{"X/Testwuson.X", {"Wuson", "Root"}},
                                           RootJointsCase{"FBX/huesitos.fbx", {"Armature"}},
                                           RootJointsCase{"SMD/WusonSMD.smd", {"root"}},
                                           RootJointsCase{"MDL/MDL (HL1)/man.mdl", {"Root"}},
                                           RootJointsCase{"glTF2/simple_skin/simple_skin.gltf",
                                                          {"nodes[1]"}}));

// Poses -----------------------------------------------------------------------

struct PoseCase {
  const char* file;
  std::optional<double> fps;
  // Has to fit `ticks`: frame 7 at 30 fps is 7/30 of a second, and at 4800 ticks a second that is
  // tick 1120.
  size_t frame;
  double ticks;  // the frame's time, where every channel has a key
};

void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.file << " frame " << c.frame; }

class ExportedPoses : public ::testing::TestWithParam<PoseCase> {};

// With the joints' scale kept: the poses are Assimp's node transforms.
TEST_P(ExportedPoses, FramePosesComposeToAssimpsNodeTransforms) {
  Exported out;
  model_import::ImportOptions options = AtFps(GetParam().fps);
  options.keepJointScale = true;
  ASSERT_NO_FATAL_FAILURE(ExportThroughPlugin(GetParam().file, options, out));
  model_import::SceneFile file;
  std::string error;
  ASSERT_TRUE(file.Read(ModelPath(GetParam().file), error)) << error;
  const aiScene& scene = file.scene();
  const iqe_reader::Document& document = out.document;
  for (size_t j = 0; j < document.joints.size(); ++j) ASSERT_LT(document.joints[j].parent, int(j));

  ASSERT_LT(GetParam().frame, document.frames.size());
  const std::vector<Matrix43> posed =
      iqe_reader::ComposeDownHierarchy(document, document.frames[GetParam().frame]);
  const aiAnimation& animation = *scene.mAnimations[0];
  for (size_t j = 0; j < document.joints.size(); ++j) {
    const aiNode* node = NodeNamed(scene, document.joints[j].name);
    ExpectNear(posed[j], GlobalAtKeyTime(node, animation, GetParam().ticks),
               "frame pose of " + document.joints[j].name);
  }
}

// At 30 fps a Wuson frame falls on every 160-tick key; the FBX files key
// every channel at their first and last tick.
INSTANTIATE_TEST_SUITE_P(Files, ExportedPoses,
                         ::testing::Values(PoseCase{"X/Testwuson.X", 30.0, 7, 1120.0},
                                           PoseCase{"FBX/huesitos.fbx", std::nullopt, 39, 39.0},
                                           PoseCase{"FBX/animation_with_skeleton.fbx", std::nullopt,
                                                    20, 20.0}));

// The FBX files hang their skeleton below "Armature" at scale 100, which the
// Cube 2 engines cannot read: folded, every joint has axes of unit length in
// its base pose and every frame, and sits where Assimp puts its node.
TEST(JointScale, AConstantUniformScaleIsFoldedIntoTheTranslationsBelow) {
  for (const PoseCase& c : {PoseCase{"FBX/huesitos.fbx", std::nullopt, 39, 39.0},
                            PoseCase{"FBX/animation_with_skeleton.fbx", std::nullopt, 20, 20.0}}) {
    SCOPED_TRACE(c.file);
    Exported out;
    ASSERT_NO_FATAL_FAILURE(ExportThroughPlugin(c.file, AtFps(c.fps), out));
    model_import::SceneFile file;
    std::string error;
    ASSERT_TRUE(file.Read(ModelPath(c.file), error)) << error;
    const iqe_reader::Document& document = out.document;
    std::vector<std::vector<Matrix43>> poses = document.frames;
    poses.push_back(iqe_reader::BasePoses(document));
    for (const std::vector<Matrix43>& pose : poses) {
      for (size_t j = 0; j < pose.size(); ++j) {
        for (int axis = 0; axis < 3; ++axis) {
          const float* a = &pose[j].m[axis * 3];
          EXPECT_NEAR(std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]), 1.0f, 1e-4)
              << document.joints[j].name;
        }
      }
    }
    const std::vector<Matrix43> posed =
        iqe_reader::ComposeDownHierarchy(document, document.frames[c.frame]);
    for (size_t j = 0; j < document.joints.size(); ++j) {
      const aiMatrix4x4 truth = GlobalAtKeyTime(NodeNamed(file.scene(), document.joints[j].name),
                                                *file.scene().mAnimations[0], c.ticks);
      const float origin[3] = {truth.a4, truth.b4, truth.c4};
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(posed[j].m[9 + i], origin[i], 2e-3 + 1e-4 * std::abs(origin[i]))
            << document.joints[j].name;
      }
    }
  }
}

// Between keys ------------------------------------------------------------------

float AngleBetween(const aiQuaternion& a, const aiQuaternion& b) {
  // A quaternion and its negative are the same rotation, so the sign of the product is dropped.
  // What remains is the cosine of half the angle: 0.7071 stands for a quarter turn. Both must have
  // unit length.
  const float dot = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  // Rounding can lift the product of two equal rotations just above 1, where acos gives no number.
  return 2 * std::acos(std::min(1.0f, dot));
}

aiQuaternion RotationOf(const Matrix43& pose) {
  // The constructor takes its values row by row while the pose stores columns, hence the steps of
  // three. The pose must be free of scaling for the quaternion to be right.
  const aiMatrix3x3 rotation(pose.m[0], pose.m[3], pose.m[6], pose.m[1], pose.m[4], pose.m[7],
                             pose.m[2], pose.m[5], pose.m[8]);
  return aiQuaternion(rotation);
}

// simple_skin turns one joint through keys 500 ticks apart; at 4 fps the
// frame at 250 ticks lies halfway, so its rotation is as far from either key.
TEST(BetweenKeys, RotationsTurnAtAnEvenRateBetweenKeys) {
  Exported out;
  ASSERT_NO_FATAL_FAILURE(
      ExportThroughPlugin("glTF2/simple_skin/simple_skin.gltf", AtFps(4.0), out));
  model_import::SceneFile file;
  std::string error;
  ASSERT_TRUE(file.Read(ModelPath("glTF2/simple_skin/simple_skin.gltf"), error)) << error;
  const aiNodeAnim& channel = *file.scene().mAnimations[0]->mChannels[0];
  // These two checks pin down what the test assumes of the file: the animated joint, and a second
  // key at tick 500.
  ASSERT_EQ(std::string(channel.mNodeName.C_Str()), "nodes[2]");
  ASSERT_EQ(channel.mRotationKeys[1].mTime, 500.0);
  const auto joint = std::find_if(out.document.joints.begin(), out.document.joints.end(),
                                  [](const iqe_reader::Joint& j) { return j.name == "nodes[2]"; }) -
                     out.document.joints.begin();
  // When the joint is not found, the difference of iterators equals the list's size, and this
  // check stops the test before it is used as an index.
  ASSERT_LT(static_cast<size_t>(joint), out.document.joints.size());

  // The file's keys are a little off unit length.
  const aiQuaternion first = aiQuaternion(channel.mRotationKeys[0].mValue).Normalize();
  const aiQuaternion second = aiQuaternion(channel.mRotationKeys[1].mValue).Normalize();
  const aiQuaternion halfway = RotationOf(out.document.frames[1][joint]);
  const float span = AngleBetween(first, second);
  // With two nearly equal keys the comparisons below would pass whatever lay between them.
  ASSERT_GT(span, 0.1f);
  // Half the span to either side adds up to the whole, so the rotation lies on the short way
  // between the keys and in its middle.
  EXPECT_NEAR(AngleBetween(first, halfway), span / 2, 1e-3);
  EXPECT_NEAR(AngleBetween(halfway, second), span / 2, 1e-3);
  // Frame 2 is at tick 500, on the second key itself, so it has turned by the full span.
  EXPECT_NEAR(AngleBetween(first, RotationOf(out.document.frames[2][joint])), span, 1e-3);
}

// Choosing the animation ----------------------------------------------------------

TEST(ChosenAnimation, ByNameByIndexOrNone) {
  struct Case {
    // A name or an index written as text; empty leaves the choice to the import.
    std::optional<std::string> animation;
    bool noAnimation;
    size_t frames;  // 0: no animation section
  };
  // Wuson_Run is 4640 ticks, Wuson_Walk 17280, Wuson_Bind 0, at 4800 ticks/s.
  for (const Case& c : {Case{std::nullopt, false, 30}, Case{std::string("1"), false, 109},
                        Case{std::string("Wuson_Bind"), false, 1}, Case{std::nullopt, true, 0}}) {
    model_import::ImportOptions options = AtFps(30.0);
    options.animation = c.animation;
    options.noAnimation = c.noAnimation;
    Exported out;
    ASSERT_NO_FATAL_FAILURE(ExportThroughPlugin("X/Testwuson.X", options, out));
    EXPECT_EQ(out.document.animated, c.frames > 0) << c.animation.value_or("default");
    // Wuson_Walk lasts 17280 / 4800 = 3.6 seconds, which at 30 fps gives 108 steps and 109 frames.
    // Wuson_Bind has no length and keeps the single frame at time zero.
    EXPECT_EQ(out.document.frames.size(), c.frames) << c.animation.value_or("default");
  }
}

TEST(ChosenAnimation, AnUnknownAnimationIsAnError) {
  for (const char* name : {"Wuson_Jump", "3", "-1"}) {
    model_import::ImportOptions options;
    options.animation = name;
    model_import::ImportedModel imported;
    std::string error;
    EXPECT_FALSE(
        model_import::ImportModelFile(ModelPath("X/Testwuson.X"), options, imported, error));
    EXPECT_EQ(error,
              "no animation \"" + std::string(name) + "\" in " + ModelPath("X/Testwuson.X") +
                  "; its 3 animations: \"Wuson_Run\", \"Wuson_Walk\", \"Wuson_Bind\"; --anim "
                  "takes a name or an index from 0 to 2");
    EXPECT_EQ(imported.failure, model_import::ImportFailure::kNoSuchAnimation);
  }
}

}  // namespace
