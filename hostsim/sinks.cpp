// The text sinks behind HostStream.
#include "hostsim/sinks.h"

#include <cerrno>
#include <chrono>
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

namespace {
// Large enough that the document goes out in a few hundred write(2) calls
// rather than thousands, small enough to stay in the cache.
constexpr size_t kFileBlockSize = 64 * 1024;
}  // namespace

FileSink::FileSink(const std::string& path) : FileSink(std::fopen(path.c_str(), "wb")) {}

FileSink::FileSink(std::FILE* file) : file_(file) {
  // The sink gathers whole blocks itself; the stream's own small buffer
  // would only cut them up again.
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
  block_.reserve(kFileBlockSize);
}

FileSink::~FileSink() { Close(); }

void FileSink::Write(const char* piece, int32_t /*flag*/) {
  if (file_ == nullptr || piece == nullptr) return;
  const size_t length = std::strlen(piece);
  written_ += length;
  if (block_.size() + length > kFileBlockSize) Flush();
  if (length >= kFileBlockSize) return WriteOut(piece, length);
  block_.insert(block_.end(), piece, piece + length);
}

void FileSink::Flush() {
  WriteOut(block_.data(), block_.size());
  block_.clear();
}

void FileSink::WriteOut(const char* bytes, size_t length) {
  if (length == 0 || error_ != 0) return;
  const auto start = std::chrono::steady_clock::now();
  if (std::fwrite(bytes, 1, length, file_) != length) {
    NoteFailure();
  } else {
    handedOver_ += length;
    if (onBlockWritten) onBlockWritten(handedOver_);
  }
  writingSeconds_ +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void FileSink::NoteFailure() {
  // The first failure wins; EIO stands in when errno is 0, so a failure never leaves `error_` at
  // 0.
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

bool FileSink::Close() {
  if (file_ == nullptr) return false;
  Flush();
  if (std::fclose(file_) != 0) NoteFailure();
  file_ = nullptr;
  return error_ == 0;
}

}  // namespace hostsim
