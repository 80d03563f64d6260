// Hands the checker an IQE document in pieces of any size as they arrive
// (a file's blocks, a writer's stream), cutting them into lines; a line cut
// by the end of a piece waits for the rest, of which no more is held than
// the checker reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/iqe_document/document_check.h"

namespace iqe_document {

class DocumentFeed {
 public:
  explicit DocumentFeed(const CheckOptions& options = {});

  // The next `size` bytes of the document.
  void Feed(const char* text, size_t size);
  // Every byte fed so far.
  uint64_t bytesFed() const { return fed_; }
  // The document ends here: a last line without its line feed is read too.
  CheckResult Finish();

 private:
  void Append(const char* from, const char* to);
  void GiveCutLine();

  DocumentChecker checker_;
  uint64_t fed_ = 0;
  // The line cut by the end of the last piece: its first bytes (one more
  // than the checker reads, for a carriage return before the line feed),
  // its length and its last byte.
  std::string cutStart_;
  uint64_t cutLength_ = 0;
  char cutLast_ = 0;
};

}  // namespace iqe_document
