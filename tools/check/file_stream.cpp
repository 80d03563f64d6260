// Feeding the checker a document held in memory, an open stream or a file,
// one line at a time.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/check/document_check.h"

namespace check {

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
  std::vector<char> block(1 << 20);
  std::string partial;  // a line cut by the end of a block
  size_t got;
  while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
    const char* at = block.data();
    const char* end = at + got;
    while (at < end) {
      const char* feed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
      if (feed == nullptr) {
        partial.append(at, end);
        break;
      }
      if (partial.empty()) {
        checker.Line(std::string_view(at, size_t(feed - at)));
      } else {
        partial.append(at, feed);
        checker.Line(partial);
        partial.clear();
      }
      at = feed + 1;
    }
  }
  if (std::ferror(file) != 0) {
    check.readError = std::strerror(errno);
    return check;
  }
  if (!partial.empty()) checker.Line(partial);
  check.readable = true;
  check.result = checker.Finish();
  return check;
}

FileCheck CheckFile(const std::string& path, const CheckOptions& options) {
  FILE* file = std::fopen(path.c_str(), "rb");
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
