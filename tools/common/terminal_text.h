// Text from a file made safe to print: a name in a model can hold an escape
// sequence, and printed raw it would drive the user's terminal.
#pragma once

#include <string>
#include <string_view>

namespace common {

// `text` with each byte below 0x20 and the byte 0x7F written as `\xNN`
// (upper-case hex); every other byte, UTF-8 included, as it is.
std::string TerminalText(std::string_view text);

}  // namespace common
