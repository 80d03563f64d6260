// One formatted piece of the document, handed to the host's stream.
#pragma once

#include "host/host_api.h"

// Formats by the printf rules (%s, %i and %f are formatted here, the same in
// every locale; anything else goes to vsnprintf) into a 16,384-byte stack
// buffer and calls WriteText once with it.  A piece too long for the buffer is
// formatted into a temporary heap block instead, so it still goes out whole in
// one call.
void StreamPrintf(HostStream *out, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
