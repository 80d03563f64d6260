// The text sinks behind HostStream.
#include "hostsim/sinks.h"

#include <cerrno>
#include <cstring>

namespace hostsim {

void MemorySink::Write(const char* piece, int32_t /*flag*/) {
  if (piece != nullptr) text += piece;
}

void RecordingSink::Write(const char* piece, int32_t flag) {
  // A null piece is kept as an empty one, so `pieces` and `flags` stay equally long.
  pieces.emplace_back(piece != nullptr ? piece : "");
  flags.push_back(flag);
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}

FileSink::~FileSink() { Close(); }

void FileSink::Write(const char* piece, int32_t /*flag*/) {
  if (file_ == nullptr || piece == nullptr) return;
  const size_t length = std::strlen(piece);
  if (std::fwrite(piece, 1, length, file_) != length) NoteFailure();
  written_ += length;
}

void FileSink::NoteFailure() {
  // The first failure wins; EIO stands in when errno is 0, so a failure never leaves `error_` at
  // 0.
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

bool FileSink::Close() {
  if (file_ == nullptr) return false;
  if (std::fflush(file_) != 0) NoteFailure();
  if (std::fclose(file_) != 0) NoteFailure();
  // Makes later writes do nothing and a second Close, such as the destructor's, answer false
  // without closing twice.
  file_ = nullptr;
  return error_ == 0;
}

}  // namespace hostsim
