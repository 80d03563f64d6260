// The checker's tokeniser: the words of one line as the format's readers
// split them, a double-quoted name being one word.  Inline, as it runs for
// every word of the document.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace iqe_document::reading {

// Space, tab, carriage return, vertical tab and form feed: one test of a bit
// mask, as it runs for every character of the document.
inline bool IsBlank(char c) {
  constexpr uint64_t kBlanks = uint64_t(1) << ' ' | uint64_t(1) << '\t' | uint64_t(1) << '\r' |
                               uint64_t(1) << '\v' | uint64_t(1) << '\f';
  const auto code = static_cast<unsigned char>(c);
  return code <= ' ' && ((kBlanks >> code) & 1) != 0;
}

class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}

  bool AtEnd() {
    SkipBlanks();
    return rest_.empty();
  }

  std::string_view Next() {
    SkipBlanks();
    size_t end = RunBeforeControl(rest_.data(), rest_.data() + rest_.size());
    while (end < rest_.size() && !IsBlank(rest_[end])) ++end;
    std::string_view word = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return word;
  }

  // The next word into `word`, in one pass over the blanks before it and its
  // own bytes; false, with the words used up, at the end of the line.
  bool NextWord(std::string_view& word) {
    const char* at = rest_.data();
    const char* const end = at + rest_.size();
    while (at != end && IsBlank(*at)) ++at;
    if (at == end) {
      rest_ = std::string_view(end, 0);
      return false;
    }
    const char* wordEnd = at + RunBeforeControl(at, end);
    while (wordEnd != end && !IsBlank(*wordEnd)) ++wordEnd;
    word = std::string_view(at, size_t(wordEnd - at));
    rest_ = std::string_view(wordEnd, size_t(end - wordEnd));
    return true;
  }

  // What is left of the line, for a reader that takes it in one pass; then
  // UseUp() passes over it.
  std::string_view Rest() const { return rest_; }
  void UseUp() { rest_ = std::string_view(rest_.data() + rest_.size(), 0); }

  // A quoted name or a bare word.  False for a quote never closed.
  bool Name(std::string& name) {
    SkipBlanks();
    if (rest_.empty() || rest_[0] != '"') {
      name = std::string(Next());
      return true;
    }
    const size_t close = rest_.find('"', 1);
    if (close == std::string_view::npos) return false;
    name = std::string(rest_.substr(1, close - 1));
    rest_.remove_prefix(close + 1);
    return true;
  }

 private:
  // How many bytes from `at` hold no byte up to ' ' (so no blank), eight at
  // a time: a number's word is about as long.  The rest of the word is then
  // looked at byte by byte.
  static size_t RunBeforeControl(const char* at, const char* end) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    size_t run = 0;
    while (size_t(end - at) - run >= 8) {
      uint64_t word;
      std::memcpy(&word, at + run, sizeof word);
      // A high bit for each byte below 0x21 (bytes of 0x80 and above give
      // false alarms, which only end the fast run early).
      if (((word - kOnes * 0x21) & ~word & kHighs) != 0) break;
      run += 8;
    }
    return run;
  }

  void SkipBlanks() {
    size_t i = 0;
    while (i < rest_.size() && IsBlank(rest_[i])) ++i;
    rest_.remove_prefix(i);
  }

  std::string_view rest_;
};

}  // namespace iqe_document::reading
