/*
 * Gives tests a host with the plug-in loaded, and small models to export through it. ExportModel
 * does a whole run in a host of its own and returns the results by value. FillAllocBlocks replaces
 * a host's Alloc slot with a wrapper whose state is global, so hosts share one fill byte and one
 * saved allocator.
 */
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "tests/support/document_text.h"

namespace test_support {

namespace {

void*(VXM_CALL* g_zeroingAlloc)(int32_t) = nullptr;
unsigned char g_allocFill = 0;

void* VXM_CALL FillingAlloc(int32_t byteCount) {
  // A null block or a count of zero or less passes through untouched; a negative count cast to
  // size_t would become huge.
  void* block = g_zeroingAlloc(byteCount);
  if (block != nullptr && byteCount > 0) {
    std::memset(block, g_allocFill, static_cast<size_t>(byteCount));
  }
  return block;
}

}  // namespace

void FillAllocBlocks(hostsim::Host& host, unsigned char fill) {
  // On a repeated call only the fill byte changes. Saving the slot again would store FillingAlloc
  // as its own original, and it would call itself without end.
  if (host.exportApi.Alloc != &FillingAlloc) {
    g_zeroingAlloc = host.exportApi.Alloc;
    host.exportApi.Alloc = &FillingAlloc;
  }
  g_allocFill = fill;
}

// Returns void because ASSERT_TRUE needs that.
void LoadPlugin(hostsim::Host& host) {
  std::string error;
  ASSERT_TRUE(host.Load(KESTROVE_PLUGIN_PATH, error)) << error;
  ASSERT_TRUE(host.initResult);
}

// The host and sink end with this call, so everything a test looks at is copied into the result.
ExportResult ExportModel(const host_model::ModelDesc& model, const std::vector<uint8_t>* anim) {
  hostsim::Host host;
  LoadPlugin(host);
  hostsim::MemorySink sink;
  ExportResult result;
  result.result = host.ExportModel(".iqe", model, anim, sink);
  result.document = sink.text;
  result.log = host.log;
  result.animWriterResult = host.lastAnimWriterResult;
  result.calls = host.calls;
  return result;
}

// Every vertex hangs fully on bone 0 and differs by its number: vertex 2 lies at (2, 2.5, -2) with
// texture coordinates (0.5, 1). No triangles are added.
host_model::MeshDesc SimpleMesh(const std::string& name, const std::string& material,
                                int vertexCount) {
  host_model::MeshDesc mesh;
  mesh.name = name;
  mesh.material = material;
  for (int v = 0; v < vertexCount; ++v) {
    const float f = static_cast<float>(v);
    mesh.positions->insert(mesh.positions->end(), {f, f + 0.5f, -f});
    mesh.normals->insert(mesh.normals->end(), {0, 0, 1});
    mesh.texCoords->insert(mesh.texCoords->end(), {0.25f * f, 1});
    mesh.boneIndices->insert(mesh.boneIndices->end(), {0, 0, 0, 0});
    mesh.boneWeights->insert(mesh.boneWeights->end(), {1, 0, 0, 0});
  }
  return mesh;
}

// The arrays are moved in as given, and their lengths are not compared.
host_model::MeshDesc Mesh(const std::string& name, const std::string& material,
                          std::vector<float> positions, std::vector<float> texCoords,
                          std::vector<float> normals, std::vector<int32_t> bones,
                          std::vector<float> weights) {
  host_model::MeshDesc mesh;
  mesh.name = name;
  mesh.material = material;
  mesh.positions = std::move(positions);
  mesh.texCoords = std::move(texCoords);
  mesh.normals = std::move(normals);
  mesh.boneIndices = std::move(bones);
  mesh.boneWeights = std::move(weights);
  return mesh;
}

host_model::ModelDesc OneBoneModel() {
  host_model::ModelDesc model;
  host_model::BoneDesc root;
  root.name = "root";
  model.bones.push_back(root);
  return model;
}

// The text expected for OneBoneModel's joint, whose parent is -1.
std::string OneBoneJoints() { return std::string(kHeaderLine) + JointLines("root", -1) + "\n"; }

// Fills m in storage order and leaves the rest zero; the list must not be longer than m. The
// columns come first, so {1,0,0, 0,1,0, 0,0,1, 5,0,0} moves by 5 along x.
Matrix43 Matrix(std::initializer_list<float> values) {
  Matrix43 m{};
  int i = 0;
  for (float v : values) m.m[i++] = v;
  return m;
}

host_model::BoneDesc Bone(const std::string& name, int32_t index, int parent, Matrix43 absolute) {
  host_model::BoneDesc bone;
  bone.name = name;
  bone.index = index;
  bone.parent = parent;
  bone.absolute = absolute;
  return bone;
}

}  // namespace test_support
