// Faces reach the document clockwise seen from the side their normals face,
// the way IQE's readers take front faces, mirrored nodes included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "tests/import/iqe_reader.h"
#include "tests/import/plugin_export.h"

namespace {

namespace fs = std::filesystem;

using Vec = std::array<float, 3>;

Vec Minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Winding {
  size_t clockwise = 0;         // the face's turn points away from its normals
  size_t counterClockwise = 0;  // it points along them
};

// Seen from where the vertex normals point, a clockwise face's
// (b - a) x (c - a) points away from the viewer.
Winding WindingOf(const iqe::Mesh& mesh) {
  Winding winding;
  for (const std::array<int32_t, 3>& triangle : mesh.triangles) {
    const iqe::Vertex& a = mesh.vertices.at(triangle[0]);
    const iqe::Vertex& b = mesh.vertices.at(triangle[1]);
    const iqe::Vertex& c = mesh.vertices.at(triangle[2]);
    const Vec turn = Cross(Minus(b.position, a.position), Minus(c.position, a.position));
    const Vec normal = {a.normal[0] + b.normal[0] + c.normal[0],
                        a.normal[1] + b.normal[1] + c.normal[1],
                        a.normal[2] + b.normal[2] + c.normal[2]};
    const float facing = Dot(turn, normal);
    if (facing < 0) ++winding.clockwise;
    if (facing > 0) ++winding.counterClockwise;
  }
  return winding;
}

TEST(Winding, ARealModelsFacesAreClockwiseAgainstTheirNormals) {
  import_test::Exported out;
  model_import::ImportOptions options;
  options.noAnimation = true;
  ASSERT_NO_FATAL_FAILURE(import_test::ExportThroughPlugin("X/Testwuson.X", options, out));
  ASSERT_EQ(out.document.meshes.size(), 1u);
  const Winding winding = WindingOf(out.document.meshes[0]);
  // Smoothed normals can lean past a face on a sharp crease; the face
  // turns the right way nearly everywhere.
  EXPECT_GT(winding.clockwise, 3700u);
  EXPECT_LT(winding.counterClockwise, 10u);
}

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

template <typename T>
void Append(std::vector<uint8_t>& bytes, std::initializer_list<T> values) {
  for (const T value : values) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
  }
}

// One triangle, counter-clockwise seen from +Z with its normals along +Z (as
// glTF, like Assimp, takes front faces), placed twice: once as it is, once
// mirrored in X.
std::string MirroredTriangleGltf() {
  std::vector<uint8_t> buffer;
  Append<float>(buffer, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  Append<float>(buffer, {0, 0, 1, 0, 0, 1, 0, 0, 1});
  Append<uint16_t>(buffer, {0, 1, 2});
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
  "nodes": [{"name": "plain", "mesh": 0, "translation": [3, 0, 0]},
            {"name": "mirrored", "mesh": 0, "scale": [-1, 1, 1]}],
  "meshes": [{"name": "triangle",
              "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2}]}],
  "buffers": [{"byteLength": )" +
         std::to_string(buffer.size()) + R"(, "uri": "data:application/octet-stream;base64,)" +
         Base64(buffer) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 72, "byteLength": 6}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                 "min": [0, 0, 0], "max": [1, 1, 0]},
                {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
                {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}]})";
}

TEST(Winding, AMirroredNodesFacesStayClockwise) {
  const fs::path file = fs::path(::testing::TempDir()) /
                        ("kestrove_mirrored_" + std::to_string(::getpid()) + ".gltf");
  std::ofstream(file) << MirroredTriangleGltf();
  model_import::ImportedModel imported;
  std::string error;
  const bool read = model_import::ImportModelFile(file.string(), {}, imported, error);
  fs::remove(file);
  ASSERT_TRUE(read) << error;
  hostsim::Host host;
  ASSERT_TRUE(host.Load(KESTROVE_PLUGIN_PATH, error)) << error;
  hostsim::MemorySink sink;
  ASSERT_TRUE(host.ExportModel(".iqe", imported.model, nullptr, sink));
  iqe::Document document;
  ASSERT_TRUE(iqe::Parse(sink.text, document, error)) << error;

  ASSERT_EQ(document.meshes.size(), 2u);
  for (const iqe::Mesh& mesh : document.meshes) ASSERT_EQ(mesh.triangles.size(), 1u);
  // The mirrored copy really is mirrored: its second corner went to -X.
  EXPECT_FLOAT_EQ(document.meshes[0].vertices[1].position[0], 4.0f);
  EXPECT_FLOAT_EQ(document.meshes[1].vertices[1].position[0], -1.0f);
  for (const iqe::Mesh& mesh : document.meshes) {
    const Winding winding = WindingOf(mesh);
    EXPECT_EQ(winding.clockwise, 1u);
    EXPECT_EQ(winding.counterClockwise, 0u);
  }
}

}  // namespace
