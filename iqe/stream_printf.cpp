#include "iqe/stream_printf.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "iqe/number_format.h"
#include "iqe/state.h"

namespace {

constexpr size_t kPieceBufferSize = 16384;
constexpr int32_t kWriteTextFlag = 1;

// What the own formatter answers for a format it leaves to the C library.
constexpr size_t kNotOwnFormat = SIZE_MAX;

void SendPiece(HostStream *out, const char *text) {
  pluginApi->WriteText(out->handle, text, kWriteTextFlag);
}

size_t FormatWithCLibrary(char *buffer, size_t capacity, const char *format, va_list args) {
  int length = vsnprintf(buffer, capacity, format, args);
  return length < 0 ? 0 : static_cast<size_t>(length);
}

#if defined(KESTROVE_REFERENCE_PRINTF)

// The C library formats every piece: the yardstick the benchmark measures
// the plug-in's own formatting against.
size_t FormatOwnConversions(char *, size_t, const char *, va_list) { return kNotOwnFormat; }

#else

// Output is bounded by `limit` (the capacity less the byte kept for the NUL)
// but keeps counting past it, so the caller learns the full length in the
// same pass, as with vsnprintf.  The length travels by value, so that the
// compiler keeps it in a register through the loop.

size_t RoomOf(size_t limit, size_t length) { return length < limit ? limit - length : 0; }

size_t AppendBytes(char *buffer, size_t limit, size_t length, const char *text, size_t count) {
  const size_t room = RoomOf(limit, length);
  memcpy(buffer + length, text, count < room ? count : room);
  return length + count;
}

size_t AppendText(char *buffer, size_t limit, size_t length, const char *text) {
  if (text == nullptr) text = "(null)";
  return AppendBytes(buffer, limit, length, text, strlen(text));
}

// Near the end of the buffer a number takes the detour through a scratch
// copy; kept apart so that the ordinary path carries no 317-byte frame.
template <size_t N, typename Formatter, typename Value>
__attribute__((noinline)) size_t AppendNumberNearEnd(char *buffer, size_t limit, size_t length,
                                                     Formatter formatter, Value value) {
  char scratch[N];
  return AppendBytes(buffer, limit, length, scratch, formatter(value, scratch));
}

// Numbers go straight into the buffer while it has room for the longest text.
template <size_t N, typename Formatter, typename Value>
inline size_t AppendNumber(char *buffer, size_t limit, size_t length, Formatter formatter,
                           Value value) {
  if (RoomOf(limit, length) >= N) return length + formatter(value, buffer + length);
  return AppendNumberNearEnd<N>(buffer, limit, length, formatter, value);
}

// Formats %s, %i, %f and %% with no flags, width or precision: all the
// writers use.  One pass over the format, since the pieces are short and
// there are millions of them; any other conversion gives up, so that the
// whole piece goes to the C library instead.
size_t FormatOwnConversions(char *buffer, size_t capacity, const char *format, va_list args) {
  const size_t limit = capacity - 1;
  size_t length = 0;
  for (const char *p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      if (length < limit) buffer[length] = *p;
      ++length;
      continue;
    }
    switch (*++p) {
      case 's':
        length = AppendText(buffer, limit, length, va_arg(args, const char *));
        break;
      case 'i':
        length = AppendNumber<kInt32TextMax>(buffer, limit, length, FormatInt32, va_arg(args, int));
        break;
      case 'f':
        length =
            AppendNumber<kFixed6TextMax>(buffer, limit, length, FormatFixed6, va_arg(args, double));
        break;
      case '%':
        if (length < limit) buffer[length] = '%';
        ++length;
        break;
      default:
        return kNotOwnFormat;
    }
  }
  buffer[length < capacity ? length : capacity - 1] = '\0';
  return length;
}

#endif

size_t FormatPiece(char *buffer, size_t capacity, bool own, const char *format, va_list args) {
  return own ? FormatOwnConversions(buffer, capacity, format, args)
             : FormatWithCLibrary(buffer, capacity, format, args);
}

// The rare piece longer than the stack buffer (a name of many kilobytes).
void SendLongPiece(HostStream *out, size_t length, bool own, const char *format, va_list args) {
  char *block = static_cast<char *>(malloc(length + 1));
  if (block == nullptr) return;
  FormatPiece(block, length + 1, own, format, args);
  SendPiece(out, block);
  free(block);
}

}  // namespace

// The argument list is started afresh for each pass over it, which is
// cheaper than copying it up front for the rare second pass.
void StreamPrintf(HostStream *out, const char *format, ...) {
  char buffer[kPieceBufferSize];
  va_list args;
  va_start(args, format);
  size_t length = FormatOwnConversions(buffer, sizeof buffer, format, args);
  va_end(args);
  const bool own = length != kNotOwnFormat;
  if (!own) {
    va_start(args, format);
    length = FormatWithCLibrary(buffer, sizeof buffer, format, args);
    va_end(args);
  }
  if (length < sizeof buffer) {
    SendPiece(out, buffer);
    return;
  }
  va_start(args, format);
  SendLongPiece(out, length, own, format, args);
  va_end(args);
}
