/*
 * Parses whole tokens into numbers by hand, without the C library's parsers, so the locale has no
 * say. ScanDouble gathers digits into an integer mantissa and a decimal exponent, which Scale
 * joins into a double; a token with neither a digit nor a point after its sign goes to
 * ScanSpecial. Both public functions take an optional sign, refuse trailing characters and leave
 * `value` untouched when they return false.
 */
#include "tools/check/number_scan.h"

#include <limits>

namespace check {
namespace {

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

bool ScanSpecial(std::string_view word, bool negative, double& value) {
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

// 10^22 is the largest power of ten that a double holds exactly, which is why Scale works in steps
// of 22.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// mantissa x 10^exponent.  Exact to the last bit where both factors are
// exact doubles (every number written with %f of a float is); otherwise
// close and, being plain double operations, still the same everywhere.
double Scale(uint64_t mantissa, long exponent) {
  double value = double(mantissa);
  if (mantissa == 0) return 0.0;
  if (exponent >= 0) {
    while (exponent > 22 && value < 1e308) value *= 1e22, exponent -= 22;
    // More than 22 left means the loop stopped on a value of 1e308 or more, which another factor
    // of 10^23 takes past the largest double.
    return exponent > 22 ? std::numeric_limits<double>::infinity() : value * kPowersOfTen[exponent];
  }
  while (exponent < -22 && value > 1e-300) value /= 1e22, exponent += 22;
  return exponent < -22 ? 0.0 : value / kPowersOfTen[-exponent];
}

}  // namespace

bool ScanDouble(std::string_view token, double& value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  if (i < token.size() && !(token[i] >= '0' && token[i] <= '9') && token[i] != '.') {
    return ScanSpecial(token.substr(i), negative, value);
  }
  uint64_t mantissa = 0;
  int digits = 0;     // significant digits taken into the mantissa
  long exponent = 0;  // of the last digit taken
  bool anyDigit = false;
  auto takeDigit = [&](char c, bool afterPoint) {
    anyDigit = true;
    // Leading zeros use up no significant digit, but after the point they still shift: "0.05" ends
    // as mantissa 5, exponent -2.
    if (mantissa == 0 && c == '0') {
      if (afterPoint) --exponent;
      return;
    }
    // Nineteen digits stay below 10^19 and so fit in 64 bits. Later digits are dropped; one before
    // the point still raises the exponent to keep the magnitude.
    if (digits < 19) {
      mantissa = mantissa * 10 + uint64_t(c - '0');
      ++digits;
      if (afterPoint) --exponent;
    } else if (!afterPoint) {
      ++exponent;
    }
  };
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) takeDigit(token[i], false);
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
      takeDigit(token[i], true);
    }
  }
  if (!anyDigit) return false;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) {
      negativeExponent = token[i++] == '-';
    }
    if (i == token.size()) return false;
    long written = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
      // Stops growing at six digits, so that a long exponent cannot overflow `written`.
      if (written < 100000) written = written * 10 + (token[i] - '0');
    }
    exponent += negativeExponent ? -written : written;
  }
  if (i != token.size()) return false;
  const double magnitude = Scale(mantissa, exponent);
  value = negative ? -magnitude : magnitude;
  return true;
}

bool ScanInt(std::string_view token, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  if (i == token.size()) return false;
  int64_t magnitude = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    magnitude = magnitude * 10 + (token[i] - '0');
    // Checked after each digit, so the product stays far within 64 bits. 2^31 itself passes here
    // for the sake of -2147483648; its positive twin is refused below.
    if (magnitude > int64_t(1) << 31) return false;
  }
  const int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > std::numeric_limits<int32_t>::max()) return false;
  value = int32_t(signed_value);
  return true;
}

}  // namespace check
