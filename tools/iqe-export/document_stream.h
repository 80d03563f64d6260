// The plug-in's document read as the host's stream hands it over: the text
// goes in blocks straight into the IQE reader, never to a file, and the
// reader must take every byte the plug-in wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostsim/sinks.h"
#include "tools/iqe-export/conversion.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqe_document/document_feed.h"

namespace iqe_export {

// A sink that gathers the plug-in's pieces into blocks, as a file sink
// does, and feeds each block to the reader, as much of it as `arrives`
// (the tests' hook) lets through.
class DocumentStream : public hostsim::TextSink {
 public:
  DocumentStream(const iqe_document::CheckOptions& reading, size_t (*arrives)(size_t length));
  void Write(const char* text, int32_t flag) override;
  // Hands over the block gathered so far.
  void Flush();
  uint64_t bytesWritten() const { return written_; }
  uint64_t bytesRead() const { return feed_.bytesFed(); }
  iqe_document::CheckResult Finish() { return feed_.Finish(); }

 private:
  void HandOver(const char* bytes, size_t length);
  iqe_document::DocumentFeed feed_;
  size_t (*arrives_)(size_t length);
  std::vector<char> block_;
  uint64_t written_ = 0;
};

// The plug-in's document for `animation` (null: none), read as it is
// written with `reading`'s options into `read`.  Answers the exit code,
// having said why: among others, "cannot export MODEL: the document holds
// N bytes, not the M the export wrote" where the reader got fewer bytes
// than the plug-in wrote.
int StreamDocument(Conversion& c, const IqmAnimation* animation,
                   const iqe_document::CheckOptions& reading, iqe_document::CheckResult& read);

}  // namespace iqe_export
