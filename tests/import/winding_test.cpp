// Faces reach the document clockwise seen from the side their normals face,
// the way IQE's readers take front faces, mirrored nodes included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/host.h"
#include "tests/support/gltf_writer.h"
#include "tests/import/plugin_export.h"
#include "tests/support/iqe_reader.h"

namespace {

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
Winding WindingOf(const iqe_reader::Mesh& mesh) {
  Winding winding;
  for (const std::array<int32_t, 3>& triangle : mesh.triangles) {
    const iqe_reader::Vertex& a = mesh.vertices.at(triangle[0]);
    const iqe_reader::Vertex& b = mesh.vertices.at(triangle[1]);
    const iqe_reader::Vertex& c = mesh.vertices.at(triangle[2]);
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

// One triangle, counter-clockwise seen from +Z with its normals along +Z (as
// glTF, like Assimp, takes front faces), placed twice: once as it is, once
// mirrored in X.
std::string MirroredTriangleGltf() {
  gltf_writer::Builder data;
  const int positions =
      data.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3, R"("min": [0, 0, 0], "max": [1, 1, 0])");
  const int normals = data.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
  const int indices = data.Shorts({0, 1, 2}, "SCALAR", 3);
  return data.File(R"("scene": 0, "scenes": [{"nodes": [0, 1]}],
    "nodes": [{"name": "plain", "mesh": 0, "translation": [3, 0, 0]},
              {"name": "mirrored", "mesh": 0, "scale": [-1, 1, 1]}],
    "meshes": [{"name": "triangle", "primitives": [{"attributes": {"POSITION": )" +
                   std::to_string(positions) + R"(, "NORMAL": )" + std::to_string(normals) +
                   R"(}, "indices": )" + std::to_string(indices) + "}]}]");
}

TEST(Winding, AMirroredNodesFacesStayClockwise) {
  const gltf_writer::TempFile file("mirrored.gltf", MirroredTriangleGltf());
  model_import::ImportedModel imported;
  std::string error;
  ASSERT_TRUE(model_import::ImportModelFile(file.path(), {}, imported, error)) << error;
  hostsim::Host host;
  ASSERT_TRUE(host.Load(KESTROVE_PLUGIN_PATH, error)) << error;
  hostsim::MemorySink sink;
  ASSERT_TRUE(host.ExportModel(".iqe", imported.model, nullptr, sink));
  iqe_reader::Document document;
  ASSERT_TRUE(iqe_reader::Parse(sink.text, document, error)) << error;

  ASSERT_EQ(document.meshes.size(), 2u);
  for (const iqe_reader::Mesh& mesh : document.meshes) ASSERT_EQ(mesh.triangles.size(), 1u);
  // The mirrored copy really is mirrored: its second corner went to -X.
  EXPECT_FLOAT_EQ(document.meshes[0].vertices[1].position[0], 4.0f);
  EXPECT_FLOAT_EQ(document.meshes[1].vertices[1].position[0], -1.0f);
  for (const iqe_reader::Mesh& mesh : document.meshes) {
    const Winding winding = WindingOf(mesh);
    EXPECT_EQ(winding.clockwise, 1u);
    EXPECT_EQ(winding.counterClockwise, 0u);
  }
}

}  // namespace
