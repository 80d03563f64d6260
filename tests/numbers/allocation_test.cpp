// The plug-in takes memory only from the host's Alloc: a malloc made by its
// own code during an export would be a leak (the host never frees) or, on
// the host's allocator, a crash.
//
// This executable replaces malloc and its relatives, which the plug-in's
// references bind to since the executable comes first in the lookup order.
// Counting is on while a writer runs and off while the host works inside one
// of its table functions (building the flat model, growing the sink, keeping
// the log): what is left is the plug-in's own doing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "tests/support/plugin_work.h"
#include "tests/support/test_host.h"

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define KESTROVE_COUNTS_MALLOC 1
#endif

namespace {

int g_pluginAllocations = 0;
// While set, the plug-in's own mallocs answer null (and are still counted).
bool g_pluginMallocFails = false;

}  // namespace

#ifdef KESTROVE_COUNTS_MALLOC
#include <cerrno>

namespace {

// True when the allocation is the plug-in's own.
bool NoteAllocation() {
  if (!test_support::PluginAtWork()) return false;
  ++g_pluginAllocations;
  return true;
}

bool PluginMallocFails() { return NoteAllocation() && g_pluginMallocFails; }

}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);

void* malloc(size_t size) {
  if (PluginMallocFails()) return nullptr;
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  NoteAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  NoteAllocation();
  return __libc_realloc(block, size);
}
void* memalign(size_t alignment, size_t size) {
  NoteAllocation();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  NoteAllocation();
  return __libc_memalign(alignment, size);
}
void* valloc(size_t size) {
  NoteAllocation();
  return __libc_valloc(size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  NoteAllocation();
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}
}  // extern "C"
#endif

namespace {

// Every writer path: joints in a hierarchy, a mesh without normals (a
// warning in the log), triangles and animation frames.
host_model::ModelDesc ModelWithEverything(const std::string& meshName) {
  host_model::ModelDesc model;
  for (int b = 0; b < 3; ++b) {
    model.bones.push_back(
        test_support::Bone("bone" + std::to_string(b), b, b - 1,
                           host_model::TranslationMatrix(0.5f * b, 1.25f, -3.0f)));
  }
  host_model::MeshDesc mesh;
  mesh.name = meshName;
  mesh.material = "skin";
  for (int v = 0; v < 50; ++v) {
    const float f = 0.1f * static_cast<float>(v);
    mesh.positions->insert(mesh.positions->end(), {f, -f, 2 * f});
    mesh.texCoords->insert(mesh.texCoords->end(), {f, 1 - f});
    mesh.boneIndices->insert(mesh.boneIndices->end(), {0, 1, 2, 0});
    mesh.boneWeights->insert(mesh.boneWeights->end(), {0.5f, 0.25f, 0.25f, 0.0f});
  }
  mesh.normals.reset();
  std::vector<int32_t> triangles;
  for (int t = 0; t < 48; ++t) triangles.insert(triangles.end(), {t, t + 1, t + 2});
  host_model::AddMesh(model, mesh, triangles);
  return model;
}

std::vector<uint8_t> ThreeFrames() {
  host_model::AnimDesc anim;
  anim.boneCount = 3;
  anim.frameCount = 3;
  for (int i = 0; i < 9; ++i) anim.poses.push_back(host_model::TranslationMatrix(0.25f * i, 0, 1));
  return host_model::EncodeAnim(anim);
}

// One export's result, and the plug-in's own allocations during it.
struct Counted : test_support::ExportResult {
  int pluginAllocations = 0;
};

Counted ExportCounting(const host_model::ModelDesc& model, bool mallocFails = false) {
  Counted counted;
  hostsim::Host host;
  std::string error;
  EXPECT_TRUE(host.Load(KESTROVE_PLUGIN_PATH, error)) << error;
  test_support::WatchPluginWork(host);
  const std::vector<uint8_t> anim = ThreeFrames();
  hostsim::RecordingSink sink;
  g_pluginAllocations = 0;
  g_pluginMallocFails = mallocFails;
  counted.result = host.ExportModel(".iqe", model, &anim, sink);
  g_pluginMallocFails = false;
  counted.pluginAllocations = g_pluginAllocations;
  counted.pieces = sink.pieces;
  for (const std::string& piece : sink.pieces) counted.document += piece;
  return counted;
}

// The sizes of the pieces from the mesh header to the empty line after it.
std::vector<size_t> MeshHeaderPieceSizes(const Counted& counted) {
  std::vector<size_t> sizes;
  bool inHeader = false;
  for (const std::string& piece : counted.pieces) {
    if (piece.compare(0, 6, "mesh \"") == 0) inHeader = true;
    if (!inHeader) continue;
    if (piece == "\n") break;
    sizes.push_back(piece.size());
  }
  return sizes;
}

class PluginHeap : public testing::Test {
 protected:
  void SetUp() override {
#ifndef KESTROVE_COUNTS_MALLOC
    GTEST_SKIP() << "malloc is replaced only on Linux builds without a sanitizer";
#endif
  }
};

TEST_F(PluginHeap, OrdinaryExportMakesNoAllocationOfItsOwn) {
  const Counted counted = ExportCounting(ModelWithEverything("body"));
  ASSERT_TRUE(counted.result);
  ASSERT_NE(counted.document.find("frame\n#2\n"), std::string::npos) << counted.document;
  EXPECT_EQ(counted.pluginAllocations, 0);
}

// The counter's own check: a piece longer than the plug-in's stack buffer is
// the one place it takes a heap block, and that block must be seen.
TEST_F(PluginHeap, PieceLongerThanTheStackBufferIsCounted) {
  const Counted counted = ExportCounting(ModelWithEverything(std::string(20000, 'n')));
  ASSERT_TRUE(counted.result);
  EXPECT_EQ(counted.pluginAllocations, 1);
}

// Without the block, the long piece goes out in parts: the document is the
// same, its mesh line whole.
TEST_F(PluginHeap, PieceLongerThanTheStackBufferIsWrittenWholeWhenMallocFails) {
  const std::string name(40000, 'n');
  const Counted normal = ExportCounting(ModelWithEverything(name));
  const Counted failing = ExportCounting(ModelWithEverything(name), true);
  ASSERT_TRUE(normal.result);
  EXPECT_TRUE(failing.result);
  EXPECT_EQ(failing.pluginAllocations, 1);
  EXPECT_NE(failing.document.find("\nmesh \"" + name + "\"\n\tmaterial \"skin\"\n\nvp "),
            std::string::npos);
  EXPECT_EQ(failing.document, normal.document);
}

// A header whose name needs cleaning takes the same one block as any other
// long piece, and is one piece; only without the block does it go out in
// parts of the stack buffer's 16,383 bytes, the same bytes.
TEST_F(PluginHeap, CleanedMeshHeaderTakesOneBlockAndGoesInPartsOnlyWhenMallocFails) {
  std::string name(40000, 'n');
  name[0] = '"';
  name[20000] = '\n';
  std::string written = name;
  written[0] = '\'';
  written[20000] = ' ';
  const std::string header = "mesh \"" + written + "\"\n\tmaterial \"skin\"\n";
  const Counted normal = ExportCounting(ModelWithEverything(name));
  const Counted failing = ExportCounting(ModelWithEverything(name), true);
  ASSERT_TRUE(normal.result);
  ASSERT_TRUE(failing.result);
  EXPECT_EQ(normal.pluginAllocations, 1);
  EXPECT_EQ(failing.pluginAllocations, 1);
  EXPECT_EQ(MeshHeaderPieceSizes(normal), std::vector<size_t>{header.size()});
  EXPECT_EQ(MeshHeaderPieceSizes(failing),
            (std::vector<size_t>{16383, 16383, header.size() - 2 * 16383}));
  EXPECT_NE(normal.document.find("\n" + header + "\nvp "), std::string::npos);
  EXPECT_TRUE(failing.document == normal.document);
}

}  // namespace
