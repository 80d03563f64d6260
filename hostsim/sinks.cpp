// The text sinks behind HostStream.
#include "hostsim/sinks.h"

#include <cstring>

namespace hostsim {

void MemorySink::Write(const char* piece, int32_t /*flag*/) {
  if (piece != nullptr) text += piece;
}

void RecordingSink::Write(const char* piece, int32_t flag) {
  pieces.emplace_back(piece != nullptr ? piece : "");
  flags.push_back(flag);
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}

FileSink::~FileSink() { Close(); }

void FileSink::Write(const char* piece, int32_t /*flag*/) {
  if (file_ == nullptr || piece == nullptr) return;
  const size_t length = std::strlen(piece);
  if (std::fwrite(piece, 1, length, file_) != length) failed_ = true;
}

bool FileSink::Close() {
  if (file_ == nullptr) return false;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return closed && !failed_;
}

}  // namespace hostsim
