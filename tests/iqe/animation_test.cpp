// The animation writer's pass-through and the frame list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/document_text.h"
#include "tests/support/test_host.h"

namespace {

using hostsim::AnimDesc;
using hostsim::Host;
using hostsim::TranslationMatrix;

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
    ::testing::Values(SkippedCase{"one_bone_too_many", hostsim::EncodeAnim(Frames(2, 3))},
                      SkippedCase{"no_bones", hostsim::EncodeAnim(Frames(0, 3))},
                      SkippedCase{"no_frames", hostsim::EncodeAnim(Frames(1, 0))}),
    [](const auto& info) { return std::string(info.param.label); });

// The stand-in host's loader never answers a count below zero; a host that
// does gets no animation section, as with zero frames.
Matrix43* VXM_CALL NegativeFrameCount(HostAnim*, int32_t* frameCount, int32_t* spare,
                                      int32_t* boneCount, int32_t) {
  static Matrix43 pose = hostsim::IdentityMatrix();
  *frameCount = -1;
  *spare = 0;
  *boneCount = 1;
  return &pose;
}

TEST(Animation, FrameCountBelowZeroLeavesTheSectionOut) {
  const std::vector<uint8_t> raw = hostsim::EncodeAnim(Frames(1, 2));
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
  EXPECT_FALSE(host.ExportAnim(".iqe", hostsim::EncodeAnim(Frames(1, 1)), c.context));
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
  EXPECT_TRUE(host.ExportAnim(".iqe", hostsim::EncodeAnim(Frames(1, 1))));
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"IsExportingModel", "ModelExportFormat",
                                                  "SetPendingAnimData"}));
}

// The host refers to the raw animation it handed the writer rather than
// copying it; the document is the one a copying host gets.
TEST(Animation, AHostThatCopiesTheDataGetsTheSameDocument) {
  const std::vector<uint8_t> raw = hostsim::EncodeAnim(Frames(1, 3));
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
