/*
 * Copies text byte by byte, spelling out control bytes in printable characters: 0x1B, which starts
 * a terminal escape sequence, comes out as \x1B.
 */
#include "tools/common/terminal_text.h"

namespace common {

namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

std::string TerminalText(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  // A lower bound, since a control byte grows to four characters.
  shown.reserve(text.size());
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (!IsControl(byte)) {
      shown += c;
      continue;
    }
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xF];
  }
  return shown;
}

}  // namespace common
