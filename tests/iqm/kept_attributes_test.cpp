// The checker keeps texture coordinates, normals and colours with the
// geometry, one per vertex of the file, for the IQM writer.
#include <gtest/gtest.h>

#include "tools/iqe_document/document_check.h"

namespace {

// Passes small IQE texts to CheckText and compares the kept attribute arrays with the file's
// vertices, counted across meshes. The first and last tests share this text, so a change to its
// vertices affects both. Its second mesh has full, short and empty vt and vc lines.
const char* const kTwoMeshes =
    "# Inter-Quake Export\n"
    "mesh bare\n"
    "vp 0 0 0\nvp 1 0 0\nvp 0 1 0\nfm 0 1 2\n"
    "mesh dressed\n"
    "vp 0 0 1\nvt 0.25 0.75\nvn 0 0 1\nvc 1 0.5 0\n"
    "vp 1 0 1\nvt 0.5\nvn 0 1 0\nvc 0.1 0.2 0.3 0.4\n"
    "vp 0 1 1\nvt\nvn 1 0 0\nvc\n"
    "fm 0 1 2\n";

TEST(KeptAttributes, OnePerVertexWithDefaultsAndZerosForAMeshWithout) {
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::CheckResult result = iqe_document::CheckText(kTwoMeshes, options);
  EXPECT_EQ(result.findings.Errors(), 0u);
  const iqe_document::Document& doc = result.document;
  EXPECT_TRUE(doc.hasTexcoords);
  EXPECT_TRUE(doc.hasNormals);
  EXPECT_TRUE(doc.hasColours);
  // Three zero entries for "bare", then those of "dressed": "vt 0.5" leaves the second coordinate
  // 0.
  EXPECT_EQ(doc.texcoords, (std::vector<std::array<float, 2>>{
                               {0, 0}, {0, 0}, {0, 0}, {0.25f, 0.75f}, {0.5f, 0}, {0, 0}}));
  ASSERT_EQ(doc.normals.size(), 6u);
  EXPECT_EQ(doc.normals[0].z, 0);
  // Index 4 is the second vertex of "dressed", after the three of "bare".
  EXPECT_EQ(doc.normals[4].y, 1);
  // Alpha left out of a vc line becomes 1, but a mesh without vc lines gets alpha 0.
  EXPECT_EQ(doc.colours, (std::vector<std::array<float, 4>>{{0, 0, 0, 0},
                                                            {0, 0, 0, 0},
                                                            {0, 0, 0, 0},
                                                            {1, 0.5f, 0, 1},
                                                            {0.1f, 0.2f, 0.3f, 0.4f},
                                                            {0, 0, 0, 1}}));
}

TEST(KeptAttributes, AMeshWithoutAfterOneWithGetsZerosToo) {
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::CheckResult result = iqe_document::CheckText(
      "# Inter-Quake Export\nmesh a\nvp 0 0 0\nvt 1 1\nmesh b\nvp 1 1 1\nvp 2 2 2\n", options);
  // Without padding for "b" the array would hold one entry for three vertices.
  EXPECT_EQ(result.document.texcoords, (std::vector<std::array<float, 2>>{{1, 1}, {0, 0}, {0, 0}}));
  // No mesh has a vn line, so normals stay empty instead of being zero-filled.
  EXPECT_FALSE(result.document.hasNormals);
  EXPECT_TRUE(result.document.normals.empty());
}

TEST(KeptAttributes, NotKeptWithoutTheGeometry) {
  const iqe_document::CheckResult result = iqe_document::CheckText(kTwoMeshes);
  EXPECT_FALSE(result.document.hasTexcoords);
  EXPECT_TRUE(result.document.texcoords.empty());
  EXPECT_TRUE(result.document.colours.empty());
}

}  // namespace
