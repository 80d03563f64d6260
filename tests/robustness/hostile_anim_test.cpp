// Raw animation data the host's loader rejects (cut short, counts that do
// not match the size, wrong magic or version) and data it accepts that does
// not fit the skeleton: the model always exports, frames only when they fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/document_text.h"
#include "tests/support/test_host.h"

namespace {

using hostsim::AnimDesc;

using test_support::kUnreadableAnimMessage;
using test_support::OneBoneJoints;

std::vector<uint8_t> TwoFrames() {
  return hostsim::EncodeAnim(
      AnimDesc{1, 2, {hostsim::TranslationMatrix(1, 0, 0), hostsim::TranslationMatrix(2, 0, 0)}});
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
  const std::vector<uint8_t> threeBones = hostsim::EncodeAnim(
      AnimDesc{3, 1, std::vector<Matrix43>(3, hostsim::TranslationMatrix(5, 5, 5))});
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
  hostsim::ModelDesc boneless;
  const std::vector<uint8_t> raw = CutTo(20);
  const test_support::ExportResult out = test_support::ExportModel(boneless, &raw);
  EXPECT_FALSE(out.result);
  EXPECT_EQ(out.document, "");
  const std::vector<std::string> log = {kUnreadableAnimMessage, test_support::kNoSkeletonMessage};
  EXPECT_EQ(out.log, log);
}

}  // namespace
