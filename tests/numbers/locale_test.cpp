// The document must not depend on the process locale: a decimal comma in
// LC_NUMERIC changes what printf writes, never what the plug-in writes.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "hostsim/host.h"
#include "tests/support/test_host.h"

namespace {

// Names of a German locale on glibc and on Windows.
const char* const kCommaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "de-DE"};

std::string ExportHalves() {
  host_model::ModelDesc model;
  host_model::BoneDesc root;
  root.name = "root";
  root.absolute.m[9] = 0.5f;
  model.bones.push_back(root);
  host_model::AddMesh(
      model,
      test_support::Mesh("m", "", {0.5f, -1.25f, 1234.5f}, {0.5f, 0.75f}, {0.0f, 0.5f, -0.5f},
                         {0, 0, 0, 0}, {0.5f, 0.5f, 0.0f, 0.0f}),
      {0, 0, 0});
  host_model::AnimDesc anim;
  anim.boneCount = 1;
  anim.frameCount = 1;
  anim.poses.push_back(host_model::TranslationMatrix(0.5f, -0.5f, 2.5f));
  const std::vector<uint8_t> raw = host_model::EncodeAnim(anim);

  hostsim::Host host;
  std::string error;
  EXPECT_TRUE(host.Load(KESTROVE_PLUGIN_PATH, error)) << error;
  hostsim::MemorySink sink;
  EXPECT_TRUE(host.ExportModel(".iqe", model, &raw, sink));
  return sink.text;
}

class CommaLocale : public testing::Test {
 protected:
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
  bool Enter() {
    for (const char* name : kCommaLocales) {
      if (std::setlocale(LC_ALL, name) != nullptr) return true;
    }
    return false;
  }
};

TEST_F(CommaLocale, DocumentIsTheSameAsInTheCLocale) {
  std::setlocale(LC_ALL, "C");
  const std::string inC = ExportHalves();
  if (!Enter()) GTEST_SKIP() << "no German locale installed (scripts/install-deps.sh makes one)";
  // Proof that the locale is in force: the C library now writes a comma.
  char probe[32];
  std::snprintf(probe, sizeof probe, "%f", 0.5);
  ASSERT_STREQ(probe, "0,500000");

  const std::string inGerman = ExportHalves();
  EXPECT_EQ(inGerman, inC);
  EXPECT_NE(inGerman.find("vp 0.500000 -1.250000 1234.500000\n"), std::string::npos) << inGerman;
  EXPECT_NE(inGerman.find("pm 0.500000 -0.500000 2.500000  "), std::string::npos) << inGerman;
  EXPECT_EQ(inGerman.find("0,5"), std::string::npos) << inGerman;
}

}  // namespace
