// Models past the limits of IQE's readers are written whole, with a warning
// that says which limit they pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/gltf_writer.h"
#include "tools/import/model_import.h"

namespace {

// A mesh of `vertices` distinct vertices (whole triangles, no index list)
// and `movers` nodes that each slide along X over one second.
std::string ModelPastTheLimits(size_t vertices, size_t movers) {
  // The vertex count has to be a multiple of three, since without an index list each run of three
  // corners is one triangle.
  gltf_writer::Builder data;
  std::vector<float> corners;
  for (size_t v = 0; v < vertices; ++v) {
    // X and Y are the remainder and quotient of v by 256, so no two vertices share a position and
    // none can be merged: vertex 65537 lands at (1, 256, 2).
    corners.insert(corners.end(), {float(v % 256), float(v / 256), float(v % 3)});
  }
  const int positions =
      data.Floats(corners, "VEC3", vertices,
                  R"("min": [0, 0, 0], "max": [255, )" + std::to_string(vertices / 256) + ", 2]");
  // Every mover shares these two accessors, so more movers add JSON but no buffer data.
  const int times = data.Floats({0, 1}, "SCALAR", 2, R"("min": [0], "max": [1])");
  const int moves = data.Floats({0, 0, 0, 1, 0, 0}, "VEC3", 2);
  // The mesh takes node 0, which lets mover n be node n, driven by sampler n - 1.
  std::string nodes = R"({"name": "big", "mesh": 0})";
  std::string sceneNodes = "0";
  std::string channels, samplers;
  for (size_t n = 1; n <= movers; ++n) {
    nodes += R"(, {"name": "mover)" + std::to_string(n) + R"("})";
    sceneNodes += ", " + std::to_string(n);
    // The comma operator puts both separators under the one condition, so neither list starts with
    // a comma.
    if (n > 1) channels += ", ", samplers += ", ";
    channels += R"({"sampler": )" + std::to_string(n - 1) + R"(, "target": {"node": )" +
                std::to_string(n) + R"(, "path": "translation"}})";
    samplers +=
        R"({"input": )" + std::to_string(times) + R"(, "output": )" + std::to_string(moves) + "}";
  }
  return data.File(
      R"("scene": 0, "scenes": [{"nodes": [)" + sceneNodes + R"(]}], "nodes": [)" + nodes +
      R"(], "meshes": [{"name": "big", "primitives": [{"attributes": {"POSITION": )" +
      std::to_string(positions) + R"(}}]}], "animations": [{"name": "slide", "channels": [)" +
      channels + R"(], "samplers": [)" + samplers + "]}]");
}

model_import::ImportedModel Import(const std::string& gltf) {
  const gltf_writer::TempFile file("limits.gltf", gltf);
  model_import::ImportedModel imported;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value; after a failure the caller still gets the model as the importer left it.
  EXPECT_TRUE(model_import::ImportModelFile(file.path(), {}, imported, error)) << error;
  return imported;
}

// Compares whole strings, so a change in a warning's wording fails the tests too.
bool Warned(const model_import::ImportedModel& imported, const std::string& warning) {
  return std::find(imported.warnings.begin(), imported.warnings.end(), warning) !=
         imported.warnings.end();
}

TEST(ReaderLimits, MoreJointsThanByteIndicesAndMoreVerticesThanShortOnesAreWarnedAbout) {
  // 65538 is the first multiple of three above 65535, the most vertices that pass without a
  // warning.
  const model_import::ImportedModel past = Import(ModelPastTheLimits(65538, 256));
  ASSERT_EQ(past.model.meshes.size(), 1u);
  ASSERT_EQ(past.model.meshes[0].positions->size(), 65538u * 3);
  // The expected text is built from the real joint count, so the test holds whether or not the
  // importer makes joints besides the movers.
  const size_t joints = past.model.bones.size();
  ASSERT_GT(joints, 256u);
  EXPECT_TRUE(Warned(past, std::to_string(joints) +
                               " joints: IQM stores blend indices as bytes, so its readers address "
                               "only the first 256"));
  EXPECT_TRUE(Warned(past,
                     "mesh \"big\" has 65538 vertices; readers with 16-bit vertex numbers "
                     "take at most 65535"));
}

TEST(ReaderLimits, ModelsWithinTheLimitsGetNoWarning) {
  // The vertex count sits exactly on the limit, which is still allowed; 200 movers leave room
  // below 256 for other joints.
  const model_import::ImportedModel within = Import(ModelPastTheLimits(65535, 200));
  ASSERT_EQ(within.model.meshes.size(), 1u);
  ASSERT_EQ(within.model.meshes[0].positions->size(), 65535u * 3);
  ASSERT_GT(within.model.bones.size(), 200u);
  ASSERT_LE(within.model.bones.size(), 256u);
  // The whole list is compared, so any further warning fails. The frame rate one is expected
  // because the options ask for no rate.
  EXPECT_EQ(within.warnings,
            std::vector<std::string>{
                "animation \"slide\" gives no frame rate; it is sampled at 30 frames a second"});
}

}  // namespace
