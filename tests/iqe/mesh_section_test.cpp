// Mesh headers, vertices and faces, and the refusals of meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/document_text.h"
#include "tests/support/test_host.h"

namespace {

using host_model::MeshDesc;
using host_model::ModelDesc;
using test_support::kNoGeometryMessage;
using test_support::kUnweightedMessage;
using test_support::MissingAttributeMessage;
using test_support::OneBoneModel;
using test_support::SimpleMesh;

// The expected documents below begin with this joints text, because their models all start from
// OneBoneModel.
const std::string kJoints = test_support::OneBoneJoints();

// What SimpleMesh(name, material, 1) with the triangle 0 0 0 writes.
std::string OneVertexMesh(const std::string& name, const std::string& material) {
  // Has to match the writer byte for byte, down to the sign of the negative zero and the blank
  // lines around the vertices. The one vertex hangs on bone 0 with full weight, and the three
  // unused index and weight pairs are still written as zeros.
  return "mesh \"" + name + "\"\n\tmaterial \"" + material +
         "\"\n\n"
         "vp 0.000000 0.500000 -0.000000\n\tvt 0.000000 1.000000\n"
         "\tvn 0.000000 0.000000 1.000000\n"
         "\tvb 0 1.000000 0 0.000000 0 0.000000 0 0.000000\n\nfm 0 0 0\n";
}

// Gives every mesh the single triangle 0 0 0, which a mesh of one vertex can already satisfy. The
// list is taken by value because the loop moves each mesh out of it into the model.
test_support::ExportResult ExportMeshes(std::vector<MeshDesc> meshes) {
  ModelDesc model = OneBoneModel();
  for (MeshDesc& mesh : meshes) host_model::AddMesh(model, std::move(mesh), {0, 0, 0});
  return test_support::ExportModel(model);
}

TEST(MeshSection, VertexCarriesFourBoneIndexAndWeightPairs) {
  // Indices 3 and 5 lie beyond the one-bone skeleton, yet the test expects them in the document
  // unchanged.
  MeshDesc mesh = SimpleMesh("m", "x", 1);
  *mesh.boneIndices = {3, 5, 0, 0};
  *mesh.boneWeights = {0.75f, 0.25f, 0, 0};
  const test_support::ExportResult out = ExportMeshes({mesh});
  // The searched text runs from the line break before vb to the fm after the blank line, so a
  // fifth pair or a missing blank line would not match.
  EXPECT_NE(out.document.find("\n\tvb 3 0.750000 5 0.250000 0 0.000000 0 0.000000\n\nfm"),
            std::string::npos)
      << out.document;
}

// Vertices and faces are independent here. Without vertices, the blank line after the header is
// followed directly by the one that ends the vertex block, and the faces are written although they
// refer to no vertex. Without faces, the mesh ends at that closing blank line.
TEST(MeshSection, EmptyMeshesKeepTheirHeaderAndEmptyLines) {
  ModelDesc model = OneBoneModel();
  host_model::AddMesh(model, SimpleMesh("none", "a", 0), {0, 1, 2, 2, 1, 0});
  host_model::AddMesh(model, SimpleMesh("flat", "b", 1), {});
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, kJoints +
                              "mesh \"none\"\n\tmaterial \"a\"\n\n\nfm 0 1 2\nfm 2 1 0\n"
                              "mesh \"flat\"\n\tmaterial \"b\"\n\n"
                              "vp 0.000000 0.500000 -0.000000\n\tvt 0.000000 1.000000\n"
                              "\tvn 0.000000 0.000000 1.000000\n"
                              "\tvb 0 1.000000 0 0.000000 0 0.000000 0 0.000000\n\n");
}

TEST(MeshSection, FacesComeFromTheMeshsOwnRunOfTheTriangleArray) {
  ModelDesc model = OneBoneModel();
  // The nines surround the mesh's own indices, so reading from a wrong start or for too long would
  // put a 9 into the document.
  model.triangles = {9, 9, 9, 0, 2, 1, 1, 2, 0, 9, 9, 9};
  MeshDesc mesh = SimpleMesh("m", "x", 0);
  // Counted in triangles, not in indices: 1 skips three entries, and the two triangles that follow
  // are 0 2 1 and 1 2 0.
  mesh.firstTriangle = 1;
  mesh.triangleCount = 2;
  model.meshes.push_back(mesh);
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_EQ(out.document, kJoints + "mesh \"m\"\n\tmaterial \"x\"\n\n\nfm 0 2 1\nfm 1 2 0\n");
}

// A way to damage a mesh that is otherwise good, and the one message the export must then log.
struct RefusalCase {
  const char* label;
  std::function<void(MeshDesc&)> breakMesh;
  const char* message;
};

class MeshRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The second mesh is the broken one: the first stays in the stream.
TEST_P(MeshRefusal, EndsTheExportAfterTheMeshesBefore) {
  const RefusalCase& c = GetParam();
  MeshDesc broken = SimpleMesh("second", "y", 1);
  c.breakMesh(broken);
  const test_support::ExportResult out = ExportMeshes({SimpleMesh("first", "x", 1), broken});
  EXPECT_FALSE(out.result);
  // Nothing of the broken mesh may appear, not even its header, so its checks have to come before
  // the first byte written for it.
  EXPECT_EQ(out.document, kJoints + OneVertexMesh("first", "x"));
  // Comparing the whole log also proves that a refusal is reported once.
  EXPECT_EQ(out.log, std::vector<std::string>{c.message});
}

INSTANTIATE_TEST_SUITE_P(
    Checks, MeshRefusal,
    ::testing::Values(RefusalCase{"no_positions", [](MeshDesc& m) { m.positions.reset(); },
                                  kNoGeometryMessage},
                      RefusalCase{"no_geometry_a", [](MeshDesc& m) { m.hasGeometryA = false; },
                                  kNoGeometryMessage},
                      RefusalCase{"no_geometry_b", [](MeshDesc& m) { m.hasGeometryB = false; },
                                  kNoGeometryMessage},
                      RefusalCase{"no_bone_indices", [](MeshDesc& m) { m.boneIndices.reset(); },
                                  kUnweightedMessage},
                      RefusalCase{"no_bone_weights", [](MeshDesc& m) { m.boneWeights.reset(); },
                                  kUnweightedMessage},
                      RefusalCase{"neither",
                                  [](MeshDesc& m) {
                                    // With both geometry and weights missing, only the geometry
                                    // message is expected, which fixes the order of the two
                                    // checks.
                                    m.positions.reset();
                                    m.boneWeights.reset();
                                  },
                                  kNoGeometryMessage}),
    [](const auto& info) { return std::string(info.param.label); });

// Two vertices lack both attributes, yet each attribute is reported once for the mesh and not once
// per vertex, normals first. Missing texture coordinates come out as 0 0, whereas the first vertex
// of an undamaged SimpleMesh shows 0 1.
TEST(MeshSection, MissingNormalsAndTexCoordsAreWrittenAsZeroWithOneWarningEach) {
  MeshDesc mesh = SimpleMesh("bare", "x", 2);
  mesh.normals.reset();
  mesh.texCoords.reset();
  const test_support::ExportResult out = ExportMeshes({mesh});
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, kJoints +
                              "mesh \"bare\"\n\tmaterial \"x\"\n\n"
                              "vp 0.000000 0.500000 -0.000000\n\tvt 0.000000 0.000000\n"
                              "\tvn 0.000000 0.000000 0.000000\n"
                              "\tvb 0 1.000000 0 0.000000 0 0.000000 0 0.000000\n"
                              "vp 1.000000 1.500000 -1.000000\n\tvt 0.000000 0.000000\n"
                              "\tvn 0.000000 0.000000 0.000000\n"
                              "\tvb 0 1.000000 0 0.000000 0 0.000000 0 0.000000\n\nfm 0 0 0\n");
  const std::vector<std::string> log = {MissingAttributeMessage("bare", "normals"),
                                        MissingAttributeMessage("bare", "texture coordinates")};
  EXPECT_EQ(out.log, log);
}

TEST(MeshSection, NullNamesAreWrittenEmpty) {
  MeshDesc mesh = SimpleMesh("", "", 1);
  // Resetting removes the names altogether, which is a different input from the empty strings
  // passed to SimpleMesh above. Both the document and the warning must then show empty quotes.
  mesh.name.reset();
  mesh.material.reset();
  mesh.normals.reset();
  const test_support::ExportResult out = ExportMeshes({mesh});
  EXPECT_TRUE(out.result);
  // Ends in "vp " so that the comparison also proves that the vertices follow the header directly.
  const std::string header = kJoints + "mesh \"\"\n\tmaterial \"\"\n\nvp ";
  EXPECT_EQ(out.document.substr(0, header.size()), header);
  EXPECT_EQ(out.log, std::vector<std::string>{MissingAttributeMessage("", "normals")});
}

TEST(MeshSection, PiecesLongerThanTheBufferReachTheStreamWhole) {
  const std::string name(20000, 'N');
  const std::string material(16384, 'M');
  MeshDesc mesh = SimpleMesh(name, material, 1);
  mesh.normals.reset();
  ModelDesc model = OneBoneModel();
  host_model::AddMesh(model, mesh, {0, 0, 0});
  hostsim::Host host;
  test_support::LoadPlugin(host);
  // Keeps the writes apart as separate pieces, so the test can see that the long header arrives in
  // one piece and not merely that the joined text is right.
  hostsim::RecordingSink sink;
  ASSERT_TRUE(host.ExportModel(".iqe", model, nullptr, sink));
  // Must stop the test on failure, since the next line reads the fourth piece.
  ASSERT_GE(sink.pieces.size(), 4u);
  EXPECT_EQ(sink.pieces[3], "mesh \"" + name + "\"\n\tmaterial \"" + material + "\"\n");
  // The warning shortens the long name to 256 bytes and three dots, although the stream receives
  // all 20000.
  EXPECT_EQ(host.log, std::vector<std::string>{
                          MissingAttributeMessage(std::string(256, 'N') + "...", "normals")});
}

struct LoggedNameCase {
  const char* label;
  std::string name;
  std::string quoted;  // what the warning shows between its quotes
};

// GoogleTest finds this overload through the type's namespace and uses it to print a parameter. It
// keeps names of up to 100000 bytes out of the test output.
void PrintTo(const LoggedNameCase& c, std::ostream* out) { *out << c.label; }

class LoggedMeshName : public ::testing::TestWithParam<LoggedNameCase> {};

// The warning quotes at most 256 bytes of the name, and never half a UTF-8
// character, so it needs no block from the host however long the name.
TEST_P(LoggedMeshName, IsCutToABoundedLengthWithoutAnAllocBlock) {
  const LoggedNameCase& c = GetParam();
  MeshDesc mesh = SimpleMesh(c.name, "x", 1);
  mesh.normals.reset();
  mesh.texCoords.reset();
  const test_support::ExportResult out = ExportMeshes({mesh});
  EXPECT_TRUE(out.result);
  // Spelled out here so that the expected text does not depend on the helper the other tests use.
  const std::vector<std::string> log = {
      "WARNING: Mesh \"" + c.quoted + "\" has no normals; they are written as zero.\n",
      "WARNING: Mesh \"" + c.quoted + "\" has no texture coordinates; they are written as zero.\n"};
  EXPECT_EQ(out.log, log);
  // Counts calls made during the export, so a block requested for any purpose would fail the test.
  // In the comparison below, 7 stands for the six characters of mesh, space and opening quote,
  // plus the closing quote.
  EXPECT_EQ(std::count(out.calls.begin(), out.calls.end(), "Alloc"), 0);
  // The document keeps the whole name.
  EXPECT_EQ(out.document.compare(kJoints.size(), 7 + c.name.size(), "mesh \"" + c.name + "\""), 0);
}

// Two and three bytes long, to place a character across the cut at byte 256 or right before it.
// After 255 letters, the two-byte one would be split, so the cut falls back to 255. After 254
// letters it ends exactly at 256 and stays, while the three-byte one is split and the cut falls
// back to 254.
const std::string kEAcute = "\xc3\xa9";
const std::string kEuro = "\xe2\x82\xac";

INSTANTIATE_TEST_SUITE_P(
    Names, LoggedMeshName,
    ::testing::Values(
        LoggedNameCase{"Short", "body", "body"},
        LoggedNameCase{"AtTheBound", std::string(256, 'n'), std::string(256, 'n')},
        LoggedNameCase{"OneOver", std::string(257, 'n'), std::string(256, 'n') + "..."},
        LoggedNameCase{"VeryLong", std::string(100000, 'n'), std::string(256, 'n') + "..."},
        LoggedNameCase{"TwoByteCharacterAcrossTheCut",
                       std::string(255, 'n') + kEAcute + std::string(50, 'n'),
                       std::string(255, 'n') + "..."},
        LoggedNameCase{"ThreeByteCharacterAcrossTheCut",
                       std::string(254, 'n') + kEuro + std::string(50, 'n'),
                       std::string(254, 'n') + "..."},
        LoggedNameCase{"CharacterEndingAtTheCut",
                       std::string(254, 'n') + kEAcute + std::string(50, 'n'),
                       std::string(254, 'n') + kEAcute + "..."},
        // Bytes that only look like the middle of a character (Latin-1's
        // degree sign): the cut moves back no more than three of them.
        LoggedNameCase{"NotUtf8", std::string(300, '\xb0'), std::string(253, '\xb0') + "..."}),
    [](const auto& info) { return std::string(info.param.label); });

// Negative triangle counts are among the hostile values (robustness tests).
TEST(MeshSection, NegativeVertexAndMeshCountsCountAsZero) {
  ModelDesc model = OneBoneModel();
  MeshDesc mesh = SimpleMesh("m", "x", 1);
  // The mesh is added directly and has no triangles either, so only its header and the two blank
  // lines remain.
  mesh.vertexCount = -1;
  model.meshes.push_back(mesh);
  EXPECT_EQ(test_support::ExportModel(model).document,
            kJoints + "mesh \"m\"\n\tmaterial \"x\"\n\n\n");
  // Overrides the count while the mesh stays in the list: the writer must go by the count, treat
  // it as zero and still succeed with the joints alone.
  model.meshCount = -3;
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, kJoints);
}

}  // namespace
