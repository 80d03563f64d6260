// A fresh, empty folder for the running test, for tests whose files must not
// meet another test's or another run's.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// GoogleTest's temporary folder / "kestrove_PREFIX_PID_SUITE_TEST" (a '/' of
// a parameterised name as '_'), emptied or made anew.
std::filesystem::path FreshTestFolder(const std::string& prefix);

}  // namespace test_support
