/*
 * Makes an empty folder named after the running test and process.
 */
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace test_support {

std::filesystem::path FreshTestFolder(const std::string& prefix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "_" + test->name();
  // A slash left in the name would nest folders.
  for (char& c : name) c = (c == '/') ? '_' : c;
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) /
      ("kestrove_" + prefix + "_" + std::to_string(::getpid()) + "_" + name);
  // Process numbers can recur, so an earlier run's files may still be here.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace test_support
