// The animation writer's pass-through and the frame list.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/document_text.h"
#include "tests/support/test_host.h"

namespace {

using host_model::AnimDesc;
using host_model::TranslationMatrix;
using hostsim::Host;

AnimDesc Frames(int32_t boneCount, int32_t frameCount) {
  AnimDesc anim{boneCount, frameCount, {}};
  for (int32_t i = 0; i < boneCount * frameCount; ++i) {
    anim.poses.push_back(TranslationMatrix(static_cast<float>(i), 0, 0));
  }
  return anim;
}

struct SkippedCase {
  const char* label;
  std::vector<uint8_t> raw;
};

class FramesLeftOut : public ::testing::TestWithParam<SkippedCase> {};

// Frames that do not fit the one-bone skeleton, or no frames at all, leave
// the section out without a word, and the model still exports.
TEST_P(FramesLeftOut, WithoutAMessage) {
  const test_support::ExportResult out =
      test_support::ExportModel(test_support::OneBoneModel(), &GetParam().raw);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, test_support::OneBoneJoints());
  EXPECT_TRUE(out.log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramesLeftOut,
    ::testing::Values(SkippedCase{"one_bone_too_many", host_model::EncodeAnim(Frames(2, 3))},
                      SkippedCase{"no_bones", host_model::EncodeAnim(Frames(0, 3))},
                      SkippedCase{"no_frames", host_model::EncodeAnim(Frames(1, 0))}),
    [](const auto& info) { return std::string(info.param.label); });

// The stand-in host's loader never answers a count below zero; a host that
// does gets no animation section, as with zero frames.
Matrix43* VXM_CALL NegativeFrameCount(HostAnim*, int32_t* frameCount, int32_t* spare,
                                      int32_t* boneCount, int32_t) {
  static Matrix43 pose = host_model::IdentityMatrix();
  *frameCount = -1;
  *spare = 0;
  *boneCount = 1;
  return &pose;
}

TEST(Animation, FrameCountBelowZeroLeavesTheSectionOut) {
  const std::vector<uint8_t> raw = host_model::EncodeAnim(Frames(1, 2));
  Host host;
  test_support::LoadPlugin(host);
  host.exportApi.GetAnimMatrices = &NegativeFrameCount;
  hostsim::MemorySink sink;
  EXPECT_TRUE(host.ExportModel(".iqe", test_support::OneBoneModel(), &raw, sink));
  EXPECT_EQ(sink.text, test_support::OneBoneJoints());
  EXPECT_TRUE(host.log.empty());
}

TEST(Animation, NoPendingDataMeansNoAnimationCalls) {
  Host host;
  test_support::LoadPlugin(host);
  hostsim::MemorySink sink;
  EXPECT_TRUE(host.ExportModel(".iqe", test_support::OneBoneModel(), nullptr, sink));
  EXPECT_EQ(sink.text, test_support::OneBoneJoints());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"GetPendingAnimData", "GetFlatModel"}));
}

struct StandAloneCase {
  const char* label;
  hostsim::ExportContext context;
  std::vector<std::string> calls;
};

class StandAlone : public ::testing::TestWithParam<StandAloneCase> {};

TEST_P(StandAlone, IsRefusedWithAWarningAndNothingStored) {
  const StandAloneCase& c = GetParam();
  Host host;
  test_support::LoadPlugin(host);
  EXPECT_FALSE(host.ExportAnim(".iqe", host_model::EncodeAnim(Frames(1, 1)), c.context));
  EXPECT_EQ(host.log, std::vector<std::string>{test_support::kStandAloneAnimMessage});
  EXPECT_EQ(host.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, StandAlone,
                         ::testing::Values(StandAloneCase{"no_model_export",
                                                          {false, std::nullopt, std::nullopt},
                                                          {"IsExportingModel", "PrintLog"}},
                                           StandAloneCase{"model_in_another_format",
                                                          {true, 12345, std::nullopt},
                                                          {"IsExportingModel", "ModelExportFormat",
                                                           "PrintLog"}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Animation, WithTheModelTheWriterAnswersTheHostsResult) {
  Host host;
  test_support::LoadPlugin(host);
  EXPECT_TRUE(host.ExportAnim(".iqe", host_model::EncodeAnim(Frames(1, 1))));
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"IsExportingModel", "ModelExportFormat",
                                                  "SetPendingAnimData"}));
}

int g_refusedPending = 0;

bool VXM_CALL RefusePendingData(const void*, int32_t) {
  ++g_refusedPending;
  return false;
}

// A host that cannot keep the data says so, and the writer passes that on:
// no warning of its own, and the model exports without frames.
TEST(Animation, AFalseAnswerFromSetPendingAnimDataIsTheWritersAnswer) {
  const std::vector<uint8_t> raw = host_model::EncodeAnim(Frames(1, 2));
  Host host;
  test_support::LoadPlugin(host);
  host.exportApi.SetPendingAnimData = &RefusePendingData;
  g_refusedPending = 0;
  hostsim::MemorySink sink;
  EXPECT_TRUE(host.ExportModel(".iqe", test_support::OneBoneModel(), &raw, sink));
  EXPECT_EQ(host.lastAnimWriterResult, std::optional<bool>(false));
  EXPECT_EQ(g_refusedPending, 1);
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(sink.text, test_support::OneBoneJoints());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"IsExportingModel", "ModelExportFormat",
                                                  "GetPendingAnimData", "GetFlatModel"}));
}

// What the AnimFrames record held when GetAnimMatrices was called.
struct FramesAtTheCall {
  int calls = 0;
  AnimFrames record{};
  bool pointersIntoOneRecord = false;
};
FramesAtTheCall g_atTheCall;
Matrix43*(VXM_CALL* g_hostGetAnimMatrices)(HostAnim*, int32_t*, int32_t*, int32_t*,
                                           int32_t) = nullptr;

// The out-parameters are the record's own count fields, so the record is
// found from the first of them.
Matrix43* VXM_CALL NoteFramesRecord(HostAnim* anim, int32_t* frameCount, int32_t* spare,
                                    int32_t* boneCount, int32_t flag) {
  ++g_atTheCall.calls;
  const auto* base =
      reinterpret_cast<const unsigned char*>(frameCount) - offsetof(AnimFrames, frameCount);
  std::memcpy(&g_atTheCall.record, base, sizeof(AnimFrames));
  g_atTheCall.pointersIntoOneRecord =
      reinterpret_cast<const unsigned char*>(spare) == base + offsetof(AnimFrames, spare) &&
      reinterpret_cast<const unsigned char*>(boneCount) == base + offsetof(AnimFrames, boneCount);
  return g_hostGetAnimMatrices(anim, frameCount, spare, boneCount, flag);
}

// A debug heap fills what it hands out with 0xCD; the capture zeroes all four
// fields of its record before the host fills them in.
TEST(Animation, TheFramesRecordIsZeroedBeforeGetAnimMatricesWhateverAllocHandsOut) {
  const std::vector<uint8_t> raw = host_model::EncodeAnim(Frames(1, 2));
  Host host;
  test_support::LoadPlugin(host);
  test_support::FillAllocBlocks(host, 0xCD);
  const auto* probe = static_cast<const unsigned char*>(host.exportApi.Alloc(4));
  ASSERT_EQ(std::vector<unsigned char>(probe, probe + 4), std::vector<unsigned char>(4, 0xCD));
  g_hostGetAnimMatrices = host.exportApi.GetAnimMatrices;
  host.exportApi.GetAnimMatrices = &NoteFramesRecord;
  g_atTheCall = FramesAtTheCall{};
  hostsim::MemorySink sink;
  EXPECT_TRUE(host.ExportModel(".iqe", test_support::OneBoneModel(), &raw, sink));
  ASSERT_EQ(g_atTheCall.calls, 1);
  EXPECT_TRUE(g_atTheCall.pointersIntoOneRecord);
  EXPECT_EQ(g_atTheCall.record.matrices, nullptr);
  EXPECT_EQ(g_atTheCall.record.frameCount, 0);
  EXPECT_EQ(g_atTheCall.record.spare, 0);
  EXPECT_EQ(g_atTheCall.record.boneCount, 0);
  EXPECT_NE(sink.text.find("frame\n#1\npm 1.000000 0.000000 0.000000 "), std::string::npos)
      << sink.text;
}

// The host refers to the raw animation it handed the writer rather than
// copying it; the document is the one a copying host gets.
TEST(Animation, AHostThatCopiesTheDataGetsTheSameDocument) {
  const std::vector<uint8_t> raw = host_model::EncodeAnim(Frames(1, 3));
  std::vector<std::string> documents;
  for (const bool copies : {false, true}) {
    Host host;
    host.copyAnimData = copies;
    test_support::LoadPlugin(host);
    hostsim::MemorySink sink;
    ASSERT_TRUE(host.ExportModel(".iqe", test_support::OneBoneModel(), &raw, sink));
    documents.push_back(sink.text);
  }
  EXPECT_NE(documents[0].find("#2\npm 2.000000 0.000000 0.000000 "), std::string::npos)
      << documents[0];
  EXPECT_EQ(documents[0], documents[1]);
}

}  // namespace
