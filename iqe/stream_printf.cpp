#include "iqe/stream_printf.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "iqe/number_format.h"
#include "plugin/state.h"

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

// Bounded output that keeps counting past its end, so the caller learns the
// full length in the same pass, as with vsnprintf.
struct PieceWriter {
  char *buffer;
  size_t limit;  // the capacity less the byte kept for the NUL
  size_t length;
};

size_t RoomOf(const PieceWriter &writer) {
  return writer.length < writer.limit ? writer.limit - writer.length : 0;
}

void AppendChar(PieceWriter &writer, char c) {
  if (writer.length < writer.limit) writer.buffer[writer.length] = c;
  ++writer.length;
}

void AppendBytes(PieceWriter &writer, const char *text, size_t count) {
  const size_t room = RoomOf(writer);
  memcpy(writer.buffer + writer.length, text, count < room ? count : room);
  writer.length += count;
}

void AppendText(PieceWriter &writer, const char *text) {
  if (text == nullptr) text = "(null)";
  AppendBytes(writer, text, strlen(text));
}

// Near the end of the buffer a number takes the detour through a scratch
// copy; kept apart so that the ordinary path carries no 317-byte frame.
template <size_t N, typename Formatter, typename Value>
__attribute__((noinline)) void AppendNumberNearEnd(PieceWriter &writer, Formatter formatter,
                                                   Value value) {
  char scratch[N];
  AppendBytes(writer, scratch, formatter(value, scratch));
}

// Numbers go straight into the buffer while it has room for the longest text.
template <size_t N, typename Formatter, typename Value>
inline void AppendNumber(PieceWriter &writer, Formatter formatter, Value value) {
  if (RoomOf(writer) >= N) {
    writer.length += formatter(value, writer.buffer + writer.length);
  } else {
    AppendNumberNearEnd<N>(writer, formatter, value);
  }
}

// Formats %s, %i, %f and %% with no flags, width or precision: all the
// writers use.  One pass over the format, since the pieces are short and
// there are millions of them; any other conversion gives up, so that the
// whole piece goes to the C library instead.
size_t FormatOwnConversions(char *buffer, size_t capacity, const char *format, va_list args) {
  PieceWriter writer{buffer, capacity - 1, 0};
  for (const char *p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      AppendChar(writer, *p);
      continue;
    }
    switch (*++p) {
      case 's':
        AppendText(writer, va_arg(args, const char *));
        break;
      case 'i':
        AppendNumber<kInt32TextMax>(writer, FormatInt32, va_arg(args, int));
        break;
      case 'f':
        AppendNumber<kFixed6TextMax>(writer, FormatFixed6, va_arg(args, double));
        break;
      case '%':
        AppendChar(writer, '%');
        break;
      default:
        return kNotOwnFormat;
    }
  }
  buffer[writer.length < capacity ? writer.length : capacity - 1] = '\0';
  return writer.length;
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
