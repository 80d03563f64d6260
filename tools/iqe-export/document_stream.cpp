/*
 * Gathers the plug-in's text into blocks, feeds them to the IQE reader and compares the bytes
 * written with the bytes read. The result is taken only after the last block is flushed and both
 * counts agree.
 */
#include "tools/iqe-export/document_stream.h"

#include <cstring>

#include "tools/common/exit_codes.h"
#include "tools/iqe-export/convert_steps.h"
#include "tools/iqe-export/export_document.h"
#include "tools/iqe-export/put_in_place.h"

namespace iqe_export {
namespace {

// A file sink's block: the reader takes a block at a time as it takes a
// file's, and a long line seldom waits for the next.
constexpr size_t kStreamBlockBytes = 64 * 1024;

}  // namespace

DocumentStream::DocumentStream(const iqe_document::CheckOptions& reading,
                               size_t (*arrives)(size_t length))
    : feed_(reading), arrives_(arrives) {
  block_.reserve(kStreamBlockBytes);
}

void DocumentStream::Write(const char* text, int32_t /*flag*/) {
  if (text == nullptr) return;
  const size_t length = std::strlen(text);
  written_ += length;
  // Flushing first keeps the text in order and the block within its reserve: 60,000 bytes held and
  // 10,000 arriving exceed 65,536. The block is therefore empty whenever a large piece bypasses it
  // below.
  if (block_.size() + length > kStreamBlockBytes) Flush();
  if (length >= kStreamBlockBytes) return HandOver(text, length);
  block_.insert(block_.end(), text, text + length);
}

void DocumentStream::Flush() {
  HandOver(block_.data(), block_.size());
  block_.clear();
}

void DocumentStream::HandOver(const char* bytes, size_t length) {
  if (length == 0) return;
  feed_.Feed(bytes, arrives_(length));
}

int StreamDocument(Conversion& c, const IqmAnimation* animation,
                   const iqe_document::CheckOptions& reading, iqe_document::CheckResult& read) {
  DocumentStream stream(reading, c.settings.testHooks.streamBlockArrives);
  const int code = ExportDocument(c, animation != nullptr ? animation->raw : nullptr, stream);
  // The last block is usually part full, and without this the counts would differ.
  stream.Flush();
  if (code != common::kExitSuccess) return code;
  if (stream.bytesRead() != stream.bytesWritten())
    return RefuseCutShort(c.settings, stream.bytesRead(), stream.bytesWritten());
  read = stream.Finish();
  return common::kExitSuccess;
}

}  // namespace iqe_export
