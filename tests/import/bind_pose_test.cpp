// A bone's base pose is where the meshes' offset matrices bind it; where two
// meshes bind it in different places, the first mesh's is taken and said.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/import/gltf_writer.h"
#include "tools/import/model_import.h"

namespace {

std::vector<float> Translation(float x, float y, float z) {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};  // column by column
}

// A bone resting at (0, 1, 0), and two one-triangle meshes held wholly by it,
// whose skins bind it at `bindA` and `bindB` (heights above the origin).
std::string TwoSkinsOfOneBone(float bindA, float bindB) {
  gltf_writer::Builder data;
  const int positions =
      data.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3, R"("min": [0, 0, 0], "max": [1, 1, 0])");
  const int joints = data.Shorts({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "VEC4", 3);
  const int weights = data.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 3);
  const int inverseA = data.Floats(Translation(0, -bindA, 0), "MAT4", 1);
  const int inverseB = data.Floats(Translation(0, -bindB, 0), "MAT4", 1);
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
    float bindA, bindB;
    std::vector<std::string> warnings;
  };
  const std::string disagree =
      "meshes \"A\" and \"B\" bind bone \"bone\" in different places; the first mesh's is taken";
  for (const Case& c : {Case{1, 1, {}}, Case{3, 3, {}}, Case{3, 2, {disagree}}}) {
    const gltf_writer::TempFile file("two_skins.gltf", TwoSkinsOfOneBone(c.bindA, c.bindB));
    model_import::ImportedModel imported;
    std::string error;
    ASSERT_TRUE(model_import::ImportModelFile(file.path(), {}, imported, error)) << error;
    EXPECT_EQ(imported.warnings, c.warnings) << c.bindA << " " << c.bindB;
    const hostsim::BoneDesc* bone = nullptr;
    for (const hostsim::BoneDesc& b : imported.model.bones) {
      if (b.name == "bone") bone = &b;
    }
    ASSERT_NE(bone, nullptr);
    // Bound at A's height whatever its rest place, and the vertices with it.
    EXPECT_FLOAT_EQ(bone->absolute.m[10], c.bindA) << c.bindA << " " << c.bindB;
    EXPECT_FLOAT_EQ(bone->absolute.m[9], 0);
    EXPECT_FLOAT_EQ(bone->absolute.m[11], 0);
  }
}

}  // namespace
