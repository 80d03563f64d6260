// Preloaded into a tool by the tests: the sync of a folder fails with EIO,
// as on a disk that fails after the rename; every other sync is the
// system's.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

extern "C" int fsync(int fd) {
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EIO;
    return -1;
  }
  using Fsync = int (*)(int);
  return reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"))(fd);
}
