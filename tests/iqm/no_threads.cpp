// Preloaded into a tool by the tests: the system refuses every new thread,
// as pthread_create does with EAGAIN when a process has used up its
// threads.
#include <pthread.h>

#include <cerrno>

extern "C" int pthread_create(pthread_t* /*thread*/, const pthread_attr_t* /*attributes*/,
                              void* (* /*start*/)(void*), void* /*argument*/) {
  return EAGAIN;
}
