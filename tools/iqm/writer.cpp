/*
 * Turns a document into the file's bytes in two steps: ModelFromDocument builds a Model from the
 * document and its collected frames, then LayOutModel writes that into `bytes`. Either step can
 * refuse, and its result is passed on.
 */
#include "tools/iqm/writer.h"

#include "tools/iqm/file_layout.h"
#include "tools/iqm/model_from_document.h"

namespace iqm {

namespace {

// The document's own comment, as the format's compiler copies it; else the
// tool that wrote the file.
std::string CommentOf(const iqe_document::Document& document, const WriteOptions& options) {
  if (document.hasComment) return document.comment;
  return "Written by " + options.tool + " " + options.version;
}

void Tell(CacheOrder& order, const WriteOptions& options) {
  if (options.orderDone != nullptr) *options.orderDone = std::move(order);
}

}  // namespace

bool WriteIqm(iqe_document::Document&& document, FrameCollector& frames,
              const WriteOptions& options, std::vector<unsigned char>& bytes,
              std::vector<std::string>& warnings, std::string& error, RefusalPlace* place) {
  Model model;
  const std::string comment = CommentOf(document, options);
  CacheOrder order;
  // A null order asks for the document's own order; `order` then stays empty, and Tell hands over
  // that empty record.
  if (!ModelFromDocument(document, frames, comment, model, warnings, error, place,
                         options.keepOrder ? nullptr : &order))
    return false;
  // Told before the layout, so the caller has it even if LayOutModel then fails.
  Tell(order, options);
  return LayOutModel(model, bytes, error);
}

}  // namespace iqm
