#include "tools/iqe_document/number_scan.h"

#include <cfloat>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <system_error>

#include "tools/iqe_document/words.h"

namespace iqe_document {
namespace {

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

bool ScanSpecial(std::string_view word, bool negative, double &value) {
  const double sign = negative ? -1.0 : 1.0;
  if (EqualsIgnoringCase(word, "inf") || EqualsIgnoringCase(word, "infinity")) {
    value = sign * std::numeric_limits<double>::infinity();
    return true;
  }
  // nan, and the C library's nan(chars).
  if (word.size() >= 3 && EqualsIgnoringCase(word.substr(0, 3), "nan") &&
      (word.size() == 3 || (word[3] == '(' && word.back() == ')'))) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return false;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A mantissa of at most 2^53 and a power of ten of at most 10^22 are both
// exact doubles, so one IEEE division of them is the correctly rounded value:
// what a correct strtod answers, bit for bit.  Only where doubles are
// computed as doubles: the x87 unit rounds to 64 bits first and to 53 on the
// store, which can round twice.  This library is built with SSE2 arithmetic
// on 32-bit x86 for that reason.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double");

// The standard library's conversion takes the same shortcut in its own code,
// which on 32-bit x86 is built for the x87 unit: the unit is set to round to
// 53 bits while it converts.
#if defined(__i386__) && defined(__GNUC__)
class DoubleRounding {
 public:
  DoubleRounding() {
    __asm__ volatile("fnstcw %0" : "=m"(saved_) : : "memory");
    unsigned short word = static_cast<unsigned short>((saved_ & ~0x300u) | 0x200u);
    __asm__ volatile("fldcw %0" : : "m"(word) : "memory");
  }
  ~DoubleRounding() { __asm__ volatile("fldcw %0" : : "m"(saved_) : "memory"); }
  DoubleRounding(const DoubleRounding &) = delete;
  DoubleRounding &operator=(const DoubleRounding &) = delete;

 private:
  unsigned short saved_ = 0;
};
#else
struct DoubleRounding {};
#endif

constexpr uint64_t kExactMantissaMax = uint64_t(1) << 53;
constexpr size_t kFastDigitsMax = 19;  // 10^19 - 1 fits 64 bits

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Four characters as one word, the first in the low byte (the tools are
// built for little-endian machines only).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the digit words assume little-endian");
inline uint32_t LoadFour(const char *at) {
  uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Whether all four bytes of the word are '0' to '9'.
inline bool AreFourDigits(uint32_t word) {
  return (word & 0xF0F0F0F0u) == 0x30303030u && ((word + 0x06060606u) & 0xF0F0F0F0u) == 0x30303030u;
}

// The number the four digits of the word spell: pairs, then the two pairs.
inline uint32_t ValueOfFourDigits(uint32_t word) {
  word -= 0x30303030u;
  word = (word * 10 + (word >> 8)) & 0x00FF00FFu;
  return (word * 100 + (word >> 16)) & 0xFFFFu;
}

// Takes the run of digits at p into the mantissa, four at a time where four
// are there: the six decimals of "%f" are most of a document's characters.
inline const char *TakeDigits(const char *p, const char *end, uint64_t &mantissa) {
  while (end - p >= 4) {
    const uint32_t word = LoadFour(p);
    if (!AreFourDigits(word)) break;
    mantissa = mantissa * 10000 + ValueOfFourDigits(word);
    p += 4;
  }
  if (end - p >= 2 && IsDigit(p[0]) && IsDigit(p[1])) {
    mantissa = mantissa * 100 + uint64_t(p[0] - '0') * 10 + uint64_t(p[1] - '0');
    p += 2;
  }
  if (p != end && IsDigit(*p)) mantissa = mantissa * 10 + uint64_t(*p++ - '0');
  return p;
}

// Whether the rest of the token, from `i` on, is a number of the accepted
// form: digits, an optional point and digits (at least one digit in all),
// then optionally e or E, an optional sign and digits.  Sets `large` when the
// number's leading nonzero digit stands at or above 10^1 once the exponent is
// applied (what an out-of-range value is: too large, not too small).
bool IsDecimalNumber(std::string_view token, size_t i, bool &large) {
  long leading = 0;  // power of ten of the first nonzero digit, +1
  bool anyDigit = false, nonzero = false;
  long position = 0;
  for (; i < token.size() && IsDigit(token[i]); ++i) {
    anyDigit = true;
    if (!nonzero && token[i] != '0') nonzero = true;
    if (nonzero) ++position;
  }
  leading = position;
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && IsDigit(token[i]); ++i) {
      anyDigit = true;
      if (!nonzero) {
        if (token[i] != '0')
          nonzero = true;
        else
          --leading;
      }
    }
  }
  if (!anyDigit) return false;
  long exponent = 0;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) {
      negativeExponent = token[i++] == '-';
    }
    if (i == token.size()) return false;
    for (; i < token.size() && IsDigit(token[i]); ++i) {
      if (exponent < 100000) exponent = exponent * 10 + (token[i] - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }
  large = leading + exponent > 0;
  return i == token.size();
}

// Every number the fast path leaves: through the standard library's
// correctly rounded conversion, which, unlike strtod, is the same on every
// C library and never looks at the locale.
bool ScanDecimalExactly(std::string_view token, double &value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  if (i < token.size() && !IsDigit(token[i]) && token[i] != '.') {
    return ScanSpecial(token.substr(i), negative, value);
  }
  bool large = false;
  if (!IsDecimalNumber(token, i, large)) return false;
  double magnitude = 0;
  const char *first = token.data() + i;
  const char *last = token.data() + token.size();
  std::from_chars_result result;
  {
    [[maybe_unused]] const DoubleRounding rounding;
    result = std::from_chars(first, last, magnitude);
  }
  if (result.ec == std::errc::result_out_of_range) {
    magnitude = large ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc() || result.ptr != last) {
    return false;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

inline uint64_t LoadEight(const char *at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

inline bool AreEightDigits(uint64_t word) {
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0u, kZeros = 0x3030303030303030u;
  return (word & kHighNibbles) == kZeros && ((word + 0x0606060606060606u) & kHighNibbles) == kZeros;
}

// The number eight digits spell, in three multiplications: pairs, then
// the pairs of pairs and the halves at once.
inline uint32_t ValueOfEightDigits(uint64_t word) {
  word -= 0x3030303030303030u;
  word = word * 10 + (word >> 8);
  constexpr uint64_t kHundredAndMillion = 100 + (uint64_t(1000000) << 32);
  constexpr uint64_t kOneAndTenThousand = 1 + (uint64_t(10000) << 32);
  return uint32_t(((word & 0x000000FF000000FFu) * kHundredAndMillion +
                   ((word >> 16) & 0x000000FF000000FFu) * kOneAndTenThousand) >>
                  32);
}

// What "%f" prints for a float of moderate size: a sign, one to nine digits,
// the point and six decimals.  Nearly every number of a document; false for
// anything else.  The last integer digit, the point and the decimals are the
// token's last eight bytes, read as one word with the point put first as a
// '0', so that they spell the last digit's millions and the decimals.
inline bool ScanFixedSix(std::string_view token, double &value) {
  constexpr size_t kTail = 8;  // a digit, the point, six decimals
  const size_t size = token.size();
  if (size < kTail || size > kTail + 9) return false;
  const char *p = token.data();
  const char *tail = p + size - kTail;
  const uint64_t word = LoadEight(tail);
  if (((word >> 8) & 0xFF) != uint64_t('.')) return false;
  const uint64_t digits = (word & ~uint64_t(0xFFFF)) | (word & 0xFF) << 8 | uint64_t('0');
  if (!AreEightDigits(digits)) return false;
  const bool negative = *p == '-';
  p += negative ? 1 : 0;
  if (p > tail) return false;
  uint64_t leading = 0;
  for (; p != tail; ++p) {
    if (!IsDigit(*p)) return false;
    leading = leading * 10 + uint64_t(*p - '0');
  }
  const uint64_t mantissa = leading * 10000000 + ValueOfEightDigits(digits);
  if (mantissa > kExactMantissaMax) return false;
  const double numerator = double(mantissa);
  const double magnitude = numerator / kPowersOfTen[6];
  value = negative ? -magnitude : magnitude;
  return true;
}

// The fast path takes what the writers print (%f, and %g without an
// exponent): a sign, up to 19 digits with a point among them, no more than
// 22 after it.
[[gnu::noinline]] bool ScanShortDecimal(std::string_view token, double &value) {
  const char *p = token.data();
  const char *end = p + token.size();
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char *digits = p;
  uint64_t mantissa = 0;
  p = TakeDigits(p, end, mantissa);
  size_t count = size_t(p - digits);
  size_t fraction = 0;
  if (p != end && *p == '.') {
    const char *fractionStart = ++p;
    p = TakeDigits(p, end, mantissa);
    fraction = size_t(p - fractionStart);
    count += fraction;
  }
  if (p != end || count == 0 || count > kFastDigitsMax || mantissa > kExactMantissaMax ||
      fraction >= std::size(kPowersOfTen)) {
    return ScanDecimalExactly(token, value);
  }
  const double numerator = double(mantissa);
  const double magnitude = numerator / kPowersOfTen[fraction];
  value = negative ? -magnitude : magnitude;
  return true;
}

// One word of ScanFixedSixWords from `p`, which stands on its first byte;
// answers the byte after it, or null where the word is not of that form.
inline const char *TakeFixedSix(const char *p, const char *end, double &value) {
  const bool negative = *p == '-';
  p += negative ? 1 : 0;
  const char *const digits = p;
  uint64_t leading = 0;
  while (p != end && IsDigit(*p)) leading = leading * 10 + uint64_t(*p++ - '0');
  const size_t count = size_t(p - digits);
  if (count == 0 || count > 9 || end - p < 7 || *p != '.') return nullptr;
  const uint32_t four = LoadFour(p + 1);
  if (!AreFourDigits(four) || !IsDigit(p[5]) || !IsDigit(p[6])) return nullptr;
  p += 7;
  if (p != end && !reading::IsBlank(*p)) return nullptr;
  // The same mantissa and the same one division as ScanFixedSix.
  const uint64_t mantissa = leading * 1000000 + uint64_t(ValueOfFourDigits(four)) * 100 +
                            uint64_t(p[-2] - '0') * 10 + uint64_t(p[-1] - '0');
  const double magnitude = double(mantissa) / kPowersOfTen[6];
  value = negative ? -magnitude : magnitude;
  return p;
}

}  // namespace

bool ScanFixedSixWords(std::string_view words, double *values, size_t most, size_t &count) {
  const char *p = words.data();
  const char *const end = p + words.size();
  count = 0;
  for (;;) {
    while (p != end && reading::IsBlank(*p)) ++p;
    if (p == end) return true;
    if (count == most) return false;
    p = TakeFixedSix(p, end, values[count]);
    if (p == nullptr) return false;
    ++count;
  }
}

bool ScanDouble(std::string_view token, double &value) {
  return ScanFixedSix(token, value) || ScanShortDecimal(token, value);
}

bool ScanInt(std::string_view token, int32_t &value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  if (i == token.size()) return false;
  int64_t magnitude = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    magnitude = magnitude * 10 + (token[i] - '0');
    if (magnitude > int64_t(1) << 31) return false;
  }
  const int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > std::numeric_limits<int32_t>::max()) return false;
  value = int32_t(signed_value);
  return true;
}

}  // namespace iqe_document
