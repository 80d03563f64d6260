// Files a loader would misread or crash on: the reader reports each fault
// it meets, by the byte offset of the record at fault, and never reads
// outside the bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/iqm/iqm_fixture.h"
#include "tools/check/report.h"
#include "tools/iqm/bytes.h"
#include "tools/iqm/file_layout.h"
#include "tools/iqm/format.h"
#include "tools/iqm/reader.h"

namespace {

using Bytes = std::vector<unsigned char>;
using iqm_test::HeaderField;
using iqm_test::SetHeaderField;

// In the document's order, so that the findings name its vertices.
const Bytes& Figure() {
  static const Bytes bytes =
      iqm_test::WrittenInDocumentOrder(iqm_test::ReadDocument(iqm_test::FigureIqe()));
  return bytes;
}

void PutU32At(Bytes& f, int ofsField, size_t offset, uint32_t value) {
  iqm::PutU32(f, HeaderField(f, ofsField) + offset, value);
}

void PutF32At(Bytes& f, int ofsField, size_t offset, float value) {
  iqm::PutF32(f, HeaderField(f, ofsField) + offset, value);
}

// The data offset of the vertex array of this type.
uint32_t ArrayData(const Bytes& f, uint32_t type) {
  const uint32_t records = HeaderField(f, iqm::kFieldOfsVertexArrays);
  for (uint32_t i = 0; i < HeaderField(f, iqm::kFieldNumVertexArrays); ++i) {
    if (iqm::GetU32(&f[records + 20 * i]) == type) return iqm::GetU32(&f[records + 20 * i + 16]);
  }
  ADD_FAILURE() << "no vertex array of type " << type;
  return 0;
}

// The offset of the record of the vertex array of this type.
uint32_t ArrayRecord(const Bytes& f, uint32_t type) {
  const uint32_t records = HeaderField(f, iqm::kFieldOfsVertexArrays);
  for (uint32_t i = 0; i < HeaderField(f, iqm::kFieldNumVertexArrays); ++i) {
    if (iqm::GetU32(&f[records + 20 * i]) == type) return records + 20 * i;
  }
  ADD_FAILURE() << "no vertex array of type " << type;
  return 0;
}

struct HostileCase {
  const char* name;
  std::function<void(Bytes&)> damage;
  // "OFFSET: error: message" or "OFFSET: warning: message", in byte order.
  std::vector<std::string> findings;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> Findings(const Bytes& f) {
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  std::vector<std::string> lines;
  for (const check::Finding& finding : read.result.findings.shown) {
    const bool error = check::SeverityOf(finding.kind) == check::Severity::kError;
    lines.push_back(std::to_string(finding.line) + (error ? ": error: " : ": warning: ") +
                    finding.message);
  }
  return lines;
}

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, GivesExactlyItsFindings) {
  Bytes f = Figure();
  GetParam().damage(f);
  EXPECT_EQ(Findings(f), GetParam().findings);
}

TEST(HostileFile, TheFigureItselfHasNone) {
  EXPECT_EQ(Findings(Figure()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFile,
    ::testing::Values(
        HostileCase{"TruncatedInTheHeader",
                    [](Bytes& f) { f.resize(100); },
                    {"0: error: the file is 100 bytes, shorter than the 124-byte header: loaders "
                     "refuse it"}},
        HostileCase{"TruncatedInTheFrames",
                    [](Bytes& f) { f.resize(HeaderField(f, iqm::kFieldOfsFrames) + 2); },
                    {"20: error: filesize 1464, but the file has 1250 bytes: loaders that check it "
                     "refuse the file",
                     "100: error: the frames (64 bytes at ofs_frames 1248): past the end of the "
                     "file at 1250",
                     "104: error: the bounds (128 bytes at ofs_bounds 1312): past the end of the "
                     "file at 1250",
                     "112: error: the comment (23 bytes at ofs_comment 1440): past the end of the "
                     "file at 1250"}},
        HostileCase{"WrongMagic",
                    [](Bytes& f) { f[0] = 'X'; },
                    {"0: error: the file does not start with \"INTERQUAKEMODEL\" and a NUL: "
                     "loaders refuse it"}},
        HostileCase{"Version1",
                    [](Bytes& f) { SetHeaderField(f, iqm::kFieldVersion, 1); },
                    {"16: error: version 1, not 2: loaders refuse the file"}},
        HostileCase{"MisalignedMeshes",
                    [](Bytes& f) {
                      SetHeaderField(f, iqm::kFieldOfsMeshes,
                                     HeaderField(f, iqm::kFieldOfsMeshes) + 2);
                    },
                    {"40: error: the meshes (48 bytes at ofs_meshes 170): the offset is not a "
                     "multiple of 4"}},
        HostileCase{
            "TrianglesPastTheEnd",
            [](Bytes& f) { SetHeaderField(f, iqm::kFieldOfsTriangles, uint32_t(f.size() - 4)); },
            {"60: error: the triangles (36 bytes at ofs_triangles 1460): past the end of the file "
             "at 1464"}},
        HostileCase{"JointsInsideTheHeader",
                    [](Bytes& f) { SetHeaderField(f, iqm::kFieldOfsJoints, 8); },
                    {"72: error: the joints (144 bytes at ofs_joints 8): the offset is inside the "
                     "124-byte header",
                     "76: error: 3 poses for 0 joints: readers take one pose per joint",
                     "672: error: vertex 0: blend index 0 is out of range: 0 joints",
                     "676: error: vertex 1: blend index 0 is out of range: 0 joints",
                     "680: error: vertex 2: blend index 0 is out of range: 0 joints",
                     "684: error: vertex 3: blend index 1 is out of range: 0 joints",
                     "688: error: vertex 4: blend index 2 is out of range: 0 joints",
                     "692: error: vertex 5: blend index 2 is out of range: 0 joints",
                     "696: error: vertex 6: blend index 2 is out of range: 0 joints"}},
        HostileCase{"TriangleIndexOutOfRange",
                    [](Bytes& f) { PutU32At(f, iqm::kFieldOfsTriangles, 0, 7); },
                    {"728: error: triangle 0: vertex 7 is out of range: the file has 7 vertices"}},
        HostileCase{
            "TriangleOutsideItsMesh",
            [](Bytes& f) { PutU32At(f, iqm::kFieldOfsTriangles, 24, 0); },
            {"752: error: triangle 2 of mesh \"hand\": vertex 0 is outside the mesh's 4 + 3"}},
        HostileCase{"NameOutsideTheText",
                    [](Bytes& f) { PutU32At(f, iqm::kFieldOfsJoints, 48, 5000); },
                    {"848: error: joint 1: name at text offset 5000, outside the 41-byte text"}},
        HostileCase{
            "TextWithoutItsLastNul",
            [](Bytes& f) {
              f[HeaderField(f, iqm::kFieldOfsText) + HeaderField(f, iqm::kFieldNumText) - 1] = 'x';
            },
            {"124: error: the text does not end with a NUL byte: its last name runs on past it",
             "1228: error: animation 1: the name at text offset 36 runs past the end of the text"}},
        HostileCase{"WeightsNotSumming255",
                    [](Bytes& f) { iqm::PutU32(f, ArrayData(f, iqm::kBlendWeights), 200); },
                    {"700: error: vertex 0: blend weights 200 0 0 0 sum to 200, not 255"}},
        HostileCase{"WeightsNotLargestFirst",
                    [](Bytes& f) {
                      iqm::PutU32(f, ArrayData(f, iqm::kBlendWeights) + 12,
                                  51 | 178 << 8 | 26 << 16);
                    },
                    {"712: error: vertex 3: blend weights 51 178 26 0 are not largest first: "
                     "readers stop at the first 0",
                     "1376: error: frame 2: vertex 3 at (-0.0737299, 1.67809, 0) lies outside the "
                     "box of the frame's bounds"}},
        HostileCase{"BlendIndexOutOfRange",
                    [](Bytes& f) { f[ArrayData(f, iqm::kBlendIndexes)] = 9; },
                    {"672: error: vertex 0: blend index 9 is out of range: 3 joints",
                     "1344: error: frame 1: vertex 0 at (-0.5, 0, 0) lies outside the box of the "
                     "frame's bounds",
                     "1376: error: frame 2: vertex 0 at (-0.5, 0, 0) lies outside the box of the "
                     "frame's bounds"}},
        HostileCase{"ChildBeforeParent",
                    [](Bytes& f) { PutU32At(f, iqm::kFieldOfsJoints, 48 + 4, 2); },
                    {"848: error: joint 1 \"arm\" comes before its parent joint 2 \"hand\": "
                     "IQM puts parents first, as loaders build each joint's absolute pose on its "
                     "parent's",
                     "1032: error: pose 1: parent 0, but joint 1 \"arm\" has parent 2",
                     "1344: error: frame 1: vertex 2 at (-1.54251, 1.73099, 0) lies outside the "
                     "box of the frame's bounds",
                     "1376: error: frame 2: vertex 2 at (-1.03944, 1.00792, 0) lies outside the "
                     "box of the frame's bounds"}},
        HostileCase{"ParentOutOfRange",
                    [](Bytes& f) {
                      PutU32At(f, iqm::kFieldOfsJoints, 96 + 4, 7);
                      PutU32At(f, iqm::kFieldOfsPoses, 176, 7);
                    },
                    {"896: error: joint 2 \"hand\": parent 7 is out of range: 3 joints",
                     "1344: error: frame 1: vertex 6 at (-0.306782, 1.97922, 0) lies outside the "
                     "box of the frame's bounds"}},
        HostileCase{"FrameRangePastTheEnd",
                    [](Bytes& f) { PutU32At(f, iqm::kFieldOfsAnims, 20 + 4, 4); },
                    {"1228: error: animation 1 \"rest\": frames 4 + 1 run past the file's 4"}},
        HostileCase{
            "QuaternionNotUnit",
            [](Bytes& f) { PutF32At(f, iqm::kFieldOfsJoints, 8 + 24, 2.0f); },
            {"800: warning: joint 0 \"root\": rotation of length 2, not a unit quaternion"}},
        HostileCase{
            "NormalsAsBytes",
            [](Bytes& f) { iqm::PutU32(f, ArrayRecord(f, iqm::kNormal) + 8, iqm::kUbyte); },
            {"256: error: vertex array 2 (normal): ubyte x 3, but readers take only float x 3"}},
        HostileCase{
            "ArraysOutOfTypeOrder",
            [](Bytes& f) { iqm::PutU32(f, ArrayRecord(f, iqm::kTexcoord), 0); },
            {"236: error: vertex array 1 (position) after type 0: the records must come in "
             "increasing type order",
             "236: error: vertex array 1 (position): float x 2, but readers take only float x 3"}},
        HostileCase{"ChannelCountOffByOne",
                    [](Bytes& f) {
                      SetHeaderField(f, iqm::kFieldNumFrameChannels,
                                     HeaderField(f, iqm::kFieldNumFrameChannels) + 1);
                    },
                    {"96: error: num_framechannels 9, but the poses' channel masks set 8: readers "
                     "take the frames out of step"}},
        HostileCase{"BoundsThatMissTheVertices",
                    [](Bytes& f) { PutF32At(f, iqm::kFieldOfsBounds, 12, -10.0f); },
                    {"1312: error: frame 0: vertex 0 at (-0.5, 0, 0) lies outside the box of the "
                     "frame's bounds"}},
        HostileCase{
            "FilesizeTooLarge",
            [](Bytes& f) { SetHeaderField(f, iqm::kFieldFilesize, uint32_t(f.size() + 4)); },
            {"20: error: filesize 1468, but the file has 1464 bytes: loaders that check it refuse "
             "the file"}}));

// One joint whose rotation goes from w = 1 to w = -1 between two frames:
// the same rotation, but engines interpolate through the half turn.
TEST(HostileFile, ASignFlipBetweenFramesIsReported) {
  iqm::Model model;
  model.joints.push_back({"spin", -1, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}});
  model.poseParents.push_back(-1);
  iqm::PoseQuantisation pose;
  pose.mask = 1u << 6;
  pose.offset[6] = -1;
  pose.scale[6] = 2.0f / 65535;
  pose.offset[7] = pose.offset[8] = pose.offset[9] = 1;
  model.frames.poses.push_back(pose);
  model.frames.channelsPerFrame = 1;
  model.frames.values = {65535, 65535, 0};
  model.frameCount = 3;
  model.animations.push_back({"spin", 0, 3, 10, false});
  Bytes f;
  std::string error;
  ASSERT_TRUE(iqm::LayOutModel(model, f, error)) << error;
  EXPECT_EQ(Findings(f), (std::vector<std::string>{
                             "292: warning: frame 2, joint 0 \"spin\": the rotation changes "
                             "hemisphere from the frame before (dot -1): engines interpolate the "
                             "long way round"}));
}

// The report's summary of a file with more faults of a kind than it lists:
// the IQM kinds name what they count, at their own severity.
std::vector<std::string> SummaryLines(const Bytes& f) {
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  const std::string report = check::FormatReport(read.result, "f.iqm");
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = report.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = report.substr(start, end - start);
    if (line.find(" more ") != std::string::npos || line.find(" errors, ") != std::string::npos)
      lines.push_back(line);
  }
  return lines;
}

TEST(HostileFile, TheReportCountsTheIqmKindsBeyondThoseListed) {
  Bytes misaligned = Figure();
  for (int field :
       {iqm::kFieldOfsText, iqm::kFieldOfsMeshes, iqm::kFieldOfsVertexArrays,
        iqm::kFieldOfsTriangles, iqm::kFieldOfsAdjacency, iqm::kFieldOfsJoints, iqm::kFieldOfsPoses,
        iqm::kFieldOfsAnims, iqm::kFieldOfsFrames, iqm::kFieldOfsBounds, iqm::kFieldOfsComment}) {
    SetHeaderField(misaligned, field, HeaderField(misaligned, field) + 2);
  }
  EXPECT_EQ(SummaryLines(misaligned),
            (std::vector<std::string>{"f.iqm: error: 3 more offsets, sizes, counts, indexes or "
                                      "names that loaders cannot trust (not listed)",
                                      "f.iqm: 13 errors, 0 warnings"}));

  // One joint whose rotation, of length 2, changes sign in each of 13 frames.
  iqm::Model model;
  model.joints.push_back({"spin", -1, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}});
  model.poseParents.push_back(-1);
  iqm::PoseQuantisation pose;
  pose.mask = 1u << 6;
  pose.offset[6] = -2;
  pose.scale[6] = 4.0f / 65535;
  pose.offset[7] = pose.offset[8] = pose.offset[9] = 1;
  model.frames.poses.push_back(pose);
  model.frames.channelsPerFrame = 1;
  for (int f = 0; f < 13; ++f) model.frames.values.push_back(f % 2 == 0 ? 65535 : 0);
  model.frameCount = 13;
  model.animations.push_back({"spin", 0, 13, 10, false});
  Bytes spinning;
  std::string error;
  ASSERT_TRUE(iqm::LayOutModel(model, spinning, error)) << error;
  EXPECT_EQ(SummaryLines(spinning),
            (std::vector<std::string>{
                "f.iqm: warning: 3 more rotations not of unit length (not listed)",
                "f.iqm: warning: 2 more rotations that change hemisphere between frames (not "
                "listed)",
                "f.iqm: 0 errors, 25 warnings"}));
}

// Every length the figure's file can be cut to, and every byte of it set to
// 0xFF: findings or none, and never a read outside the bytes (the asan
// build checks that).
TEST(HostileFile, EveryCutAndEveryByteGivesFindingsNotACrash) {
  const Bytes figure = Figure();
  for (size_t length = 0; length < figure.size(); ++length) {
    const Bytes cut(figure.begin(), figure.begin() + std::ptrdiff_t(length));
    const iqm::ReadResult read = iqm::ReadIqm(cut.data(), cut.size());
    EXPECT_GT(read.result.findings.Errors(), 0u) << "cut to " << length;
  }
  for (size_t at = 0; at < figure.size(); ++at) {
    Bytes f = figure;
    f[at] = 0xFF;
    iqm::ReadIqm(f.data(), f.size());
  }
  // Each header field at the values that overflow sums and products.
  for (int field = 0; field < iqm::kHeaderFieldCount; ++field) {
    for (const uint32_t value :
         {0u, 1u, 3u, 124u, uint32_t(figure.size() - 1), 0x10000u, 0x80000000u, 0xFFFFFFFFu}) {
      Bytes f = figure;
      SetHeaderField(f, field, value);
      const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
      const size_t poses = read.result.document.framePoses.size();
      EXPECT_LE(poses, iqm::kLeastPosesDecoded) << "field " << field << " = " << value;
    }
  }
}

}  // namespace
