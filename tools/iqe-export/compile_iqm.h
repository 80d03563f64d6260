// The IQM compile of an .iqm target: the documents the plug-in writes for
// one model, one per animation, read with their geometry, gathered into the
// one file with every animation under its own name, rate and loop flag.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tools/iqe-export/conversion.h"
#include "tools/iqe_document/document.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqm/cache_order.h"
#include "tools/iqm/frame_collector.h"
#include "tools/merge/frame_router.h"

namespace iqe_export {

class IqmCompile {
 public:
  // `shownName` names the file in messages.
  explicit IqmCompile(std::string shownName);

  // How the next document is to be read: with its geometry, its frames
  // going to the file's collector as they are read (matched to the first
  // document's joints after the first), so that no document's frames are
  // held whole.  Valid until the next call.
  iqe_document::CheckOptions NextReading();

  // The document read with NextReading's options, holding `animation`
  // (null: none).  Only the first document's geometry is kept; a later one
  // gives its animations.  Answers the exit code, with what went wrong in
  // `error`; what IQM holds only in part goes to `warnings`.
  int Add(iqe_document::CheckResult read, const IqmAnimation* animation,
          std::vector<std::string>& warnings, std::string& error);

  // The file's bytes, from every document added, in the document's order
  // where `keepOrder` asks for it; what the order did goes to `order`.
  // Answers the exit code.  Called once: the model's vertices go to the
  // writer rather than being held beside the file's copy of them.
  int Finish(const char* toolVersion, bool keepOrder, iqm::CacheOrder& order,
             std::vector<unsigned char>& file, std::vector<std::string>& warnings,
             std::string& error);

 private:
  std::string shownName_;
  iqe_document::Document model_;
  iqm::FrameCollector frames_;
  std::unique_ptr<merge::FrameRouter> router_;
  size_t documents_ = 0;
};

}  // namespace iqe_export
