// A fresh, empty folder per test for runs of iqe-export on model files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/tool_run.h"

namespace test_support {

// A file of Debian's assimp-testmodels.
std::string ModelPath(const std::string& relative);
// A file of Debian's cube2-data, a game's own models.
std::string GameModelPath(const std::string& relative);

class ToolFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  bool FolderIsEmpty() const { return std::filesystem::is_empty(folder_); }
  // Runs the tool in the folder, so that its default output lands there.
  ToolRun RunTool(const std::string& arguments) const;
  // The same with the tests' build of the tool, which reads the test hooks
  // that `environment` ("NAME=value ...") sets.
  ToolRun RunHookedTool(const std::string& environment, const std::string& arguments) const;
  // `program` in the folder with `environment` set.
  ToolRun RunInFolder(const std::string& program, const std::string& environment,
                      const std::string& arguments) const;

  std::filesystem::path folder_;
};

}  // namespace test_support
