// Writing a document so that no other file can come to harm: it goes to a
// temporary file nobody else can have named, beside the target, and takes
// the target's place whole, or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace common {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an uncommitted file is discarded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks the target and opens the temporary file.  A target that exists
  // and is not a regular file is refused; a symbolic link is followed to the
  // file it names, which is the one replaced.  False with "cannot write
  // TARGET: reason" in `error`.  "-" is standard output, written directly.
  bool Open(const std::string& target, std::string& error);
  // "standard output" for "-", else the target as given.
  const std::string& shownName() const { return shown_; }
  // Where the document goes: a descriptor open for writing, and for reading
  // back what was written (except for standard output).
  int descriptor() const { return fd_; }
  // Whether the target is "-": nothing is put in place, and the stream may
  // hold what came before the document (a shell's >> appends to a file).
  bool writesStandardOutput() const { return standardOutput_; }
  // Writes all of `data`; false with "cannot write TARGET: reason".
  bool Write(const void* data, size_t size, std::string& error);
  // Puts the file in place of the target, with an existing target's mode.
  // False with "cannot write TARGET: reason", the target as it was; or,
  // where only the folder's sync after the rename failed, with "wrote
  // TARGET, but ..." and inPlace() true.
  bool Commit(std::string& error);
  // Whether the file has taken the target's place.
  bool inPlace() const { return inPlace_; }
  // The exit code of a failed Open, Write or Commit: kExitNotDurable once
  // the file is in place, else kExitUnwritable.
  int FailureExitCode() const;

  // Names the temporary file from the start instead of leaving it unnamed
  // until it is put in place; what systems without unnamed files do.
  bool forceNamedTemporary = false;

 private:
  bool OpenUnnamed();
  bool OpenNamed();
  bool OpenFolder(std::string& error);
  bool GiveName(std::string& error);
  void Discard();

  std::string target_;  // after following symbolic links
  std::string shown_;   // as the user gave it, for messages
  std::string named_;   // the temporary file's name while it has one
  std::string folder_;  // the target's, synced after the rename
  int fd_ = -1;
  int folderFd_ = -1;
  bool standardOutput_ = false;
  bool inPlace_ = false;
  bool keepMode_ = false;
  unsigned mode_ = 0;
  long owner_ = -1;
  long group_ = -1;
};

// Starts the disk's write-back of a file as it is written, a step of a few
// MB at a time (sync_file_range on Linux; nothing elsewhere, or where the
// descriptor is no file), so that the fsync before the rename finds little
// left to wait for.
class WriteBack {
 public:
  explicit WriteBack(int fd) : fd_(fd) {}
  // `end` bytes of the file have been handed to the system.
  void WrittenUpTo(uint64_t end);

 private:
  int fd_;
  uint64_t started_ = 0;  // write-back has been started below this offset
};

}  // namespace common
