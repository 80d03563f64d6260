// The child's command line and the printed iqm command on Windows: each
// argument comes back whole when the C runtime splits the line again, and
// cmd.exe takes none of it as an operator.
#include <gtest/gtest.h>

#include <string>

#include "tools/common/text.h"

namespace {

struct ArgumentCase {
  std::string argument;
  std::string written;
};

TEST(WindowsArgument, QuotesWhatTheRuntimeWouldSplitOrCmdWouldRun) {
  const ArgumentCase cases[] = {
      {"plain.iqe", "plain.iqe"},
      {"C:\\models\\hero.fbx", "C:\\models\\hero.fbx"},
      {"", "\"\""},
      {"my hero.iqe", "\"my hero.iqe\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      // Backslashes count only before a quote, the closing one included.
      {"C:\\my models\\", "\"C:\\my models\\\\\""},
      {"a\\\\\"b c", "\"a\\\\\\\\\\\"b c\""},
      // cmd.exe's operators, which quotes keep literal.
      {"Armature|ArmatureAction", "\"Armature|ArmatureAction\""},
      {"walk&run", "\"walk&run\""},
      {"a<b>c", "\"a<b>c\""},
      {"up^", "\"up^\""},
      {"idle(2)", "\"idle(2)\""},
  };
  for (const ArgumentCase& c : cases) {
    EXPECT_EQ(common::WindowsArgument(c.argument), c.written) << c.argument;
  }
}

}  // namespace
