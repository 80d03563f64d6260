// The scratch file: it gives back the bytes written to it, and it is gone once
// closed; on Windows it lies in the user's temporary folder meanwhile.
#include "tools/common/scratch_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/test_folder.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

size_t EntriesIn(const fs::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

#if defined(_WIN32)
// TMP and TEMP, which GetTempPath reads first, name `folder` while it lives.
class TemporaryFolderIs {
 public:
  explicit TemporaryFolderIs(const fs::path& folder) {
    for (Variable& variable : variables_) {
      char value[MAX_PATH + 1];
      const DWORD length = GetEnvironmentVariableA(variable.name, value, sizeof value);
      variable.was = length > 0 && length <= MAX_PATH ? value : "";
      SetEnvironmentVariableA(variable.name, folder.string().c_str());
    }
  }
  ~TemporaryFolderIs() {
    for (const Variable& variable : variables_)
      SetEnvironmentVariableA(variable.name, variable.was.empty() ? nullptr : variable.was.c_str());
  }

 private:
  struct Variable {
    const char* name;
    std::string was;
  };
  Variable variables_[2] = {{"TMP", ""}, {"TEMP", ""}};
};
#endif

class ScratchFileTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test_support::FreshTestFolder("scratch"); }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_F(ScratchFileTest, GivesBackItsBytesAndIsGoneOnceClosed) {
#if defined(_WIN32)
  const TemporaryFolderIs temporary(folder_);
#endif
  std::string error;
  std::FILE* scratch = common::ScratchFile(error);
  ASSERT_NE(scratch, nullptr) << error;
  EXPECT_EQ(error, "");
  // A line end and a Ctrl-Z, which a text-mode file on Windows would change.
  const std::string bytes("model\r\nend\x1a\0tail", 15);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), scratch), bytes.size());
  std::rewind(scratch);
  std::string read(bytes.size() + 1, '?');
  EXPECT_EQ(std::fread(&read[0], 1, read.size(), scratch), bytes.size());
  read.resize(bytes.size());
  EXPECT_EQ(read, bytes);
#if defined(_WIN32)
  // Windows cannot remove an open file's name: it stays until the close.
  EXPECT_EQ(EntriesIn(folder_), 1u) << "the scratch file is not in the temporary folder";
#else
  struct stat status {};
  ASSERT_EQ(fstat(fileno(scratch), &status), 0);
  EXPECT_EQ(status.st_nlink, 0u) << "the scratch file has a name while it is open";
#endif
  std::fclose(scratch);
  EXPECT_EQ(EntriesIn(folder_), 0u);
}

#if defined(_WIN32)
TEST_F(ScratchFileTest, ATemporaryFolderThatIsMissingIsTheReason) {
  const fs::path missing = folder_ / "missing";
  const TemporaryFolderIs temporary(missing);
  std::string error;
  EXPECT_EQ(common::ScratchFile(error), nullptr);
  EXPECT_EQ(error, "cannot open a scratch file in " + missing.string() + "\\: Windows error 267");
}
#endif

}  // namespace
