// The order the IQM writer puts each mesh in: triangles for the vertex
// cache, vertices by first use, triangles that use one vertex twice left
// out; the same vertices, attributes and triangles as in the document's
// order, and cache misses measured here with meshoptimizer's own analyzer.
#include <gtest/gtest.h>
#include <meshoptimizer.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "tests/iqm/iqm_fixture.h"
#include "tests/support/held_frames_iqm.h"
#include "tests/support/tool_run.h"
#include "tools/common/text.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqe_document/skinning.h"
#include "tools/iqm/adjacency.h"
#include "tools/iqm/format.h"
#include "tools/iqm/reader.h"
#include "tools/iqm/writer.h"

namespace {

using iqe_document::Document;
using Bytes = std::vector<unsigned char>;

iqm::ReadResult Read(const Bytes& bytes) {
  iqm::ReadResult read = iqm::ReadIqm(bytes.data(), bytes.size());
  EXPECT_TRUE(read.headerReadable);
  EXPECT_EQ(read.result.findings.Errors(), 0u)
      << (read.result.findings.shown.empty() ? "" : read.result.findings.shown[0].message);
  return read;
}

// Everything a vertex carries in the file, so that vertices match by what
// they are rather than by their number.
using VertexKey = std::tuple<iqm::Float3, std::array<float, 2>, iqm::Float3, iqm::Float4,
                             iqm::Bytes4, iqm::Bytes4, iqm::Bytes4>;

VertexKey KeyOf(const iqm::Model& m, size_t v) {
  const auto at = [v](const auto& values) {
    using T = typename std::decay_t<decltype(values)>::value_type;
    return values.empty() ? T{} : values[v];
  };
  return {at(m.positions),    at(m.texcoords),    at(m.normals), at(m.tangents),
          at(m.blendIndexes), at(m.blendWeights), at(m.colours)};
}

// A triangle as its vertices' keys, started at the least so that the same
// triangle wound the same way has one form.
using TriangleKey = std::array<VertexKey, 3>;

std::vector<TriangleKey> TriangleKeys(const iqm::Model& m, const iqm::MeshRecord& mesh,
                                      bool withoutVertexTwice) {
  std::vector<TriangleKey> keys;
  for (size_t t = mesh.firstTriangle; t < size_t(mesh.firstTriangle) + mesh.triangleCount; ++t) {
    const iqm::Triangle& tri = m.triangles[t];
    if (withoutVertexTwice && iqm::UsesVertexTwice(tri)) continue;
    TriangleKey key{KeyOf(m, tri[0]), KeyOf(m, tri[1]), KeyOf(m, tri[2])};
    std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Each mesh holds the same vertices and, less those that use one vertex
// twice, the same triangles, each wound as before; and its vertices come
// in the order its triangles first use them, the unused last.
void ExpectSameMeshesReordered(const iqm::Model& kept, const iqm::Model& ordered) {
  ASSERT_EQ(kept.meshes.size(), ordered.meshes.size());
  for (size_t m = 0; m < kept.meshes.size(); ++m) {
    const iqm::MeshRecord& a = kept.meshes[m];
    const iqm::MeshRecord& b = ordered.meshes[m];
    ASSERT_EQ(a.firstVertex, b.firstVertex) << m;
    ASSERT_EQ(a.vertexCount, b.vertexCount) << m;
    std::vector<VertexKey> before, after;
    for (uint32_t v = a.firstVertex; v < a.firstVertex + a.vertexCount; ++v) {
      before.push_back(KeyOf(kept, v));
      after.push_back(KeyOf(ordered, v));
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_TRUE(before == after) << "mesh " << m << " holds other vertices";
    EXPECT_TRUE(TriangleKeys(kept, a, true) == TriangleKeys(ordered, b, false))
        << "mesh " << m << " holds other triangles or winds them otherwise";
    uint32_t next = b.firstVertex;
    for (size_t t = b.firstTriangle; t < size_t(b.firstTriangle) + b.triangleCount; ++t) {
      for (uint32_t v : ordered.triangles[t]) {
        ASSERT_LE(v, next) << "mesh " << m << ", triangle " << t << ": vertex " << v
                           << " comes before its first use";
        next = std::max(next, v + 1);
      }
    }
  }
}

// The vertices a 16-entry first-in first-out cache transforms for the
// file's triangles, over its triangles: meshoptimizer's analyzer, mesh by
// mesh.
double MissesPerTriangle(const iqm::Model& m) {
  size_t transformed = 0;
  for (const iqm::MeshRecord& mesh : m.meshes) {
    std::vector<unsigned int> indices;
    for (size_t t = mesh.firstTriangle; t < size_t(mesh.firstTriangle) + mesh.triangleCount; ++t)
      for (uint32_t v : m.triangles[t]) indices.push_back(v - mesh.firstVertex);
    transformed +=
        meshopt_analyzeVertexCache(indices.data(), indices.size(), mesh.vertexCount, 16, 0, 0)
            .vertices_transformed;
  }
  return m.triangles.empty() ? 0 : double(transformed) / double(m.triangles.size());
}

struct Written {
  Bytes bytes;
  std::vector<std::string> notes;
};

Written Write(const Document& doc, bool keepOrder) {
  Written written;
  std::vector<std::string> warnings;
  std::string error;
  iqm::WriteOptions options{"iqm-tests", "1"};
  options.keepOrder = keepOrder;
  iqm::CacheOrder order;
  options.orderDone = &order;
  EXPECT_TRUE(test_support::WriteIqmOfHeldFrames(doc, options, written.bytes, warnings, error))
      << error;
  written.notes = iqm::DescribeOrder(order);
  return written;
}

// The figure with each mesh's triangles given as `faces`.
std::string FigureWithFaces(const std::string& bodyFaces) {
  std::string text = iqm_test::FigureIqe();
  const size_t body = text.find("fm ");
  const size_t end = text.find("mesh", body);
  return text.replace(body, end - body, bodyFaces);
}

struct DegenerateCase {
  const char* name;
  const char* faces;  // of the figure's body, four vertices
  size_t dropped;
  const char* note;  // what -v says of the body
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

class VertexTwice : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(VertexTwice, IsDroppedCountedAndSaid) {
  const DegenerateCase& c = GetParam();
  const Document doc = iqm_test::ReadDocument(FigureWithFaces(c.faces));
  EXPECT_EQ(doc.meshes[0].trianglesWithVertexTwice, c.dropped);
  const Written kept = Write(doc, true);
  const Written ordered = Write(doc, false);
  EXPECT_TRUE(kept.notes.empty());
  ASSERT_EQ(ordered.notes.size(), 2u);
  EXPECT_EQ(ordered.notes[0], c.note);
  const iqm::ReadResult a = Read(kept.bytes);
  const iqm::ReadResult b = Read(ordered.bytes);
  EXPECT_EQ(a.model.meshes[0].triangleCount, doc.meshes[0].triangleCount);
  EXPECT_EQ(b.model.meshes[0].triangleCount, doc.meshes[0].triangleCount - c.dropped);
  EXPECT_EQ(a.result.document.meshes[0].trianglesWithVertexTwice, c.dropped);
  EXPECT_EQ(b.result.document.meshes[0].trianglesWithVertexTwice, 0u);
  ExpectSameMeshesReordered(a.model, b.model);
  // The hand's triangle follows at once: the body's range closed up.
  EXPECT_EQ(b.model.meshes[1].firstTriangle, b.model.meshes[0].triangleCount);
}

// The body's four vertices drawn by two triangles miss four times, so 2.000
// misses per triangle as written; the document's order spreads the same
// four misses over its triangles, those that use a vertex twice included.
INSTANTIATE_TEST_SUITE_P(
    Cases, VertexTwice,
    ::testing::Values(
        DegenerateCase{"None", "fm 0 1 2\nfm 2 1 3\n", 0,
                       "mesh \"body\": 2.000 vertex cache misses per triangle in the document's "
                       "order, 2.000 as written"},
        DegenerateCase{"FirstAndSecond", "fm 0 0 1\nfm 0 1 2\nfm 2 1 3\n", 1,
                       "mesh \"body\": 1 triangle that uses one vertex twice dropped; 1.333 "
                       "vertex cache misses per triangle in the document's order, 2.000 as "
                       "written"},
        DegenerateCase{"SecondAndThird", "fm 0 1 2\nfm 3 1 1\nfm 2 1 3\n", 1,
                       "mesh \"body\": 1 triangle that uses one vertex twice dropped; 1.333 "
                       "vertex cache misses per triangle in the document's order, 2.000 as "
                       "written"},
        DegenerateCase{"ThirdAndFirst", "fm 2 0 2\nfm 0 1 2\nfm 2 1 3\n", 1,
                       "mesh \"body\": 1 triangle that uses one vertex twice dropped; 1.333 "
                       "vertex cache misses per triangle in the document's order, 2.000 as "
                       "written"},
        DegenerateCase{"AllThree", "fm 3 3 3\nfm 0 1 2\nfm 2 1 3\nfm 1 1 1\n", 2,
                       "mesh \"body\": 2 triangles that use one vertex twice dropped; 1.000 "
                       "vertex cache misses per triangle in the document's order, 2.000 as "
                       "written"},
        // A polygon's fan: (0 1 1), then (0 1 2).
        DegenerateCase{"InAPolygon", "fm 0 1 1 2\nfm 2 1 3\n", 1,
                       "mesh \"body\": 1 triangle that uses one vertex twice dropped; 1.333 "
                       "vertex cache misses per triangle in the document's order, 2.000 as "
                       "written"},
        // Every triangle dropped: the vertices stay, used by none.
        DegenerateCase{"Only", "fm 0 0 1\nfm 2 3 3\n", 2,
                       "mesh \"body\": 2 triangles that use one vertex twice dropped; 2.000 "
                       "vertex cache misses per triangle in the document's order, 0.000 as "
                       "written"}));

// A grid of quads, row by row in the document: the order the writer finds
// draws with fewer misses, and its vertices follow their first use.
std::string Grid(int side) {
  std::string text = "# Inter-Quake Export\njoint \"root\" -1\npq 0 0 0  0 0 0 1\nmesh \"grid\"\n";
  for (int y = 0; y <= side; ++y) {
    for (int x = 0; x <= side; ++x)
      text += "vp " + std::to_string(x) + " " + std::to_string(y) + " 0\nvb 0 1\n";
  }
  const auto at = [side](int x, int y) { return std::to_string(y * (side + 1) + x); };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      text += "fm " + at(x, y) + " " + at(x, y + 1) + " " + at(x + 1, y) + "\n";
      text += "fm " + at(x + 1, y) + " " + at(x, y + 1) + " " + at(x + 1, y + 1) + "\n";
    }
  }
  return text;
}

TEST(CacheOrder, AGridDrawsWithFewerMissesInTheSameTrianglesWoundAlike) {
  const Document doc = iqm_test::ReadDocument(Grid(40));
  const iqm::ReadResult kept = Read(Write(doc, true).bytes);
  const Written ordered = Write(doc, false);
  const iqm::ReadResult read = Read(ordered.bytes);
  ExpectSameMeshesReordered(kept.model, read.model);
  const double before = MissesPerTriangle(kept.model);
  const double after = MissesPerTriangle(read.model);
  // A row of 41 vertices outlasts a 16-entry cache: nearly every vertex is
  // transformed twice in the document's order.
  EXPECT_GT(before, 0.95);
  EXPECT_LT(after, 0.70);
  ASSERT_EQ(ordered.notes.size(), 1u);
  EXPECT_EQ(ordered.notes[0], "mesh \"grid\": " + common::Fixed(before, 3) +
                                  " vertex cache misses per triangle in the document's order, " +
                                  common::Fixed(after, 3) + " as written");
}

// The misses of a file's mesh, wherever its indices lie: a hostile file's
// may reach four billion, and the count must not cost a word for each
// vertex below them.
TEST(CacheOrder, MissesCountTheVerticesTransformedWhereverTheIndicesLie) {
  struct Case {
    std::vector<iqm::Triangle> triangles;
    double misses;
  };
  const Case cases[] = {
      {{{0, 1, 2}, {2, 1, 3}}, 2.0},
      {{{10, 11, 12}, {12, 11, 13}}, 2.0},
      {{{4000000000u, 4000000001u, 4000000002u}, {4000000002u, 4000000001u, 4000000003u}}, 2.0},
      {{{5, 60000, 4000000000u}}, 3.0},
      {{{5, 60000, 4000000000u}, {60000, 5, 4000000000u}}, 1.5},
      {{{7, 7, 7}}, 1.0},
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0.25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(iqm::MissesPerTriangle(c.triangles.data(), c.triangles.size()), c.misses)
        << c.triangles.size() << " triangles from vertex " << c.triangles[0][0];
  }
}

// Adjacency read through the document vertex each written vertex copies,
// where the written vertices outnumber the document's (copied into a mesh,
// or split for their normals): triangle 1 copies vertices 2 and 1 and meets
// triangle 0 across them.
TEST(CacheOrder, AdjacencyReadsEveryWrittenVertexThroughTheOneItCopies) {
  const std::vector<iqe_document::Vec3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  const std::vector<uint32_t> documentVertex = {0, 1, 2, 2, 1, 3};
  const std::vector<iqm::Triangle> triangles = {{0, 1, 2}, {3, 4, 5}};
  const uint32_t none = iqm::kNoNeighbour;
  EXPECT_EQ(iqm::Adjacency(positions, triangles, &documentVertex),
            (std::vector<iqm::Triangle>{{none, 1, none}, {0, none, none}}));
}

#ifdef KESTROVE_TEST_MODELS
// What a vertex is once skinned: where it goes and what it carries.
using SkinnedKey = std::tuple<double, double, double, VertexKey>;

// Every vertex of the file skinned at frame `frame` (the base pose for
// none), as a sorted list, so that two files of one set compare equal.
std::vector<SkinnedKey> SkinnedVertices(const iqm::ReadResult& read, const size_t* frame) {
  const Document& doc = read.result.document;
  const std::vector<iqe_document::Affine> poses =
      frame ? iqe_document::FramePoses(doc, *frame) : doc.basePoses;
  const iqe_document::SkinnedPose skinned = iqe_document::Skin(doc, poses);
  std::vector<SkinnedKey> keys;
  for (size_t v = 0; v < skinned.positions.size(); ++v) {
    const iqe_document::Vec3& p = skinned.positions[v];
    keys.emplace_back(p.x, p.y, p.z, KeyOf(read.model, v));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The base pose and the first, middle and last frame of each animation.
void ExpectSameSkinnedVertices(const iqm::ReadResult& kept, const iqm::ReadResult& ordered) {
  EXPECT_TRUE(SkinnedVertices(kept, nullptr) == SkinnedVertices(ordered, nullptr))
      << "in the base pose";
  for (const iqe_document::Animation& animation : kept.result.document.animations) {
    if (animation.frameCount == 0) continue;
    for (size_t f : {size_t(0), animation.frameCount / 2, animation.frameCount - 1}) {
      const size_t frame = animation.firstFrame + f;
      EXPECT_TRUE(SkinnedVertices(kept, &frame) == SkinnedVertices(ordered, &frame))
          << "at frame " << frame;
    }
  }
}

// meshoptimizer run here on the document's own triangles, those that use
// one vertex twice left out: the misses the writer's order should reach.
double LibraryMisses(const iqm::Model& kept) {
  size_t transformed = 0, triangles = 0;
  for (const iqm::MeshRecord& mesh : kept.meshes) {
    std::vector<unsigned int> indices;
    for (size_t t = mesh.firstTriangle; t < size_t(mesh.firstTriangle) + mesh.triangleCount; ++t) {
      if (iqm::UsesVertexTwice(kept.triangles[t])) continue;
      for (uint32_t v : kept.triangles[t]) indices.push_back(v - mesh.firstVertex);
    }
    std::vector<unsigned int> optimised(indices.size());
    meshopt_optimizeVertexCache(optimised.data(), indices.data(), indices.size(), mesh.vertexCount);
    transformed +=
        meshopt_analyzeVertexCache(optimised.data(), optimised.size(), mesh.vertexCount, 16, 0, 0)
            .vertices_transformed;
    triangles += indices.size() / 3;
  }
  return triangles == 0 ? 0 : double(transformed) / double(triangles);
}

struct ModelCase {
  const char* file;
  const char* arguments;  // for iqe-export besides the file
  // The misses per triangle of the format's own compiler's file for the
  // same document (0: not measured), which the writer must beat by 2 %.
  double compilerMisses = 0;
  // Without the compiler's figure the writer comes within 3 % of the lower
  // bound, one miss per vertex, unless the mesh is so connected that no
  // order of a 16-entry cache comes near it (said where it is so).
  bool boundOutOfReach = false;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.file; }

class OrderedModels : public ::testing::TestWithParam<ModelCase> {};

TEST_P(OrderedModels, DrawWithFewerMissesAndSkinToTheSameVertices) {
  const ModelCase& c = GetParam();
  std::string name = c.file;
  std::replace(name.begin(), name.end(), '/', '_');
  const Document doc = iqm_test::ExportedDocument(
      "\"" + std::string(KESTROVE_TEST_MODELS) + "/" + c.file + "\" " + c.arguments, name);
  const iqm::ReadResult kept = Read(Write(doc, true).bytes);
  const iqm::ReadResult ordered = Read(Write(doc, false).bytes);
  ExpectSameMeshesReordered(kept.model, ordered.model);
  ExpectSameSkinnedVertices(kept, ordered);
  const double before = MissesPerTriangle(kept.model);
  const double after = MissesPerTriangle(ordered.model);
  const double library = LibraryMisses(kept.model);
  const double bound = double(ordered.model.positions.size()) / ordered.model.triangles.size();
  std::printf(
      "%-40s misses per triangle: %.3f in the document's order, %.3f as written, "
      "%.3f by meshoptimizer alone, lower bound %.3f\n",
      c.file, before, after, library, bound);
  if (c.compilerMisses > 0) {
    EXPECT_LE(after, 0.98 * c.compilerMisses);
  } else if (!c.boundOutOfReach) {
    EXPECT_LE(after, 1.03 * bound);
  }
  EXPECT_LE(after, 1.03 * library);
  // Fewer vertices transformed in all, whatever the triangles dropped.
  EXPECT_LE(after * double(ordered.model.triangles.size()),
            before * double(kept.model.triangles.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, OrderedModels,
    ::testing::Values(
        ModelCase{"X/Testwuson.X", "", 0.940}, ModelCase{"SMD/WusonSMD.smd", "", 0.825},
        ModelCase{"OBJ/spider.obj", "", 0.799},
        // A closed skin of many triangles per vertex: meshoptimizer's
        // own order reaches 1.2 times the bound.
        ModelCase{"X/BCN_Epileptic.X", "", 0, true}, ModelCase{"FBX/huesitos.fbx", ""},
        ModelCase{"FBX/animation_with_skeleton.fbx", ""},
        ModelCase{"glTF2/simple_skin/simple_skin.gltf", ""},
        ModelCase{"Collada/box_nested_animation.dae", ""},
        ModelCase{"Collada/anims_with_full_rotations_between_keys.DAE", ""},
        ModelCase{"BVH/01_01.bvh", ""}, ModelCase{"MDL/MDL (HL1)/man.mdl", "--anim walk"},
        ModelCase{"ASE/anim2.ASE", ""}, ModelCase{"LWS/move_xz_spline.lws", ""},
        ModelCase{"CSM/ThomasFechten.csm", ""}));
#endif

#ifdef KESTROVE_GAME_MODELS
// A game's IQM files, which the format's own compiler ordered: written again
// from what they hold, no mesh draws with more misses than in the game's
// file (where meshoptimizer's order would, the file's stays), and each
// holds the same vertices and triangles.
class GameModels : public ::testing::TestWithParam<const char*> {};

TEST_P(GameModels, AreNeverDrawnWithMoreMissesThanTheirCompilerGaveThem) {
  iqm::ReadResult game;
  std::string error;
  ASSERT_TRUE(
      iqm::ReadIqmFile(std::string(KESTROVE_GAME_MODELS) + "/" + GetParam(), 0, true, game, error))
      << error;
  const iqm::ReadResult ordered = Read(Write(game.result.document, false).bytes);
  const iqm::ReadResult kept = Read(Write(game.result.document, true).bytes);
  ExpectSameMeshesReordered(kept.model, ordered.model);
  ASSERT_EQ(game.model.meshes.size(), ordered.model.meshes.size());
  for (size_t m = 0; m < game.model.meshes.size(); ++m) {
    const double before = game.result.document.meshes[m].missesPerTriangle;
    const double after = ordered.result.document.meshes[m].missesPerTriangle;
    std::printf("%s, mesh \"%s\": %.3f misses per triangle in the game's file, %.3f as written\n",
                GetParam(), game.model.meshes[m].name.c_str(), before, after);
    EXPECT_LE(after, before) << game.model.meshes[m].name;
  }
}

// Frankie's tail is one where the compiler's order misses less than
// meshoptimizer's (0.684 against 0.714).
INSTANTIATE_TEST_SUITE_P(Cube2, GameModels,
                         ::testing::Values("frankie/Frankie.iqm", "snoutx10k/snoutx10k.iqm",
                                           "vwep/chaing/minigun_vwep.iqm",
                                           "vwep/shotg/shotgun_vwep.iqm", "hudguns/gl/gl.iqm"));
#endif

}  // namespace
