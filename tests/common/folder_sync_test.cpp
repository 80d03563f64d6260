// What each tool says and leaves where its target's folder cannot be synced
// after the rename: a folder that can be written but not read is refused
// before the target is touched, and a sync that fails once the file is in
// place is reported as that, with its own exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#if !defined(_WIN32)
#include <pwd.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_folder.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::ToolRun;

[[maybe_unused]] std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

const std::string kFigure = std::string(KESTROVE_FIXTURES) + "/figure.iqe";

// A run of one tool that writes DIR/old.EXT.
struct ToolCase {
  const char* tool;       // as it names itself
  const char* extension;  // of what it writes
  std::string command;    // with DIR/old.EXT for the target
};

[[maybe_unused]] std::vector<ToolCase> ToolCases(const std::string& target) {
  return {
      {"iqe-export", "iqe", Quoted(KESTROVE_TOOL_PATH) + " --sample -o " + Quoted(target + "iqe")},
      {"iqe-compile", "iqm",
       Quoted(KESTROVE_COMPILE_TOOL_PATH) + " " + Quoted(target + "iqm") + " " + Quoted(kFigure)},
      {"iqe-check", "png",
       Quoted(KESTROVE_CHECK_TOOL_PATH) + " " + Quoted(kFigure) + " --png " +
           Quoted(target + "png")},
  };
}

[[maybe_unused]] void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The last line of `output`, its line feed included.
[[maybe_unused]] std::string LastLine(const std::string& output) {
  const size_t end = output.size() > 0 ? output.size() - 1 : 0;
  const size_t start = output.rfind('\n', end > 0 ? end - 1 : 0);
  return start == std::string::npos || end == 0 ? output : output.substr(start + 1);
}

class FolderSync : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test_support::FreshTestFolder("folder_sync"); }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// Mode 0333: anyone may add a file, no one may list the folder, and the
// folder's sync needs it open for reading.  Root reads any folder, so as
// root the tools run as nobody.
TEST_F(FolderSync, AFolderThatCannotBeReadIsRefusedBeforeTheTargetIsReplaced) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows renames through MoveFileEx's write-through and syncs no folder";
#else
  std::string asUser;
  const fs::path box = folder_ / "box";
  fs::create_directory(box);
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(chown(box.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    asUser = "setpriv --reuid=" + std::to_string(nobody->pw_uid) +
             " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups ";
  }
  for (const ToolCase& c : ToolCases((box / "old.").string())) {
    const fs::path old = box / (std::string("old.") + c.extension);
    WriteFile(old, "the user's file\n");
    ASSERT_EQ(chmod(old.c_str(), 0666), 0);
    ASSERT_EQ(chmod(box.c_str(), 0333), 0);
    const ToolRun run = test_support::RunShellCommand(asUser + c.command);
    ASSERT_EQ(chmod(box.c_str(), 0755), 0);
    EXPECT_EQ(run.exitCode(), 5) << c.tool << ": " << run.output;
    EXPECT_EQ(LastLine(run.output), std::string(c.tool) + ": cannot write " + old.string() +
                                        ": cannot open its folder " + box.string() +
                                        ", which is synced after the rename: Permission denied\n")
        << run.output;
    EXPECT_EQ(ReadFile(old.string()), "the user's file\n") << c.tool;
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(box)) entries += entry.exists() ? 1 : 0;
    EXPECT_EQ(entries, 1u) << c.tool << ": a temporary file was left";
    fs::remove(old);
  }
#endif
}

TEST_F(FolderSync, ASyncThatFailsAfterTheRenameSaysTheFileIsInPlace) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows preloads no library into a program (LD_PRELOAD)";
#else
  const std::string preload = "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" +
                              Quoted(KESTROVE_FOLDER_SYNC_FAULT_LIBRARY) + " ";
  for (const ToolCase& c : ToolCases((folder_ / "old.").string())) {
    const fs::path old = folder_ / (std::string("old.") + c.extension);
    WriteFile(old, "the user's file\n");
    const ToolRun run = test_support::RunShellCommand(preload + c.command);
    EXPECT_EQ(run.exitCode(), 6) << c.tool << ": " << run.output;
    EXPECT_EQ(LastLine(run.output),
              std::string(c.tool) + ": wrote " + old.string() + ", but cannot sync its folder " +
                  folder_.string() +
                  ": Input/output error; the file is in place, but a crash of the system may "
                  "yet lose it\n")
        << run.output;
    const std::string written = ReadFile(old.string());
    EXPECT_GT(written.size(), 16u) << c.tool;
    EXPECT_NE(written, "the user's file\n") << c.tool;
  }
#endif
}

}  // namespace
