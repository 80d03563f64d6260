// The plug-in keeps the tables of its one VXM_Init until VXM_Shutdown, so the
// stand-in host lets only one live Host load a library at a time.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/document_text.h"
#include "tests/support/test_host.h"

namespace {

TEST(HostTables, SecondLiveHostLoadingTheSameLibraryIsRefusedAndTheFirstStillExports) {
  hostsim::Host first;
  test_support::LoadPlugin(first);
  {
    hostsim::Host second;
    std::string error;
    EXPECT_FALSE(second.Load(KESTROVE_PLUGIN_PATH, error));
    EXPECT_EQ(error, std::string(KESTROVE_PLUGIN_PATH) +
                         " is already loaded by another live Host; a library is initialised once "
                         "until VXM_Shutdown");
    EXPECT_TRUE(second.formats.empty());
  }
  hostsim::MemorySink sink;
  EXPECT_TRUE(first.ExportModel(".iqe", test_support::OneBoneModel(), nullptr, sink));
  EXPECT_EQ(sink.text,
            std::string(test_support::kHeaderLine) + test_support::JointLines("root", -1) + "\n");
  EXPECT_TRUE(first.log.empty());
}

TEST(HostTables, AfterTheFirstHostIsGoneAnotherLoadsTheLibraryAndExports) {
  {
    hostsim::Host first;
    test_support::LoadPlugin(first);
  }
  hostsim::Host next;
  test_support::LoadPlugin(next);
  hostsim::MemorySink sink;
  EXPECT_TRUE(next.ExportModel(".iqe", test_support::OneBoneModel(), nullptr, sink));
  EXPECT_EQ(sink.text,
            std::string(test_support::kHeaderLine) + test_support::JointLines("root", -1) + "\n");
}

}  // namespace
