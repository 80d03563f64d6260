#include "tests/iqe-export/tool_folder.h"

#include <sstream>

#include "tests/support/test_folder.h"

namespace test_support {

namespace fs = std::filesystem;

std::string ModelPath(const std::string& relative) {
  return std::string(KESTROVE_TEST_MODELS) + "/" + relative;
}

std::string GameModelPath(const std::string& relative) {
  return std::string(KESTROVE_GAME_MODELS) + "/" + relative;
}

void ToolFolder::SetUp() { folder_ = FreshTestFolder("import"); }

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
