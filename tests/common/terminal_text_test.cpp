// Text from a file as the tools print it: control bytes escaped, all else
// left as it is.
#include "tools/common/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
  std::string text;
  std::string shown;
};

TEST(TerminalText, EscapesControlBytesOnly) {
  const TextCase cases[] = {
      {"", ""},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b[31m", "\\x1B[31m"},
      {"\t\n\r", "\\x09\\x0A\\x0D"},
      {"\x1f \x7e", "\\x1F ~"},  // the last control byte and the printable edges
      {"\x7f", "\\x7F"},
      {"\x80\xff", "\x80\xff"},            // above 0x7F: as it is
      {"caf\xc3\xa9", "caf\xc3\xa9"},      // UTF-8 untouched
      {"C:\\x1B\\maps", "C:\\x1B\\maps"},  // a backslash is not an escape of its own
  };
  for (const TextCase& c : cases) EXPECT_EQ(common::TerminalText(c.text), c.shown) << c.shown;
}

}  // namespace
