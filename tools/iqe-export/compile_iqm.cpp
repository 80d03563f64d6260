/*
 * Gathers the documents of one model into a single IQM file: the first becomes the model, later
 * ones add only their animation records. Each document takes a NextReading call, a reading with
 * those options, then Add; Finish comes once, at the end. Frames travel apart from the records,
 * through a router into the one collector that Finish writes from.
 */
#include "tools/iqe-export/compile_iqm.h"

#include <utility>

#include "tools/common/exit_codes.h"
#include "tools/iqm/partly_kept.h"
#include "tools/iqm/writer.h"
#include "tools/merge/animations.h"

namespace iqe_export {

IqmCompile::IqmCompile(std::string shownName) : shownName_(std::move(shownName)) {}

iqe_document::CheckOptions IqmCompile::NextReading() {
  router_ = std::make_unique<merge::FrameRouter>(frames_, 1);
  // Before the first successful Add, model_ holds no joints to match.
  if (documents_ > 0) router_->MatchTo(model_);
  iqe_document::CheckOptions reading;
  reading.keepGeometry = true;
  reading.frameSink = router_.get();
  return reading;
}

int IqmCompile::Add(iqe_document::CheckResult read, const IqmAnimation* animation,
                    std::vector<std::string>& warnings, std::string& error) {
  if (read.findings.Errors() > 0) {
    error = "the plug-in's document fails its check, so it is not compiled";
    return common::kExitCheckFailed;
  }
  iqe_document::Document& document = read.document;
  if (animation != nullptr) {
    merge::InputOptions options;
    options.name = animation->name;
    options.fps = animation->fps;
    options.loop = animation->loop;
    if (!merge::ApplyInputOptions(document, options, error)) return common::kExitFailure;
  }
  // Counted only once the steps above succeed, so a refused first document leaves the next one to
  // become the model.
  if (documents_++ == 0) {
    for (std::string& warning : iqm::PartlyKeptWarnings(document))
      warnings.push_back(std::move(warning));
    model_ = std::move(document);
    return common::kExitSuccess;
  }
  // The stem is read without a null check: only the first document may come without an animation.
  const bool added =
      merge::AddAnimationRecords(model_, document, shownName_, animation->stem, warnings, error);
  return added ? common::kExitSuccess : common::kExitFailure;
}

int IqmCompile::Finish(const char* toolVersion, bool keepOrder, iqm::CacheOrder& order,
                       std::vector<unsigned char>& file, std::vector<std::string>& warnings,
                       std::string& error) {
  iqm::WriteOptions write{"iqe-export", toolVersion};
  write.keepOrder = keepOrder;
  write.orderDone = &order;
  if (!iqm::WriteIqm(std::move(model_), frames_, write, file, warnings, error)) {
    error = shownName_ + ": " + error;
    return common::kExitRefused;
  }
  return common::kExitSuccess;
}

}  // namespace iqe_export
