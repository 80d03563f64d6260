// One formatted piece of the document, handed to the host's stream.
#pragma once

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
