// --anims-from on real game assets and on small hand-made pairs: an
// animation taken from another file moves the model as Assimp moves it when
// it loads the two files together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/iqe_reader.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::GameModelPath;
using test_support::ReadFile;
using test_support::ToolRun;

class AnimsFrom : public test_support::ToolFolder {
 protected:
  iqe_reader::Document Read(const std::string& name) const {
    iqe_reader::Document document;
    std::string error;
    EXPECT_TRUE(iqe_reader::Parse(ReadFile((folder_ / name).string()), document, error)) << error;
    return document;
  }
  // A copy of a cube2-data file in the test's folder.
  void CopyGameFile(const std::string& relative, const std::string& name) const {
    fs::copy_file(GameModelPath(relative), folder_ / name);
  }
};

// The largest difference between the two documents' joints in model space,
// frame by frame, in the model's units.
double LargestDifference(const iqe_reader::Document& a, const iqe_reader::Document& b) {
  if (a.frames.size() != b.frames.size() || a.joints.size() != b.joints.size()) return HUGE_VAL;
  double largest = 0;
  for (size_t f = 0; f < a.frames.size(); ++f) {
    const std::vector<Matrix43> ga = iqe_reader::ComposeDownHierarchy(a, a.frames[f]);
    const std::vector<Matrix43> gb = iqe_reader::ComposeDownHierarchy(b, b.frames[f]);
    for (size_t j = 0; j < ga.size(); ++j) {
      for (int v = 0; v < 12; ++v)
        largest = std::max(largest, double(std::abs(ga[j].m[v] - gb[j].m[v])));
    }
  }
  return largest;
}

// Assimp reads ffflag.md5anim with ffflag.md5mesh; the same animation under
// another name, read alone, puts its turn to Y-up on another node.  Both
// must move the flag the same way.
TEST_F(AnimsFrom, AnMd5AnimationReadAloneMovesTheModelAsAssimpsPairLoading) {
  CopyGameFile("ffflag/ffflag.md5mesh", "ffflag.md5mesh");
  CopyGameFile("ffflag/ffflag.md5anim", "ffflag.md5anim");
  CopyGameFile("ffflag/ffflag.md5anim", "wave.md5anim");
  const ToolRun own = RunTool("ffflag.md5mesh -o own.iqe");
  ASSERT_EQ(own.exitCode(), 0) << own.output;
  const ToolRun from = RunTool("ffflag.md5mesh --no-anim --anims-from wave.md5anim -o from.iqe");
  ASSERT_EQ(from.exitCode(), 0) << from.output;
  EXPECT_EQ(from.output.find("another parent"), std::string::npos) << from.output;
  const iqe_reader::Document pair = Read("own.iqe");
  const iqe_reader::Document alone = Read("from_1.iqe");
  ASSERT_EQ(pair.frames.size(), 120u);
  // The flag is about 116 units tall.
  EXPECT_LE(LargestDifference(pair, alone), 1e-4 * 116) << from.output;
}

}  // namespace
