// Models within the host's contract whose contents are hostile: very long
// names, self-parented and cyclic skeletons, non-finite values, vertex and
// triangle numbers that point nowhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/document_text.h"
#include "tests/support/test_host.h"

namespace {

using host_model::BoneDesc;
using host_model::MeshDesc;
using host_model::ModelDesc;
using test_support::Bone;
using test_support::JointLines;
using test_support::Matrix;

// Feeds the plug-in models with extreme contents and compares what it writes with text spelled out
// here. The tests build a ModelDesc by hand, run it through test_support::ExportModel and check
// the document, in most cases with the result and sometimes the log. JointLines takes no matrix,
// so bones checked with it are given transforms that leave an identity relative to their parent.
// The last test is too large to compare whole and checks counts and the places where sections
// meet.
const std::string kHeader = test_support::kHeaderLine;
constexpr float kInf = std::numeric_limits<float>::infinity();
// The sign of a NaN matters here: negating it flips the sign bit, which the expected text shows as
// "nan" or "-nan".
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(HostileNames, HundredThousandByteBoneNameIsCutAtItsField) {
  ModelDesc model;
  model.bones.push_back(Bone(std::string(100000, 'b'), 0, -1, host_model::IdentityMatrix()));
  BoneDesc full = Bone(std::string(100000, 'u'), 1, -1, host_model::IdentityMatrix());
  // Without a NUL the name takes up its whole 256-byte field, so the writer has to stop at the end
  // of the field by itself: 256 characters are expected here, against 255 for the terminated name
  // above.
  full.unterminatedName = true;
  model.bones.push_back(full);
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, kHeader + JointLines(std::string(255, 'b'), -1) +
                              JointLines(std::string(256, 'u'), -1) + "\n");
  EXPECT_TRUE(out.log.empty());
}

// The log quotes the names cut short; the document holds them whole.
TEST(HostileNames, HundredThousandByteMeshNamesReachTheStreamWholeAndTheLogCut) {
  const std::string name(100000, 'n');
  const std::string material(100000, 'm');
  MeshDesc mesh = test_support::SimpleMesh(name, material, 1);
  // Leaving out both attributes brings up two log messages that quote the mesh name. The document
  // gets zeros in their place.
  mesh.normals.reset();
  mesh.texCoords.reset();
  ModelDesc model = test_support::OneBoneModel();
  host_model::AddMesh(model, mesh, {0, 0, 0});
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, kHeader + JointLines("root", -1) + "\nmesh \"" + name +
                              "\"\n\tmaterial \"" + material +
                              "\"\n\n"
                              "vp 0.000000 0.500000 -0.000000\n\tvt 0.000000 0.000000\n"
                              "\tvn 0.000000 0.000000 0.000000\n"
                              "\tvb 0 1.000000 0 0.000000 0 0.000000 0 0.000000\n\nfm 0 0 0\n");
  // The log keeps 256 characters of the name and adds "..."; normals are reported before texture
  // coordinates.
  const std::vector<std::string> log = {
      test_support::MissingAttributeMessage(std::string(256, 'n') + "...", "normals"),
      test_support::MissingAttributeMessage(std::string(256, 'n') + "...", "texture coordinates")};
  EXPECT_EQ(out.log, log);
}

// A parent is only ever read for its transform and number, so a bone that
// is its own parent, or two bones parenting each other, export like any other.
TEST(HostileSkeleton, SelfParentAndCycleExportWithTheirParentsNumbers) {
  ModelDesc model;
  // The second argument is the bone's number, the third its parent's place in the array. "a"
  // points at place 2, which is "b" with number 30, so 30 is written as its parent; "b" gets 20 in
  // the same way, and "self" gets its own 7.
  model.bones = {Bone("self", 7, 0, host_model::TranslationMatrix(1, 2, 3)),
                 Bone("a", 20, 2, host_model::TranslationMatrix(0, 1, 0)),
                 Bone("b", 30, 1, host_model::TranslationMatrix(0, 1, 0))};
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document,
            kHeader + JointLines("self", 7) + JointLines("a", 30) + JointLines("b", 20) + "\n");
}

// Bones past the reported count may still be parents: they are read from
// the array, never written as joints.
TEST(HostileSkeleton, ParentBeyondTheReportedCountIsReadFromTheArray) {
  ModelDesc model;
  // Both bones have the same transform, so reading the parent properly gives an identity. Treating
  // it as absent would write -1 and leave the translation of 2 visible.
  model.bones = {Bone("kept", 0, 1, host_model::TranslationMatrix(0, 0, 2)),
                 Bone("beyond", 99, -1, host_model::TranslationMatrix(0, 0, 2))};
  model.boneCount = 1;
  EXPECT_EQ(test_support::ExportModel(model).document, kHeader + JointLines("kept", 99) + "\n");
}

TEST(HostileValues, NonFiniteValuesArePrintedAsTheCLibraryPrintsThem) {
  ModelDesc model;
  // The bone has no parent, so its values reach the text without arithmetic that could change a
  // NaN's sign. The last row, the translation, is written first; the other three rows come out
  // column by column, hence "nan -inf 1.000000" from the first column. The largest float takes 46
  // characters, which a small number buffer would not hold.
  model.bones.push_back(Bone("root", 0, -1,
                             Matrix({kNan, -kNan, kInf, -kInf, 0, -0.0f, 1, -1, 0.5f,
                                     std::numeric_limits<float>::max(), -kInf, kNan})));
  host_model::AddMesh(
      model,
      test_support::Mesh("m", "x", {kNan, -kInf, kInf}, {kInf, kNan}, {-kNan, 0, -0.0f},
                         {0, 0, 0, 0}, {kNan, -kNan, kInf, -kInf}),
      {0, 0, 0});
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document,
            std::string(kHeader) +
                "joint \"root\" -1\n"
                "\tpm 340282346638528859811704183484516925440.000000 -inf nan  "
                "nan -inf 1.000000  -nan 0.000000 -1.000000  inf -0.000000 0.500000\n\n"
                "mesh \"m\"\n\tmaterial \"x\"\n\n"
                "vp nan -inf inf\n\tvt inf nan\n\tvn -nan 0.000000 -0.000000\n"
                "\tvb 0 nan 0 -nan 0 inf 0 -inf\n\nfm 0 0 0\n");
}

// Vertex numbers in the triangle array and bone numbers in the weights are
// written as given; the writer never indexes anything with them.
TEST(HostileValues, OutOfRangeVertexAndBoneNumbersAreWrittenAsGiven) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  ModelDesc model = test_support::OneBoneModel();
  // The model has a single bone, so none of these four numbers names an existing one.
  MeshDesc mesh = test_support::SimpleMesh("m", "x", 1);
  *mesh.boneIndices = {kMin, -1, 4, kMax};
  // Two faces for a mesh of one vertex: the extremes of int32_t and plain numbers past the end
  // both have to come out unchanged and in order.
  host_model::AddMesh(model, mesh, {kMin, -1, kMax, 1, 2, 3});
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, kHeader + JointLines("root", -1) +
                              "\nmesh \"m\"\n\tmaterial \"x\"\n\n"
                              "vp 0.000000 0.500000 -0.000000\n\tvt 0.000000 1.000000\n"
                              "\tvn 0.000000 0.000000 1.000000\n"
                              "\tvb -2147483648 1.000000 -1 0.000000 4 0.000000 2147483647 "
                              "0.000000\n\n"
                              "fm -2147483648 -1 2147483647\nfm 1 2 3\n");
}

// With no triangles to write, the first-triangle number is never used.
TEST(HostileValues, FirstTriangleIsIgnoredWithoutTriangles) {
  // Multiplying such a number by three vertex numbers per triangle can leave the 32-bit range: 3 *
  // (1 << 30) is 3221225472, above 2147483647. Negative counts have to behave like 0.
  for (const int32_t first :
       {std::numeric_limits<int32_t>::min(), -1, 1 << 30, std::numeric_limits<int32_t>::max()}) {
    for (const int32_t count : {0, -1, std::numeric_limits<int32_t>::min()}) {
      ModelDesc model = test_support::OneBoneModel();
      MeshDesc mesh = test_support::SimpleMesh("m", "x", 0);
      mesh.firstTriangle = first;
      mesh.triangleCount = count;
      model.meshes.push_back(mesh);
      const test_support::ExportResult out = test_support::ExportModel(model);
      EXPECT_TRUE(out.result) << first << " " << count;
      EXPECT_EQ(out.document,
                kHeader + JointLines("root", -1) + "\nmesh \"m\"\n\tmaterial \"x\"\n\n\n")
          << first << " " << count;
    }
  }
}

// The search resumes one character after each match, so overlapping matches count too. Callers
// start the part with a newline to match at line starts only.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(HostileCounts, ManyBonesVerticesAndTrianglesAreAllWritten) {
  ModelDesc model;
  for (int i = 0; i < 2000; ++i) {
    // The bones form one chain: bone i has number i and parent i - 1, and the first has parent -1,
    // meaning none.
    model.bones.push_back(Bone("b" + std::to_string(i), i, i - 1, host_model::IdentityMatrix()));
  }
  const int vertices = 30000;
  std::vector<int32_t> triangles;
  // Each vertex is used once, three to a triangle, so 30000 vertices give 10000 faces.
  for (int v = 0; v < vertices; v += 3) triangles.insert(triangles.end(), {v, v + 1, v + 2});
  host_model::AddMesh(model, test_support::SimpleMesh("m", "x", vertices), triangles);
  const test_support::ExportResult out = test_support::ExportModel(model);
  ASSERT_TRUE(out.result);
  EXPECT_EQ(CountOf(out.document, "\njoint \"b"), 2000u);
  // Bone 1999 has parent number 1998, and finding the mesh right behind it shows that the joints
  // end there.
  EXPECT_NE(out.document.find(JointLines("b1999", 1998) + "\nmesh \"m\""), std::string::npos);
  EXPECT_EQ(CountOf(out.document, "\nvp "), 30000u);
  EXPECT_EQ(CountOf(out.document, "\nfm "), 10000u);
  // The last vertex, v = 29999, has position (v, v + 0.5, -v) and first texture coordinate v / 4 =
  // 7499.75. A float holds these values exactly, so the text can be matched to the digit.
  const std::string end =
      "vp 29999.000000 29999.500000 -29999.000000\n\tvt 7499.750000 1.000000\n"
      "\tvn 0.000000 0.000000 1.000000\n\tvb 0 1.000000 0 0.000000 0 0.000000 0 0.000000\n\n";
  const size_t facesAt = out.document.find(end);
  // The offset below is computed from this position, so a missing block has to end the test here.
  ASSERT_NE(facesAt, std::string::npos);
  // "fm 0 1 2" and its newline are 9 characters; the faces must begin directly after the blank
  // line that closes the vertices.
  EXPECT_EQ(out.document.substr(facesAt + end.size(), 9), "fm 0 1 2\n");
  const std::string lastFace = "\nfm 29997 29998 29999\n";
  // The document has to end with the last face, with nothing written after its newline.
  EXPECT_EQ(out.document.substr(out.document.size() - lastFace.size()), lastFace);
}

}  // namespace
