#include "iqe/number_format.h"

#include <stdio.h>
#include <string.h>

// The writers' floats mostly take the inline path in number_format.h.  What arrives here is the
// rest: doubles from StreamPrintf's %f, and the floats outside the inline range.  A double that
// holds a float value is split by what a float can hold: v = m * 2^e with m < 2^24. Below 2^23
// the fraction is under 2^24 over at most 2^44 (anything under 2^-21 rounds to zero), so
// fraction * 10^6 fits in 64 bits and the six decimals come out exact with one multiply and one
// shift. Integer parts of 2^32 and above (at most 2^128) go through a small base-2^16 long
// division that needs only 32-bit arithmetic, so the same code is exact on x86-64, x86 and
// 32-bit Windows, none of which may have __int128.  Doubles that no float holds go to snprintf.

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809"
    "10111213141516171819"
    "20212223242526272829"
    "30313233343536373839"
    "40414243444546474849"
    "50515253545556575859"
    "60616263646566676869"
    "70717273747576777879"
    "80818283848586878889"
    "90919293949596979899";

constexpr uint32_t kMillion = 1000000;

struct DoubleParts {
  bool negative;
  uint32_t biasedExponent;  // 0..2047
  uint64_t mantissa;        // the 52 stored bits
};

DoubleParts SplitDouble(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  DoubleParts parts;
  parts.negative = (bits >> 63) != 0;
  parts.biasedExponent = static_cast<uint32_t>(bits >> 52) & 0x7ff;
  parts.mantissa = bits & ((uint64_t{1} << 52) - 1);
  return parts;
}

void WritePair(uint32_t twoDigits, char *out) { memcpy(out, kDigitPairs + 2 * twoDigits, 2); }

size_t CountDigits(uint32_t value) {
  size_t count = 1;
  while (value >= 10000) {
    value /= 10000;
    count += 4;
  }
  if (value >= 1000) return count + 3;
  if (value >= 100) return count + 2;
  if (value >= 10) return count + 1;
  return count;
}

// Writes all digits of value so that the last one lands just before end.
void WriteDigitsEndingAt(uint32_t value, char *end) {
  while (value >= 100) {
    end -= 2;
    WritePair(value % 100, end);
    value /= 100;
  }
  if (value >= 10) {
    WritePair(value, end - 2);
  } else {
    end[-1] = static_cast<char>('0' + value);
  }
}

size_t WriteUnsigned(uint32_t value, char *out) {
  const size_t length = CountDigits(value);
  WriteDigitsEndingAt(value, out + length);
  return length;
}

// value < 10^6.  Multiplying by 2^32 / 10^4, rounded up, leaves value / 10^4 in the top 32 bits
// and the rest as a binary fraction in the low 32 bits, precise enough that each further
// multiply by 100 brings the next two digits up exactly: three multiplies instead of three
// divisions.
void WriteSixDigits(uint32_t value, char *out) {
  constexpr uint64_t kScale = (uint64_t{1} << 32) / 10000 + 1;
  uint64_t t = value * kScale;
  WritePair(static_cast<uint32_t>(t >> 32), out);
  t = static_cast<uint64_t>(static_cast<uint32_t>(t)) * 100;
  WritePair(static_cast<uint32_t>(t >> 32), out + 2);
  t = static_cast<uint64_t>(static_cast<uint32_t>(t)) * 100;
  WritePair(static_cast<uint32_t>(t >> 32), out + 4);
}

// Three digits at a time from the table; stores up to three bytes past the
// digits (kFormatSpill).
size_t WriteDecimal(uint32_t value, char *out) {
  if (value < 1000000) return WriteBelowMillion(value, out);
  size_t length;
  uint32_t millions = value / 1000000;
  if (millions < 1000) {
    length = WriteBelowThousand(millions, out);
  } else {
    const uint32_t billions = millions / 1000;
    out[0] = static_cast<char>('0' + billions);
    WriteThreeDigits(millions - billions * 1000, out + 1);
    length = 4;
  }
  const uint32_t rest = value % 1000000;
  const uint32_t thousands = rest / 1000;
  WriteThreeDigits(thousands, out + length);
  WriteThreeDigits(rest - thousands * 1000, out + length + 3);
  return length + 6;
}

void WriteFourDigits(uint32_t value, char *out) {
  WritePair(value / 100, out);
  WritePair(value % 100, out + 2);
}

// Writes the decimal digits of significand * 2^shift, a value of at least 2^32 and below 2^128.
size_t WriteShiftedInteger(uint32_t significand, uint32_t shift, char *out) {
  constexpr size_t kLimbCount = 9;  // 16 bits each; one spare so the top store stays in bounds
  uint32_t limbs[kLimbCount] = {};
  const uint64_t placed = static_cast<uint64_t>(significand) << (shift % 16);
  const size_t low = shift / 16;
  limbs[low] = static_cast<uint32_t>(placed) & 0xffff;
  limbs[low + 1] = static_cast<uint32_t>(placed >> 16) & 0xffff;
  limbs[low + 2] = static_cast<uint32_t>(placed >> 32);

  // Base-10^4 groups, least significant first; 2^128 has 39 digits.
  uint32_t groups[10];
  size_t groupCount = 0;
  size_t top = low + 2;
  while (top > 0 && limbs[top] == 0) --top;
  for (;;) {
    uint32_t remainder = 0;
    for (size_t i = top + 1; i-- > 0;) {
      const uint32_t current = (remainder << 16) | limbs[i];
      limbs[i] = current / 10000;
      remainder = current % 10000;
    }
    groups[groupCount++] = remainder;
    while (top > 0 && limbs[top] == 0) --top;
    if (top == 0 && limbs[0] == 0) break;
  }

  size_t length = WriteUnsigned(groups[groupCount - 1], out);
  for (size_t i = groupCount - 1; i-- > 0;) {
    WriteFourDigits(groups[i], out + length);
    length += 4;
  }
  return length;
}

// A double holds a float value exactly when its significand fits in 24 bits and its lowest set
// bit is no finer than the smallest float subnormal, 2^-149.
bool HoldsFloatValue(const DoubleParts &parts) {
  constexpr uint32_t kLowestBiased = 1023 - 149;  // 2^-149
  constexpr uint32_t kSubnormalBiased = 1023 - 126;
  constexpr uint32_t kHighestBiased = 1023 + 127;
  if (parts.biasedExponent < kLowestBiased || parts.biasedExponent > kHighestBiased) {
    return false;
  }
  uint32_t droppedBits = 52 - 23;
  if (parts.biasedExponent < kSubnormalBiased) {
    droppedBits += kSubnormalBiased - parts.biasedExponent;
  }
  return (parts.mantissa & ((uint64_t{1} << droppedBits) - 1)) == 0;
}

size_t WriteZero(bool negative, char *out) {
  const char *text = negative ? "-0.000000" : "0.000000";
  const size_t length = negative ? 9 : 8;
  memcpy(out, text, length);
  return length;
}

size_t WriteNonFinite(const DoubleParts &parts, char *out) {
  const char *text =
      parts.mantissa != 0 ? (parts.negative ? "-nan" : "nan") : (parts.negative ? "-inf" : "inf");
  const size_t length = parts.negative ? 4 : 3;
  memcpy(out, text, length);
  return length;
}

// value = significand * 2^-fractionBits with significand < 2^24 and fractionBits in [1, 44].
// Branch-free rounding: the digits of model data are noise, so a branch here mispredicts half
// the time.
size_t WriteWithFraction(uint32_t significand, uint32_t fractionBits, char *out) {
  const uint64_t wide = significand;
  uint32_t integer = static_cast<uint32_t>(wide >> fractionBits);
  const uint64_t fractionMask = (uint64_t{1} << fractionBits) - 1;
  const uint64_t scaled = (wide & fractionMask) * kMillion;
  uint32_t decimals = static_cast<uint32_t>(scaled >> fractionBits);
  const uint64_t rest = scaled & fractionMask;
  const uint64_t half = uint64_t{1} << (fractionBits - 1);
  decimals += static_cast<uint32_t>(rest > half) | (static_cast<uint32_t>(rest == half) & decimals);
  const uint32_t carry = static_cast<uint32_t>(decimals == kMillion);
  integer += carry;
  decimals -= carry * kMillion;
  const size_t length = WriteDecimal(integer, out);
  out[length] = '.';
  WriteSixDigits(decimals, out + length + 1);
  return length + 7;
}

size_t WriteFloatValue(const DoubleParts &parts, char *out) {
  // Power of two of the leading bit; values below 2^-21 (< 5e-7) print as zero.
  const int32_t leadingPower = static_cast<int32_t>(parts.biasedExponent) - 1023;
  if (leadingPower < -21) return WriteZero(parts.negative, out);

  out[0] = '-';
  size_t length = parts.negative ? 1 : 0;
  const uint32_t significand = static_cast<uint32_t>((parts.mantissa >> 29) | (uint32_t{1} << 23));
  if (leadingPower < 23) {
    return length +
           WriteWithFraction(significand, static_cast<uint32_t>(23 - leadingPower), out + length);
  }
  const uint32_t shift = static_cast<uint32_t>(leadingPower - 23);
  if (leadingPower < 32) {
    length += WriteUnsigned(significand << shift, out + length);
  } else {
    length += WriteShiftedInteger(significand, shift, out + length);
  }
  memcpy(out + length, ".000000", 7);
  return length + 7;
}

// The C library writes [-]digits, the locale's decimal point (possibly several bytes), then six
// digits. Rebuilding around the known layout yields '.' without consulting the locale, which
// another thread may be changing.
size_t WriteWithCLibrary(double value, char *out) {
  char text[kFixed6TextMax + 32];
  const int written = snprintf(text, sizeof text, "%f", value);
  if (written < 8 || static_cast<size_t>(written) >= sizeof text) return 0;
  const size_t textLength = static_cast<size_t>(written);
  size_t integerEnd = text[0] == '-' ? 1 : 0;
  while (text[integerEnd] >= '0' && text[integerEnd] <= '9') ++integerEnd;
  memcpy(out, text, integerEnd);
  out[integerEnd] = '.';
  memcpy(out + integerEnd + 1, text + textLength - 6, 6);
  return integerEnd + 7;
}

// The common case first: a float value whose magnitude lies in [2^-21, 2^23), where a float's
// 23 stored bits are all there is, so the double's lower 29 are zero.
bool IsOrdinaryFloatValue(const DoubleParts &parts) {
  constexpr uint32_t kLowestBiased = 1023 - 21;
  constexpr uint32_t kSpan = 21 + 23;
  constexpr uint64_t kBelowFloatPrecision = (uint64_t{1} << 29) - 1;
  return parts.biasedExponent - kLowestBiased < kSpan &&
         (parts.mantissa & kBelowFloatPrecision) == 0;
}

}  // namespace

namespace {

constexpr DigitTables BuildDigitTables() {
  DigitTables tables{};
  for (uint32_t value = 0; value < 1000; ++value) {
    char *triple = tables.triples + 4 * value;
    char *leading = tables.leading + 4 * value;
    const uint32_t length = value < 10 ? 1 : value < 100 ? 2 : 3;
    uint32_t rest = value;
    for (uint32_t i = 3; i-- > 0; rest /= 10) {
      const char digit = static_cast<char>('0' + rest % 10);
      triple[i] = digit;
      if (i + length >= 3) leading[i + length - 3] = digit;
    }
    leading[3] = static_cast<char>(length);
  }
  return tables;
}

}  // namespace

constexpr DigitTables kDigitTables = BuildDigitTables();

size_t FormatFixed6(double value, char *out) {
  const DoubleParts parts = SplitDouble(value);
  if (IsOrdinaryFloatValue(parts)) return WriteFloatValue(parts, out);
  if (parts.biasedExponent == 0x7ff) return WriteNonFinite(parts, out);
  if (parts.biasedExponent == 0 && parts.mantissa == 0) return WriteZero(parts.negative, out);
  if (HoldsFloatValue(parts)) return WriteFloatValue(parts, out);
  return WriteWithCLibrary(value, out);
}

size_t FormatRareFloatFixed6(uint32_t bits, char *out) {
  float value;
  memcpy(&value, &bits, sizeof value);
  return FormatFixed6(value, out);
}

size_t FormatInt32(int32_t value, char *out) {
  if (value >= 0) return WriteDecimal(static_cast<uint32_t>(value), out);
  out[0] = '-';
  // Negating in unsigned arithmetic keeps INT32_MIN defined.
  return 1 + WriteDecimal(0u - static_cast<uint32_t>(value), out + 1);
}
