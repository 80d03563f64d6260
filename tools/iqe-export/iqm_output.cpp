/*
 * Turns the plug-in's IQE documents into one IQM file. For each animation a document is exported
 * to a scratch file, read back and checked, and given the animation's name, rate and loop flag.
 * Frames flow through a router into one shared collector during the reading, while the first
 * document stays as the model to which later ones add their animation records. When all are in,
 * the file is compiled in memory and written to the target's descriptor; the first failure ends
 * the run with its exit code.
 */
#include "tools/iqe-export/iqm_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/common/exit_codes.h"
#include "tools/common/scratch_file.h"
#include "tools/compile/animations.h"
#include "tools/compile/frame_router.h"
#include "tools/iqe-export/written_check.h"
#include "tools/iqm/frame_collector.h"
#include "tools/iqm/partly_kept.h"
#include "tools/iqm/writer.h"

namespace iqe_export {
namespace {

// Reads back the plug-in's document from the scratch file, with its
// geometry, its frames going to `router`; answers the exit code.
int ReadScratch(std::FILE* scratch, compile::FrameRouter& router, check::Document& document,
                std::string& error) {
  // Geometry is kept because the compile needs the meshes, while the frames leave through the sink
  // as they are read.
  check::CheckOptions options;
  options.keepGeometry = true;
  options.frameSink = &router;
  check::FileCheck read = ReadBackWritten(fileno(scratch), options);
  if (!read.readable) {
    error = "cannot read back the plug-in's document: " + read.readError;
    return common::kExitFailure;
  }
  // Only errors stop the compile; lesser findings pass here without a message.
  if (read.result.findings.Errors() > 0) {
    error = "the plug-in's document fails its check, so it is not compiled";
    return common::kExitCheckFailed;
  }
  document = std::move(read.result.document);
  return common::kExitSuccess;
}

// The plug-in's document for one animation (null: none), read from a
// scratch file that vanishes when closed, under the animation's own name,
// rate and loop flag; its frames go to `router`.
int ExportedDocument(const IqeExport& exportIqe, const IqmAnimation* animation,
                     compile::FrameRouter& router, check::Document& document, std::string& error) {
  std::FILE* scratch = common::ScratchFile(error);
  if (scratch == nullptr) return common::kExitFailure;
  // The descriptor belongs to the scratch stream, so it stays open until the read-back is done.
  int code = exportIqe(animation != nullptr ? animation->raw : nullptr, fileno(scratch));
  if (code == common::kExitSuccess) code = ReadScratch(scratch, router, document, error);
  // Closed on success and failure alike; what was read is in `document` by now.
  std::fclose(scratch);
  // A model without an animation has no name, rate or loop flag to apply.
  if (code != common::kExitSuccess || animation == nullptr) return code;
  compile::InputOptions options;
  options.name = animation->name;
  options.fps = animation->fps;
  options.loop = animation->loop;
  return compile::ApplyInputOptions(document, options, error) ? common::kExitSuccess
                                                              : common::kExitFailure;
}

// Repeats until every byte is out, since write may take only part: of 100 bytes it may take 60,
// and the next call starts at byte 60.
bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    // A signal that interrupts the call before anything is written is no failure, so the same
    // bytes are tried again.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += size_t(wrote);
  }
  return true;
}

}  // namespace

int WriteIqmOutput(const IqeExport& exportIqe, const std::vector<IqmAnimation>& animations,
                   const IqmTarget& target, uint64_t& bytes,
                   const std::function<void(const std::string&)>& warn, std::string& error) {
  // Every document is of the one model: its frames go to the file's
  // collector as they are read, and only the first document is kept.
  check::Document model;
  // Shared by all the routers, so it must outlive the loop and last until WriteIqm has run.
  iqm::FrameCollector frames;
  compile::FrameRouter first(frames, 1);
  int code = ExportedDocument(exportIqe, animations.empty() ? nullptr : &animations[0], first,
                              model, error);
  if (code == common::kExitSuccess) {
    for (const std::string& warning : iqm::PartlyKeptWarnings(model)) warn(warning);
  }
  for (size_t i = 1; i < animations.size() && code == common::kExitSuccess; ++i) {
    compile::FrameRouter router(frames, 1);
    // Must come before the export, because the frames reach the collector while the document is
    // being read.
    router.MatchTo(model);
    check::Document next;
    code = ExportedDocument(exportIqe, &animations[i], router, next, error);
    std::vector<std::string> warnings;
    // Records are added only from a document that was read whole; the stem is the name to fall
    // back on where the animation's own is taken.
    if (code == common::kExitSuccess &&
        !compile::AddAnimationRecords(model, next, target.shownName, animations[i].stem, warnings,
                                      error))
      code = common::kExitFailure;
    for (const std::string& warning : warnings) warn(warning);
  }
  if (code != common::kExitSuccess) return code;
  std::vector<unsigned char> file;
  std::vector<std::string> warnings;
  iqm::WriteOptions write;
  write.tool = "iqe-export";
  write.version = target.toolVersion;
  write.keepOrder = target.keepOrder;
  write.orderDone = target.orderDone;
  const bool compiled = iqm::WriteIqm(model, frames, write, file, warnings, error);
  // Shown before the result is looked at, so warnings appear for a refused file too.
  for (const std::string& warning : warnings) warn(warning);
  if (!compiled) {
    error = target.shownName + ": " + error;
    return common::kExitRefused;
  }
  if (!WriteAll(target.fd, file)) {
    error = "cannot write " + target.shownName + ": " + std::strerror(errno);
    return common::kExitUnwritable;
  }
  // Set only once the whole file is written; on a failure the caller's value is left as it was.
  bytes = file.size();
  return common::kExitSuccess;
}

}  // namespace iqe_export
