// Raw animation data the host's loader rejects (cut short, counts that do
// not match the size, wrong magic or version), data it accepts that does not
// fit the skeleton, and frame counts from GetAnimMatrices that disagree with
// the data: the model always exports, frames only when they fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/document_text.h"
#include "tests/support/test_host.h"

namespace {

using host_model::AnimDesc;

using test_support::kUnreadableAnimMessage;
using test_support::OneBoneJoints;

std::vector<uint8_t> TwoFrames() {
  return host_model::EncodeAnim(AnimDesc{
      1, 2, {host_model::TranslationMatrix(1, 0, 0), host_model::TranslationMatrix(2, 0, 0)}});
}

std::vector<uint8_t> CutTo(size_t size) {
  std::vector<uint8_t> raw = TwoFrames();
  raw.resize(size);
  return raw;
}

// Little-endian header word `word` (0 magic, 1 version, 2 bones, 3 frames).
std::vector<uint8_t> WithHeaderWord(int word, uint32_t value) {
  std::vector<uint8_t> raw = TwoFrames();
  for (int i = 0; i < 4; ++i) raw[4 * word + i] = static_cast<uint8_t>(value >> (8 * i));
  return raw;
}

struct UnreadableCase {
  const char* label;
  std::vector<uint8_t> raw;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.label; }

class UnreadableAnim : public ::testing::TestWithParam<UnreadableCase> {};

// The loader's refusal ends the animation's part: no frames are asked for.
TEST_P(UnreadableAnim, WarnsOnceAndExportsTheModelWithoutFrames) {
  const test_support::ExportResult out =
      test_support::ExportModel(test_support::OneBoneModel(), &GetParam().raw);
  EXPECT_TRUE(out.result);
  EXPECT_EQ(out.document, OneBoneJoints());
  EXPECT_EQ(out.log, std::vector<std::string>{kUnreadableAnimMessage});
  const std::vector<std::string> calls = {
      "IsExportingModel", "ModelExportFormat", "SetPendingAnimData", "GetPendingAnimData",
      "LoadAnimFromData", "PrintLog",          "GetFlatModel"};
  EXPECT_EQ(out.calls, calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableAnim,
    ::testing::Values(UnreadableCase{"one_byte", CutTo(1)}, UnreadableCase{"header_cut", CutTo(15)},
                      UnreadableCase{"header_only", CutTo(16)},
                      UnreadableCase{"inside_first_pose", CutTo(16 + 47)},
                      UnreadableCase{"one_pose_of_two", CutTo(16 + 48)},
                      UnreadableCase{"last_byte_missing", CutTo(16 + 96 - 1)},
                      UnreadableCase{"more_frames_than_poses", WithHeaderWord(3, 3)},
                      UnreadableCase{"fewer_frames_than_poses", WithHeaderWord(3, 1)},
                      UnreadableCase{"no_frames_with_poses", WithHeaderWord(3, 0)},
                      UnreadableCase{"more_bones_than_poses", WithHeaderWord(2, 2)},
                      UnreadableCase{"negative_bones", WithHeaderWord(2, 0xFFFFFFFFu)},
                      UnreadableCase{"huge_frames", WithHeaderWord(3, 0x7FFFFFFFu)},
                      UnreadableCase{"product_wraps", WithHeaderWord(2, 0x80000001u)},
                      UnreadableCase{"wrong_magic", WithHeaderWord(0, 0x4154534Cu)},
                      UnreadableCase{"wrong_version", WithHeaderWord(1, 2)}),
    [](const auto& info) { return std::string(info.param.label); });

// Frames the loader accepts but the skeleton does not fit are left out
// without a word; a fitting set after them in the same host still works.
TEST(AnimFit, MismatchedBoneCountIsSkippedSilentlyThenAFittingSetIsWritten) {
  hostsim::Host host;
  test_support::LoadPlugin(host);
  const std::vector<uint8_t> threeBones = host_model::EncodeAnim(
      AnimDesc{3, 1, std::vector<Matrix43>(3, host_model::TranslationMatrix(5, 5, 5))});
  hostsim::MemorySink skipped;
  EXPECT_TRUE(host.ExportModel(".iqe", test_support::OneBoneModel(), &threeBones, skipped));
  EXPECT_EQ(skipped.text, OneBoneJoints());
  EXPECT_TRUE(host.log.empty());

  const std::vector<uint8_t> fitting = TwoFrames();
  hostsim::MemorySink written;
  EXPECT_TRUE(host.ExportModel(".iqe", test_support::OneBoneModel(), &fitting, written));
  EXPECT_EQ(written.text, OneBoneJoints() + "\nanimation\n\tframerate 0\n\nframe\n#0\n" + "pm " +
                              test_support::TranslatedPmValues(1, 0, 0) + "\n\nframe\n#1\n" +
                              "pm " + test_support::TranslatedPmValues(2, 0, 0) + "\n");
  EXPECT_TRUE(host.log.empty());
}

// Unreadable data is still taken by the export that was refused, so the
// warning comes before the refusal.
TEST(AnimFit, UnreadableDataWithARefusedModelLogsBoth) {
  host_model::ModelDesc boneless;
  const std::vector<uint8_t> raw = CutTo(20);
  const test_support::ExportResult out = test_support::ExportModel(boneless, &raw);
  EXPECT_FALSE(out.result);
  EXPECT_EQ(out.document, "");
  const std::vector<std::string> log = {kUnreadableAnimMessage, test_support::kNoSkeletonMessage};
  EXPECT_EQ(out.log, log);
}

struct AnsweredCase {
  const char* label;
  hostsim::AnimMatricesAnswer answer;
  int framesWritten;  // of the answered poses, each a translation by (7 + its place, 0, 0)
};

void PrintTo(const AnsweredCase& c, std::ostream* out) { *out << c.label; }

hostsim::AnimMatricesAnswer Answer(int32_t frames, int32_t bones, int poses) {
  hostsim::AnimMatricesAnswer answer{frames, 99, bones, std::nullopt};
  if (poses < 0) return answer;
  answer.poses.emplace();
  for (int i = 0; i < poses; ++i) {
    answer.poses->push_back(host_model::TranslationMatrix(7.0f + static_cast<float>(i), 0, 0));
  }
  return answer;
}

class AnsweredFrames : public ::testing::TestWithParam<AnsweredCase> {};

// GetAnimMatrices' counts, not the data it was loaded from, decide: frames
// go out only for the model's bone count, at least one frame and poses.
TEST_P(AnsweredFrames, DecideTheFrameSection) {
  hostsim::Host host;
  test_support::LoadPlugin(host);
  hostsim::ExportContext context;
  context.animMatrices = GetParam().answer;
  const std::vector<uint8_t> raw = TwoFrames();
  hostsim::MemorySink sink;
  EXPECT_TRUE(host.ExportModel(".iqe", test_support::OneBoneModel(), &raw, sink, context));
  std::string expected = OneBoneJoints();
  if (GetParam().framesWritten > 0) expected += "\nanimation\n\tframerate 0\n";
  for (int f = 0; f < GetParam().framesWritten; ++f) {
    expected += "\nframe\n#" + std::to_string(f) + "\npm " +
                test_support::TranslatedPmValues(7.0f + static_cast<float>(f), 0, 0) + "\n";
  }
  EXPECT_EQ(sink.text, expected);
  EXPECT_TRUE(host.log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsweredFrames,
    ::testing::Values(AnsweredCase{"fewer_frames_than_the_data", Answer(1, 1, 1), 1},
                      AnsweredCase{"more_frames_than_the_data", Answer(3, 1, 3), 3},
                      AnsweredCase{"poses_to_spare", Answer(1, 1, 4), 1},
                      AnsweredCase{"counts_without_poses", Answer(2, 1, -1), 0},
                      AnsweredCase{"no_frames_with_poses", Answer(0, 1, 2), 0},
                      AnsweredCase{"negative_frames", Answer(-1, 1, 2), 0},
                      AnsweredCase{"one_bone_more", Answer(1, 2, 2), 0},
                      AnsweredCase{"extreme_counts_without_poses", Answer(INT32_MAX, INT32_MIN, -1),
                                   0}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
