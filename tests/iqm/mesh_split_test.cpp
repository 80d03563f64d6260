// A mesh of more vertices than 16-bit vertex numbers reach is written as
// several meshes of its material that hold every triangle where it was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/iqm/iqm_fixture.h"
#include "tools/common/reader_limits.h"

namespace {

// A grid of `columns` x `rows` vertices over a bumpy height, with texture
// coordinates, two triangles per square, in mesh "grid" of material
// "stone"; `more` follows it.
std::string Grid(int columns, int rows, const std::string& more = "") {
  std::string text = "# Inter-Quake Export\nmesh grid\nmaterial stone\n";
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      text += "vp " + std::to_string(x) + " " + std::to_string(y) + " " +
              std::to_string((x * x + 3 * y) % 7) + "\nvt " + std::to_string(x % 5) + " " +
              std::to_string(y % 3) + "\n";
    }
  }
  for (int y = 0; y + 1 < rows; ++y) {
    for (int x = 0; x + 1 < columns; ++x) {
      const int v = y * columns + x;
      text += "fm " + std::to_string(v) + " " + std::to_string(v + columns) + " " +
              std::to_string(v + 1) + "\nfm " + std::to_string(v + 1) + " " +
              std::to_string(v + columns) + " " + std::to_string(v + columns + 1) + "\n";
    }
  }
  return text + more;
}

struct Written {
  iqm::ReadResult read;
  std::vector<std::string> warnings;
};

// In the document's order, which the triangles and vertices below follow.
Written Write(const iqe_document::Document& document) {
  Written written;
  const std::vector<unsigned char> bytes =
      iqm_test::WrittenInDocumentOrder(document, &written.warnings);
  written.read = iqm::ReadIqm(bytes.data(), bytes.size());
  return written;
}

// Every triangle of the file, in order, has the corners of the document's.
void ExpectTheDocumentsTriangles(const iqe_document::Document& doc, const iqm::Model& model) {
  ASSERT_EQ(model.triangles.size(), doc.triangles.size());
  for (size_t t = 0; t < doc.triangles.size(); ++t) {
    for (size_t k = 0; k < 3; ++k) {
      const iqe_document::Vec3& p = doc.positions[doc.triangles[t][k]];
      const iqm::Float3 expected{float(p.x), float(p.y), float(p.z)};
      ASSERT_EQ(model.positions[model.triangles[t][k]], expected) << "triangle " << t;
    }
  }
}

TEST(SplitMesh, Of90000VerticesIsTwoMeshesOfTheSameMaterial) {
  const iqe_document::Document doc = iqm_test::ReadDocument(Grid(300, 300,
                                                                 "mesh small\nvp 0 0 0\n"
                                                                 "vp 1 0 0\nvp 0 1 0\n"
                                                                 "fm 0 2 1\n"));
  const Written written = Write(doc);
  EXPECT_EQ(written.warnings,
            (std::vector<std::string>{"mesh \"grid\" has 90000 vertices, more than the 65535 "
                                      "engines index with 16 bits: it is written as 2 meshes, "
                                      "\"grid\", \"grid.1\""}));
  EXPECT_TRUE(written.read.result.findings.shown.empty());
  const iqm::Model& model = written.read.model;
  ASSERT_EQ(model.meshes.size(), 3u);
  const char* const names[] = {"grid", "grid.1", "small"};
  const char* const materials[] = {"stone", "stone", ""};
  size_t triangles = 0;
  for (size_t m = 0; m < 3; ++m) {
    EXPECT_EQ(model.meshes[m].name, names[m]);
    EXPECT_EQ(model.meshes[m].material, materials[m]);
    EXPECT_LE(model.meshes[m].vertexCount, common::kMostVerticesPerMesh);
    EXPECT_EQ(model.meshes[m].firstTriangle, triangles);
    triangles += model.meshes[m].triangleCount;
  }
  // The first part is full but for the vertices of one triangle.
  EXPECT_GT(model.meshes[0].vertexCount, common::kMostVerticesPerMesh - 3);
  // The second part copies the row of vertices the parts share.
  EXPECT_GE(model.meshes[0].vertexCount + model.meshes[1].vertexCount, 90000u + 300u);
  EXPECT_EQ(model.meshes[2].vertexCount, 3u);
  ExpectTheDocumentsTriangles(doc, model);
  // The copies of a vertex on the parts' border agree: normals and tangents
  // are made from the whole mesh.
  std::map<iqm::Float3, size_t> first;
  size_t copies = 0;
  for (size_t v = 0; v < model.meshes[0].vertexCount + model.meshes[1].vertexCount; ++v) {
    const auto placed = first.emplace(model.positions[v], v);
    if (placed.second) continue;
    ++copies;
    EXPECT_EQ(model.normals[v], model.normals[placed.first->second]) << v;
    EXPECT_EQ(model.tangents[v], model.tangents[placed.first->second]) << v;
  }
  EXPECT_EQ(copies, model.meshes[0].vertexCount + model.meshes[1].vertexCount - 90000);
}

// Of three meshes, two too large: one warning, and the vertices no triangle
// uses are kept after the last triangle's.
TEST(SplitMesh, OneWarningNamesEveryMeshSplitAndItsParts) {
  std::string text = Grid(260, 260);
  text += "mesh loose\n";
  for (size_t v = 0; v < common::kMostVerticesPerMesh + 2; ++v) text += "vp 0 0 0\n";
  text += "fm 0 1 2\nmesh fits\nvp 0 0 0\nvp 1 0 0\nvp 0 1 0\nfm 0 2 1\n";
  const iqe_document::Document doc = iqm_test::ReadDocument(text);
  const Written written = Write(doc);
  EXPECT_EQ(written.warnings,
            (std::vector<std::string>{"meshes \"grid\", \"loose\" have more than the 65535 "
                                      "vertices engines index with 16 bits: they are written as "
                                      "4 meshes, \"grid\", \"grid.1\", \"loose\", \"loose.1\""}));
  const iqm::Model& model = written.read.model;
  ASSERT_EQ(model.meshes.size(), 5u);
  EXPECT_EQ(model.meshes[2].vertexCount, common::kMostVerticesPerMesh);
  EXPECT_EQ(model.meshes[2].triangleCount, 1u);
  EXPECT_EQ(model.meshes[3].name, "loose.1");
  EXPECT_EQ(model.meshes[3].vertexCount, 2u);
  EXPECT_EQ(model.meshes[3].triangleCount, 0u);
  EXPECT_EQ(model.meshes[4].name, "fits");
  ExpectTheDocumentsTriangles(doc, model);
}

}  // namespace
