// The stand-in host's table functions when memory runs out inside them: the
// function answers as for a failure and the host notes it, where an escaping
// std::bad_alloc would end the process (they are noexcept).
//
// This executable replaces operator new so that, once armed, large requests
// fail after a given number of them succeeded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_host.h"

namespace {

constexpr size_t kLarge = 1 << 20;
bool g_armed = false;
int g_largeLeft = 0;  // large requests that still succeed once armed

}  // namespace

void* operator new(size_t size) {
  if (g_armed && size >= kLarge && g_largeLeft-- <= 0) throw std::bad_alloc();
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace {

constexpr char kUnreadable[] =
    "WARNING: The pending animation data could not be read; no frames will be written.\n";

// One joint, 200,000 frames: 9.6 MB of poses, copied by a host that copies
// what it is passed.
std::vector<uint8_t> LongAnimation() {
  host_model::AnimDesc anim{1, 200000, {}};
  anim.poses.assign(200000, host_model::TranslationMatrix(1, 0, 0));
  return host_model::EncodeAnim(anim);
}

struct Case {
  const char* failingCall;
  int largeThatSucceed;
  std::vector<std::string> log;  // what the plug-in says about it
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.failingCall; }

class HostOutOfMemory : public ::testing::TestWithParam<Case> {};

// The first large request is SetPendingAnimData's copy of the data, the
// next LoadAnimFromData's.
TEST_P(HostOutOfMemory, TheCallFailsAndTheExportCarriesOnWithoutFrames) {
  const std::vector<uint8_t> anim = LongAnimation();
  const host_model::ModelDesc model = test_support::OneBoneModel();
  hostsim::Host host;
  host.copyAnimData = true;
  test_support::LoadPlugin(host);
  hostsim::MemorySink sink;
  g_largeLeft = GetParam().largeThatSucceed;
  g_armed = true;
  const bool result = host.ExportModel(".iqe", model, &anim, sink);
  g_armed = false;

  EXPECT_TRUE(host.outOfMemory);
  EXPECT_TRUE(result);
  EXPECT_EQ(sink.text.find("frame"), std::string::npos);
  EXPECT_EQ(host.log, GetParam().log);
  const auto& calls = host.calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), GetParam().failingCall), calls.end());
}

INSTANTIATE_TEST_SUITE_P(Calls, HostOutOfMemory,
                         ::testing::Values(Case{"SetPendingAnimData", 0, {}},
                                           Case{"LoadAnimFromData", 1, {kUnreadable}}),
                         [](const auto& info) { return std::string(info.param.failingCall); });

}  // namespace
