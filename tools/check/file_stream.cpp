// Feeding the checker a document held in memory, an open stream or a file,
// one line at a time.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tools/check/document_check.h"

namespace check {

namespace {

constexpr size_t kBlockBytes = size_t(1) << 20;

// The line cut by the end of a block, of which no more is held than the
// checker reads: one byte more, for a carriage return before the line feed.
class CutLine {
 public:
  bool empty() const { return length_ == 0; }

  void Append(const char* from, const char* to) {
    const size_t size = size_t(to - from);
    if (size == 0) return;
    if (start_.capacity() == 0) start_.reserve(kKept);
    start_.append(from, std::min(size, kKept - start_.size()));
    length_ += size;
    last_ = to[-1];
  }

  void GiveTo(DocumentChecker& checker) {
    if (length_ == start_.size()) {
      checker.Line(start_);
    } else {
      checker.LongLine(start_, length_ - (last_ == '\r' ? 1 : 0));
    }
    start_.clear();
    length_ = 0;
  }

 private:
  static constexpr size_t kKept = kLongestLineChecked + 1;
  std::string start_;
  uint64_t length_ = 0;
  char last_ = 0;
};

}  // namespace

CheckResult CheckText(std::string_view text, const CheckOptions& options) {
  DocumentChecker checker(options);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    checker.Line(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return checker.Finish();
}

namespace {

// Reads `file` through a block of `blockBytes`, left unfilled: a small
// document costs no more than its own size.
FileCheck CheckThroughBlock(std::FILE* file, const CheckOptions& options, size_t blockBytes) {
  FileCheck check;
  DocumentChecker checker(options);
  const std::unique_ptr<char[]> block(new char[blockBytes]);
  CutLine cut;
  size_t got;
  while ((got = std::fread(block.get(), 1, blockBytes, file)) > 0) {
    const char* at = block.get();
    const char* end = at + got;
    while (at < end) {
      const char* feed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
      if (feed == nullptr) {
        cut.Append(at, end);
        break;
      }
      if (cut.empty()) {
        checker.Line(std::string_view(at, size_t(feed - at)));
      } else {
        cut.Append(at, feed);
        cut.GiveTo(checker);
      }
      at = feed + 1;
    }
  }
  if (std::ferror(file) != 0) {
    check.readError = std::strerror(errno);
    return check;
  }
  if (!cut.empty()) cut.GiveTo(checker);
  check.readable = true;
  check.result = checker.Finish();
  return check;
}

}  // namespace

FileCheck CheckStream(std::FILE* file, const CheckOptions& options) {
  return CheckThroughBlock(file, options, kBlockBytes);
}

FileCheck CheckFile(const std::string& path, const CheckOptions& options) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    FileCheck check;
    check.readError = std::strerror(errno);
    return check;
  }
  // A file's own size, and one byte to see its end, where it is smaller
  // than a block; a file that grows meanwhile is still read whole.
  std::error_code failed;
  const std::uintmax_t size = std::filesystem::file_size(path, failed);
  const size_t blockBytes =
      failed || size >= kBlockBytes ? kBlockBytes : std::max<size_t>(size_t(size) + 1, 4096);
  FileCheck check = CheckThroughBlock(file, options, blockBytes);
  std::fclose(file);
  return check;
}

}  // namespace check
