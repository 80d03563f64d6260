// Preloaded into iqe-export by the tests: writes each step that makes a
// document durable (starting the write-back, syncing a file or a folder,
// the rename) as one line to the file KESTROVE_SYNC_LOG names, then takes it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Note(const char* step) {
  const char* log = std::getenv("KESTROVE_SYNC_LOG");
  if (log == nullptr) return;
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const ssize_t written = write(fd, step, std::strlen(step));
  (void)written;
  close(fd);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
  struct stat info;
  Note(fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) ? "fsync folder\n" : "fsync file\n");
  return Next<int (*)(int)>("fsync")(fd);
}

int sync_file_range(int fd, off64_t offset, off64_t length, unsigned int flags) {
  Note(flags == SYNC_FILE_RANGE_WRITE ? "sync_file_range write\n" : "sync_file_range other\n");
  return Next<int (*)(int, off64_t, off64_t, unsigned int)>("sync_file_range")(fd, offset, length,
                                                                               flags);
}

int rename(const char* from, const char* to) {
  Note("rename\n");
  return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

}  // extern "C"
