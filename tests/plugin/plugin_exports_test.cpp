// The exports, the identity and the registration, seen from the host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hostsim/host.h"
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
  std::vector<unsigned char> block(16 + sizeof(PluginInfo) + 16, kFill);
  auto* info = reinterpret_cast<PluginInfo*>(block.data() + 16);
  ASSERT_TRUE(library->getPluginInfo(info));

  const char name[] = "kestrove";
  const char description[] = "IQE format exporter, by Delmaro.";
  std::vector<unsigned char> expected(block.size(), kFill);
  std::memcpy(expected.data() + 16, name, sizeof name);
  std::memcpy(expected.data() + 16 + 64, description, sizeof description);
  EXPECT_EQ(block, expected);
}

TEST(PluginExports, InitRegistersTheFormatAndAttachesBothWriters) {
  Host host;
  test_support::LoadPlugin(host);
  const std::vector<std::string> calls = {"RegisterFormat", "SetModelWriter", "SetAnimWriter"};
  EXPECT_EQ(host.calls, calls);
  ASSERT_EQ(host.formats.size(), 1u);
  const hostsim::RegisteredFormat& format = host.formats[0];
  EXPECT_EQ(format.displayName, "Inter-Quake Export");
  EXPECT_EQ(format.extension, ".iqe");
  EXPECT_NE(format.modelWriter, nullptr);
  EXPECT_NE(format.animWriter, nullptr);
}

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
                           const int32_t h = info.param.handle;
                           return h < 0 ? "minus" + std::to_string(-h) : std::to_string(h);
                         });

TEST(PluginExports, AFormatRegisteredUnderAnotherHandleStillExports) {
  // The animation writer compares against the handle VXM_Init kept.
  Host host;
  host.registerFormatAnswer = 7;
  test_support::LoadPlugin(host);
  hostsim::ModelDesc model = test_support::OneBoneModel();
  hostsim::AnimDesc anim{1, 1, {hostsim::IdentityMatrix()}};
  const std::vector<uint8_t> raw = hostsim::EncodeAnim(anim);
  hostsim::MemorySink sink;
  EXPECT_TRUE(host.ExportModel(".iqe", model, &raw, sink));
  EXPECT_EQ(host.lastAnimWriterResult, std::optional<bool>(true));
  EXPECT_NE(sink.text.find("animation\n\tframerate 0\n"), std::string::npos);
}

TEST(PluginExports, ShutdownLeavesTheWritersUsable) {
  auto library = OpenPlugin();  // keeps the file mapped across the host's unload
  ASSERT_NE(library, nullptr);
  Host host;
  test_support::LoadPlugin(host);
  library->shutdown();
  hostsim::MemorySink sink;
  EXPECT_TRUE(host.ExportModel(".iqe", test_support::OneBoneModel(), nullptr, sink));
}

}  // namespace
