// Whole documents, the joint list and the frame of the document.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/document_text.h"
#include "tests/support/iqe_reader.h"
#include "tests/support/test_host.h"

namespace {

using host_model::BoneDesc;
using host_model::ModelDesc;
using host_model::TranslationMatrix;
using test_support::Bone;
using test_support::JointLines;
using test_support::kHeaderLine;
using test_support::kNamesCleanedMessage;
using test_support::Matrix;
using test_support::Mesh;
using test_support::TranslatedPmValues;

// A root, a chain root -> spine -> neck and a branch spine -> arm.  The neck's
// pose only comes out right from the spine's absolute transform: the spine's
// own pose (0 0.5 0) would give the neck 0 1.5 0.
ModelDesc SmallModel() {
  ModelDesc model;
  // The last argument of each bone is its absolute transform, while the document holds poses
  // relative to the parent. The arm sits at (1, 1.5, 0) and its parent, the spine, at (0, 1, 0),
  // so its pm line starts 1 0.5 0.
  model.bones = {Bone("root", 0, -1, TranslationMatrix(0, 0.5f, 0)),
                 Bone("spine", 1, 0, TranslationMatrix(0, 1, 0)),
                 Bone("neck", 2, 1, TranslationMatrix(0, 2, 0)),
                 Bone("arm", 3, 1, TranslationMatrix(1, 1.5f, 0))};
  // Each vertex takes four bone numbers and four weights. The first vertex pairs bones 1, 3, 0, 0
  // with 0.75, 0.25, 0, 0, and the golden text shows that pairs of zero weight are written too, as
  // 0 0.000000.
  host_model::AddMesh(model,
                      Mesh("body", "skin", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1},
                           {0, 0, 1, 0, 0, 1, 0, 0, 1}, {1, 3, 0, 0, 1, 0, 0, 0, 3, 1, 0, 0},
                           {0.75f, 0.25f, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0}),
                      {0, 1, 2});
  // The indices 0, 2, 1 run the other way round from the first mesh's, so the expected fm 0 2 1
  // shows that the writer neither sorts nor flips a triangle.
  host_model::AddMesh(
      model,
      Mesh("cap", "cloth", {0, 2, 0, 0.5f, 2, 0, 0, 2.5f, 0}, {0.5f, 0.5f, 1, 0.5f, 0.5f, 1},
           {0, 1, 0, 0, 1, 0, 0, 1, 0}, {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0},
           {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}),
      {0, 2, 1});
  return model;
}

// Frame f, bone b: moved to (f, b, 0.25) with the axes of its parent, except
// that in the last frame the arm also turns 90 degrees about Z.
std::vector<uint8_t> ThreeFrames() {
  host_model::AnimDesc anim;
  anim.boneCount = 4;
  anim.frameCount = 3;
  for (int f = 0; f < 3; ++f) {
    for (int b = 0; b < 4; ++b) {
      // Poses are stored frame by frame and, within a frame, bone by bone, so bone b of frame f is
      // entry 4 * f + b. Swapping the two loops would hand the poses to the wrong bones.
      anim.poses.push_back(TranslationMatrix(static_cast<float>(f), static_cast<float>(b), 0.25f));
    }
  }
  // The last of the twelve entries is frame 2, bone 3. The matrix holds one axis per row and the
  // translation last, but a pm line puts the translation first and then the 3x3 part by columns.
  // The rows 0 1 0 and -1 0 0 are therefore written as 0 -1 0 and 1 0 0; an identity alone would
  // not show the difference.
  anim.poses.back() = Matrix({0, 1, 0, -1, 0, 0, 0, 0, 1, 2, 3, 0.25f});
  return host_model::EncodeAnim(anim);
}

// The raw string opens right before the header, so no line break precedes it, and it ends with the
// line feed of the last pm line. The indented lines start with real tabs, which an editor must not
// turn into spaces. A mesh follows the triangles of the one before it without a blank line, while
// the animation and each frame have a blank line ahead of them.
constexpr char kSmallDocument[] =
    R"(# Inter-Quake Export
joint "root" -1
	pm 0.000000 0.500000 0.000000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000
joint "spine" 0
	pm 0.000000 0.500000 0.000000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000
joint "neck" 1
	pm 0.000000 1.000000 0.000000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000
joint "arm" 1
	pm 1.000000 0.500000 0.000000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000

mesh "body"
	material "skin"

vp 0.000000 0.000000 0.000000
	vt 0.000000 0.000000
	vn 0.000000 0.000000 1.000000
	vb 1 0.750000 3 0.250000 0 0.000000 0 0.000000
vp 1.000000 0.000000 0.000000
	vt 1.000000 0.000000
	vn 0.000000 0.000000 1.000000
	vb 1 1.000000 0 0.000000 0 0.000000 0 0.000000
vp 0.000000 1.000000 0.000000
	vt 0.000000 1.000000
	vn 0.000000 0.000000 1.000000
	vb 3 0.500000 1 0.500000 0 0.000000 0 0.000000

fm 0 1 2
mesh "cap"
	material "cloth"

vp 0.000000 2.000000 0.000000
	vt 0.500000 0.500000
	vn 0.000000 1.000000 0.000000
	vb 2 1.000000 0 0.000000 0 0.000000 0 0.000000
vp 0.500000 2.000000 0.000000
	vt 1.000000 0.500000
	vn 0.000000 1.000000 0.000000
	vb 2 1.000000 0 0.000000 0 0.000000 0 0.000000
vp 0.000000 2.500000 0.000000
	vt 0.500000 1.000000
	vn 0.000000 1.000000 0.000000
	vb 2 1.000000 0 0.000000 0 0.000000 0 0.000000

fm 0 2 1

animation
	framerate 0

frame
#0
pm 0.000000 0.000000 0.250000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000
pm 0.000000 1.000000 0.250000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000
pm 0.000000 2.000000 0.250000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000
pm 0.000000 3.000000 0.250000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000

frame
#1
pm 1.000000 0.000000 0.250000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000
pm 1.000000 1.000000 0.250000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000
pm 1.000000 2.000000 0.250000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000
pm 1.000000 3.000000 0.250000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000

frame
#2
pm 2.000000 0.000000 0.250000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000
pm 2.000000 1.000000 0.250000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000
pm 2.000000 2.000000 0.250000  1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000
pm 2.000000 3.000000 0.250000  0.000000 -1.000000 0.000000  1.000000 0.000000 0.000000  0.000000 0.000000 1.000000
)";

TEST(ModelWriter, SmallAnimatedModelGivesTheGoldenDocument) {
  // The bytes are kept in a named variable because the export takes them by address.
  const std::vector<uint8_t> anim = ThreeFrames();
  const test_support::ExportResult out = test_support::ExportModel(SmallModel(), &anim);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, kSmallDocument);
  // No name in this model needs cleaning, so a successful export logs nothing.
  EXPECT_TRUE(out.log.empty());
}

// The child lies (2, 3, 0) from its parent. Measured along the parent's axes, X = (0, 1, 0) and Y
// = (-1, 0, 0), that offset is (3, -2, 0). Subtracting the translations without turning the result
// would give 2 3 0. The child's own axes are unturned, so its relative pose carries the inverse of
// the parent's turn.
TEST(ModelWriter, RotatedParentGivesTheChildItsPoseInTheParentsFrame) {
  ModelDesc model;
  model.bones = {Bone("parent", 0, -1, Matrix({0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 0, 0})),
                 Bone("child", 1, 0, TranslationMatrix(12, 3, 0))};
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(
      out.document,
      kHeaderLine + std::string("joint \"parent\" -1\n"
                                "\tpm 10.000000 0.000000 0.000000  0.000000 -1.000000 0.000000  "
                                "1.000000 0.000000 0.000000  0.000000 0.000000 1.000000\n"
                                "joint \"child\" 0\n"
                                "\tpm 3.000000 -2.000000 0.000000  0.000000 1.000000 0.000000  "
                                "-1.000000 0.000000 0.000000  0.000000 0.000000 1.000000\n"
                                "\n"));
}

// Turned about one axis by the angle whose cosine is 0.8 and sine 0.6, scaled
// along each axis, then moved to `at`.
Matrix43 TurnedAndScaled(int axis, float sx, float sy, float sz, float x, float y, float z) {
  // The squares of 0.8 and 0.6 add up to 1, so the turn itself changes no length and the scale
  // comes from the three factors alone.
  const float c = 0.8f, s = 0.6f;
  Matrix43 turn = host_model::IdentityMatrix();
  // The two axes that turn are taken in cyclic order, so the sense of the turn is the same for
  // each axis: axis 2 gives u = 0 and v = 1, axis 1 gives u = 2 and v = 0.
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  turn.m[3 * u + u] = c;
  turn.m[3 * u + v] = s;
  turn.m[3 * v + u] = -s;
  turn.m[3 * v + v] = c;
  const float scale[3] = {sx, sy, sz};
  for (int a = 0; a < 3; ++a) {
    // Row a is one axis of the bone, and scaling whole rows changes its length but not its
    // direction. For the root below, turned about axis 2 with scale 2, the first row becomes 1.6
    // 1.2 0. The translation in m[9] to m[11] is not scaled.
    for (int k = 0; k < 3; ++k) turn.m[3 * a + k] *= scale[a];
  }
  turn.m[9] = x;
  turn.m[10] = y;
  turn.m[11] = z;
  return turn;
}

// Read the way IQE readers read pm lines (rows), the parent-relative poses of
// a chain compose back into the transforms the host holds.
TEST(ModelWriter, ChainOfTurnedAndScaledBonesComposesBackToTheHostsTransforms) {
  // Each local transform is multiplied onto the absolute transform of its parent, because the
  // bones must hold absolute ones. The spine's axes have unequal lengths, so transposing its 3x3
  // part does not invert it: the hand's pose only composes back if the writer uses a true inverse.
  const Matrix43 root = TurnedAndScaled(2, 2, 2, 2, 1, 2, 3);
  const Matrix43 spine =
      host_model::MultiplyAffine(root, TurnedAndScaled(0, 1, 0.5f, 3, 0.25f, 1, -2));
  const Matrix43 hand = host_model::MultiplyAffine(spine, TurnedAndScaled(1, 0.5f, 1, 1, 3, 0, 1));
  ModelDesc model;
  model.bones = {Bone("root", 0, -1, root), Bone("spine", 1, 0, spine), Bone("hand", 2, 1, hand)};
  const test_support::ExportResult out = test_support::ExportModel(model);
  // Parsing makes sense only after a successful export, hence an assertion that ends the test
  // here.
  ASSERT_TRUE(out.result);
  iqe_reader::Document document;
  std::string error;
  ASSERT_TRUE(iqe_reader::Parse(out.document, document, error)) << error;
  const std::vector<Matrix43> composed =
      iqe_reader::ComposeDownHierarchy(document, iqe_reader::BasePoses(document));
  // The loop below indexes composed by bone, so a wrong count has to stop the test first.
  ASSERT_EQ(composed.size(), 3u);
  for (size_t b = 0; b < 3; ++b) {
    for (int k = 0; k < 12; ++k) {
      // The document keeps six decimals, and their rounding errors are multiplied and added on the
      // way down the chain, so exact equality cannot be expected.
      EXPECT_NEAR(composed[b].m[k], model.bones[b].absolute.m[k], 1e-4)
          << model.bones[b].name << " value " << k;
    }
  }
}

TEST(ModelWriter, ParentNumberIsTheParentsIndexFieldAndBonesKeepArrayOrder) {
  // The child stands before its parent, and the parent's index field is not
  // its array position.
  ModelDesc model;
  // The child's parent field, 1, is the array position of the second bone, whose index field is
  // 42, and 42 is what the joint line shows. The pose comes from the same lookup: 2 - 1 = 1 along
  // z. Since the parent comes later in the array, a writer may not count on having visited it
  // already.
  model.bones = {Bone("child", 5, 1, TranslationMatrix(0, 0, 2)),
                 Bone("parent", 42, -1, TranslationMatrix(0, 0, 1))};
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_EQ(out.document, kHeaderLine + JointLines("child", 42, TranslatedPmValues(0, 0, 1)) +
                              JointLines("parent", -1, TranslatedPmValues(0, 0, 1)) + "\n");
}

// One stored name and the form the document should hold. The two are equal when nothing has to be
// cleaned, and the test derives the expected log from that.
struct NameCase {
  const char* label;
  std::string name;
  std::string written;
};

class StoredNames : public testing::TestWithParam<NameCase> {};

// The same name as a joint, a mesh and a material name.
TEST_P(StoredNames, AreWrittenAsIqeCanHoldThem) {
  const NameCase& c = GetParam();
  ModelDesc model;
  model.bones = {Bone(c.name, 0, -1, host_model::IdentityMatrix())};
  // With no vertices and no triangles, the mesh is reduced to its header and two empty lines,
  // which leaves the names as the only thing that varies.
  host_model::MeshDesc mesh = test_support::SimpleMesh(c.name, c.name, 0);
  host_model::AddMesh(model, mesh, {});
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, kHeaderLine + JointLines(c.written, -1) + "\nmesh \"" + c.written +
                              "\"\n\tmaterial \"" + c.written + "\"\n\n\n");
  // Three names are cleaned in the changed cases, yet the message is expected once. An unchanged
  // name must leave the log empty.
  const bool changed = c.name != c.written;
  EXPECT_EQ(out.log,
            changed ? std::vector<std::string>{kNamesCleanedMessage} : std::vector<std::string>{});
}

// A double quote becomes a single one, and each carriage return or line feed becomes one space, so
// a CR LF pair gives two. Left in, the line break would make "vp 9 9 9" a vertex line of its own.
// Tabs, backslashes, percent signs and bytes above 127 stay as they are. The space after \xa9 must
// stay: a "d" right behind it would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredNames,
    testing::Values(NameCase{"Plain", "Hips", "Hips"},
                    NameCase{"OtherBytesAsStored", "a\tb\\c%s\xc3\xa9 d", "a\tb\\c%s\xc3\xa9 d"},
                    NameCase{"Empty", "", ""}, NameCase{"Quotes", "say \"hi\"", "say 'hi'"},
                    NameCase{"LineBreaks", "body\nvp 9 9 9\r\nend", "body vp 9 9 9  end"},
                    NameCase{"OnlyAQuote", "\"", "'"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// All four names need cleaning, two of joints, one of a mesh and one of a material, so a message
// per name or per kind of name would show up as extra lines.
TEST(ModelWriter, ChangedNamesAreReportedOncePerExport) {
  ModelDesc model;
  model.bones = {Bone("a\"", 0, -1, host_model::IdentityMatrix()),
                 Bone("b\n", 1, -1, host_model::IdentityMatrix())};
  host_model::AddMesh(model, test_support::SimpleMesh("c\r", "d\"", 0), {});
  hostsim::Host host;
  test_support::LoadPlugin(host);
  // The second run uses the same loaded plugin. It fails if the record that the message was
  // printed survives from one export to the next.
  for (int run = 0; run < 2; ++run) {
    host.log.clear();
    hostsim::MemorySink sink;
    EXPECT_TRUE(host.ExportModel(".iqe", model, nullptr, sink));
    EXPECT_EQ(host.log, std::vector<std::string>{kNamesCleanedMessage});
  }
}

// A name too long for the stack copy still goes out whole and cleaned.
TEST(ModelWriter, LongMeshNamesAreCleanedWhole) {
  // The quote stands behind 20,000 bytes and is followed by as many again, so both a name cut
  // short and one cleaned only in its first part would differ.
  const std::string name = std::string(20000, 'n') + "\"" + std::string(20000, 'm');
  const std::string written = std::string(20000, 'n') + "'" + std::string(20000, 'm');
  ModelDesc model = test_support::OneBoneModel();
  host_model::AddMesh(model, test_support::SimpleMesh(name, "plain", 0), {});
  // The long text now serves as the material, since a header has two names that can each be too
  // long.
  host_model::AddMesh(model, test_support::SimpleMesh("short", name, 0), {});
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, test_support::OneBoneJoints() + "mesh \"" + written +
                              "\"\n\tmaterial \"plain\"\n\n\n" + "mesh \"short\"\n\tmaterial \"" +
                              written + "\"\n\n\n");
  EXPECT_EQ(out.log, std::vector<std::string>{kNamesCleanedMessage});
}

// Lengths in bytes of the two names. The header adds 21 bytes of fixed text to their sum, and that
// total decides which buffer is used.
struct CleanedHeaderCase {
  const char* label;
  size_t nameLength;
  size_t materialLength;
};

// GoogleTest finds this function through the namespace of its argument and prints the label in
// place of the raw bytes of the struct.
void PrintTo(const CleanedHeaderCase& c, std::ostream* out) { *out << c.label; }

class CleanedMeshHeader : public testing::TestWithParam<CleanedHeaderCase> {};

// A header whose names need cleaning is one piece like any other, whatever
// its length: from the stack up to 16,383 bytes, from a heap block beyond.
// Each name holds a quote and a line break, at its start, middle and end.
TEST_P(CleanedMeshHeader, GoesOutCleanedInOneCall) {
  const CleanedHeaderCase& c = GetParam();
  // Needs a length of at least 3 for the three special bytes to fall on different places. At
  // length 3 they make up the whole name; at length 5 they stand at 0, 2 and 4.
  const auto stored = [](size_t length, char fill) {
    std::string name(length, fill);
    name[0] = '"';
    name[length / 2] = '\n';
    name[length - 1] = '\r';
    return name;
  };
  const auto written = [](std::string name) {
    // One byte is replaced by one byte, so a cleaned name is as long as the stored one.
    for (char& byte : name) byte = byte == '"' ? '\'' : byte == '\n' || byte == '\r' ? ' ' : byte;
    return name;
  };
  const std::string name = stored(c.nameLength, 'n');
  const std::string material = stored(c.materialLength, 'm');
  ModelDesc model = test_support::OneBoneModel();
  host_model::AddMesh(model, test_support::SimpleMesh(name, material, 0), {});
  hostsim::Host host;
  test_support::LoadPlugin(host);
  hostsim::RecordingSink sink;
  ASSERT_TRUE(host.ExportModel(".iqe", model, nullptr, sink));
  const std::string header =
      "mesh \"" + written(name) + "\"\n\tmaterial \"" + written(material) + "\"\n";
  // Checks the arithmetic the cases rest on: 6 bytes before the name, 13 between the names and 2
  // after the material make 21. Changing the fixed text of the header means choosing new lengths
  // for the cases at the limit.
  ASSERT_EQ(header.size(), c.nameLength + c.materialLength + 21);
  // The header must be one element of this list. A writer that sent it in parts would give more
  // pieces, even though the joined text were the same.
  const std::vector<std::string> pieces = {kHeaderLine, JointLines("root", -1), "\n", header, "\n",
                                           "\n"};
  // Sizes first: printing a mismatch of many kilobytes would bury the message.
  const auto sizesOf = [](const std::vector<std::string>& list) {
    std::vector<size_t> sizes;
    for (const std::string& piece : list) sizes.push_back(piece.size());
    return sizes;
  };
  EXPECT_EQ(sizesOf(sink.pieces), sizesOf(pieces));
  EXPECT_TRUE(sink.pieces == pieces);
  EXPECT_EQ(host.log, std::vector<std::string>{kNamesCleanedMessage});
}

// The limit lies between two cases: 8181 + 8181 + 21 = 16,383 bytes still fit the stack buffer,
// and one byte more in the material makes 16,384 and needs the heap. The long names appear on
// either side, so neither length alone decides.
INSTANTIATE_TEST_SUITE_P(Lengths, CleanedMeshHeader,
                         testing::Values(CleanedHeaderCase{"Short", 3, 3},
                                         CleanedHeaderCase{"NamesOf8190Bytes", 4000, 4190},
                                         CleanedHeaderCase{"NamesOf8191Bytes", 4000, 4191},
                                         CleanedHeaderCase{"LongName", 9000, 5},
                                         CleanedHeaderCase{"LongMaterial", 5, 9000},
                                         CleanedHeaderCase{"FillsTheStackBuffer", 8181, 8181},
                                         CleanedHeaderCase{"OneByteOverTheStackBuffer", 8181, 8182},
                                         CleanedHeaderCase{"BothVeryLong", 40001, 20000}),
                         [](const testing::TestParamInfo<CleanedHeaderCase>& info) {
                           return std::string(info.param.label);
                         });

// The host may fill the whole name field without a terminating NUL.
TEST(ModelWriter, BoneNamesAreReadNoFurtherThanTheirField) {
  ModelDesc model;
  // The name is exactly as long as the field. Fewer than 256 letters in the output would mean a
  // name cut short, and more bytes would mean reading on into what follows it.
  model.bones = {Bone(std::string(256, 'n'), 1, -1, host_model::IdentityMatrix())};
  model.bones[0].unterminatedName = true;
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_EQ(out.document, kHeaderLine + JointLines(std::string(256, 'n'), -1) + "\n");
}

TEST(ModelWriter, BonesWithoutMeshesGiveJointsAndTheEmptyLine) {
  const test_support::ExportResult out = test_support::ExportModel(test_support::OneBoneModel());
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, test_support::OneBoneJoints());
}

// The count the host reports, and whether the model still holds a real bone behind it.
struct NoSkeletonCase {
  const char* label;
  int32_t boneCountOverride;
  bool keepBones;
};

class NoSkeleton : public ::testing::TestWithParam<NoSkeletonCase> {};

TEST_P(NoSkeleton, IsRefusedWithTheStreamUntouched) {
  const NoSkeletonCase c = GetParam();
  ModelDesc model = c.keepBones ? test_support::OneBoneModel() : ModelDesc();
  // Set after the model is built, so that the reported count can contradict the bones present.
  model.boneCount = c.boneCountOverride;
  // The mesh could be exported as it stands, which shows that the missing skeleton alone stops the
  // export. Not even the header line may reach the stream.
  host_model::AddMesh(model, test_support::SimpleMesh("m", "x", 3), {0, 1, 2});
  const test_support::ExportResult out = test_support::ExportModel(model);
  EXPECT_FALSE(out.result);
  EXPECT_EQ(out.document, "");
  EXPECT_EQ(out.log, std::vector<std::string>{test_support::kNoSkeletonMessage});
}

// The negative counts come with a real bone, so a check for zero alone, or one that reads the
// count as unsigned, would let them through.
INSTANTIATE_TEST_SUITE_P(Counts, NoSkeleton,
                         ::testing::Values(NoSkeletonCase{"zero", 0, false},
                                           NoSkeletonCase{"negative", -1, true},
                                           NoSkeletonCase{"int32_min", INT32_MIN, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ModelWriter, PendingDataIsTakenBeforeTheSkeletonIsChecked) {
  hostsim::Host host;
  test_support::LoadPlugin(host);
  const std::vector<uint8_t> anim = host_model::EncodeAnim({0, 1, {}});
  hostsim::MemorySink sink;
  EXPECT_FALSE(host.ExportModel(".iqe", ModelDesc(), &anim, sink));
  // The calls are compared as a whole list, so an extra, missing or moved call fails. The
  // animation is fetched, loaded and its matrices read before GetFlatModel; moving the skeleton
  // check ahead of that would change this order.
  const std::vector<std::string> calls = {
      "IsExportingModel",   "ModelExportFormat", "SetPendingAnimData",
      "GetPendingAnimData", "LoadAnimFromData",  "Alloc",
      "GetAnimMatrices",    "GetFlatModel",      "PrintLog"};
  EXPECT_EQ(host.calls, calls);
  EXPECT_EQ(host.lastLoadedAnimName, "animout");
  EXPECT_EQ(host.lastFlatModelFlags, 0x7Bu);
  EXPECT_EQ(sink.text, "");
}

TEST(ModelWriter, EachPieceIsOneWriteTextCallInDocumentOrder) {
  ModelDesc model = test_support::OneBoneModel();
  // One vertex used three times: the triangle is written as it is, although it has no area.
  host_model::AddMesh(model, test_support::SimpleMesh("m", "x", 1), {0, 0, 0});
  host_model::AnimDesc anim{1, 1, {TranslationMatrix(1, 2, 3)}};
  const std::vector<uint8_t> raw = host_model::EncodeAnim(anim);
  hostsim::Host host;
  test_support::LoadPlugin(host);
  hostsim::RecordingSink sink;
  ASSERT_TRUE(host.ExportModel(".iqe", model, &raw, sink));
  // The split matters here, not just the text. Position, texture coordinate and normal go out
  // together, while the vb line takes six calls: its keyword, four bone and weight pairs, and the
  // line feed. The empty lines are calls of their own. The z value that rounds to zero keeps its
  // minus sign.
  const std::vector<std::string> pieces = {
      kHeaderLine,
      JointLines("root", -1),
      "\n",
      "mesh \"m\"\n\tmaterial \"x\"\n",
      "\n",
      "vp 0.000000 0.500000 -0.000000\n\tvt 0.000000 1.000000\n\tvn 0.000000 0.000000 1.000000\n",
      "\tvb",
      " 0 1.000000",
      " 0 0.000000",
      " 0 0.000000",
      " 0 0.000000",
      "\n",
      "\n",
      "fm 0 0 0\n",
      "\n",
      "animation\n\tframerate 0\n",
      "\n",
      "frame\n#0\n",
      "pm " + TranslatedPmValues(1, 2, 3) + "\n",
  };
  EXPECT_EQ(sink.pieces, pieces);
  // Each call must pass the same flag value, 1, and the vector's length ties the number of flags
  // to the number of pieces.
  EXPECT_EQ(sink.flags, std::vector<int32_t>(pieces.size(), 1));
}

}  // namespace
