// The copy the identity strings go into the host's record with.
#pragma once

#include <stddef.h>

// Copies at most size - 1 bytes of `text` into `field` and always ends them
// with a NUL inside the field; writes nothing past what it copies and the
// NUL, and nothing at all into a field of no size.
inline void CopyBounded(char *field, size_t size, const char *text) {
  if (size == 0) return;
  size_t length = 0;
  while (length + 1 < size && text[length] != '\0') {
    field[length] = text[length];
    ++length;
  }
  field[length] = '\0';
}
