// Models past the limits of IQE's readers are written whole, with a warning
// that says which limit they pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/import/model_import.h"

namespace {

namespace fs = std::filesystem;

std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t group = (uint32_t(bytes[i]) << 16) |
                           (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
    text += kDigits[(group >> 18) & 63];
    text += kDigits[(group >> 12) & 63];
    text += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return text;
}

void AppendFloat(std::vector<uint8_t>& bytes, float value) {
  uint8_t raw[4];
  std::memcpy(raw, &value, 4);
  bytes.insert(bytes.end(), raw, raw + 4);
}

// A mesh of `vertices` distinct vertices (whole triangles, no index list)
// and `movers` nodes that each slide along X over one second.
std::string ModelPastTheLimits(size_t vertices, size_t movers) {
  std::vector<uint8_t> buffer;
  for (size_t v = 0; v < vertices; ++v) {
    AppendFloat(buffer, float(v % 256));
    AppendFloat(buffer, float(v / 256));
    AppendFloat(buffer, float(v % 3));
  }
  const size_t timesAt = buffer.size();
  for (float t : {0.0f, 1.0f}) AppendFloat(buffer, t);
  const size_t movesAt = buffer.size();
  for (float x : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) AppendFloat(buffer, x);

  std::string nodes = R"({"name": "big", "mesh": 0})";
  std::string sceneNodes = "0";
  std::string channels, samplers;
  for (size_t n = 1; n <= movers; ++n) {
    nodes += R"(, {"name": "mover)" + std::to_string(n) + R"("})";
    sceneNodes += ", " + std::to_string(n);
    if (n > 1) channels += ", ", samplers += ", ";
    channels += R"({"sampler": )" + std::to_string(n - 1) + R"(, "target": {"node": )" +
                std::to_string(n) + R"(, "path": "translation"}})";
    samplers += R"({"input": 1, "output": 2})";
  }
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [)" + sceneNodes +
         R"(]}], "nodes": [)" + nodes +
         R"(], "meshes": [{"name": "big", "primitives": [{"attributes": {"POSITION": 0}}]}],
  "animations": [{"name": "slide", "channels": [)" +
         channels + R"(], "samplers": [)" + samplers + R"(]}],
  "buffers": [{"byteLength": )" +
         std::to_string(buffer.size()) + R"(, "uri": "data:application/octet-stream;base64,)" +
         Base64(buffer) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": )" +
         std::to_string(timesAt) + R"(},
                  {"buffer": 0, "byteOffset": )" +
         std::to_string(timesAt) + R"(, "byteLength": 8},
                  {"buffer": 0, "byteOffset": )" +
         std::to_string(movesAt) + R"(, "byteLength": 24}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" +
         std::to_string(vertices) + R"(, "type": "VEC3", "min": [0, 0, 0], "max": [255, )" +
         std::to_string(vertices / 256) + R"(, 2]},
                {"bufferView": 1, "componentType": 5126, "count": 2, "type": "SCALAR",
                 "min": [0], "max": [1]},
                {"bufferView": 2, "componentType": 5126, "count": 2, "type": "VEC3"}]})";
}

model_import::ImportedModel Import(const std::string& gltf) {
  const fs::path file =
      fs::path(::testing::TempDir()) / ("kestrove_limits_" + std::to_string(::getpid()) + ".gltf");
  std::ofstream(file) << gltf;
  model_import::ImportedModel imported;
  std::string error;
  EXPECT_TRUE(model_import::ImportModelFile(file.string(), {}, imported, error)) << error;
  fs::remove(file);
  return imported;
}

bool Warned(const model_import::ImportedModel& imported, const std::string& warning) {
  return std::find(imported.warnings.begin(), imported.warnings.end(), warning) !=
         imported.warnings.end();
}

TEST(ReaderLimits, MoreJointsThanByteIndicesAndMoreVerticesThanShortOnesAreWarnedAbout) {
  const model_import::ImportedModel past = Import(ModelPastTheLimits(65538, 256));
  ASSERT_EQ(past.model.meshes.size(), 1u);
  ASSERT_EQ(past.model.meshes[0].positions->size(), 65538u * 3);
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
  const model_import::ImportedModel within = Import(ModelPastTheLimits(65535, 200));
  ASSERT_EQ(within.model.meshes.size(), 1u);
  ASSERT_EQ(within.model.meshes[0].positions->size(), 65535u * 3);
  ASSERT_GT(within.model.bones.size(), 200u);
  ASSERT_LE(within.model.bones.size(), 256u);
  EXPECT_EQ(within.warnings,
            std::vector<std::string>{
                "animation \"slide\" gives no frame rate; it is sampled at 30 frames a second"});
}

}  // namespace
