// The file the writer lays out: header, parts and their offsets, names,
// arrays in type order, triangles as the document winds them, joints after
// their parents, and what it refuses or warns of.
#include "tools/iqm/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "tests/iqm/iqm_fixture.h"
#include "tests/support/held_frames_iqm.h"
#include "tests/support/tool_run.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqe_document/skinning.h"
#include "tools/iqm/bytes.h"
#include "tools/iqm/file_layout.h"
#include "tools/iqm/format.h"
#include "tools/iqm/frame_collector.h"
#include "tools/iqm/reader.h"

namespace {

using iqm_test::HeaderField;

// The bytes of all vertex arrays' data, from their records.
uint64_t VertexDataBytes(const std::vector<unsigned char>& f) {
  uint64_t total = 0;
  const uint32_t records = HeaderField(f, iqm::kFieldOfsVertexArrays);
  for (uint32_t i = 0; i < HeaderField(f, iqm::kFieldNumVertexArrays); ++i) {
    const unsigned char* r = &f[records + 20 * i];
    const uint64_t component = iqm::GetU32(r + 8) == iqm::kFloat ? 4 : 1;
    total += (HeaderField(f, iqm::kFieldNumVertexes) * iqm::GetU32(r + 12) * component + 3) / 4 * 4;
  }
  return total;
}

struct Part {
  const char* name;
  int ofsField;
  uint64_t bytes;
};

// Every part's offset and length, from the header alone.
std::vector<Part> Parts(const std::vector<unsigned char>& f) {
  auto h = [&](int field) { return uint64_t(HeaderField(f, field)); };
  const uint64_t frames = h(iqm::kFieldNumFrames);
  return {{"text", iqm::kFieldOfsText, h(iqm::kFieldNumText)},
          {"meshes", iqm::kFieldOfsMeshes, h(iqm::kFieldNumMeshes) * 24},
          {"vertex arrays", iqm::kFieldOfsVertexArrays, h(iqm::kFieldNumVertexArrays) * 20},
          {"triangles", iqm::kFieldOfsTriangles, h(iqm::kFieldNumTriangles) * 12},
          {"adjacency", iqm::kFieldOfsAdjacency, h(iqm::kFieldNumTriangles) * 12},
          {"joints", iqm::kFieldOfsJoints, h(iqm::kFieldNumJoints) * 48},
          {"poses", iqm::kFieldOfsPoses, h(iqm::kFieldNumPoses) * 88},
          {"anims", iqm::kFieldOfsAnims, h(iqm::kFieldNumAnims) * 20},
          {"frames", iqm::kFieldOfsFrames, frames * h(iqm::kFieldNumFrameChannels) * 2},
          {"bounds", iqm::kFieldOfsBounds, frames * 32},
          {"comment", iqm::kFieldOfsComment, h(iqm::kFieldNumComment)}};
}

TEST(WrittenFile, HasTheHeaderEveryPartAlignedInOrderAndTheExactSize) {
  const std::vector<unsigned char> f =
      iqm_test::Written(iqm_test::ReadDocument(iqm_test::FigureIqe()));
  ASSERT_GE(f.size(), iqm::kHeaderSize);
  EXPECT_EQ(std::memcmp(f.data(), "INTERQUAKEMODEL\0", 16), 0);
  EXPECT_EQ(HeaderField(f, iqm::kFieldVersion), 2u);
  EXPECT_EQ(HeaderField(f, iqm::kFieldFilesize), f.size());
  EXPECT_EQ(HeaderField(f, iqm::kFieldFlags), 0u);
  EXPECT_EQ(HeaderField(f, iqm::kFieldNumVertexes), 7u);
  EXPECT_EQ(HeaderField(f, iqm::kFieldNumTriangles), 3u);
  EXPECT_EQ(HeaderField(f, iqm::kFieldNumJoints), 3u);
  EXPECT_EQ(HeaderField(f, iqm::kFieldNumPoses), 3u);
  EXPECT_EQ(HeaderField(f, iqm::kFieldNumFrames), 4u);
  EXPECT_EQ(HeaderField(f, iqm::kFieldNumAnims), 2u);
  EXPECT_EQ(HeaderField(f, iqm::kFieldNumExtensions), 0u);
  EXPECT_EQ(HeaderField(f, iqm::kFieldOfsExtensions), 0u);
  // The parts follow one another from the header on, each at a multiple of
  // 4 and no more than 3 bytes of padding after the one before; the vertex
  // data sits between the array records and the triangles.
  uint64_t at = iqm::kHeaderSize;
  for (const Part& part : Parts(f)) {
    const uint64_t offset = HeaderField(f, part.ofsField);
    if (std::string(part.name) == "triangles") {
      at += VertexDataBytes(f);
    }
    EXPECT_EQ(offset % 4, 0u) << part.name;
    EXPECT_GE(offset, at) << part.name;
    EXPECT_LE(offset, at + 3) << part.name;
    at = offset + part.bytes;
  }
  EXPECT_EQ((at + 3) / 4 * 4, f.size());
  // The first string is the empty one; the comment names the tool.
  const uint32_t text = HeaderField(f, iqm::kFieldOfsText);
  EXPECT_EQ(f[text], 0);
  const uint32_t comment = HeaderField(f, iqm::kFieldOfsComment);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[comment])), "Written by iqm-tests 1");
  EXPECT_EQ(HeaderField(f, iqm::kFieldNumComment), sizeof "Written by iqm-tests 1");
}

TEST(WrittenFile, HoldsTheVertexArraysInTypeOrderWithTheirFormats) {
  // The body's vertices coloured, the hand's not.
  std::string text = iqm_test::FigureIqe();
  for (const char* vertex :
       {"vp -0.5 0 0\n", "vp 0.5 0 0\n", "vp -0.5 1.5 0\n", "vp 0.5 1.5 0\n"}) {
    text.replace(text.find(vertex), std::strlen(vertex), std::string(vertex) + "vc 1 0.5 0\n");
  }
  const iqe_document::Document doc = iqm_test::ReadDocument(text);
  const std::vector<unsigned char> f = iqm_test::WrittenInDocumentOrder(doc);
  ASSERT_EQ(HeaderField(f, iqm::kFieldNumVertexArrays), 7u);
  const uint32_t records = HeaderField(f, iqm::kFieldOfsVertexArrays);
  const uint32_t expected[7][3] = {{0, 7, 3}, {1, 7, 2}, {2, 7, 3}, {3, 7, 4},
                                   {4, 1, 4}, {5, 1, 4}, {6, 1, 4}};
  for (size_t i = 0; i < 7; ++i) {
    const unsigned char* r = &f[records + 20 * i];
    EXPECT_EQ(iqm::GetU32(r), expected[i][0]) << i;
    EXPECT_EQ(iqm::GetU32(r + 4), 0u) << i;
    EXPECT_EQ(iqm::GetU32(r + 8), expected[i][1]) << i;
    EXPECT_EQ(iqm::GetU32(r + 12), expected[i][2]) << i;
    EXPECT_EQ(iqm::GetU32(r + 16) % 4, 0u) << i;
  }
  const unsigned char* colour = &f[iqm::GetU32(&f[records + 20 * 6 + 16])];
  EXPECT_EQ(std::vector<int>(colour, colour + 4), (std::vector<int>{255, 128, 0, 255}));
  EXPECT_EQ(std::vector<int>(colour + 16, colour + 20), (std::vector<int>{0, 0, 0, 0}));
  // The texture coordinates as the document gives them: vertex 1's (1, 1).
  const unsigned char* texcoord = &f[iqm::GetU32(&f[records + 20 + 16])];
  EXPECT_EQ(iqm::GetF32(texcoord + 8), 1.0f);
  EXPECT_EQ(iqm::GetF32(texcoord + 12), 1.0f);
}

TEST(WrittenFile, ReadsBackWithoutFindingsAndWithTheDocumentsTrianglesNamesAndAnimations) {
  const iqe_document::Document doc = iqm_test::ReadDocument(iqm_test::FigureIqe());
  const std::vector<unsigned char> f = iqm_test::WrittenInDocumentOrder(doc);
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  ASSERT_TRUE(read.headerReadable);
  EXPECT_TRUE(read.result.findings.shown.empty()) << read.result.findings.shown.front().message;
  const iqe_document::Document& back = read.result.document;
  // Absolute indexes, each face wound as the document winds it.
  EXPECT_EQ(back.triangles,
            (std::vector<std::array<uint32_t, 3>>{{0, 2, 1}, {1, 2, 3}, {4, 6, 5}}));
  ASSERT_EQ(back.meshes.size(), 2u);
  EXPECT_EQ(back.meshes[1].name, "hand");
  EXPECT_EQ(back.meshes[1].material, "glove");
  EXPECT_EQ(back.meshes[1].firstVertex, 4u);
  ASSERT_EQ(back.animations.size(), 2u);
  EXPECT_EQ(back.animations[0].name, "wave");
  EXPECT_EQ(back.animations[0].framerate, 24);
  EXPECT_TRUE(back.animations[0].loop);
  EXPECT_EQ(back.animations[1].firstFrame, 3u);
  EXPECT_FALSE(back.animations[1].loop);
  // Vertex 3's weights 0.7, 0.2, 0.1 are 178.4999, 51 and 25.5000 of 255 as
  // the floats the document holds them in: 178, 51, 26, largest first.
  EXPECT_EQ(read.model.blendWeights[3], (iqm::Bytes4{178, 51, 26, 0}));
  EXPECT_EQ(read.model.blendIndexes[3], (iqm::Bytes4{1, 0, 2, 0}));
  // Every adjacency is the triangle across the shared edge, or none.
  EXPECT_EQ(read.model.adjacency[0], (iqm::Triangle{iqm::kNoNeighbour, 1, iqm::kNoNeighbour}));
  EXPECT_EQ(read.model.adjacency[1][0], 0u);
}

TEST(WrittenFile, PutsJointsAfterTheirParentsAndSkinsTheSame) {
  // The hand listed first: the file must list it after the arm.
  std::string text = iqm_test::FigureIqe();
  const iqe_document::Document inOrder = iqm_test::ReadDocument(text);
  iqe_document::Document reordered = inOrder;
  // Swap joints 0 and 2 in the document: hand (parent arm), arm, root.
  std::swap(reordered.joints[0], reordered.joints[2]);
  reordered.joints[0].parent = 1, reordered.joints[1].parent = 2, reordered.joints[2].parent = -1;
  std::swap(reordered.basePoses[0], reordered.basePoses[2]);
  for (size_t f = 0; f < reordered.frameCount; ++f) {
    std::swap(reordered.framePoses[3 * f], reordered.framePoses[3 * f + 2]);
  }
  for (iqe_document::Blend& blend : reordered.blends) {
    for (int32_t& j : blend.joints) j = 2 - j;
  }
  const std::vector<unsigned char> f = iqm_test::Written(reordered);
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  EXPECT_TRUE(read.result.findings.shown.empty());
  const iqe_document::Document& back = read.result.document;
  ASSERT_EQ(back.joints.size(), 3u);
  EXPECT_EQ(back.joints[0].name, "root");
  EXPECT_EQ(back.joints[1].name, "arm");
  EXPECT_EQ(back.joints[2].name, "hand");
  EXPECT_EQ(back.joints[2].parent, 1);
  // The same bytes for the weights and the same poses as the file written
  // in order: the same places, to float rounding.
  const std::vector<unsigned char> g = iqm_test::Written(inOrder);
  const iqe_document::Document inOrderBack = iqm::ReadIqm(g.data(), g.size()).result.document;
  for (size_t frame = 0; frame < inOrder.frameCount; ++frame) {
    const auto expected =
        iqe_document::Skin(inOrderBack, iqe_document::FramePoses(inOrderBack, frame));
    const auto actual = iqe_document::Skin(back, iqe_document::FramePoses(back, frame));
    for (size_t v = 0; v < expected.positions.size(); ++v) {
      EXPECT_NEAR(actual.positions[v].x, expected.positions[v].x, 1e-6) << frame << " " << v;
      EXPECT_NEAR(actual.positions[v].y, expected.positions[v].y, 1e-6) << frame << " " << v;
    }
  }
}

TEST(WrittenFile, OfAMeshWithoutSkeletonHasNoJointPartsAndOffsetsZero) {
  const iqe_document::Document doc = iqm_test::ReadDocument(
      "# Inter-Quake Export\nmesh m\nvp 0 0 0\nvp 1 0 0\nvp 0 1 0\nfm 0 1 2\n");
  const std::vector<unsigned char> f = iqm_test::Written(doc);
  for (int field : {iqm::kFieldNumJoints, iqm::kFieldOfsJoints, iqm::kFieldNumPoses,
                    iqm::kFieldOfsPoses, iqm::kFieldNumAnims, iqm::kFieldOfsAnims,
                    iqm::kFieldNumFrames, iqm::kFieldOfsFrames, iqm::kFieldOfsBounds}) {
    EXPECT_EQ(HeaderField(f, field), 0u) << field;
  }
  // Position, normal (from the face, towards the viewer of its clockwise
  // winding) and tangent; no blend arrays.
  EXPECT_EQ(HeaderField(f, iqm::kFieldNumVertexArrays), 3u);
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  EXPECT_TRUE(read.result.findings.shown.empty());
  EXPECT_EQ(read.model.normals[0], (iqm::Float3{0, 0, -1}));
  EXPECT_EQ(read.model.tangents[0][3], 1.0f);
}

// The bytes must be the same on every build: the figure's file is kept
// beside the test, written by the linux-x64 build.
TEST(WrittenFile, IsTheSameBytesOnEveryBuild) {
  const std::vector<unsigned char> f =
      iqm_test::Written(iqm_test::ReadDocument(iqm_test::FigureIqe()));
  const std::string kept = test_support::ReadFile(KESTROVE_IQM_FIXTURES "/figure.iqm");
  ASSERT_FALSE(kept.empty());
  EXPECT_TRUE(std::string(f.begin(), f.end()) == kept);
}

// In the document's order, the bytes the versions before the cache order
// wrote, kept beside the test.
TEST(WrittenFile, InTheDocumentsOrderIsTheBytesEarlierVersionsWrote) {
  const std::vector<unsigned char> f =
      iqm_test::WrittenInDocumentOrder(iqm_test::ReadDocument(iqm_test::FigureIqe()));
  const std::string kept =
      test_support::ReadFile(KESTROVE_IQM_FIXTURES "/figure_document_order.iqm");
  ASSERT_FALSE(kept.empty());
  EXPECT_TRUE(std::string(f.begin(), f.end()) == kept);
}

// The tools hand their document over: the file is the same bytes as from a
// copy, the document keeps what names a refusal but not its vertices, and
// it cannot be written a second time as if it had none.
TEST(WrittenFile, OfADocumentHandedOverIsTheSameAndEmptiesItsGeometry) {
  iqe_document::Document doc = iqm_test::ReadDocument(iqm_test::FigureIqe());
  const size_t joints = doc.joints.size(), animations = doc.animations.size();
  ASSERT_FALSE(doc.positions.empty());
  std::vector<unsigned char> copied, handed;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(test_support::WriteIqmOfHeldFrames(doc, {"iqm-tests", "1"}, copied, warnings, error))
      << error;
  iqm::FrameCollector frames;
  for (size_t f = 0; f < doc.frameCount; ++f)
    frames.AddFrame(doc.joints, doc.basePoses, doc.framePoses.data() + f * joints);
  ASSERT_TRUE(iqm::WriteIqm(std::move(doc), frames, {"iqm-tests", "1"}, handed, warnings, error))
      << error;
  EXPECT_TRUE(handed == copied);
  EXPECT_TRUE(doc.positions.empty() && doc.blends.empty() && doc.triangles.empty() &&
              doc.meshOfTriangle.empty() && doc.texcoords.empty() && doc.normals.empty());
  EXPECT_EQ(doc.joints.size(), joints);
  EXPECT_EQ(doc.animations.size(), animations);
  iqm::FrameCollector none;
  std::vector<unsigned char> again;
  EXPECT_FALSE(iqm::WriteIqm(std::move(doc), none, {"iqm-tests", "1"}, again, warnings, error));
  EXPECT_EQ(error, "cannot write IQM: the document was read without its geometry");
  EXPECT_TRUE(again.empty());
}

std::string WriteError(const iqe_document::Document& doc) {
  std::vector<unsigned char> bytes;
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_FALSE(test_support::WriteIqmOfHeldFrames(doc, {"iqm-tests", "1"}, bytes, warnings, error));
  EXPECT_TRUE(bytes.empty());
  return error;
}

iqe_document::Document Vertices(size_t count) {
  iqe_document::Document doc;
  doc.hasGeometry = true;
  doc.meshes.push_back({"big", "", 1, 0, count, 0});
  doc.vertexCount = count;
  doc.positions.resize(count);
  doc.blends.resize(count);
  return doc;
}

iqe_document::Document Joints(size_t count) {
  iqe_document::Document doc;
  doc.hasGeometry = true;
  for (size_t j = 0; j < count; ++j) doc.joints.push_back({"j" + std::to_string(j), int(j) - 1, 0});
  doc.basePoses.resize(count);
  return doc;
}

TEST(WriteRefusal, NamesWhatIqmCannotHold) {
  EXPECT_EQ(WriteError(Joints(257)),
            "cannot write IQM: 257 joints; IQM's blend indexes are bytes, so at most 256");
  iqe_document::Document unbound = iqm_test::ReadDocument(iqm_test::FigureIqe());
  unbound.blends[5].joints[1] = 7;
  EXPECT_EQ(WriteError(unbound),
            "cannot write IQM: vertex 5 is bound to joint 7, and there are 3 joints");
  iqe_document::Document cycle = Joints(2);
  cycle.joints[0].parent = 1;
  EXPECT_EQ(WriteError(cycle), "cannot write IQM: joint \"j1\" is its own ancestor");
  iqe_document::Document outside = iqm_test::ReadDocument(iqm_test::FigureIqe());
  outside.triangles[2][1] = 0;  // the hand's face reaching into the body
  EXPECT_EQ(WriteError(outside),
            "cannot write IQM: a triangle of mesh \"hand\" uses vertex 0, outside the mesh");
  iqe_document::Document summary;
  EXPECT_EQ(WriteError(summary), "cannot write IQM: the document was read without its geometry");
  iqe_document::Document shortFrames = iqm_test::ReadDocument(iqm_test::FigureIqe());
  shortFrames.framePoses.pop_back();
  EXPECT_EQ(WriteError(shortFrames),
            "cannot write IQM: the document's poses or blends do not match its joints, frames and "
            "vertices");
}

// What the format's loaders cannot skin: refused, with the joint or frame
// it lies at, so that the tools name the file and line.
struct UnskinnableCase {
  const char* name;
  std::string document;
  std::string error;
  size_t joint = iqm::RefusalPlace::kNone;
  size_t frame = iqm::RefusalPlace::kNone;
};

void PrintTo(const UnskinnableCase& c, std::ostream* os) { *os << c.name; }

class Unskinnable : public ::testing::TestWithParam<UnskinnableCase> {};

// One triangle bound to a joint "root" of base pose `pose`, and `rest`.
std::string Triangle(const std::string& pose, const std::string& rest = "") {
  return "# Inter-Quake Export\njoint \"root\" -1\n" + pose +
         "\nmesh m\nvp 0 0 0\nvb 0 1\nvp 2 0 0\nvb 0 1\nvp 0 1 0\nvb 0 1\nfm 0 1 2\n" + rest;
}

TEST_P(Unskinnable, IsRefusedWhereItLies) {
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::CheckResult read = iqe_document::CheckText(GetParam().document, options);
  ASSERT_EQ(read.findings.Errors(), 0u);
  std::vector<unsigned char> bytes;
  std::vector<std::string> warnings;
  std::string error;
  iqm::FrameCollector frames;
  const size_t joints = read.document.joints.size();
  for (size_t f = 0; f < read.document.frameCount; ++f) {
    frames.AddFrame(read.document.joints, read.document.basePoses,
                    read.document.framePoses.data() + f * joints);
  }
  iqm::RefusalPlace place;
  EXPECT_FALSE(iqm::WriteIqm(iqe_document::Document(read.document), frames, {"iqm-tests", "1"},
                             bytes, warnings, error, &place));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(place.joint, GetParam().joint);
  EXPECT_EQ(place.frame, GetParam().frame);
}

const std::string kNoInverse =
    " cannot be inverted in float (a scale, matrix or rotation of 0 gives 0): loaders would "
    "skin every vertex bound to it or a joint below it to NaN";

INSTANTIATE_TEST_SUITE_P(
    WriteRefusal, Unskinnable,
    ::testing::Values(
        UnskinnableCase{
            "ScaleZero", Triangle("pq 0 0 0  0 0 0 1  0 1 1"),
            "cannot write IQM: joint \"root\": the base pose's scale 0 1 1" + kNoInverse, 0},
        UnskinnableCase{
            "ScaleZeroInFloat", Triangle("pq 0 0 0  0 0 0 1  1 1e-50 1"),
            "cannot write IQM: joint \"root\": the base pose's scale 1 1e-50 1" + kNoInverse, 0},
        UnskinnableCase{
            "ScaleWhoseVolumeIsZeroInFloat", Triangle("pq 0 0 0  0 0 0 1  1e-20 1e-20 1"),
            "cannot write IQM: joint \"root\": the base pose's scale 1e-20 1e-20 1" + kNoInverse,
            0},
        UnskinnableCase{
            "RotationZero", Triangle("pq 0 0 0  0 0 0 0"),
            "cannot write IQM: joint \"root\": the base pose's scale 0 0 0" + kNoInverse, 0},
        UnskinnableCase{
            "MatrixZero", Triangle("pm 0 0 0  0 0 0  0 0 0  0 0 0"),
            "cannot write IQM: joint \"root\": the base pose's scale 0 0 0" + kNoInverse, 0},
        UnskinnableCase{"ScaleBeyondFloat", Triangle("pm 0 0 0  3e38 0 0  3e38 1 0  0 0 1"),
                        "cannot write IQM: joint \"root\": the base pose's scale 4.24264e+38 1 1 "
                        "or translation 0 0 0 is beyond float range",
                        0},
        UnskinnableCase{"FramesWithoutJoints",
                        "# Inter-Quake Export\nmesh m\nvp 0 0 0\nvp 1 0 0\nvp 0 1 0\n"
                        "fm 0 1 2\nanimation still\nframerate 5\nframe\nframe\n",
                        "cannot write IQM: 2 frames but no joints: there is nothing for them to "
                        "move, and loaders that skin the file fail on it",
                        iqm::RefusalPlace::kNone, 0},
        UnskinnableCase{"FrameScaleBeyondFloat",
                        Triangle("pq 0 0 0  0 0 0 1",
                                 "animation a\nframe\npq 0 0 0  0 0 0 1\nframe\n"
                                 "pm 0 0 0  3e38 0 0  3e38 1 0  0 0 1\n"),
                        "cannot write IQM: animation \"a\", frame 1, joint \"root\": the pose's "
                        "translation or scale is beyond float range",
                        iqm::RefusalPlace::kNone, 1},
        UnskinnableCase{"FrameSkinnedBeyondFloat",
                        Triangle("pq 0 0 0  0 0 0 1",
                                 "animation a\nframe\npq 0 0 0  0 0 0 1\nframe\n"
                                 "pq 0 0 0  0 0 0 1  3e38 1 1\n"),
                        "cannot write IQM: animation \"a\", frame 1: the skinned vertices reach "
                        "beyond float range, which the frame's bounds cannot hold",
                        iqm::RefusalPlace::kNone, 1}));

// The same triangle near the limits is written, so that each case above
// fails for its fault alone: a base scale of 1e-30 inverts to 1e30, and a
// frame's scale of 1e8 then takes the vertex at 2 to 2e38, within float.
TEST(WriteRefusal, TheTriangleNearTheLimitsIsWritten) {
  const iqe_document::Document doc = iqm_test::ReadDocument(
      Triangle("pq 0 0 0  0 0 0 1  1e-30 1 1", "animation a\nframe\npq 0 0 0  0 0 0 1  1e8 1 1\n"));
  const std::vector<unsigned char> f = iqm_test::Written(doc);
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  ASSERT_EQ(read.model.bounds.size(), 1u);
  EXPECT_FLOAT_EQ(read.model.bounds[0].max[0], 2e38f);  // rounded outward
  EXPECT_EQ(read.result.findings.Errors(), 0u);
}

TEST(WriteRefusal, FrameValuesBeyond32BitsAreRefused) {
  iqm::Model model;
  model.frameCount = size_t(1) << 30;
  model.frames.channelsPerFrame = 4;
  std::vector<unsigned char> bytes;
  std::string error;
  EXPECT_FALSE(iqm::LayOutModel(model, bytes, error));
  EXPECT_EQ(error,
            "cannot write IQM: 1073741824 frames of 4 channels are 4294967296 values, an index "
            "beyond 32 bits");
}

TEST(WriteRefusal, TakesTheMostItAllows) {
  std::vector<unsigned char> bytes;
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_TRUE(
      test_support::WriteIqmOfHeldFrames(Vertices(65535), {"t", "1"}, bytes, warnings, error))
      << error;
  EXPECT_TRUE(test_support::WriteIqmOfHeldFrames(Joints(256), {"t", "1"}, bytes, warnings, error))
      << error;
  EXPECT_TRUE(warnings.empty());
}

// One vertex at (1, 1) wholly on "bent", whose frame leans Y by 0.2 towards X.
TEST(WriteWarning, AShearNamesTheJointAndHowFarItsVerticesShift) {
  const iqe_document::Document doc = iqm_test::ReadDocument(
      "# Inter-Quake Export\n"
      "joint root -1\npq 0 0 0 0 0 0 1\n"
      "joint bent 0\npm 0 0 0  1 0 0  0 1 0  0 0 1\n"
      "mesh m\nvp 1 1 0\nvb 1 1\nvp 0 0 0\nvb 0 1\nvp 1 0 0\nvb 0 1\nfm 0 1 2\n"
      "animation lean\nframerate 1\n"
      "frame\npq 0 0 0 0 0 0 1\npm 0 0 0  1 0 0  0 1 0  0 0 1\n"
      "frame\npq 0 0 0 0 0 0 1\npm 0 0 0  1 0.2 0  0 1 0  0 0 1\n");
  std::vector<std::string> warnings;
  const std::vector<unsigned char> f = iqm_test::Written(doc, &warnings);
  // The file holds scale (1, |column Y|) and the rotation nearest the
  // columns' directions, which in the plane turns by atan2(c - b, a + d).
  const double lengthY = std::sqrt(1.04);
  const double turn = std::atan2(-0.2 / lengthY, 1 + 1 / lengthY);
  const double x = std::cos(turn) - lengthY * std::sin(turn);
  const double y = std::sin(turn) + lengthY * std::cos(turn);
  char shift[32];
  std::snprintf(shift, sizeof shift, "%g", std::sqrt((x - 1.2) * (x - 1.2) + (y - 1) * (y - 1)));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "joint \"bent\": 1 frame holds a shear, which IQM cannot hold; with the nearest "
            "rotation and scale the vertices it moves shift by up to " +
                std::string(shift));
  // Written all the same, and readable.
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  EXPECT_TRUE(read.result.findings.shown.empty());
}

// A mirror, in a base pose or a frame, is held exactly with negated scales:
// no warning, and the file skins where the document does.
TEST(WrittenMirror, IsExactWithoutAWarning) {
  const iqe_document::Document doc = iqm_test::ReadDocument(
      "# Inter-Quake Export\n"
      "joint glass -1\npm 0 0 0  -1 0 0  0 1 0  0 0 1\n"
      "mesh m\nvp 1 1 0\nvb 0 1\nvp 0 0 0\nvb 0 1\nvp 1 0 0\nvb 0 1\nfm 0 1 2\n"
      "animation flip\nframerate 1\n"
      "frame\npm 0.5 0 0  1 0 0  0 -1 0  0 0 1\n"
      "frame\npm 0 0 0  0 -1 0  -1 0 0  0 0 1\n");
  std::vector<std::string> warnings;
  const std::vector<unsigned char> f = iqm_test::Written(doc, &warnings);
  EXPECT_EQ(warnings, std::vector<std::string>());
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  EXPECT_TRUE(read.result.findings.shown.empty());
  ASSERT_EQ(read.model.joints.size(), 1u);
  // -diag(-1, 1, 1) is the half turn about X.
  EXPECT_EQ(read.model.joints[0].channels,
            (std::array<float, 10>{0, 0, 0, 1, 0, 0, 0, -1, -1, -1}));
  // The vertex at (1, 1, 0) under each frame's pose times the base's inverse.
  const iqe_document::Vec3 expected[] = {{-0.5, -1, 0}, {-1, 1, 0}};
  for (size_t frame = 0; frame < 2; ++frame) {
    const iqe_document::Vec3 p =
        iqe_document::Skin(read.result.document,
                           iqe_document::FramePoses(read.result.document, frame))
            .positions[0];
    EXPECT_NEAR(p.x, expected[frame].x, 1e-5) << frame;
    EXPECT_NEAR(p.y, expected[frame].y, 1e-5) << frame;
    EXPECT_NEAR(p.z, expected[frame].z, 1e-5) << frame;
  }
}

TEST(WriteWarning, VerticesBoundToNoJointFollowTheFirstRoot) {
  iqe_document::Document doc = iqm_test::ReadDocument(iqm_test::FigureIqe());
  doc.blends[1] = iqe_document::Blend();
  doc.blends[4] = iqe_document::Blend();
  std::vector<std::string> warnings;
  const std::vector<unsigned char> f = iqm_test::Written(doc, &warnings);
  EXPECT_EQ(warnings, (std::vector<std::string>{"2 vertices are bound to no joint; IQM binds every "
                                                "vertex, so they follow joint \"root\""}));
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  EXPECT_EQ(read.model.blendWeights[4], (iqm::Bytes4{255, 0, 0, 0}));
  EXPECT_EQ(read.model.blendIndexes[4], (iqm::Bytes4{0, 0, 0, 0}));
}

}  // namespace
