#include "iqe/stream_printf.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "iqe/number_format.h"
#include "plugin/state.h"

namespace {

constexpr size_t kPieceBufferSize = 16384;
constexpr int32_t kWriteTextFlag = 1;

void SendPiece(HostStream *out, const char *text) {
  pluginApi->WriteText(out->handle, text, kWriteTextFlag);
}

#if defined(KESTROVE_REFERENCE_PRINTF)

// The C library formats every piece: the yardstick the benchmark measures
// the plug-in's own formatting against.
size_t FormatPiece(char *buffer, size_t capacity, const char *format, va_list args) {
  int length = vsnprintf(buffer, capacity, format, args);
  return length < 0 ? 0 : static_cast<size_t>(length);
}

#else

// Appends to a bounded buffer and counts what did not fit, so the caller can
// learn the full length in the same pass, as with vsnprintf.
struct PieceWriter {
  char *buffer;
  size_t capacity;  // includes room for the NUL
  size_t length;

  size_t Room() const { return length < capacity ? capacity - 1 - length : 0; }

  void Append(const char *text, size_t count) {
    size_t room = Room();
    memcpy(buffer + length, text, count < room ? count : room);
    length += count;
  }
  void AppendChar(char c) {
    if (Room() > 0) buffer[length] = c;
    ++length;
  }
  void Terminate() { buffer[length < capacity ? length : capacity - 1] = '\0'; }
};

// Only the three conversions the writers use, with no flags, width or
// precision, are formatted here.
bool IsOwnConversion(char c) { return c == 's' || c == 'i' || c == 'f' || c == '%'; }

bool HasOnlyOwnConversions(const char *format) {
  for (const char *p = strchr(format, '%'); p != nullptr; p = strchr(p + 2, '%')) {
    if (!IsOwnConversion(p[1])) return false;
  }
  return true;
}

template <size_t N, typename Formatter, typename Value>
void AppendNumber(PieceWriter &writer, Formatter formatter, Value value) {
  if (writer.Room() >= N) {
    writer.length += formatter(value, writer.buffer + writer.length);
    return;
  }
  char scratch[N];
  writer.Append(scratch, formatter(value, scratch));
}

void AppendText(PieceWriter &writer, const char *text) {
  if (text == nullptr) text = "(null)";
  writer.Append(text, strlen(text));
}

size_t FormatOwnConversions(char *buffer, size_t capacity, const char *format, va_list args) {
  PieceWriter writer{buffer, capacity, 0};
  for (const char *p = format; *p != '\0'; ++p) {
    const char *percent = strchr(p, '%');
    if (percent == nullptr) {
      writer.Append(p, strlen(p));
      break;
    }
    writer.Append(p, static_cast<size_t>(percent - p));
    p = percent + 1;
    switch (*p) {
      case 's':
        AppendText(writer, va_arg(args, const char *));
        break;
      case 'i':
        AppendNumber<kInt32TextMax>(writer, FormatInt32, va_arg(args, int));
        break;
      case 'f':
        AppendNumber<kFixed6TextMax>(writer, FormatFixed6, va_arg(args, double));
        break;
      default:
        writer.AppendChar('%');
        break;
    }
  }
  writer.Terminate();
  return writer.length;
}

size_t FormatPiece(char *buffer, size_t capacity, const char *format, va_list args) {
  if (HasOnlyOwnConversions(format)) return FormatOwnConversions(buffer, capacity, format, args);
  int length = vsnprintf(buffer, capacity, format, args);
  return length < 0 ? 0 : static_cast<size_t>(length);
}

#endif

// The rare piece longer than the stack buffer (a name of many kilobytes).
void SendLongPiece(HostStream *out, size_t length, const char *format, va_list args) {
  char *block = static_cast<char *>(malloc(length + 1));
  if (block == nullptr) return;
  FormatPiece(block, length + 1, format, args);
  SendPiece(out, block);
  free(block);
}

}  // namespace

void StreamPrintf(HostStream *out, const char *format, ...) {
  char buffer[kPieceBufferSize];
  va_list args;
  va_start(args, format);
  va_list retry;
  va_copy(retry, args);
  size_t length = FormatPiece(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < sizeof buffer) {
    SendPiece(out, buffer);
  } else {
    SendLongPiece(out, length, format, retry);
  }
  va_end(retry);
}
