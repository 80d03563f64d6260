// The writers' fixed formats, taken apart when the plug-in is compiled.
//
// WritePiece<kFormat>(out, values...) sends the same bytes, in the same one
// WriteText call, as StreamPrintf(out, kFormat, values...), but the format is
// parsed by the compiler: each literal run becomes a copy of known length and
// each conversion an inline formatter of the value's own type, so a float
// never goes through a double or a variadic argument list.  Only %s, %i and
// %f are understood (the compiler refuses anything else), and the values must
// have exactly the types the conversions name: const char * for %s, int32_t
// for %i and float or UnitFloat for %f.  Any other format is StreamPrintf's.
//
// The format must be a constexpr char array at namespace scope:
//   constexpr char kFaceFormat[] = "fm %i %i %i\n";
//   WritePiece<kFaceFormat>(out, a, b, c);
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "host/host_api.h"
#include "iqe/host_tables.h"
#include "iqe/number_format.h"
#include "iqe/stream_printf.h"

// A %f value that is nearly always below 1 in magnitude, formatted by
// FormatUnitFloatBitsFixed6.  It points at the float rather than holding a
// copy, so that the bits are read as an integer, never through the x87 stack.
struct UnitFloat {
  const float *value;
};

// What a value gives the C library's printf: a UnitFloat's float, anything
// else itself.
inline double PrintfArgument(const UnitFloat &value) { return *value.value; }
template <typename Value>
const Value &PrintfArgument(const Value &value) {
  return value;
}

enum class PieceConversion { kEnd, kText, kInt, kFloat, kUnsupported };

// A literal run of the format and the conversion that follows it (kEnd after
// the last run).
struct PieceSegment {
  size_t literalStart;
  size_t literalLength;
  PieceConversion conversion;
};

template <size_t SegmentCount>
struct PieceLayout {
  PieceSegment segments[SegmentCount];
};

constexpr PieceConversion PieceConversionOf(char letter) {
  return letter == 's'   ? PieceConversion::kText
         : letter == 'i' ? PieceConversion::kInt
         : letter == 'f' ? PieceConversion::kFloat
                         : PieceConversion::kUnsupported;
}

constexpr size_t PieceConversionCount(const char *format) {
  size_t count = 0;
  for (size_t i = 0; format[i] != '\0'; ++i) {
    if (format[i] == '%') {
      ++count;
      if (format[i + 1] != '\0') ++i;
    }
  }
  return count;
}

template <const char *Format>
constexpr PieceLayout<PieceConversionCount(Format) + 1> PieceLayoutOf() {
  PieceLayout<PieceConversionCount(Format) + 1> layout{};
  size_t segment = 0;
  size_t start = 0;
  size_t i = 0;
  for (; Format[i] != '\0'; ++i) {
    if (Format[i] != '%') continue;
    layout.segments[segment++] = {start, i - start, PieceConversionOf(Format[i + 1])};
    if (Format[i + 1] != '\0') ++i;
    start = i + 1;
  }
  layout.segments[segment] = {start, i - start, PieceConversion::kEnd};
  return layout;
}

template <const char *Format>
inline constexpr auto kPieceLayout = PieceLayoutOf<Format>();

// The longest text of the piece, leaving out what %s conversions add.
template <const char *Format>
constexpr size_t PieceFixedTextMax() {
  size_t length = 0;
  for (const PieceSegment &segment : kPieceLayout<Format>.segments) {
    length += segment.literalLength;
    if (segment.conversion == PieceConversion::kInt) length += kInt32TextMax;
    if (segment.conversion == PieceConversion::kFloat) length += kFloatFixed6TextMax;
  }
  return length;
}

template <const char *Format>
constexpr bool PieceHasText() {
  for (const PieceSegment &segment : kPieceLayout<Format>.segments) {
    if (segment.conversion == PieceConversion::kText) return true;
  }
  return false;
}

template <PieceConversion Conversion, typename Value>
constexpr bool PieceAccepts() {
  if (Conversion == PieceConversion::kText) {
    return std::is_same_v<Value, const char *> || std::is_same_v<Value, char *>;
  }
  if (Conversion == PieceConversion::kInt) return std::is_same_v<Value, int32_t>;
  if (Conversion == PieceConversion::kFloat) {
    return std::is_same_v<Value, float> || std::is_same_v<Value, UnitFloat>;
  }
  return false;
}

// Names of this length or less are formatted on the stack with the rest of
// their piece; a longer one goes through StreamPrintf, which copes with any
// length.
constexpr size_t kPieceTextRoom = 1024;

// What a %s value adds to the piece ("(null)" for a null pointer, as glibc
// writes); nothing for a number.
template <typename Value>
IQE_ALWAYS_INLINE size_t PieceTextLength(const Value &value) {
  if constexpr (std::is_array_v<Value>) {
    return strlen(value);
  } else if constexpr (std::is_pointer_v<Value>) {
    return value == nullptr ? 6 : strlen(value);
  } else {
    return 0;
  }
}

// The float is taken by reference so that its bits are loaded as an integer
// straight from the caller's array, never through the x87 stack.
IQE_ALWAYS_INLINE char *AppendPieceValue(char *at, const float &value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return at + FormatFloatBitsFixed6(bits, at);
}
IQE_ALWAYS_INLINE char *AppendPieceValue(char *at, const UnitFloat &value) {
  uint32_t bits;
  memcpy(&bits, value.value, sizeof bits);
  return at + FormatUnitFloatBitsFixed6(bits, at);
}
IQE_ALWAYS_INLINE char *AppendPieceValue(char *at, int32_t value) {
  return at + FormatInt32Inline(value, at);
}
IQE_ALWAYS_INLINE char *AppendPieceValue(char *at, const char *text) {
  if (text == nullptr) text = "(null)";
  const size_t length = strlen(text);
  memcpy(at, text, length);
  return at + length;
}

template <const char *Format, size_t Segment>
IQE_ALWAYS_INLINE char *AppendPieceLiteral(char *at) {
  constexpr PieceSegment segment = kPieceLayout<Format>.segments[Segment];
  memcpy(at, Format + segment.literalStart, segment.literalLength);
  return at + segment.literalLength;
}

template <const char *Format, size_t Segment>
IQE_ALWAYS_INLINE char *AppendPieceSegments(char *at) {
  static_assert(kPieceLayout<Format>.segments[Segment].conversion == PieceConversion::kEnd,
                "fewer values than the format's conversions");
  return AppendPieceLiteral<Format, Segment>(at);
}

template <const char *Format, size_t Segment, typename First, typename... Rest>
IQE_ALWAYS_INLINE char *AppendPieceSegments(char *at, const First &first, const Rest &...rest) {
  static_assert(
      PieceAccepts<kPieceLayout<Format>.segments[Segment].conversion, std::decay_t<First>>(),
      "a value whose type is not that of its conversion (%s: const char *, %i: int32_t, "
      "%f: float), more values than conversions, or a conversion other than %s, %i, %f");
  at = AppendPieceLiteral<Format, Segment>(at);
  at = AppendPieceValue(at, first);
  return AppendPieceSegments<Format, Segment + 1>(at, rest...);
}

template <const char *Format, size_t TextRoom, typename... Values>
IQE_ALWAYS_INLINE void SendPieceFromStack(HostStream *out, const Values &...values) {
  char buffer[PieceFixedTextMax<Format>() + TextRoom + kFormatSpill + 1];
  char *end = AppendPieceSegments<Format, 0>(buffer, values...);
  *end = '\0';
  pluginApi->WriteText(out->handle, buffer, kWriteTextFlag);
}

// Room for any text of a piece without %s conversions, its NUL and the
// formatters' spill.
template <const char *Format>
constexpr size_t kPieceRoom = PieceFixedTextMax<Format>() + kFormatSpill + 1;

// Lays out the piece WritePiece<Format> would send into `buffer` (of
// kPieceRoom<Format> bytes), NUL included, without sending it.
template <const char *Format, typename... Values>
IQE_ALWAYS_INLINE void FormatPiece(char *buffer, const Values &...values) {
  static_assert(!PieceHasText<Format>(), "a piece with %s has no fixed room");
  char *end = AppendPieceSegments<Format, 0>(buffer, values...);
  *end = '\0';
}

template <const char *Format, typename... Values>
IQE_ALWAYS_INLINE void WritePiece(HostStream *out, const Values &...values) {
#if defined(KESTROVE_REFERENCE_PRINTF)
  if constexpr (sizeof...(values) == 0) {
    StreamPrintf(out, "%s", Format);
  } else {
    StreamPrintf(out, Format, PrintfArgument(values)...);
  }
#else
  if constexpr (PieceConversionCount(Format) == 0) {
    // A piece that is its format goes out from the format itself: text just
    // stored to the stack would be read back by the host's strlen before the
    // stores have reached the cache, a stall for every such piece.
    pluginApi->WriteText(out->handle, Format, kWriteTextFlag);
  } else if constexpr (!PieceHasText<Format>()) {
    SendPieceFromStack<Format, 0>(out, values...);
  } else {
    const size_t textLength = (PieceTextLength(values) + ... + 0);
    if (textLength <= kPieceTextRoom) {
      SendPieceFromStack<Format, kPieceTextRoom>(out, values...);
    } else {
      StreamPrintf(out, Format, PrintfArgument(values)...);
    }
  }
#endif
}
