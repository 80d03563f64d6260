// The exported document, read the format's way and skinned as the format
// defines it (skin matrix = absolute pose x inverse absolute base pose), lands
// every vertex and joint where Assimp's own skinning of the source puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "tests/import/plugin_export.h"
#include "tests/support/animated_models.h"
#include "tools/import/assimp_skinning.h"
#include "tools/import/scene.h"

namespace {

using import_test::Exported;
using import_test::ModelPath;

aiVector3D Apply(const Matrix43& m, const std::array<float, 3>& p) {
  return aiVector3D(m.m[0] * p[0] + m.m[3] * p[1] + m.m[6] * p[2] + m.m[9],
                    m.m[1] * p[0] + m.m[4] * p[1] + m.m[7] * p[2] + m.m[10],
                    m.m[2] * p[0] + m.m[5] * p[1] + m.m[8] * p[2] + m.m[11]);
}

aiVector3D Origin(const Matrix43& m) { return aiVector3D(m.m[9], m.m[10], m.m[11]); }

aiVector3D Origin(const aiMatrix4x4& m) { return aiVector3D(m.a4, m.b4, m.c4); }

// Where the document puts each vertex in one frame (or, without frames, in
// its base pose).
std::vector<std::vector<aiVector3D>> SkinnedDocument(const iqe_reader::Document& document,
                                                     const std::vector<Matrix43>& posed) {
  const std::vector<Matrix43> base =
      iqe_reader::ComposeDownHierarchy(document, iqe_reader::BasePoses(document));
  std::vector<Matrix43> skin;
  for (size_t j = 0; j < base.size(); ++j) {
    skin.push_back(host_model::MultiplyAffine(posed[j], host_model::InvertAffine(base[j])));
  }
  std::vector<std::vector<aiVector3D>> meshes;
  for (const iqe_reader::Mesh& mesh : document.meshes) {
    std::vector<aiVector3D> vertices;
    for (const iqe_reader::Vertex& vertex : mesh.vertices) {
      aiVector3D sum(0, 0, 0);
      for (int slot = 0; slot < 4; ++slot) {
        if (vertex.weights[slot] == 0) continue;
        sum += Apply(skin.at(vertex.bones[slot]), vertex.position) * vertex.weights[slot];
      }
      vertices.push_back(sum);
    }
    meshes.push_back(std::move(vertices));
  }
  return meshes;
}

struct Box {
  aiVector3D low{1e30f, 1e30f, 1e30f};
  aiVector3D high{-1e30f, -1e30f, -1e30f};
  void Add(const aiVector3D& p) {
    low = aiVector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = aiVector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  float Diagonal() const { return (high - low).Length(); }
};

struct SkinCase {
  const char* file;
  std::optional<std::string> animation;  // default the first
  double fps;
  bool zUp = false;
  float scale = 1;
};

void PrintTo(const SkinCase& c, std::ostream* os) {
  *os << c.file << " " << c.animation.value_or("first") << " at " << c.fps << " fps";
  if (c.zUp || c.scale != 1) *os << ", Z up, scale " << c.scale;
}

// The change of axes the case asks for, written out: a quarter turn about X
// takes +Y to +Z.
aiVector3D InTargetAxes(const SkinCase& c, const aiVector3D& p) {
  const aiVector3D turned = c.zUp ? aiVector3D(p.x, -p.z, p.y) : p;
  return turned * c.scale;
}

// Exports `path` as the case asks and compares the first, middle and last
// frame with Assimp's skinning; the worst distance, as a share of the
// bounding-box diagonal, goes to `worstShare`.
void CheckSkinning(const std::string& path, const SkinCase& c, double& worstShare) {
  worstShare = 0;
  model_import::ImportOptions options = import_test::AtFps(c.fps);
  options.animation = c.animation;
  options.zUp = c.zUp;
  options.scale = c.scale;
  Exported out;
  ASSERT_NO_FATAL_FAILURE(import_test::ExportFileThroughPlugin(path, options, out));
  model_import::SceneFile file;
  std::string error;
  ASSERT_TRUE(file.Read(path, error)) << error;
  const aiScene& scene = file.scene();
  const iqe_reader::Document& document = out.document;
  std::vector<std::string> warnings;
  const model_import::Skeleton skeleton =
      model_import::BuildSkeleton(scene, model_import::NodeIndex(scene), warnings);
  for (size_t j = 0; j < document.joints.size(); ++j) ASSERT_LT(document.joints[j].parent, int(j));

  const aiAnimation* animation = nullptr;
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    if (c.animation ? *c.animation == scene.mAnimations[a]->mName.C_Str() : a == 0) {
      animation = scene.mAnimations[a];
      break;
    }
  }
  ASSERT_NE(animation, nullptr);
  const double tickRate = animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 30.0;
  const double end = model_import::EndTicks(*animation);
  // The last frame holds the last key; a key a hair past a frame (float32
  // rounding) ends on that frame.
  ASSERT_EQ(document.frames.size(), size_t(std::ceil(end / tickRate * c.fps - 1e-4)) + 1);

  const size_t last = document.frames.size() - 1;
  for (const size_t frame : {size_t(0), last / 2, last}) {
    const double ticks = std::min(frame * tickRate / c.fps, end);
    const model_import::PosedScene posed(scene, animation, ticks);
    const std::vector<std::vector<aiVector3D>> truth = model_import::SkinnedMeshes(scene, posed);
    const std::vector<Matrix43> absolute =
        iqe_reader::ComposeDownHierarchy(document, document.frames[frame]);
    const std::vector<std::vector<aiVector3D>> skinned = SkinnedDocument(document, absolute);

    // Joints: where the document's frame puts each joint's origin.
    std::vector<aiVector3D> jointTruth;
    Box box;
    for (size_t j = 0; j < document.joints.size(); ++j) {
      const iqe_reader::Joint& joint = document.joints[j];
      const aiNode* node = scene.mRootNode->FindNode(joint.name.c_str());
      if (node == nullptr && joint.name == "joint" + std::to_string(j)) {
        node = skeleton.nodes[j];  // a node without a name
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->mName.length, 0u) << joint.name;
      }
      if (node == nullptr && out.imported.addedRootJoint) {
        jointTruth.push_back(aiVector3D(0, 0, 0));  // the joint the tool adds, at the origin
      } else {
        ASSERT_NE(node, nullptr) << joint.name;
        jointTruth.push_back(InTargetAxes(c, Origin(posed.Global(node))));
      }
      box.Add(jointTruth.back());
    }
    ASSERT_EQ(skinned.size(), truth.size());
    for (size_t m = 0; m < truth.size(); ++m) {
      ASSERT_EQ(skinned[m].size(), truth[m].size()) << "mesh " << m;
      for (const aiVector3D& p : truth[m]) box.Add(InTargetAxes(c, p));
    }
    ASSERT_GT(box.Diagonal(), 0);

    float worst = 0;
    std::string where;
    for (size_t j = 0; j < document.joints.size(); ++j) {
      const float off = (Origin(absolute[j]) - jointTruth[j]).Length();
      if (off > worst) worst = off, where = "joint " + document.joints[j].name;
    }
    for (size_t m = 0; m < truth.size(); ++m) {
      for (size_t v = 0; v < truth[m].size(); ++v) {
        const float off = (skinned[m][v] - InTargetAxes(c, truth[m][v])).Length();
        if (off > worst) {
          worst = off, where = "mesh " + std::to_string(m) + " vertex " + std::to_string(v);
        }
      }
    }
    const double share = worst / box.Diagonal();
    worstShare = std::max(worstShare, share);
    EXPECT_LE(share, 1e-4) << "frame " << frame << " at tick " << ticks << ": " << where
                           << " is off by " << share << " of the bounding-box diagonal";
  }
}

class Skinning : public ::testing::TestWithParam<SkinCase> {};

TEST_P(Skinning, FirstMiddleAndLastFrameSkinToAssimpsSkinning) {
  double worstShare = 0;
  CheckSkinning(ModelPath(GetParam().file), GetParam(), worstShare);
}

// X, FBX, glTF, Collada, SMD, BVH, HL1 MDL, ASE and LWS; rates chosen to fall
// between keys as well as on them.
INSTANTIATE_TEST_SUITE_P(
    Files, Skinning,
    ::testing::Values(SkinCase{"X/Testwuson.X", std::string("Wuson_Walk"), 30},
                      SkinCase{"X/BCN_Epileptic.X", std::nullopt, 30},
                      SkinCase{"X/anim_test.x", std::nullopt, 24},
                      SkinCase{"FBX/animation_with_skeleton.fbx", std::nullopt, 30},
                      SkinCase{"FBX/huesitos.fbx", std::nullopt, 25},
                      SkinCase{"glTF2/simple_skin/simple_skin.gltf", std::nullopt, 10},
                      SkinCase{"Collada/box_nested_animation.dae", std::nullopt, 30},
                      SkinCase{"Collada/anims_with_full_rotations_between_keys.DAE", std::nullopt,
                               10},
                      SkinCase{"SMD/WusonSMD.smd", std::nullopt, 25},
                      SkinCase{"BVH/01_01.bvh", std::nullopt, 10},
                      SkinCase{"MDL/MDL (HL1)/man.mdl", std::string("walk"), 30},
                      SkinCase{"ASE/anim2.ASE", std::nullopt, 30},
                      SkinCase{"LWS/move_xz_spline.lws", std::nullopt, 30},
                      SkinCase{"X/Testwuson.X", std::string("Wuson_Run"), 24, true, 2.5f}));

// Every file of the test models that Assimp reads with an animation, at 30
// frames a second; the shares are printed so that a run shows how close
// each comes.
TEST(EveryAnimatedTestModel, SkinsToAssimpsSkinning) {
  const test_support::AnimatedModels models =
      test_support::ListAnimatedModels(KESTROVE_TEST_MODELS);
  for (const std::string& file : models.neverEnding) {
    std::printf("%-90s not read: Assimp's Terragen loader never ends in a 32-bit build\n",
                file.c_str());
  }
  for (const std::string& file : models.files) {
    const std::string path = ModelPath(file);
    SCOPED_TRACE(path);
    double worstShare = 0;
    CheckSkinning(path, SkinCase{"", std::nullopt, 30}, worstShare);
    std::printf("%-90s %.3g\n", file.c_str(), worstShare);
  }
  EXPECT_GT(models.files.size(), 0u);
}

}  // namespace
