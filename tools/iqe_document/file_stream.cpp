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

#include "tools/common/native_path.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqe_document/document_feed.h"

namespace iqe_document {

namespace {

constexpr size_t kBlockBytes = size_t(1) << 20;

// Reads `file` through a block of `blockBytes`, left unfilled: a small
// document costs no more than its own size.
FileCheck CheckThroughBlock(std::FILE* file, const CheckOptions& options, size_t blockBytes) {
  FileCheck check;
  DocumentFeed feed(options);
  const std::unique_ptr<char[]> block(new char[blockBytes]);
  size_t got;
  while ((got = std::fread(block.get(), 1, blockBytes, file)) > 0) feed.Feed(block.get(), got);
  if (std::ferror(file) != 0) {
    check.readError = std::strerror(errno);
    return check;
  }
  check.readable = true;
  check.result = feed.Finish();
  return check;
}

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
  return CheckThroughBlock(file, options, kBlockBytes);
}

FileCheck CheckFile(const std::string& path, const CheckOptions& options) {
  FILE* file = common::OpenStream(path, "rb");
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

}  // namespace iqe_document
