// Faces on another mesh's vertices (`fa`) given copies of those vertices in
// their own mesh, every attribute with them, and the documents left alone.
#include "tools/merge/mesh_vertices.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/iqe_document/document_check.h"

namespace {

iqe_document::Document Read(const std::string& text) {
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  iqe_document::CheckResult read = iqe_document::CheckText(text, options);
  EXPECT_EQ(read.findings.Errors(), 0u) << text;
  return std::move(read.document);
}

// Vertex N at (N, 0, 0) with texture coordinates (N, 0.5), normal (0, 0, N),
// colour (N, 0, 0) and joint N, so that every copy tells where it came from.
std::string Vertex(int n) {
  const std::string v = std::to_string(n);
  return "vp " + v + " 0 0\nvt " + v + " 0.5\nvn 0 0 " + v + "\nvc " + v + " 0 0\nvb " + v + " 1\n";
}

std::string Joints() {
  std::string text;
  for (int j = 0; j < 8; ++j) text += "joint \"j" + std::to_string(j) + "\" -1\npq 0 0 0 0 0 0 1\n";
  return text;
}

// Mesh "a" holds vertices 0-2, "b" 3-4 and "c" 5; "b" takes vertex 1 and
// then 0 of "a", "c" takes 1 as well.
const std::string kShared = "# Inter-Quake Export\n" + Joints() + "mesh \"a\"\n" + Vertex(0) +
                            Vertex(1) + Vertex(2) + "fm 0 1 2\n" + "mesh \"b\"\n" + Vertex(3) +
                            Vertex(4) + "fa 3 4 1\nfa 0 3 4\nfa 1 4 3\n" + "mesh \"c\"\n" +
                            Vertex(5) + "fa 5 1 5\n";

using Triangle = std::array<uint32_t, 3>;

TEST(CopySharedVertices, GivesEachMeshCopiesOfTheVerticesItTakes) {
  iqe_document::Document document = Read(kShared);
  EXPECT_EQ(merge::CopySharedVertices(document), 3u);

  std::vector<std::pair<size_t, size_t>> ranges;
  for (const iqe_document::Mesh& mesh : document.meshes)
    ranges.emplace_back(mesh.firstVertex, mesh.vertexCount);
  EXPECT_EQ(ranges, (std::vector<std::pair<size_t, size_t>>{{0, 3}, {3, 4}, {7, 2}}));
  EXPECT_EQ(document.triangles,
            (std::vector<Triangle>{{0, 1, 2}, {3, 4, 5}, {6, 3, 4}, {5, 4, 3}, {7, 8, 7}}));
  EXPECT_EQ(document.vertexCount, 9u);
  // Each new vertex is the old vertex it copies, in every attribute.
  const std::vector<int> from = {0, 1, 2, 3, 4, 1, 0, 5, 1};
  ASSERT_EQ(document.positions.size(), from.size());
  ASSERT_EQ(document.texcoords.size(), from.size());
  ASSERT_EQ(document.normals.size(), from.size());
  ASSERT_EQ(document.colours.size(), from.size());
  ASSERT_EQ(document.blends.size(), from.size());
  for (size_t v = 0; v < from.size(); ++v) {
    const float n = static_cast<float>(from[v]);
    EXPECT_EQ(document.positions[v].x, n) << v;
    EXPECT_EQ(document.texcoords[v][0], n) << v;
    EXPECT_EQ(document.normals[v].z, n) << v;
    EXPECT_EQ(document.colours[v][0], n) << v;
    EXPECT_EQ(document.blends[v].joints[0], from[v]) << v;
  }
}

TEST(CopySharedVertices, LeavesMeshesThatKeepToTheirOwnVerticesAsTheyAre) {
  const std::string own = "# Inter-Quake Export\n" + Joints() + "mesh \"a\"\n" + Vertex(0) +
                          Vertex(1) + Vertex(2) + "fm 0 1 2\n" + "mesh \"b\"\n" + Vertex(3) +
                          "fa 3 3 3\nfm 0 0 0\n";
  iqe_document::Document document = Read(own);
  EXPECT_EQ(merge::CopySharedVertices(document), 0u);
  EXPECT_EQ(document.positions.size(), 4u);
  EXPECT_EQ(document.triangles, (std::vector<Triangle>{{0, 1, 2}, {3, 3, 3}, {3, 3, 3}}));
  EXPECT_EQ(document.meshes[1].firstVertex, 3u);
  EXPECT_EQ(document.meshes[1].vertexCount, 1u);
}

TEST(CopySharedVertices, LeavesADocumentWhoseMeshesDoNotCoverItsVertices) {
  iqe_document::Document document = Read(kShared);
  // A mesh that starts past the vertex its predecessor ends at.
  document.meshes[1].firstVertex = 4;
  document.meshes[1].vertexCount = 1;
  const std::vector<Triangle> triangles = document.triangles;
  EXPECT_EQ(merge::CopySharedVertices(document), 0u);
  EXPECT_EQ(document.triangles, triangles);
  EXPECT_EQ(document.positions.size(), 6u);
  EXPECT_EQ(document.vertexCount, 6u);
}

}  // namespace
