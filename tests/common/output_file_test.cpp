// Where the tool's document lands, and what it leaves alone: planted links,
// links as targets, the old file's mode, standard output, a full disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#if !defined(_WIN32)
#include <pwd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/document_text.h"
#include "tests/support/test_folder.h"
#include "tests/support/tool_run.h"
#include "tools/common/safe_output.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::ToolRun;

#if defined(_WIN32)
constexpr bool kUnnamedFiles = false;
#else
constexpr bool kUnnamedFiles = true;
#endif

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

ToolRun RunTool(const std::string& arguments) {
  return test_support::RunShellCommand(Quoted(KESTROVE_TOOL_PATH) + " --sample " + arguments);
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The sample's document as the tool writes it to a plain new file.
const std::string& SampleDocument() {
  static const std::string document = [] {
    const fs::path path =
        fs::path(::testing::TempDir()) / ("kestrove_sample_" + std::to_string(::getpid()) + ".iqe");
    RunTool("-o " + Quoted(path.string()));
    std::string text = ReadFile(path.string());
    fs::remove(path);
    return text;
  }();
  return document;
}

class OutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::FreshTestFolder("output");
    ASSERT_FALSE(SampleDocument().empty());
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string In(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

TEST_F(OutputFile, AnExportThatFailsSaysWhyAndKeepsTheOldTarget) {
  WriteFile(In("sample.iqe"), "the user's earlier export\n");
  const ToolRun run =
      RunTool("--plugin " + Quoted(In("no-plugin.so")) + " -o " + Quoted(In("sample.iqe")));
  EXPECT_EQ(run.exitCode(), 1);
  EXPECT_EQ(ReadFile(In("sample.iqe")), "the user's earlier export\n");
  EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"sample.iqe"});
}

// The document goes out byte for byte on every system; the log is text, whose
// lines end in CR LF on Windows.
TEST_F(OutputFile, StandardOutputGetsTheDocumentAndStandardErrorTheLog) {
  const ToolRun run =
      test_support::RunShellCommandAsWritten(Quoted(KESTROVE_TOOL_PATH) + " --sample -o - > " +
                                             Quoted(In("out")) + " 2> " + Quoted(In("err")));
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_TRUE(ReadFile(In("out")) == SampleDocument());
  std::string logLine = test_support::SampleWroteLine("standard output", SampleDocument().size());
#if defined(_WIN32)
  logLine.insert(logLine.size() - 1, "\r");
#endif
  EXPECT_EQ(ReadFile(In("err")), logLine);
}

TEST(ToolConventions, AFullDiskIsNamedAsTheReason) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no device that is always full, as /dev/full is";
#else
  const ToolRun run = test_support::RunShellCommand("(" + Quoted(KESTROVE_TOOL_PATH) +
                                                    " --sample -o - > /dev/full)");
  EXPECT_EQ(run.exitCode(), 5);
  EXPECT_EQ(run.output, "iqe-export: cannot write standard output: No space left on device\n");
#endif
}

// Where the tool once wrote OUT.iqe.partial, another user can plant a link
// to a victim's file; nothing the tool writes follows it.
TEST_F(OutputFile, APlantedLinkLeadsNowhere) {
#if defined(_WIN32)
  GTEST_SKIP() << "a link on Windows needs a privilege the tests do not have";
#else
  WriteFile(In("victim"), "the victim's file\n");
  fs::create_symlink(In("victim"), In("out.iqe.partial"));
  const ToolRun run = RunTool("-o " + Quoted(In("out.iqe")));
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_EQ(ReadFile(In("victim")), "the victim's file\n");
  EXPECT_TRUE(ReadFile(In("out.iqe")) == SampleDocument());
  EXPECT_EQ(FolderEntries(folder_),
            (std::vector<std::string>{"out.iqe", "out.iqe.partial", "victim"}));
#endif
}

TEST_F(OutputFile, ALinkAsTargetWritesThroughToItsFile) {
#if defined(_WIN32)
  GTEST_SKIP() << "a link on Windows needs a privilege the tests do not have";
#else
  fs::create_directory(folder_ / "real");
  WriteFile(In("real/model.iqe"), "old\n");
  fs::create_symlink("real/model.iqe", In("link.iqe"));
  fs::create_symlink(In("real/new.iqe"), In("dangling.iqe"));
  for (const char* link : {"link.iqe", "dangling.iqe"}) {
    const ToolRun run = RunTool("-o " + Quoted(In(link)));
    EXPECT_EQ(run.exitCode(), 0) << run.output;
    EXPECT_TRUE(fs::is_symlink(In(link))) << link;
  }
  EXPECT_TRUE(ReadFile(In("real/model.iqe")) == SampleDocument());
  EXPECT_TRUE(ReadFile(In("real/new.iqe")) == SampleDocument());
  EXPECT_EQ(FolderEntries(folder_ / "real"), (std::vector<std::string>{"model.iqe", "new.iqe"}));
#endif
}

// Unnamed until it is put in place, as on Linux, or named from the start, as
// where there are no unnamed files.
TEST_F(OutputFile, ATargetKeepsItsMode) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows files have no POSIX mode to keep";
#else
  for (const bool named : {false, true}) {
    WriteFile(In("private.iqe"), "old\n");
    ASSERT_EQ(chmod(In("private.iqe").c_str(), 0600), 0);
    const std::string tool =
        named ? "KESTROVE_TEST_NAMED_TEMPORARY=1 " + Quoted(KESTROVE_HOOKED_TOOL_PATH)
              : Quoted(KESTROVE_TOOL_PATH);
    const ToolRun run =
        test_support::RunShellCommand(tool + " --sample -o " + Quoted(In("private.iqe")));
    EXPECT_EQ(run.exitCode(), 0) << run.output;
    struct stat info;
    ASSERT_EQ(stat(In("private.iqe").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "named " << named;
    EXPECT_TRUE(ReadFile(In("private.iqe")) == SampleDocument());
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"private.iqe"});
  }
#endif
}

// A temporary name made from the target's would be too long for the system.
TEST_F(OutputFile, ATargetWithTheLongestNameGetsItsDocument) {
#if defined(_WIN32)
  GTEST_SKIP() << "a 255-byte name in the test's folder takes the path past Windows' MAX_PATH "
                  "(260 characters)";
#else
  const std::string name = std::string(251, 'a') + ".iqe";
  for (const bool named : {false, true}) {
    const std::string tool =
        named ? "KESTROVE_TEST_NAMED_TEMPORARY=1 " + Quoted(KESTROVE_HOOKED_TOOL_PATH)
              : Quoted(KESTROVE_TOOL_PATH);
    const ToolRun run = test_support::RunShellCommand(tool + " --sample -o " + Quoted(In(name)));
    EXPECT_EQ(run.exitCode(), 0) << run.output;
    EXPECT_TRUE(ReadFile(In(name)) == SampleDocument()) << "named " << named;
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{name});
  }
#endif
}

// The temporary file itself, without the tool around it.  Windows has no
// unnamed files, so there it is named from the start either way.
TEST_F(OutputFile, AnUncommittedFileLeavesNothing) {
  for (const bool named : {false, true}) {
    std::string error;
    {
      common::OutputFile output;
      output.forceNamedTemporary = named;
      ASSERT_TRUE(output.Open(In("never.iqe"), error)) << error;
      ASSERT_EQ(write(output.descriptor(), "text", 4), 4);
      EXPECT_EQ(FolderEntries(folder_).size(), named || !kUnnamedFiles ? 1u : 0u);
    }
    EXPECT_TRUE(fs::is_empty(folder_)) << "named " << named;
  }
}

TEST_F(OutputFile, ACommittedFileIsTheTargetWithNothingBeside) {
  for (const bool named : {false, true}) {
    std::string error;
    common::OutputFile output;
    output.forceNamedTemporary = named;
    ASSERT_TRUE(output.Open(In("done.iqe"), error)) << error;
    ASSERT_EQ(write(output.descriptor(), "text\n", 5), 5);
    ASSERT_TRUE(output.Commit(error)) << error;
    EXPECT_EQ(ReadFile(In("done.iqe")), "text\n");
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"done.iqe"});
  }
}

// The set-user-ID and set-group-ID bits are not carried onto the new
// document (root's chown clears some of them itself, not 02644's); the rest
// of the mode, the sticky bit included, is.
TEST_F(OutputFile, ATargetLosesItsSetIdBitsAndKeepsTheRest) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows files have no set-user-ID or set-group-ID bits";
#else
  struct Case {
    unsigned before;
    unsigned after;
  };
  for (const bool named : {false, true}) {
    for (const Case c : {Case{04755, 0755}, Case{02755, 0755}, Case{02644, 0644}, Case{06711, 0711},
                         Case{01644, 01644}, Case{0640, 0640}}) {
      WriteFile(In("tool.iqe"), "old\n");
      ASSERT_EQ(chmod(In("tool.iqe").c_str(), c.before), 0);
      const std::string tool =
          named ? "KESTROVE_TEST_NAMED_TEMPORARY=1 " + Quoted(KESTROVE_HOOKED_TOOL_PATH)
                : Quoted(KESTROVE_TOOL_PATH);
      const ToolRun run =
          test_support::RunShellCommand(tool + " --sample -o " + Quoted(In("tool.iqe")));
      EXPECT_EQ(run.exitCode(), 0) << run.output;
      struct stat info;
      ASSERT_EQ(stat(In("tool.iqe").c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, c.after) << std::oct << c.before << (named ? " named" : "");
      EXPECT_TRUE(ReadFile(In("tool.iqe")) == SampleDocument());
    }
  }
#endif
}

// In a sticky world-writable folder (/tmp) anyone can plant a link; the
// kernel follows it only for its owner or where the folder's owner made it
// (fs.protected_symlinks), and the tool, which follows links itself, keeps
// the same rule.
TEST_F(OutputFile, ALinkInAStickyWorldWritableFolderIsFollowedOnlyAsTheKernelWould) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no sticky folders, and links there belong to no other user";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give links to nobody";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  fs::create_directory(folder_ / "shared");
  ASSERT_EQ(chmod(In("shared").c_str(), 01777), 0);
  fs::create_directory(folder_ / "home");
  WriteFile(In("home/victim.iqe"), "the victim's file\n");
  struct Case {
    const char* name;
    uid_t linkOwner;
    uid_t folderOwner;
    bool followed;
  };
  const Case cases[] = {{"nobodys.iqe", nobody->pw_uid, 0, false},
                        {"mine.iqe", 0, 0, true},
                        {"the-folder-owners.iqe", nobody->pw_uid, nobody->pw_uid, true}};
  for (const Case& c : cases) {
    WriteFile(In("home/victim.iqe"), "the victim's file\n");
    ASSERT_EQ(chown(In("shared").c_str(), c.folderOwner, 0), 0);
    ASSERT_EQ(chmod(In("shared").c_str(), 01777), 0);
    const std::string link = In("shared/") + c.name;
    fs::create_symlink(In("home/victim.iqe"), link);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, 0), 0);
    const ToolRun run = RunTool("-o " + Quoted(link));
    if (c.followed) {
      EXPECT_EQ(run.exitCode(), 0) << c.name << ": " << run.output;
      EXPECT_TRUE(ReadFile(In("home/victim.iqe")) == SampleDocument()) << c.name;
    } else {
      EXPECT_EQ(run.exitCode(), 5) << c.name;
      EXPECT_EQ(run.output, "iqe-export: cannot write " + link +
                                ": a link in a sticky world-writable folder is followed only when "
                                "it belongs to you or to the folder's owner "
                                "(fs.protected_symlinks)\n");
      EXPECT_EQ(ReadFile(In("home/victim.iqe")), "the victim's file\n") << c.name;
    }
    EXPECT_TRUE(fs::is_symlink(link)) << c.name;
  }
  EXPECT_EQ(FolderEntries(folder_ / "home"), std::vector<std::string>{"victim.iqe"});
#endif
}

}  // namespace
