/*
 * Splits the arriving pieces at line feeds. A line that lies whole within one piece goes to the
 * checker straight from the caller's bytes; only one cut by a piece's end is gathered in
 * cutStart_, until a later line feed or Finish hands it over.
 */
#include "tools/iqe_document/document_feed.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace iqe_document {

namespace {
constexpr size_t kCutLineKept = kLongestLineChecked + 1;
}  // namespace

DocumentFeed::DocumentFeed(const CheckOptions& options) : checker_(options) {}

void DocumentFeed::Feed(const char* text, size_t size) {
  fed_ += size;
  const char* at = text;
  const char* end = text + size;
  while (at < end) {
    const char* feed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
    if (feed == nullptr) {
      Append(at, end);
      return;
    }
    if (cutLength_ == 0) {
      checker_.Line(std::string_view(at, size_t(feed - at)));
    } else {
      Append(at, feed);
      GiveCutLine();
    }
    at = feed + 1;
  }
}

CheckResult DocumentFeed::Finish() {
  if (cutLength_ != 0) GiveCutLine();
  return checker_.Finish();
}

void DocumentFeed::Append(const char* from, const char* to) {
  const size_t size = size_t(to - from);
  if (size == 0) return;
  if (cutStart_.capacity() == 0) cutStart_.reserve(kCutLineKept);
  // Bytes beyond the room left are counted but not stored, so GiveCutLine knows an overlong line
  // by a cutLength_ greater than the size of cutStart_.
  cutStart_.append(from, std::min(size, kCutLineKept - cutStart_.size()));
  cutLength_ += size;
  cutLast_ = to[-1];
}

void DocumentFeed::GiveCutLine() {
  if (cutLength_ == cutStart_.size()) {
    checker_.Line(cutStart_);
  } else {
    checker_.LongLine(cutStart_, cutLength_ - (cutLast_ == '\r' ? 1 : 0));
  }
  cutStart_.clear();
  cutLength_ = 0;
}

}  // namespace iqe_document
