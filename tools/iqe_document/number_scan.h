// Numbers of a document line, read the same way on every C library: the
// C libraries' strtod differ in their last bits, and the picture must not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace iqe_document {

// A decimal number (with optional exponent), or inf / infinity / nan in any
// case with an optional sign.  False when the token is not a whole number.
bool ScanDouble(std::string_view token, double& value);

// Every word of `words` (split at blanks as the document's lines are) read
// as ScanDouble reads it, in one pass, where each is what "%f" prints for a
// float of moderate size: a sign, one to nine digits, the point and six
// decimals.  False, with `values` partly filled, where any word is not or
// there are more than `most`: the caller then reads the words one by one.
bool ScanFixedSixWords(std::string_view words, double* values, size_t most, size_t& count);

// A decimal integer that fits 32 bits.
bool ScanInt(std::string_view token, int32_t& value);

}  // namespace iqe_document
