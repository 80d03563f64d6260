// Flat records the stand-in host never builds from a ModelDesc: a null bone,
// mesh or triangle array with a count beside it, written by hand or cleared
// in what it builds.  The records are handed to
// the plug-in's model writer through a copy of the host's export table whose
// GetFlatModel answers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/flat_model.h"
#include "tests/support/document_text.h"
#include "tests/support/test_host.h"

namespace {

// Feeds hand-made flat records to the plug-in's model writer and checks its result, document and
// log. The replacement GetFlatModel receives nothing that leads to a test's records, so
// WriteRecords leaves their address in this global before it calls the writer. The records and the
// arrays they point to are locals of the test and outlive that call.
HostModel* g_records = nullptr;

// The calling convention has to match the table entry this function is assigned to.
HostModel* VXM_CALL AnswerRecords(void*, uint32_t) { return g_records; }

test_support::ExportResult WriteRecords(HostModel& records) {
  hostsim::Host host;
  test_support::LoadPlugin(host);
  const hostsim::RegisteredFormat* format = host.FindFormat(".iqe");
  EXPECT_NE(format, nullptr);
  // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value, so a
  // missing format ends here with an empty result.
  if (format == nullptr) return {};
  // Only GetFlatModel changes in the copy; the other entries still reach the host, which is why
  // its log can be read afterwards.
  HostExportApi api = host.exportApi;
  api.GetFlatModel = &AnswerRecords;
  g_records = &records;
  hostsim::MemorySink sink;
  HostStream stream{&sink};
  test_support::ExportResult out;
  out.result = format->modelWriter(nullptr, &stream, &api);
  out.document = sink.text;
  out.log = host.log;
  return out;
}

// The record of OneBoneModel()'s root, as the host builds it.
HostBone RootBone() { return hostsim::BuildFlatModel(test_support::OneBoneModel()).bones[0]; }

TEST(NullRecordArrays, BoneCountWithoutBonesRefusesTheModel) {
  // Value initialisation leaves the bone pointer null, so the count of 3 has nothing behind it.
  // The writer must refuse before it writes anything, not even the header.
  HostModel records{};
  records.boneCount = 3;
  const test_support::ExportResult out = WriteRecords(records);
  EXPECT_FALSE(out.result);
  EXPECT_EQ(out.document, "");
  EXPECT_EQ(out.log, std::vector<std::string>{test_support::kNoSkeletonMessage});
}

TEST(NullRecordArrays, MeshCountWithoutMeshesWritesNoMeshes) {
  HostBone bone = RootBone();
  HostModel records{};
  records.bones = &bone;
  records.boneCount = 1;
  // Four meshes are claimed with a null array; the joints still go out and the export succeeds.
  records.meshCount = 4;
  const test_support::ExportResult out = WriteRecords(records);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, test_support::OneBoneJoints());
  EXPECT_TRUE(out.log.empty());
}

TEST(NullRecordArrays, TriangleCountWithoutTrianglesWritesNoFaces) {
  host_model::ModelDesc model = test_support::OneBoneModel();
  host_model::MeshDesc mesh =
      test_support::Mesh("m", "x", {1, 2, 3}, {0.5f, 0.25f}, {0, 0, 1}, {0, 0, 0, 0}, {1, 0, 0, 0});
  mesh.firstTriangle = 1000000;
  mesh.triangleCount = 2;
  model.meshes.push_back(mesh);
  hostsim::FlatModel flat = hostsim::BuildFlatModel(model);
  HostModel& records = flat.records;
  records.triangles = nullptr;
  const test_support::ExportResult out = WriteRecords(records);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, test_support::OneBoneJoints() +
                              "mesh \"m\"\n\tmaterial \"x\"\n\n"
                              "vp 1.000000 2.000000 3.000000\n\tvt 0.500000 0.250000\n"
                              "\tvn 0.000000 0.000000 1.000000\n"
                              "\tvb 0 1.000000 0 0.000000 0 0.000000 0 0.000000\n\n");
  EXPECT_TRUE(out.log.empty());
}

}  // namespace
