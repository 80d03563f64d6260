// Files a loader would misread or crash on: the reader reports each fault
// it meets, by the byte offset of the record at fault, and never reads
// outside the bytes.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/iqm/iqm_fixture.h"
#include "tools/iqe_document/report.h"
#include "tools/iqm/bytes.h"
#include "tools/iqm/file_layout.h"
#include "tools/iqm/format.h"
#include "tools/iqm/frame_decoding.h"
#include "tools/iqm/reader.h"

namespace {

using Bytes = std::vector<unsigned char>;
using iqm_test::HeaderField;
using iqm_test::SetHeaderField;

// In the document's order, so that the findings name its vertices.
const Bytes& Figure() {
  // Built on the first call and shared by the whole test program, so each case starts from the
  // same bytes without writing the figure again. The reference is const: a test that damages the
  // file must copy it first.
  static const Bytes bytes =
      iqm_test::WrittenInDocumentOrder(iqm_test::ReadDocument(iqm_test::FigureIqe()));
  return bytes;
}

// The offset counts from the start of the part, whose place is read from the header at the time of
// the call. A test that also changes that header field must therefore write into the part first,
// or the value lands somewhere else.
void PutU32At(Bytes& f, int ofsField, size_t offset, uint32_t value) {
  iqm::PutU32(f, HeaderField(f, ofsField) + offset, value);
}

// Used for the floats inside joint and bounds records. A joint's ten floats follow its name and
// parent, so float c of joint j lies at 48 * j + 8 + 4 * c.
void PutF32At(Bytes& f, int ofsField, size_t offset, float value) {
  iqm::PutF32(f, HeaderField(f, ofsField) + offset, value);
}

// The data offset of the vertex array of this type.
uint32_t ArrayData(const Bytes& f, uint32_t type) {
  // Records are 20 bytes of five uint32 values: the type comes first, the format is at byte 8 and
  // the data offset at byte 16.
  const uint32_t records = HeaderField(f, iqm::kFieldOfsVertexArrays);
  for (uint32_t i = 0; i < HeaderField(f, iqm::kFieldNumVertexArrays); ++i) {
    if (iqm::GetU32(&f[records + 20 * i]) == type) return iqm::GetU32(&f[records + 20 * i + 16]);
  }
  // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with offset
  // 0, the start of the file.
  ADD_FAILURE() << "no vertex array of type " << type;
  return 0;
}

// The offset of the record of the vertex array of this type.
uint32_t ArrayRecord(const Bytes& f, uint32_t type) {
  // Same search as ArrayData, but it gives the place of the record itself, for tests that change
  // its type, format or offset. In the figure the records start at 216, so the normals, third in
  // the list, are at 216 + 2 * 20 = 256.
  const uint32_t records = HeaderField(f, iqm::kFieldOfsVertexArrays);
  for (uint32_t i = 0; i < HeaderField(f, iqm::kFieldNumVertexArrays); ++i) {
    if (iqm::GetU32(&f[records + 20 * i]) == type) return records + 20 * i;
  }
  // Not fatal either: the caller gets 0 and would then edit the header, so further mismatches
  // after this message follow from it.
  ADD_FAILURE() << "no vertex array of type " << type;
  return 0;
}

// One way to damage the figure and the complete list of findings it must give. Faults that follow
// from the first are listed too, such as a vertex that leaves its frame's box because its weights
// changed.
struct HostileCase {
  const char* name;
  // Works on the test's own copy, and may change its length as well as its bytes.
  std::function<void(Bytes&)> damage;
  // "OFFSET: error: message" or "OFFSET: warning: message", in byte order.
  std::vector<std::string> findings;
};

// gtest finds this by the parameter's namespace and prints the name when a case fails. The suite
// is instantiated without a name generator, so the tests themselves are only numbered, and this is
// what tells them apart.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Turns the reader's findings into the text form the cases are written in, keeping the order in
// which the reader lists them.
std::vector<std::string> Findings(const Bytes& f) {
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  std::vector<std::string> lines;
  // These are the findings listed one by one. Those past the limit for their kind are only
  // counted, and SummaryLines covers them.
  for (const iqe_document::Finding& finding : read.result.findings.shown) {
    // The shared Finding type has a line number, which for an IQM file holds the byte offset. A
    // severity other than kError is written as a warning.
    const bool error = iqe_document::SeverityOf(finding.kind) == iqe_document::Severity::kError;
    lines.push_back(std::to_string(finding.line) + (error ? ": error: " : ": warning: ") +
                    finding.message);
  }
  return lines;
}

// Needs no set-up of its own: the parameter carries the damage and the expected result.
class HostileFile : public ::testing::TestWithParam<HostileCase> {};

// Compares the whole list, so a missing finding, an extra one, a changed order or a reworded
// message all fail the case.
TEST_P(HostileFile, GivesExactlyItsFindings) {
  Bytes f = Figure();
  GetParam().damage(f);
  EXPECT_EQ(Findings(f), GetParam().findings);
}

// The baseline for the cases: since the undamaged figure gives no findings, whatever a case lists
// comes from its damage. The parameterised tests run as Cases/HostileFile, so this plain TEST can
// use the same suite name.
TEST(HostileFile, TheFigureItselfHasNone) {
  EXPECT_EQ(Findings(Figure()), std::vector<std::string>{});
}

// The offsets and numbers below belong to the figure's 1464-byte layout, so a change to FigureIqe
// or to the writer's layout moves them. A rejected part counts as empty in later checks: with the
// joints' offset inside the header, the three poses face 0 joints and the blend index of each of
// the seven vertices is out of range.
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
                      // Moves 168 to 170. Each uint32 then takes its upper half from the lower
                      // half of the next field, so mesh 0's vertex count of 4 is read as its first
                      // vertex, 4 * 65536 = 262144, and its 2 triangles as first triangle 131072.
                      SetHeaderField(f, iqm::kFieldOfsMeshes,
                                     HeaderField(f, iqm::kFieldOfsMeshes) + 2);
                    },
                    // Read where the offset says, as loaders read it: two bytes into the
                    // records, every field is another's.
                    {"40: warning: the meshes (48 bytes at ofs_meshes 170): the offset is not a "
                     "multiple of 4: loaders that read the values in place fault on processors "
                     "without unaligned reads",
                     "170: error: mesh 0: name at text offset 393216, outside the 41-byte text",
                     "170: error: mesh 0 \"\": vertices 262144 + 0 run past the file's 7",
                     "170: error: mesh 0 \"\": triangles 131072 + 720896 run past the file's 3",
                     "194: error: mesh 1: name at text offset 1048576, outside the 41-byte text",
                     "194: error: mesh 1's material: name at text offset 262144, outside the "
                     "41-byte text",
                     "194: error: mesh 1 \"\": vertices 196608 + 131072 run past the file's 7",
                     "194: error: mesh 1 \"\": triangles 65536 + 0 run past the file's 3"}},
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
              // The last byte of the 41 is the NUL that ends "rest", which starts at text offset
              // 36. Overwriting it gives two findings: one for the text as a whole and one for the
              // animation whose name no longer ends inside it.
              f[HeaderField(f, iqm::kFieldOfsText) + HeaderField(f, iqm::kFieldNumText) - 1] = 'x';
            },
            {"124: error: the text does not end with a NUL byte: its last name runs on past it",
             "1228: error: animation 1: the name at text offset 36 runs past the end of the text"}},
        HostileCase{"WeightsNotSumming255",
                    [](Bytes& f) { iqm::PutU32(f, ArrayData(f, iqm::kBlendWeights), 200); },
                    {"700: error: vertex 0: blend weights 200 0 0 0 sum to 200, not 255"}},
        HostileCase{"WeightsNotLargestFirst",
                    [](Bytes& f) {
                      // Vertex 3 has four weight bytes at 3 * 4 = 12, written as 178 51 26 0.
                      // Swapping the first two keeps the sum at 255, so the sum check stays quiet.
                      // The blend indexes are not swapped with them, so the weights now pull
                      // towards the wrong joints and the vertex leaves frame 2's box.
                      iqm::PutU32(f, ArrayData(f, iqm::kBlendWeights) + 12,
                                  51 | 178 << 8 | 26 << 16);
                    },
                    {"712: warning: vertex 3: blend weights 51 178 26 0 are not largest first: "
                     "readers that keep fewer influences than four keep a smaller weight and drop "
                     "a larger",
                     "1376: error: frame 2: vertex 3 at (-0.0737299, 1.67809, 0) lies outside the "
                     "box of the frame's bounds"}},
        HostileCase{"WeightsWithAZeroBeforeAWeight",
                    [](Bytes& f) {
                      // The second weight's 51 is added to the third, 51 + 26 = 77, and leaves a 0
                      // between. 178 + 77 is still 255, so the gap is reported and not the sum.
                      iqm::PutU32(f, ArrayData(f, iqm::kBlendWeights) + 12,
                                  178 | 0 << 8 | 77 << 16);
                    },
                    {"712: error: vertex 3: blend weights 178 0 77 0 have a 0 before a weight: "
                     "readers stop at "
                     "the first 0 and lose the rest"}},
        HostileCase{
            "JointScaleZero",
            [](Bytes& f) { PutF32At(f, iqm::kFieldOfsJoints, 48 + 8 + 28, 0.0f); },
            {"848: error: joint 1 \"arm\": scale 0 1 1 cannot be inverted in float: loaders skin "
             "every vertex bound to it or a joint below it to NaN"}},
        HostileCase{
            "JointScaleTooSmallToInvert",
            [](Bytes& f) { PutF32At(f, iqm::kFieldOfsJoints, 8 + 32, 1e-39f); },
            {"800: error: joint 0 \"root\": scale 1 1e-39 1 cannot be inverted in float: loaders "
             "skin every vertex bound to it or a joint below it to NaN"}},
        HostileCase{"JointRotationZero",
                    [](Bytes& f) {
                      // Floats 3 to 6 of a joint are its rotation, after three of translation and
                      // before three of scale. All four have to be zero for the length to be 0.
                      // The record is joint 2's, at 2 * 48 = 96.
                      for (size_t c = 3; c < 7; ++c)
                        PutF32At(f, iqm::kFieldOfsJoints, 96 + 8 + 4 * c, 0.0f);
                    },
                    {"896: error: joint 2 \"hand\": rotation of length 0 cannot be normalised: "
                     "loaders skin "
                     "every vertex bound to it or a joint below it to NaN"}},
        HostileCase{"BoundsNotFinite",
                    [](Bytes& f) {
                      // Byte 4 of frame 1's 32-byte record, the y of the box's lower corner. The
                      // finding names the start of the record, 1312 + 32 = 1344, and not the byte
                      // of the value.
                      PutF32At(f, iqm::kFieldOfsBounds, 32 + 4,
                               std::numeric_limits<float>::infinity());
                    },
                    {"1344: error: frame 1: the bounds are not finite"}},
        HostileCase{"SkinningArraysMissing",
                    [](Bytes& f) { SetHeaderField(f, iqm::kFieldNumVertexArrays, 3); },
                    {"44: error: no tangent array in a file with joints and frames: loaders that "
                     "skin it (the "
                     "format's own demo among them) read the array unchecked and crash",
                     "44: error: no blendindexes array in a file with joints and frames: loaders "
                     "that skin it (the "
                     "format's own demo among them) read the array unchecked and crash",
                     "44: error: no blendweights array in a file with joints and frames: loaders "
                     "that skin it (the "
                     "format's own demo among them) read the array unchecked and crash"}},
        HostileCase{"BlendIndexOutOfRange",
                    [](Bytes& f) { f[ArrayData(f, iqm::kBlendIndexes)] = 9; },
                    {"672: error: vertex 0: blend index 9 is out of range: 3 joints",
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
                      // The joint and its pose each store the parent, so both get the 7 here. Were
                      // only the joint changed, the mismatch between them would be reported as
                      // well, as it is in ChildBeforeParent.
                      PutU32At(f, iqm::kFieldOfsJoints, 96 + 4, 7);
                      // Pose records are 88 bytes and begin with the parent, so pose 2's is at 2 *
                      // 88 = 176.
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
                      // Only the count changes: the poses' masks still set 8 channels, and the
                      // frames' data stays as written, 4 frames * 8 channels * 2 bytes = 64 bytes.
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

// A part copied whole to an offset two bytes past a multiple of 4, at the
// end of the file: a warning naming the risk, and the part read there as
// it was read in its place.
struct MovedPart {
  // Printed by PrintTo when a case fails.
  const char* name;
  // Index of the header field that holds the part's offset. The expected finding is placed at that
  // field, at byte 16 + 4 * ofsField, and not at the moved data.
  int ofsField;
  // Some parts have no count of their own: the adjacency goes by the triangles and the bounds by
  // the frames.
  int countField;  // the header field that counts its records
  // Bytes for one counted record. The frames are the exception: the size is that of one 2-byte
  // channel value, and the count is multiplied by num_framechannels.
  size_t recordSize;
  const char* part;   // as the warning names it
  const char* field;  // the offset's name
};

// Lets gtest name the part in a failure, as the PrintTo for HostileCase does.
void PrintTo(const MovedPart& c, std::ostream* os) { *os << c.name; }

// Returns the figure with the part appended a second time and the header pointing at the copy. The
// old bytes stay where they were, so no other part moves and the other offsets still hold. `to`
// receives the new offset.
Bytes MovedToAnUnalignedOffset(const MovedPart& c, uint32_t& to) {
  Bytes f = Figure();
  const uint32_t from = HeaderField(f, c.ofsField);
  uint32_t count = HeaderField(f, c.countField);
  // For the figure this makes 4 frames * 8 channels = 32 values, which at 2 bytes each are the
  // part's 64 bytes.
  if (c.ofsField == iqm::kFieldOfsFrames) count *= HeaderField(f, iqm::kFieldNumFrameChannels);
  // The copy has to be made before f grows: inserting can reallocate the vector, and iterators
  // into it would then dangle.
  const Bytes block(f.begin() + from, f.begin() + from + count * c.recordSize);
  // Two bytes of padding after a length that is a multiple of 4 put the copy at an offset that is
  // not: 1464 + 2 = 1466.
  f.insert(f.end(), 2, 0);
  // Taken between the two inserts, when the end of the file is exactly where the copy will begin.
  to = uint32_t(f.size());
  f.insert(f.end(), block.begin(), block.end());
  SetHeaderField(f, c.ofsField, to);
  // Without the new length the reader would also report a filesize that differs from the bytes
  // given, and the test expects a single finding.
  SetHeaderField(f, iqm::kFieldFilesize, uint32_t(f.size()));
  return f;
}

// What the reader made of the file, findings aside.
std::string ReportWithoutFindings(const Bytes& f) {
  // Both files are reported under the same name, "f.iqm", so the name cannot make the two texts
  // differ.
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  std::string text = iqe_document::FormatReport(read.result, "f.iqm");
  // Finding and summary lines start with the file's name, so the text is cut at the first of them.
  // When there is none, find gives npos and substr keeps the whole report.
  text = text.substr(0, text.find("\nf.iqm:"));
  // The decoded poses, the bounds' radii and the comment are added to the text, so that the
  // comparison also covers the values read from those parts.
  for (const iqe_document::Affine& pose : read.result.document.framePoses) {
    for (const auto& row : pose.m) {
      for (double v : row) text += " " + std::to_string(v);
    }
  }
  for (const iqm::BoundsRecord& b : read.model.bounds) text += " " + std::to_string(b.radius);
  return text + " " + read.model.comment;
}

// Takes its parts from the list below; each is moved in a fresh copy of the figure.
class UnalignedPart : public ::testing::TestWithParam<MovedPart> {};

TEST_P(UnalignedPart, IsWarnedOfAndReadAllTheSame) {
  uint32_t to = 0;
  const Bytes f = MovedToAnUnalignedOffset(GetParam(), to);
  // The figure's length must be a multiple of 4 for the padding to work. Stopping here shows a
  // changed length as the cause, instead of a puzzling difference in the findings.
  ASSERT_EQ(to % 4, 2u);
  // The part's size as the warning states it, worked out again from the header: 3 joints * 48
  // bytes give 144.
  const size_t bytes =
      HeaderField(f, GetParam().countField) * GetParam().recordSize *
      (GetParam().ofsField == iqm::kFieldOfsFrames ? HeaderField(f, iqm::kFieldNumFrameChannels)
                                                   : 1);
  // The warning has to be the only finding, which also shows that the moved records still pass
  // their other checks.
  EXPECT_EQ(Findings(f), std::vector<std::string>{
                             std::to_string(16 + 4 * GetParam().ofsField) +
                             ": warning: " + GetParam().part + " (" + std::to_string(bytes) +
                             " bytes at " + GetParam().field + " " + std::to_string(to) +
                             "): the offset is not a multiple of 4: loaders that read the values "
                             "in place fault on processors without unaligned reads"});
  // The misaligned copy must give the same contents as the figure read from its usual place.
  EXPECT_EQ(ReportWithoutFindings(f), ReportWithoutFindings(Figure()));
}

// A record size must match the format, or too few or too many bytes are copied. The text and the
// comment are counted in bytes, so theirs is 1.
INSTANTIATE_TEST_SUITE_P(
    Parts, UnalignedPart,
    ::testing::Values(
        MovedPart{"Text", iqm::kFieldOfsText, iqm::kFieldNumText, 1, "the text", "ofs_text"},
        MovedPart{"Meshes", iqm::kFieldOfsMeshes, iqm::kFieldNumMeshes, 24, "the meshes",
                  "ofs_meshes"},
        MovedPart{"VertexArrays", iqm::kFieldOfsVertexArrays, iqm::kFieldNumVertexArrays, 20,
                  "the vertex arrays", "ofs_vertexarrays"},
        MovedPart{"Triangles", iqm::kFieldOfsTriangles, iqm::kFieldNumTriangles, 12,
                  "the triangles", "ofs_triangles"},
        MovedPart{"Adjacency", iqm::kFieldOfsAdjacency, iqm::kFieldNumTriangles, 12,
                  "the adjacency", "ofs_adjacency"},
        MovedPart{"Joints", iqm::kFieldOfsJoints, iqm::kFieldNumJoints, 48, "the joints",
                  "ofs_joints"},
        MovedPart{"Poses", iqm::kFieldOfsPoses, iqm::kFieldNumPoses, 88, "the poses", "ofs_poses"},
        MovedPart{"Animations", iqm::kFieldOfsAnims, iqm::kFieldNumAnims, 20, "the animations",
                  "ofs_anims"},
        MovedPart{"Frames", iqm::kFieldOfsFrames, iqm::kFieldNumFrames, 2, "the frames",
                  "ofs_frames"},
        MovedPart{"Bounds", iqm::kFieldOfsBounds, iqm::kFieldNumFrames, 32, "the bounds",
                  "ofs_bounds"},
        MovedPart{"Comment", iqm::kFieldOfsComment, iqm::kFieldNumComment, 1, "the comment",
                  "ofs_comment"}));

// A vertex array's values moved the same way: the record's offset warned
// of, the values read from there.
TEST(UnalignedPart, AVertexArraysValuesAreWarnedOfAndReadAllTheSame) {
  // The offset of an array's values is in its record and not in the header, so the MovedPart cases
  // cannot cover it.
  Bytes f = Figure();
  const uint32_t record = ArrayRecord(f, iqm::kNormal);
  const uint32_t from = ArrayData(f, iqm::kNormal);
  // One normal for each of the figure's 7 vertices, three floats of 4 bytes each: 7 * 12 = 84
  // bytes, the size the warning gives.
  const Bytes block(f.begin() + from, f.begin() + from + 7 * 12);
  f.insert(f.end(), 2, 0);
  const uint32_t to = uint32_t(f.size());
  f.insert(f.end(), block.begin(), block.end());
  // Byte 16 of the record is its data offset. The record itself has not moved, since the new bytes
  // were added after it.
  iqm::PutU32(f, record + 16, to);
  SetHeaderField(f, iqm::kFieldFilesize, uint32_t(f.size()));
  EXPECT_EQ(Findings(f),
            std::vector<std::string>{
                std::to_string(record) + ": warning: vertex array 2 (normal): 84 bytes at offset " +
                std::to_string(to) +
                ": the offset is not a multiple of 4: loaders that read the values "
                "in place fault on processors without unaligned reads"});
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  const iqm::ReadResult figure = iqm::ReadIqm(Figure().data(), Figure().size());
  // Exact equality is right here, as both sides are decoded from the same bytes.
  EXPECT_EQ(read.model.normals, figure.model.normals);
}

// One joint whose rotation goes from w = 1 to w = -1 between two frames:
// the same rotation, but engines interpolate through the half turn.
TEST(HostileFile, ASignFlipBetweenFramesIsReported) {
  // Built as a model rather than from IQE text, so that the test sets the stored channel values
  // itself.
  iqm::Model model;
  model.joints.push_back({"spin", -1, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}});
  model.poseParents.push_back(-1);
  iqm::PoseQuantisation pose;
  // Channel 6 is the rotation's w. It is the one channel stored in the frames; the others take
  // their offset as a constant value.
  pose.mask = 1u << 6;
  pose.offset[6] = -1;
  // A stored value v decodes to offset + v * scale: 65535 gives -1 + 2 = 1 and 0 gives -1.
  pose.scale[6] = 2.0f / 65535;
  // Channels 7 to 9 are the scale, held at 1.
  pose.offset[7] = pose.offset[8] = pose.offset[9] = 1;
  model.frames.poses.push_back(pose);
  model.frames.channelsPerFrame = 1;
  // One value per frame, so w is 1, 1, -1. The first step has no flip and must stay quiet. The
  // second has dot product 1 * -1 = -1 and is reported at frame 2's value, 2 frames * 2 bytes into
  // the frames.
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
  // Goes through FormatReport, since the counts of unlisted findings are put into words there.
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  const std::string report = iqe_document::FormatReport(read.result, "f.iqm");
  std::vector<std::string> lines;
  // Takes the report one line at a time. Text after the last newline is not looked at, so the
  // lines wanted here must each end in one.
  for (size_t start = 0, end; (end = report.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = report.substr(start, end - start);
    // " more " marks a count of unlisted findings and " errors, " the closing total.
    if (line.find(" more ") != std::string::npos || line.find(" errors, ") != std::string::npos)
      lines.push_back(line);
  }
  return lines;
}

// A kind lists ten findings before it starts counting. The 11 misaligned offsets below therefore
// give 10 listed warnings and "1 more".
TEST(HostileFile, TheReportCountsTheIqmKindsBeyondThoseListed) {
  Bytes misaligned = Figure();
  for (int field :
       {iqm::kFieldOfsText, iqm::kFieldOfsMeshes, iqm::kFieldOfsVertexArrays,
        iqm::kFieldOfsTriangles, iqm::kFieldOfsAdjacency, iqm::kFieldOfsJoints, iqm::kFieldOfsPoses,
        iqm::kFieldOfsAnims, iqm::kFieldOfsFrames, iqm::kFieldOfsBounds, iqm::kFieldOfsComment}) {
    // Each offset was a multiple of 4, so adding 2 makes it misaligned while the part keeps its
    // size.
    SetHeaderField(misaligned, field, HeaderField(misaligned, field) + 2);
  }
  // Each part is read two bytes off, as loaders would read it: the records
  // come out as other fields, which fail their own checks.
  EXPECT_EQ(SummaryLines(misaligned),
            (std::vector<std::string>{"f.iqm: error: 20 more offsets, sizes, counts, indexes or "
                                      "names that loaders cannot trust (not listed)",
                                      "f.iqm: warning: 1 more offsets that are not a multiple of "
                                      "4 (not listed)",
                                      "f.iqm: 42 errors, 11 warnings"}));

  // One joint whose rotation, of length 2, changes sign in each of 13 frames.
  iqm::Model model;
  // The joint's own rotation is of unit length, so only the frames add to the warnings.
  model.joints.push_back({"spin", -1, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}});
  model.poseParents.push_back(-1);
  iqm::PoseQuantisation pose;
  pose.mask = 1u << 6;
  // With this offset and scale, 65535 decodes to -2 + 4 = 2 and 0 to -2: length 2 either way, with
  // opposite signs.
  pose.offset[6] = -2;
  pose.scale[6] = 4.0f / 65535;
  pose.offset[7] = pose.offset[8] = pose.offset[9] = 1;
  model.frames.poses.push_back(pose);
  model.frames.channelsPerFrame = 1;
  // Even frames hold 2 and odd ones -2. That makes 13 rotations of the wrong length and 12 changes
  // between neighbours, 25 warnings in all; past the ten listed of each kind, 3 and 2 remain.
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
  // Stops one short of the full size, because the whole figure has no errors.
  for (size_t length = 0; length < figure.size(); ++length) {
    // A new vector of just the cut bytes, not the figure with a smaller size: a read past the cut
    // then leaves the allocation, where asan can see it. At length 0 the data pointer may be null.
    const Bytes cut(figure.begin(), figure.begin() + std::ptrdiff_t(length));
    const iqm::ReadResult read = iqm::ReadIqm(cut.data(), cut.size());
    // Any cut leaves at least one error, as the file is then shorter than its header or than its
    // filesize field says.
    EXPECT_GT(read.result.findings.Errors(), 0u) << "cut to " << length;
  }
  for (size_t at = 0; at < figure.size(); ++at) {
    Bytes f = figure;
    f[at] = 0xFF;
    // The result is not checked, because 0xFF may be harmless or even the value already there, as
    // in the root joint's parent of -1. The test is that the call returns.
    iqm::ReadIqm(f.data(), f.size());
  }
  // Each header field at the values that overflow sums and products.
  for (int field = 0; field < iqm::kHeaderFieldCount; ++field) {
    // 0, 1 and 3 are tiny counts and misaligned offsets, 124 is the header's length and size - 1
    // the last byte. The large ones wrap in 32 bits: 0x80000000 * 2 and 0x10000 * 0x10000 both
    // come to 0, which would pass a careless range check.
    for (const uint32_t value :
         {0u, 1u, 3u, 124u, uint32_t(figure.size() - 1), 0x10000u, 0x80000000u, 0xFFFFFFFFu}) {
      Bytes f = figure;
      SetHeaderField(f, field, value);
      const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
      const size_t poses = read.result.document.framePoses.size();
      // Limits what the reader builds from a count it cannot believe: a header may claim
      // 0xFFFFFFFF frames, but the poses decoded must stay within this bound.
      EXPECT_LE(poses, iqm::kLeastPosesDecoded) << "field " << field << " = " << value;
    }
  }
}

}  // namespace
