// The exports, the identity and the registration, seen from the host.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "plugin/bounded_copy.h"
#include "tests/support/document_text.h"
#include "tests/support/test_host.h"

namespace {

using hostsim::Host;
using hostsim::PluginLibrary;

std::unique_ptr<PluginLibrary> OpenPlugin() {
  std::string error;
  auto library = PluginLibrary::Open(KESTROVE_PLUGIN_PATH, error);
  EXPECT_NE(library, nullptr) << error;
  return library;
}

TEST(PluginExports, VersionIsThreeBeforeAndAfterInit) {
  auto library = OpenPlugin();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->getPluginVer(), 3);
  Host host;
  test_support::LoadPlugin(host);
  EXPECT_EQ(host.pluginVersion, 3);
  EXPECT_EQ(library->getPluginVer(), 3);
}

TEST(PluginExports, InfoWritesBothStringsInsideTheirFieldsOnly) {
  auto library = OpenPlugin();
  ASSERT_NE(library, nullptr);
  // The record sits between guard bytes; every byte the copies do not write
  // must keep its fill.
  constexpr unsigned char kFill = 0xAB;
  // Sixteen guard bytes lie on either side of the record, so a write just before or just after it
  // shows up in the comparison.
  std::vector<unsigned char> block(16 + sizeof(PluginInfo) + 16, kFill);
  auto* info = reinterpret_cast<PluginInfo*>(block.data() + 16);
  ASSERT_TRUE(library->getPluginInfo(info));

  const char name[] = "kestrove";
  const char description[] = "IQE format exporter, by Delmaro.";
  std::vector<unsigned char> expected(block.size(), kFill);
  // sizeof counts the NUL, so 9 bytes are expected here and bytes 9 to 63 of the field must still
  // be 0xAB. A copy that pads the rest with zeros would fail.
  std::memcpy(expected.data() + 16, name, sizeof name);
  // The description field starts 64 bytes into the record, right after the name field; 33 bytes
  // are expected there, NUL included.
  std::memcpy(expected.data() + 16 + 64, description, sizeof description);
  EXPECT_EQ(block, expected);
}

// One call of CopyBounded. For a field of n > 0 bytes, kept is at most the first n - 1 characters
// of text; for a field of 0 bytes it is not looked at.
struct BoundedCopyCase {
  const char* label;
  size_t fieldSize;
  std::string text;
  std::string kept;  // what the field holds before its NUL
};

// GoogleTest finds this by argument-dependent lookup and prints the label in failure messages
// instead of the raw bytes of the case.
void PrintTo(const BoundedCopyCase& c, std::ostream* out) { *out << c.label; }

class BoundedCopy : public ::testing::TestWithParam<BoundedCopyCase> {};

// The identity strings are far shorter than their fields; these are the texts
// that reach the bound.  The field sits between guard bytes, and every byte
// past the NUL keeps its fill.
TEST_P(BoundedCopy, EndsInsideTheFieldAndWritesNothingPastItsNul) {
  const BoundedCopyCase& c = GetParam();
  constexpr unsigned char kFill = 0xAB;
  constexpr size_t kGuard = 8;
  std::vector<unsigned char> block(kGuard + c.fieldSize + kGuard, kFill);
  CopyBounded(reinterpret_cast<char*>(block.data() + kGuard), c.fieldSize, c.text.c_str());
  std::vector<unsigned char> expected(block.size(), kFill);
  // A field of 0 bytes has no room even for the NUL, so the whole block is expected to keep its
  // fill.
  if (c.fieldSize > 0) {
    std::memcpy(expected.data() + kGuard, c.kept.c_str(), c.kept.size() + 1);
  }
  EXPECT_EQ(block, expected);
}

// The bound is tried from both sides: 63 characters and the NUL fill 64 bytes exactly, while 64
// characters lose the last one. A 1-byte field ends up with just the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, BoundedCopy,
    ::testing::Values(
        BoundedCopyCase{"Shorter", 64, "kestrove", "kestrove"},
        BoundedCopyCase{"Empty", 64, "", ""},
        BoundedCopyCase{"FillsTheField", 64, std::string(63, 's'), std::string(63, 's')},
        BoundedCopyCase{"OneByteTooLong", 64, std::string(64, 's'), std::string(63, 's')},
        BoundedCopyCase{"FarTooLong", 512, std::string(5000, 'd'), std::string(511, 'd')},
        BoundedCopyCase{"RoomForTheNulOnly", 1, "kestrove", ""},
        BoundedCopyCase{"NoRoomAtAll", 0, "kestrove", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PluginExports, InitRegistersTheFormatAndAttachesBothWriters) {
  Host host;
  test_support::LoadPlugin(host);
  // The whole list is compared in order, so an extra call or a writer attached before the
  // registration fails as well.
  const std::vector<std::string> calls = {"RegisterFormat", "SetModelWriter", "SetAnimWriter"};
  EXPECT_EQ(host.calls, calls);
  ASSERT_EQ(host.formats.size(), 1u);
  const hostsim::RegisteredFormat& format = host.formats[0];
  EXPECT_EQ(format.displayName, "Inter-Quake Export");
  EXPECT_EQ(format.extension, ".iqe");
  EXPECT_NE(format.modelWriter, nullptr);
  EXPECT_NE(format.animWriter, nullptr);
}

// The handle RegisterFormat answers and what the initialisation should make of it; 0 is the lowest
// handle that counts as success.
struct HandleCase {
  int32_t handle;
  bool initResult;
  bool writersAttached;
};

class InitHandle : public ::testing::TestWithParam<HandleCase> {};

TEST_P(InitHandle, OnlyANegativeHandleFails) {
  const HandleCase c = GetParam();
  Host host;
  host.registerFormatAnswer = c.handle;
  std::string error;
  // Load succeeds even for handle -1: a refused initialisation shows in host.initResult, not in
  // Load's own result.
  ASSERT_TRUE(host.Load(KESTROVE_PLUGIN_PATH, error)) << error;
  EXPECT_EQ(host.initResult, c.initResult);
  std::vector<std::string> calls = {"RegisterFormat"};
  if (c.writersAttached) calls.insert(calls.end(), {"SetModelWriter", "SetAnimWriter"});
  EXPECT_EQ(host.calls, calls);
  EXPECT_TRUE(host.log.empty());
  if (c.writersAttached) {
    const hostsim::RegisteredFormat* format = host.FindFormat(".iqe");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->handle, c.handle);
    EXPECT_NE(format->modelWriter, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Handles, InitHandle,
                         ::testing::Values(HandleCase{-1, false, false}, HandleCase{0, true, true},
                                           HandleCase{7, true, true}),
                         [](const auto& info) {
                           // Test names may not contain a minus sign, so -1 becomes "minus1" while
                           // 7 stays "7".
                           const int32_t h = info.param.handle;
                           return h < 0 ? "minus" + std::to_string(-h) : std::to_string(h);
                         });

TEST(PluginExports, AFormatRegisteredUnderAnotherHandleStillExports) {
  // The animation writer compares against the handle VXM_Init kept.
  Host host;
  host.registerFormatAnswer = 7;
  test_support::LoadPlugin(host);
  host_model::ModelDesc model = test_support::OneBoneModel();
  host_model::AnimDesc anim{1, 1, {host_model::IdentityMatrix()}};
  const std::vector<uint8_t> raw = host_model::EncodeAnim(anim);
  hostsim::MemorySink sink;
  EXPECT_TRUE(host.ExportModel(".iqe", model, &raw, sink));
  // The result is optional, so comparing it with true also fails if the animation writer was never
  // called.
  EXPECT_EQ(host.lastAnimWriterResult, std::optional<bool>(true));
  EXPECT_NE(sink.text.find("animation\n\tframerate 0\n"), std::string::npos);
}

// VXM_Init keeps the handle RegisterFormat answers whatever its value: after
// a second initialisation whose registration fails, the animation writer
// already attached takes a model export only into the format of that
// negative handle.
TEST(PluginExports, AFailedRegistrationKeepsItsNegativeHandle) {
  auto library = OpenPlugin();
  ASSERT_NE(library, nullptr);
  Host host;
  test_support::LoadPlugin(host);
  host.registerFormatAnswer = -3;
  // Dropping the calls of the first initialisation leaves those of the second alone in the list
  // checked below.
  host.calls.clear();
  EXPECT_FALSE(library->init(&host.mathApi, &host.pluginApi));
  EXPECT_EQ(host.calls, std::vector<std::string>{"RegisterFormat"});
  EXPECT_TRUE(host.log.empty());

  const std::vector<uint8_t> raw =
      host_model::EncodeAnim(host_model::AnimDesc{1, 1, {host_model::IdentityMatrix()}});
  hostsim::ExportContext intoTheFailedFormat;
  // This stands in for the format handle the host reports during the export. The export itself
  // still finds ".iqe" and the writers attached by the first, successful registration.
  intoTheFailedFormat.modelFormat = -3;
  hostsim::MemorySink taken;
  EXPECT_TRUE(
      host.ExportModel(".iqe", test_support::OneBoneModel(), &raw, taken, intoTheFailedFormat));
  EXPECT_EQ(host.lastAnimWriterResult, std::optional<bool>(true));
  EXPECT_NE(taken.text.find("animation\n\tframerate 0\n"), std::string::npos) << taken.text;

  // The format registered first, under handle 0, is no longer the writer's.
  host.log.clear();
  hostsim::MemorySink refused;
  // The export still succeeds: the animation writer refuses and logs its message, and the model
  // writer then writes the joints without frames.
  EXPECT_TRUE(host.ExportModel(".iqe", test_support::OneBoneModel(), &raw, refused));
  EXPECT_EQ(host.lastAnimWriterResult, std::optional<bool>(false));
  EXPECT_EQ(host.log, std::vector<std::string>{test_support::kStandAloneAnimMessage});
  EXPECT_EQ(refused.text, test_support::OneBoneJoints());
}

TEST(PluginExports, ShutdownLeavesTheWritersUsable) {
  auto library = OpenPlugin();  // keeps the file mapped across the host's unload
  ASSERT_NE(library, nullptr);
  Host host;
  test_support::LoadPlugin(host);
  // The host still holds the writer pointers it was given at initialisation, and the export below
  // goes through them after the shutdown. No animation is passed, so this covers the model alone.
  library->shutdown();
  hostsim::MemorySink sink;
  EXPECT_TRUE(host.ExportModel(".iqe", test_support::OneBoneModel(), nullptr, sink));
}

}  // namespace
