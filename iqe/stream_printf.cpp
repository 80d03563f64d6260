#include "iqe/stream_printf.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "iqe/host_tables.h"
#include "iqe/number_format.h"

namespace {

constexpr size_t kPieceBufferSize = 16384;

// What the own formatter answers for a format it leaves to the C library.
constexpr size_t kNotOwnFormat = SIZE_MAX;

void SendPiece(HostStream *out, const char *text) {
  pluginApi->WriteText(out->handle, text, kWriteTextFlag);
}

size_t FormatWithCLibrary(char *buffer, size_t capacity, const char *format, va_list args) {
  int length = vsnprintf(buffer, capacity, format, args);
  return length < 0 ? 0 : static_cast<size_t>(length);
}

// The part of a piece that lands in the buffer: the bytes at positions
// first .. first + room - 1 of the whole text.  A piece that fits has first 0;
// one sent in parts is formatted once per part, each time keeping the next
// stretch.
struct PieceWindow {
  char *buffer;
  size_t first;
  size_t room;
};

#if defined(KESTROVE_REFERENCE_PRINTF)

// The C library formats every piece: the yardstick the benchmark measures
// the plug-in's own formatting against.
size_t FormatOwnConversions(const PieceWindow &, const char *, va_list) { return kNotOwnFormat; }

#else

// Each step answers the length of the text so far, counting past the window,
// so the caller learns the full length in the same pass, as with vsnprintf.

size_t AppendByte(const PieceWindow &window, size_t length, char byte) {
  const size_t at = length - window.first;  // wraps to a huge value before the window
  if (at < window.room) window.buffer[at] = byte;
  return length + 1;
}

size_t AppendBytes(const PieceWindow &window, size_t length, const char *text, size_t count) {
  const size_t skipped = length < window.first ? window.first - length : 0;
  if (skipped < count) {
    const size_t at = length + skipped - window.first;
    if (at < window.room) {
      const size_t room = window.room - at;
      const size_t copied = count - skipped < room ? count - skipped : room;
      memcpy(window.buffer + at, text + skipped, copied);
    }
  }
  return length + count;
}

size_t AppendText(const PieceWindow &window, size_t length, const char *text) {
  if (text == nullptr) text = "(null)";
  return AppendBytes(window, length, text, strlen(text));
}

size_t AppendInt(const PieceWindow &window, size_t length, int value) {
  char scratch[kInt32TextMax + kFormatSpill];
  return AppendBytes(window, length, scratch, FormatInt32(value, scratch));
}

size_t AppendFixed6(const PieceWindow &window, size_t length, double value) {
  char scratch[kFixed6TextMax + kFormatSpill];
  return AppendBytes(window, length, scratch, FormatFixed6(value, scratch));
}

// Formats %s, %i, %f and %% with no flags, width or precision, the
// conversions the writers use; any other conversion gives up, so that the
// whole piece goes to the C library instead.
size_t FormatOwnConversions(const PieceWindow &window, const char *format, va_list args) {
  size_t length = 0;
  for (const char *p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      length = AppendByte(window, length, *p);
      continue;
    }
    switch (*++p) {
      case 's':
        length = AppendText(window, length, va_arg(args, const char *));
        break;
      case 'i':
        length = AppendInt(window, length, va_arg(args, int));
        break;
      case 'f':
        length = AppendFixed6(window, length, va_arg(args, double));
        break;
      case '%':
        length = AppendByte(window, length, '%');
        break;
      default:
        return kNotOwnFormat;
    }
  }
  return length;
}

#endif

void EndWindow(const PieceWindow &window, size_t length) {
  const size_t kept = length - window.first;
  window.buffer[kept < window.room ? kept : window.room] = '\0';
}

size_t FormatPiece(const PieceWindow &window, bool own, const char *format, va_list args) {
  if (!own) return FormatWithCLibrary(window.buffer, window.room + 1, format, args);
  const size_t length = FormatOwnConversions(window, format, args);
  EndWindow(window, length);
  return length;
}

}  // namespace

// The argument list is started afresh for each pass over it, which is
// cheaper than copying it up front for the rare second pass.
bool StreamPrintf(HostStream *out, const char *format, ...) {
  char buffer[kPieceBufferSize];
  const PieceWindow whole = {buffer, 0, sizeof buffer - 1};
  va_list args;
  va_start(args, format);
  size_t length = FormatOwnConversions(whole, format, args);
  va_end(args);
  const bool own = length != kNotOwnFormat;
  if (own) {
    EndWindow(whole, length);
  } else {
    va_start(args, format);
    length = FormatWithCLibrary(buffer, sizeof buffer, format, args);
    va_end(args);
  }
  if (length < sizeof buffer) {
    SendPiece(out, buffer);
    return true;
  }

  // The rare piece longer than the stack buffer (a name of many kilobytes).
  if (char *block = static_cast<char *>(malloc(length + 1))) {
    va_start(args, format);
    FormatPiece({block, 0, length}, own, format, args);
    va_end(args);
    SendPiece(out, block);
    free(block);
    return true;
  }
  if (!own) return false;
  for (size_t first = 0; first < length; first += whole.room) {
    va_start(args, format);
    FormatPiece({buffer, first, whole.room}, own, format, args);
    va_end(args);
    SendPiece(out, buffer);
  }
  return true;
}

void SendComposedPiece(HostStream *out, size_t length, PieceComposer compose, const void *source) {
  char buffer[kPieceBufferSize];
  const size_t room = sizeof buffer - 1;
  char *block = length <= room ? buffer : static_cast<char *>(malloc(length + 1));
  if (block != nullptr) {
    compose(source, block, 0, length);
    block[length] = '\0';
    SendPiece(out, block);
    if (block != buffer) free(block);
    return;
  }
  for (size_t first = 0; first < length; first += room) {
    const size_t count = length - first < room ? length - first : room;
    compose(source, buffer, first, count);
    buffer[count] = '\0';
    SendPiece(out, buffer);
  }
}
