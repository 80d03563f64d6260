// The pictures of real models: views that follow the up axis and the
// animation.
#include <gtest/gtest.h>

#include <string>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/tool_run.h"

namespace {

using test_support::ModelPath;
using test_support::ReadFile;
using test_support::ToolRun;

class PictureTool : public test_support::ToolFolder {
 protected:
  // The picture iqe-export draws of Testwuson's run with `options`.
  std::string Wuson(const std::string& options, const std::string& name) {
    const ToolRun run = RunTool(options + " -o " + name + ".iqe --png " + name + ".png \"" +
                                ModelPath("X/Testwuson.X") + "\"");
    EXPECT_EQ(run.status, 0) << run.output;
    return ReadFile((folder_ / (name + ".png")).string());
  }
};

// Testwuson runs along Z: from the side, by default.  Turned Z-up, its front
// view is the same picture as the Y-up one, pixel for pixel (a quarter turn
// moves no value but its sign).
TEST_F(PictureTool, ViewsFollowTheUpAxisAndTheAnimation) {
  const std::string front = Wuson("--view front", "front");
  const std::string side = Wuson("--view side", "side");
  ASSERT_FALSE(front.empty());
  EXPECT_FALSE(front == side);
  EXPECT_TRUE(Wuson("", "auto") == side);
  EXPECT_TRUE(Wuson("--up z --view front", "zfront") == front);
  EXPECT_TRUE(Wuson("--up z", "zauto") == side);

  // iqe-check told that the document is Z-up draws what iqe-export drew.
  const std::string check = std::string("\"") + KESTROVE_CHECK_TOOL_PATH + "\" \"" +
                            (folder_ / "zfront.iqe").string() + "\" --png \"" +
                            (folder_ / "checked.png").string() + "\"";
  ToolRun run = test_support::RunShellCommand(check + " --up z --view front");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(ReadFile((folder_ / "checked.png").string()) == front);
  run = test_support::RunShellCommand(check + " --view front");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(ReadFile((folder_ / "checked.png").string()) == front);
}

}  // namespace
