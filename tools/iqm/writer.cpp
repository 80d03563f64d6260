#include "tools/iqm/writer.h"

#include "tools/iqm/file_layout.h"
#include "tools/iqm/model_from_document.h"

namespace iqm {

namespace {

std::string Comment(const WriteOptions& options) {
  return "Written by " + options.tool + " " + options.version;
}

void Tell(CacheOrder& order, const WriteOptions& options) {
  if (options.orderDone != nullptr) *options.orderDone = std::move(order);
}

}  // namespace

bool WriteIqm(const check::Document& document, const WriteOptions& options,
              std::vector<unsigned char>& bytes, std::vector<std::string>& warnings,
              std::string& error) {
  Model model;
  CacheOrder order;
  if (!ModelFromDocument(document, Comment(options), model, warnings, error,
                         options.keepOrder ? nullptr : &order))
    return false;
  Tell(order, options);
  return LayOutModel(model, bytes, error);
}

bool WriteIqm(const check::Document& document, FrameCollector& frames, const WriteOptions& options,
              std::vector<unsigned char>& bytes, std::vector<std::string>& warnings,
              std::string& error) {
  Model model;
  CacheOrder order;
  if (!ModelFromDocument(document, frames, Comment(options), model, warnings, error,
                         options.keepOrder ? nullptr : &order))
    return false;
  Tell(order, options);
  return LayOutModel(model, bytes, error);
}

}  // namespace iqm
