// Numbers of a document line, read the same way on every C library: the
// C libraries' strtod differ in their last bits, and the picture must not.
#pragma once

#include <cstdint>
#include <string_view>

namespace iqe_document {

// A decimal number (with optional exponent), or inf / infinity / nan in any
// case with an optional sign.  False when the token is not a whole number.
bool ScanDouble(std::string_view token, double& value);

// A decimal integer that fits 32 bits.
bool ScanInt(std::string_view token, int32_t& value);

}  // namespace iqe_document
