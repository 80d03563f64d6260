// Preloaded into iqe-export by the tests: a file system that loses bytes
// without saying so.  Every large fwrite (the document's 64 KB blocks, never
// the tool's messages) writes one byte less than it is given and answers
// that it wrote them all.
#include <dlfcn.h>

#include <cstdio>

extern "C" size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  using Fwrite = size_t (*)(const void*, size_t, size_t, FILE*);
  static const Fwrite next = reinterpret_cast<Fwrite>(dlsym(RTLD_NEXT, "fwrite"));
  const size_t bytes = size * count;
  if (size != 1 || bytes < 4096) return next(data, size, count, stream);
  next(data, 1, bytes - 1, stream);
  return count;
}
