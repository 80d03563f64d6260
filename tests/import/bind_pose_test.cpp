// A bone's base pose is where the meshes' offset matrices bind it; where two
// meshes bind it in different places, the first mesh's is taken and said.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gltf_writer.h"
#include "tools/import/model_import.h"

namespace {

std::vector<float> Translation(float x, float y, float z) {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};  // column by column
}

// A bone resting at (0, 1, 0), and two one-triangle meshes held wholly by it,
// whose skins bind it with these inverse bind matrices.
std::string TwoSkinsOfOneBone(const std::vector<float>& inverseBindA,
                              const std::vector<float>& inverseBindB) {
  gltf_writer::Builder data;
  const int positions =
      data.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3, R"("min": [0, 0, 0], "max": [1, 1, 0])");
  const int joints = data.Shorts({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "VEC4", 3);
  const int weights = data.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 3);
  const int inverseA = data.Floats(inverseBindA, "MAT4", 1);
  const int inverseB = data.Floats(inverseBindB, "MAT4", 1);
  const std::string primitive = R"({"attributes": {"POSITION": )" + std::to_string(positions) +
                                R"(, "JOINTS_0": )" + std::to_string(joints) +
                                R"(, "WEIGHTS_0": )" + std::to_string(weights) + "}}";
  return data.File(R"("scene": 0, "scenes": [{"nodes": [0, 1, 2]}],
    "nodes": [{"name": "bone", "translation": [0, 1, 0]},
              {"name": "skinA", "mesh": 0, "skin": 0}, {"name": "skinB", "mesh": 1, "skin": 1}],
    "meshes": [{"name": "A", "primitives": [)" +
                   primitive + R"(]}, {"name": "B", "primitives": [)" + primitive + R"(]}],
    "skins": [{"joints": [0], "inverseBindMatrices": )" +
                   std::to_string(inverseA) + R"(}, {"joints": [0], "inverseBindMatrices": )" +
                   std::to_string(inverseB) + "}]");
}

TEST(BindPose, TakenFromTheFirstMeshThatNamesTheBone) {
  struct Case {
    std::vector<float> inverseBindA, inverseBindB;
    float height;  // where the bone is bound
    std::vector<std::string> warnings;
  };
  const std::string disagree =
      "meshes \"A\" and \"B\" bind bone \"bone\" in different places; the first mesh's is taken";
  const std::string singular =
      "bone \"bone\" of mesh \"A\" has an offset matrix without an inverse; it is ignored";
  const std::vector<float> flat = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (const Case& c : {Case{Translation(0, -1, 0), Translation(0, -1, 0), 1, {}},
                        Case{Translation(0, -3, 0), Translation(0, -3, 0), 3, {}},
                        Case{Translation(0, -3, 0), Translation(0, -2, 0), 3, {disagree}},
                        Case{flat, Translation(0, -2, 0), 2, {singular}}}) {
    const gltf_writer::TempFile file("two_skins.gltf",
                                     TwoSkinsOfOneBone(c.inverseBindA, c.inverseBindB));
    model_import::ImportedModel imported;
    std::string error;
    ASSERT_TRUE(model_import::ImportModelFile(file.path(), {}, imported, error)) << error;
    EXPECT_EQ(imported.warnings, c.warnings) << c.height;
    const host_model::BoneDesc* bone = nullptr;
    for (const host_model::BoneDesc& b : imported.model.bones) {
      if (b.name == "bone") bone = &b;
    }
    ASSERT_NE(bone, nullptr);
    // Bound where the first usable skin says, whatever its rest place.
    EXPECT_FLOAT_EQ(bone->absolute.m[10], c.height);
    EXPECT_FLOAT_EQ(bone->absolute.m[9], 0);
    EXPECT_FLOAT_EQ(bone->absolute.m[11], 0);
    EXPECT_FLOAT_EQ(bone->absolute.m[4], 1);
  }
}

}  // namespace
