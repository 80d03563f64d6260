// Where the host's output stream and log go.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace hostsim {

// Receives each WriteText call of an export.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(const char* text, int32_t flag) = 0;
};

// Keeps the whole document in memory.
class MemorySink : public TextSink {
 public:
  void Write(const char* text, int32_t flag) override;
  std::string text;
};

// Keeps every piece as its own string, with the flag it came with.
class RecordingSink : public TextSink {
 public:
  void Write(const char* text, int32_t flag) override;
  std::vector<std::string> pieces;
  std::vector<int32_t> flags;
};

// Writes to a file opened in binary mode, so lines end in a single line feed
// on every platform, in blocks of 64 KB.
class FileSink : public TextSink {
 public:
  explicit FileSink(const std::string& path);
  // Takes over an open stream (one made by fdopen, say) and closes it.
  explicit FileSink(std::FILE* file);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  void Write(const char* text, int32_t flag) override;
  bool IsOpen() const { return file_ != nullptr; }
  // Closes the file; false when any write or the close failed.
  bool Close();
  // The errno of the first write or close that failed, 0 when none did.
  int error() const { return error_; }
  uint64_t bytesWritten() const { return written_; }
  // Time spent handing blocks to the system, in seconds.
  double writingSeconds() const { return writingSeconds_; }
  // Called with the count of bytes handed to the system so far, after each
  // block; a writer that wants them on disk soon can start that here.
  std::function<void(uint64_t)> onBlockWritten;

 private:
  void Flush();
  void WriteOut(const char* bytes, size_t length);
  void NoteFailure();
  std::FILE* file_ = nullptr;
  std::vector<char> block_;
  double writingSeconds_ = 0;
  int error_ = 0;
  uint64_t written_ = 0;
  uint64_t handedOver_ = 0;
};

}  // namespace hostsim
