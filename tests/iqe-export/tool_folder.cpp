#include "tests/iqe-export/tool_folder.h"

#include <unistd.h>

#include <sstream>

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

namespace {

// The shell's words that run a command in `folder` with `environment`
// ("NAME=value ...") set: cmd.exe's on Windows, which changes drives only
// with /d and sets a variable only with set.
std::string InFolderWith(const fs::path& folder, const std::string& environment) {
#if defined(_WIN32)
  std::string line = "cd /d \"" + folder.string() + "\" && ";
  std::istringstream settings(environment);
  for (std::string setting; settings >> setting;) line += "set \"" + setting + "\" && ";
  return line;
#else
  return "cd \"" + folder.string() + "\" && " + environment + " ";
#endif
}

}  // namespace

ToolRun ToolFolder::RunTool(const std::string& arguments) const {
  return RunInFolder(KESTROVE_TOOL_PATH, "", arguments);
}

ToolRun ToolFolder::RunHookedTool(const std::string& environment,
                                  const std::string& arguments) const {
  return RunInFolder(KESTROVE_HOOKED_TOOL_PATH, environment, arguments);
}

ToolRun ToolFolder::RunInFolder(const std::string& program, const std::string& environment,
                                const std::string& arguments) const {
  return RunShellCommand(InFolderWith(folder_, environment) + "\"" + program + "\" " + arguments);
}

}  // namespace test_support
