#include "tests/iqe-export/tool_folder.h"

#include <unistd.h>

namespace test_support {

namespace fs = std::filesystem;

std::string ModelPath(const std::string& relative) {
  return std::string(KESTROVE_TEST_MODELS) + "/" + relative;
}

void ToolFolder::SetUp() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "_" + test->name();
  for (char& c : name) c = (c == '/') ? '_' : c;
  folder_ = fs::path(::testing::TempDir()) /
            ("kestrove_import_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(folder_);
  fs::create_directories(folder_);
}

void ToolFolder::TearDown() { fs::remove_all(folder_); }

ToolRun ToolFolder::RunTool(const std::string& arguments) const {
  return RunShellCommand("cd \"" + folder_.string() + "\" && \"" + std::string(KESTROVE_TOOL_PATH) +
                         "\" " + arguments);
}

ToolRun ToolFolder::RunHookedTool(const std::string& environment,
                                  const std::string& arguments) const {
  return RunShellCommand("cd \"" + folder_.string() + "\" && " + environment + " \"" +
                         std::string(KESTROVE_HOOKED_TOOL_PATH) + "\" " + arguments);
}

}  // namespace test_support
