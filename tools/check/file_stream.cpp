// Feeding the checker a document held in memory, an open stream or a file,
// one line at a time.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/check/document_check.h"
#include "tools/common/native_path.h"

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

FileCheck CheckStream(std::FILE* file, const CheckOptions& options) {
  FileCheck check;
  DocumentChecker checker(options);
  std::vector<char> block(kBlockBytes);
  CutLine cut;
  size_t got;
  while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
    const char* at = block.data();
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

FileCheck CheckFile(const std::string& path, const CheckOptions& options) {
  FILE* file = common::OpenStream(path, "rb");
  if (file == nullptr) {
    FileCheck check;
    check.readError = std::strerror(errno);
    return check;
  }
  FileCheck check = CheckStream(file, options);
  std::fclose(file);
  return check;
}

}  // namespace check
