// Feeding the checker a document held in memory, an open stream or a file,
// one line at a time.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/check/document_check.h"
#include "tools/check/document_feed.h"

namespace check {

namespace {

constexpr size_t kBlockBytes = size_t(1) << 20;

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
  DocumentFeed feed(options);
  std::vector<char> block(kBlockBytes);
  size_t got;
  while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) feed.Feed(block.data(), got);
  if (std::ferror(file) != 0) {
    check.readError = std::strerror(errno);
    return check;
  }
  check.readable = true;
  check.result = feed.Finish();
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
