// Reads an IQE document line by line, as the format's readers read it, and
// checks it on the way.  Only the current line is held; with
// `keepGeometry` the vertices, triangles and poses are kept for drawing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/iqe_document/document.h"
#include "tools/iqe_document/findings.h"

namespace iqe_document {

// The longest line the checker reads, in bytes.  A longer one is reported by
// its length and skipped, so that a file of one huge line costs no more
// memory than this.
constexpr size_t kLongestLineChecked = size_t(1) << 20;

// The most bytes of a line that a message quotes.
constexpr size_t kQuotedBytes = 60;

// Takes each frame's poses as the reader completes it, in place of
// Document::framePoses, so that a caller which needs each frame once (the
// IQM writer) never holds them all.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // `relative` holds one pose per joint listed so far, the base pose (or
  // the identity) where the frame has none; `basePoses` likewise.
  virtual void Frame(const std::vector<Joint>& joints, const std::vector<Affine>& basePoses,
                     const std::vector<Affine>& relative) = 0;
};

struct CheckOptions {
  bool keepGeometry = false;
  // With keepGeometry: the frames go here, and framePoses stays empty.
  FrameSink* frameSink = nullptr;
};

struct CheckResult {
  Document document;
  Findings findings;  // sorted by line
};

class DocumentChecker {
 public:
  explicit DocumentChecker(const CheckOptions& options);
  ~DocumentChecker();
  DocumentChecker(const DocumentChecker&) = delete;
  DocumentChecker& operator=(const DocumentChecker&) = delete;

  // The next line, without its line feed.
  void Line(std::string_view line);
  // The next line when it is longer than kLongestLineChecked: its first
  // bytes and its length, without the line feed and a carriage return
  // before it.
  void LongLine(std::string_view start, uint64_t length);
  CheckResult Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

CheckResult CheckText(std::string_view text, const CheckOptions& options = {});

struct FileCheck {
  bool readable = false;
  std::string readError;  // why not, as the C library says it
  CheckResult result;
};

// Streams the file through the checker in blocks, holding at most
// kLongestLineChecked bytes of a line.
FileCheck CheckFile(const std::string& path, const CheckOptions& options = {});
// The same from an open stream, read from where it stands to its end.
FileCheck CheckStream(std::FILE* file, const CheckOptions& options = {});

}  // namespace iqe_document
