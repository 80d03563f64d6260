// One formatted piece of the document, handed to the host's stream.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "host/host_api.h"

// The flag every piece goes to WriteText with.
constexpr int32_t kWriteTextFlag = 1;

// Formats by the printf rules (%s, %i and %f are formatted here, the same in
// every locale; anything else goes to vsnprintf) into a 16,384-byte stack
// buffer and calls WriteText once with it.  A piece too long for the buffer is
// formatted into a temporary heap block instead, so it still goes out whole in
// one call.  When that block cannot be had, a piece of %s, %i and %f goes out
// in consecutive parts from the stack buffer, the same bytes in several calls.
// Answers false only when a piece could not be sent at all: one longer than
// the buffer, of a conversion left to vsnprintf, while malloc answers null.
bool StreamPrintf(HostStream *out, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Writes bytes first .. first + count - 1 of a piece that the caller lays out
// itself into `window`; `source` is the caller's description of the piece.
typedef void (*PieceComposer)(const void *source, char *window, size_t first, size_t count);

// Sends a piece of `length` bytes, none of them NUL, that `compose` lays out,
// the way StreamPrintf sends a formatted one: in one WriteText call from a
// 16,384-byte stack buffer, or from a temporary heap block when it is longer,
// and in consecutive parts of the buffer's size only when malloc answers
// null.  For a piece whose values are rewritten on the way out.
void SendComposedPiece(HostStream *out, size_t length, PieceComposer compose, const void *source);
