// Locale-independent replacements for printf's "%i" and "%f", which dominate export time.
#ifndef KESTROVE_IQE_NUMBER_FORMAT_H_
#define KESTROVE_IQE_NUMBER_FORMAT_H_

#include <cstddef>
#include <cstdint>

// "-2147483648".
constexpr size_t kInt32TextMax = 11;

// -DBL_MAX: sign, 309 integer digits, '.', 6 decimals.
constexpr size_t kFixed6TextMax = 1 + 309 + 1 + 6;

// Writes what printf("%i", value) writes into out, which has room for kInt32TextMax bytes.
// No NUL is written; returns the number of bytes written.
size_t FormatInt32(int32_t value, char* out);

// Writes what printf("%f", value) writes in the "C" locale (round to nearest, ties to even) into
// out, which has room for kFixed6TextMax bytes. The decimal point is always '.', whatever the
// process locale. No NUL is written; returns the number of bytes written.
size_t FormatFixed6(double value, char* out);

#endif  // KESTROVE_IQE_NUMBER_FORMAT_H_
