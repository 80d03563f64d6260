// Locale-independent "%i" and "%f", which dominate export time.  The common
// cases are inline here so that they melt into the writers' piece code; the
// rare ones are out of line in number_format.cpp.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// The inline formatters are meant to melt into each piece's code; left to
// itself, the compiler keeps a float formatter out of line and passes the
// float through the x87 stack on 32-bit x86.
#if defined(__GNUC__)
#define IQE_ALWAYS_INLINE inline __attribute__((always_inline))
#define IQE_RARELY(condition) __builtin_expect(!!(condition), 0)
#else
#define IQE_ALWAYS_INLINE inline
#define IQE_RARELY(condition) (condition)
#endif

// The digit tables are the library's own: declared so, their addresses are
// reached directly instead of through the global offset table.
#if defined(__ELF__)
#define IQE_LIBRARY_DATA __attribute__((visibility("hidden")))
#else
#define IQE_LIBRARY_DATA
#endif

// "-2147483648".
constexpr size_t kInt32TextMax = 11;

// -DBL_MAX: sign, 309 integer digits, '.', 6 decimals.
constexpr size_t kFixed6TextMax = 1 + 309 + 1 + 6;

// -FLT_MAX: sign, 39 integer digits, '.', 6 decimals.
constexpr size_t kFloatFixed6TextMax = 1 + 39 + 1 + 6;

// The inline formatters store up to this many bytes past the text they
// write; a caller's buffer has that much room beyond the longest text.
constexpr size_t kFormatSpill = 3;

// Writes what printf("%i", value) writes into out, which has room for
// kInt32TextMax + kFormatSpill bytes.  No NUL is written; returns the number of
// bytes written.
size_t FormatInt32(int32_t value, char *out);

// Writes what printf("%f", value) writes in the "C" locale (round to nearest,
// ties to even) into out, which has room for kFixed6TextMax + kFormatSpill
// bytes.  The
// decimal point is always '.', whatever the process locale.  No NUL is
// written; returns the number of bytes written.
size_t FormatFixed6(double value, char *out);

// What printf("%f", value) writes for a float (promoted to double, as a
// variadic call does), for the floats FormatFloatBitsFixed6 leaves to it:
// those outside the range it handles inline and, on x86-64, those whose
// decimals carry out of the last three when rounded.  Any float comes out
// right here.  out has room for kFloatFixed6TextMax + kFormatSpill bytes.
size_t FormatRareFloatFixed6(uint32_t bits, char *out);

// Digits of the numbers below 1000, four bytes to a number so that one
// aligned load fetches them, in one record so that both tables are reached
// from one address.
struct DigitTables {
  // "000" to "999", each followed by a NUL.
  char triples[1000 * 4];
  // Each number's digits without leading zeros, then filler, and in the
  // fourth byte the number of digits.
  char leading[1000 * 4];
};
extern const DigitTables kDigitTables IQE_LIBRARY_DATA;

// Three digits of value < 1000; stores a fourth byte after them.
IQE_ALWAYS_INLINE void WriteThreeDigits(uint32_t value, char *out) {
  memcpy(out, kDigitTables.triples + 4 * size_t{value}, 4);
}

// The digits of value < 1000, without leading zeros; stores up to three
// bytes after them.  The length comes from the table, not from comparisons:
// the integer parts of coordinates have one, two or three digits at random,
// and one load is cheaper than working the count out.
IQE_ALWAYS_INLINE size_t WriteBelowThousand(uint32_t value, char *out) {
  const char *entry = kDigitTables.leading + 4 * size_t{value};
  memcpy(out, entry, 4);
  return static_cast<unsigned char>(entry[3]);
}

// The digits of value < 10^6, without leading zeros; stores up to three
// bytes after them.
IQE_ALWAYS_INLINE size_t WriteBelowMillion(uint32_t value, char *out) {
  if (value < 1000) return WriteBelowThousand(value, out);
  const uint32_t thousands = value / 1000;
  const size_t length = WriteBelowThousand(thousands, out);
  WriteThreeDigits(value - thousands * 1000, out + length);
  return length + 3;
}

// Bone numbers, frame numbers and vertex numbers are nearly always below a
// million.
IQE_ALWAYS_INLINE size_t FormatInt32Inline(int32_t value, char *out) {
  if (static_cast<uint32_t>(value) < 1000000) {
    return WriteBelowMillion(static_cast<uint32_t>(value), out);
  }
  return FormatInt32(value, out);
}

// The six decimals of a 32-bit binary fraction, rounded half to even, as two
// triples.  They are the high word of fraction * 10^6: fraction * 1000 gives
// the first three in its high word and the rest of the fraction in its low
// word, which times 1000 gives the last three; its low word is that of
// fraction * 10^6, and says how to round.  Adding just under half, plus one
// when the decimals are odd, carries into them exactly when the rest is above
// half or at half with odd decimals.  No branch: the digits of model data are
// noise, so a branch here would mispredict half the time.  False, with low
// 1000, when rounding up carries out of the last triple (from .xxx9995 and
// above, about once in a thousand values).
IQE_ALWAYS_INLINE bool RoundSixDecimals(uint32_t fraction, uint32_t &high, uint32_t &low) {
  const uint64_t first = static_cast<uint64_t>(fraction) * 1000u;
  high = static_cast<uint32_t>(first >> 32);
  const uint64_t second = static_cast<uint64_t>(static_cast<uint32_t>(first)) * 1000u;
  const uint32_t truncated = static_cast<uint32_t>(second >> 32);
  low = static_cast<uint32_t>((second + (0x7fffffffu + (truncated & 1))) >> 32);
  return low != 1000u;
}

// The integer part of a float below 2^23.
IQE_ALWAYS_INLINE size_t WriteIntegerPart(uint32_t integer, char *text) {
  return integer < 1000 ? WriteBelowThousand(integer, text)
                        : FormatInt32(static_cast<int32_t>(integer), text);
}

// printf("%f", value) for the float of these bits, with the common case inline: magnitudes in
// [2^-9, 2^23).  There the value is a 24-bit significand over 2^1 to 2^32,
// so its fraction is an exact 32-bit fixed-point number F (the value's
// fraction times 2^32).  The six decimals are the high word of F * 10^6, one
// 32x32->64 multiply, rounded half to even against the low word.  Only 32-bit arithmetic and one
// widening multiply, so the path is as cheap on x86 as on x86-64, and the float's bits are read as
// an integer, never through the FPU.
IQE_ALWAYS_INLINE size_t FormatFloatBitsFixed6(uint32_t bits, char *out) {
  const uint32_t magnitude = bits & 0x7fffffffu;
  constexpr uint32_t kLowestExponent = 127 - 9;  // 2^-9
  constexpr uint32_t kExponentSpan = 9 + 23;
  if (IQE_RARELY(magnitude - (kLowestExponent << 23) >= (kExponentSpan << 23))) {
    if (magnitude == 0) {
      const size_t signLength = bits >> 31;
      memcpy(out, &"-0.000000"[1 - signLength], 8 + signLength);
      return 8 + signLength;
    }
    return FormatRareFloatFixed6(bits, out);
  }
  out[0] = '-';
  const size_t signLength = bits >> 31;
  char *text = out + signLength;

  // value = significand * 2^(exponent - 150), with 1 to 32 fraction bits.
  const uint32_t exponent = magnitude >> 23;
  const uint32_t significand = (magnitude & 0x7fffffu) | 0x800000u;
  uint32_t integer;
  uint32_t fraction;
  if constexpr (sizeof(size_t) >= 8) {
    // The value times 2^32 fits a 64-bit word: its halves are the integer
    // and the fraction, from one shift.
    const uint64_t fixed = static_cast<uint64_t>(significand) << (exponent - kLowestExponent);
    integer = static_cast<uint32_t>(fixed >> 32);
    fraction = static_cast<uint32_t>(fixed);
  } else {
    integer = (significand >> 1) >> (149 - exponent);
    fraction = significand << (exponent - kLowestExponent);
  }
  uint32_t high;
  uint32_t low;
  size_t integerLength;
  if constexpr (sizeof(size_t) >= 8) {
    // On x86-64 the integer part goes out first, which frees its registers
    // for the decimals; a carry from rounding up, then, goes to the
    // out-of-line path, which writes the whole number again.
    integerLength = WriteIntegerPart(integer, text);
    if (IQE_RARELY(!RoundSixDecimals(fraction, high, low))) return FormatRareFloatFixed6(bits, out);
  } else {
    // On 32-bit x86, where the decimals' arithmetic takes register pairs,
    // the integer part waits for them instead, and takes their carry.
    if (IQE_RARELY(!RoundSixDecimals(fraction, high, low))) {
      low = 0;
      if (++high == 1000u) {
        high = 0;
        ++integer;
      }
    }
    integerLength = WriteIntegerPart(integer, text);
  }
  text[integerLength] = '.';
  WriteThreeDigits(high, text + integerLength + 1);
  WriteThreeDigits(low, text + integerLength + 4);
  return signLength + integerLength + 7;
}
