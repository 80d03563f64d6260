/*
 * Makes one IQM file out of the plug-in's text documents, for the built-in figure or an imported
 * model. ScratchExport builds the callable that writes one checked document, and WriteIqmOutput is
 * given it together with the animation list and the open output descriptor. Animations from
 * further files have to be in the imported model before ExportIqm runs, since the list and the
 * comparison both walk its sampled animations. Both exports stop at the first step that does not
 * succeed and pass its exit code on.
 */
#include "tools/iqe-export/convert_iqm.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hostsim/flat_model.h"
#include "tools/common/elapsed.h"
#include "tools/common/exit_codes.h"
#include "tools/common/text.h"
#include "tools/iqe-export/builtin_figure.h"
#include "tools/iqe-export/conversion_timings.h"
#include "tools/iqe-export/convert.h"
#include "tools/iqe-export/convert_steps.h"
#include "tools/iqe-export/export_summary.h"
#include "tools/iqe-export/iqm_output.h"
#include "tools/iqe-export/written_check.h"
#ifdef KESTROVE_WITH_ASSIMP
#include "tools/iqe-export/anim_files.h"
#include "tools/iqe-export/anims_from.h"
#include "tools/iqe-export/skin_comparison.h"
#include "tools/iqe-export/warning_fold.h"
#endif

namespace iqe_export {
namespace {

// The plug-in's export of `model` into a scratch file, for the IQM compile.
// The plug-in logs the same warnings about the model for each animation's
// document: each is shown once.
IqeExport ScratchExport(const Settings& settings, hostsim::Host& host,
                        const hostsim::ModelDesc& model, const std::string& shownName) {
  // The hook stays on the host after this function returns, so the set is owned by the hook itself
  // and spans all the documents written later.
  auto shown = std::make_shared<std::set<std::string>>();
  // The capture copies the previous hook before the assignment replaces it, so text seen for the
  // first time still reaches it.
  host.onLog = [shown, log = host.onLog](const std::string& text) {
    if (shown->insert(text).second && log) log(text);
  };
  // The compile reads back only a document that is whole.
  return [&settings, &host, &model, shownName](const std::vector<uint8_t>* raw, int fd) {
    // Settings, host and model are held by reference and must outlive the callable; only the name
    // is copied.
    uint64_t bytes = 0;
    const int code = WriteDocument(host, model, raw, fd, shownName, bytes);
    return code == common::kExitSuccess ? CheckWhole(settings, fd, bytes) : code;
  };
}

#ifdef KESTROVE_WITH_ASSIMP
// Every sampled animation, each under its own name (its file-name part where
// it has none), rate and loop flag.
std::vector<IqmAnimation> IqmAnimationsOf(const model_import::ImportedModel& imported) {
  // Each entry points at the raw bytes inside `imported`, so its sampled list must stay unchanged
  // while the result is in use.
  std::vector<IqmAnimation> animations;
  for (const model_import::SampledAnimation& sampled : imported.sampled) {
    // A sampled animation's place in the list is not its number in the model: if only animation 3
    // was sampled, sampled[0].index is 3.
    const model_import::AnimationSummary& summary = imported.animations[sampled.index];
    const std::string stem = FileNamePart(summary.name, sampled.index);
    animations.push_back({&sampled.raw, summary.name.empty() ? stem : summary.name, stem,
                          summary.fps, summary.loops});
  }
  return animations;
}

// Each animation of the IQM file read back, alone, against Assimp's
// skinning of the one it came from; one line each.
std::string CompareIqmWithAssimp(const check::Document& document, const AnimationSources& sources,
                                 const model_import::ImportedModel& imported, bool& failed,
                                 const std::string& name) {
  std::string lines;
  // A document without animations still gets one pass, with a null `sampled`, so that it is
  // compared too.
  for (size_t i = 0; i < std::max<size_t>(document.animations.size(), 1); ++i) {
    // Animations are paired by position. With three in the document and two sampled, the third is
    // compared with null rather than read past the end.
    const model_import::SampledAnimation* sampled =
        i < imported.sampled.size() && i < document.animations.size() ? &imported.sampled[i]
                                                                      : nullptr;
    const SkinComparison comparison = CompareAnimation(AnimationAlone(document, i), imported,
                                                       sources, sampled, kMostIqmSkinDeviation);
    // A failure is kept once set, so a later animation that passes does not hide it.
    failed = failed || comparison.Failed();
    const std::string which =
        document.animations.empty() ? name : name + " \"" + document.animations[i].name + "\"";
    lines += (lines.empty() ? "" : "\n") + DescribeComparison(comparison, which);
  }
  return lines;
}
#endif

}  // namespace

int ExportBuiltInFigureIqm(const Settings& settings, hostsim::Host& host,
                           const std::vector<uint8_t>& anim, common::OutputFile& output) {
  const hostsim::ModelDesc figure = BuiltInFigure();
  // The entry points at the caller's `anim`, which has to live until the compile is done. The
  // final true is the loop flag.
  const std::vector<IqmAnimation> animations = {
      {&anim, kBuiltInAnimationName, kBuiltInAnimationName, kBuiltInFrameRate, true}};
  uint64_t bytes = 0;
  std::string error;
  int code = WriteIqmOutput(ScratchExport(settings, host, figure, output.shownName()), animations,
                            {output.shownName(), KESTROVE_VERSION, output.descriptor()}, bytes,
                            Warn, error);
  // An empty error means there is no further message to print, so the code is passed on alone.
  if (code != common::kExitSuccess) return error.empty() ? code : Fail(error, code);
  // The figure has no Assimp source, hence the empty comparison.
  if (settings.check) code = CheckWrittenIqm(output.descriptor(), output.shownName(), {});
  if (code != common::kExitSuccess) return code;
  return PutInPlace(settings, output, bytes, BuiltInFigureSummary(bytes));
}

#ifdef KESTROVE_WITH_ASSIMP
// Whether Assimp read `file` with `model` already: its MD5 reader loads the
// animation of the same stem beside an .md5mesh.
bool ReadWithModel(const std::string& file, const std::string& model) {
  namespace fs = std::filesystem;
  // Only the model's extension is lowered, so HERO.MD5MESH counts as well. The cast is needed
  // because tolower is undefined for negative char values.
  const fs::path mesh(model);
  std::string extension = mesh.extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".md5mesh") return false;
  std::error_code error;
  // For a/hero.md5mesh this asks whether `file` is a/hero.md5anim. It compares the files
  // themselves, so another spelling of the path matches too; a missing file gives false through
  // `error` instead of an exception.
  return fs::equivalent(fs::path(mesh).replace_extension(".md5anim"), file, error);
}

int AddAnimationsFromFiles(const Settings& settings, const model_import::ImportOptions& import,
                           model_import::ImportedModel& imported, AnimationSources* sources) {
  // Taken before the loop, because the files added there may fill the sampled list. Where the
  // model's own animations were not sampled, its .md5anim is added like any other file.
  const bool ownSampled = !imported.sampled.empty();
  // The model's choice of one animation or none does not apply to these files: all of theirs are
  // wanted, with the other import options unchanged.
  model_import::ImportOptions every = import;
  every.animation.reset();
  every.noAnimation = false;
  every.everyAnimation = true;
  for (const std::string& file : settings.animsFrom) {
    if (ownSampled && ReadWithModel(file, *settings.model)) {
      Warn("--anims-from " + file + ": Assimp reads it with " + *settings.model +
           ", whose animations are in already; it is not added twice");
      continue;
    }
    model_import::ImportedModel other;
    std::string error;
    // On the heap, so that the pointer stored in `sources` stays valid when ownership moves into
    // its file list.
    auto scene = std::make_unique<model_import::SceneFile>();
    if (!IsReadableModelFile(file, error) ||
        !model_import::ImportModelFile(file, every, other, error, *scene))
      return Fail("cannot read " + file + ": " + error, common::kExitUnreadable);
    // Only the other file's animations are taken: what the import says of
    // its meshes and skeleton (an .md5anim's stand-in mesh, say) is not the
    // user's concern.
    std::vector<std::string> animationWarnings;
    for (const std::string& warning : other.warnings) {
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      if (warning.rfind("animation", 0) == 0) animationWarnings.push_back(warning);
    }
    for (const std::string& warning : FoldRepeated(animationWarnings)) Warn(warning);
    std::vector<std::string> warnings;
    const size_t first = imported.animations.size();
    const bool added = AddAnimationsFrom(imported, other, file, *settings.model, warnings, error);
    // Printed before the result is looked at, so the warnings also show when the file is refused.
    for (const std::string& warning : warnings) Warn(warning);
    if (!added) return Fail(error, common::kExitRefused);
    if (sources == nullptr) continue;
    // Relies on the new animations being appended in the order of other.sampled. If there were 2
    // before and 3 were added, entries 2, 3 and 4 take sampled 0, 1 and 2.
    for (size_t a = first; a < imported.animations.size(); ++a)
      sources->added[a] = {scene.get(), other.sampled[a - first].index};
    // Has to follow the loop above, as `scene` is null once moved from.
    sources->files.push_back(std::move(scene));
  }
  return common::kExitSuccess;
}

int ExportIqm(hostsim::Host& host, const Settings& settings,
              const model_import::ImportedModel& imported, const AnimationSources* sources,
              uint64_t startBytes, int fd, const std::string& shownName, ChildReport& report) {
  uint64_t bytes = 0;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  SayWhatIsDropped(settings, imported);
  int code = WriteIqmOutput(ScratchExport(settings, host, imported.model, shownName),
                            IqmAnimationsOf(imported), {shownName, KESTROVE_VERSION, fd}, bytes,
                            Warn, error);
  if (code != common::kExitSuccess) return error.empty() ? code : Fail(error, code);
  if (settings.timings) {
    // The plug-in's documents and their compile count as the export.
    ConversionTimings timings;
    timings.importSeconds = imported.readSeconds;
    timings.samplingSeconds = imported.samplingSeconds;
    // Read here, ahead of the check and the textures, so that neither counts towards the export.
    timings.exportSeconds = common::SecondsSince(start);
    timings.flatModelBytes = hostsim::FlatModelBytes(imported.model);
    for (const model_import::SampledAnimation& sampled : imported.sampled)
      timings.rawAnimationBytes += sampled.raw.size();
    timings.startBytes = startBytes;
    report.Timings(EncodeTimings(timings));
  }
  if (settings.check) {
    // The comparison dereferences `sources`, so a caller that sets the check must pass them.
    code = CheckWrittenIqm(fd, shownName, [&](const check::Document& document, bool& failed) {
      return CompareIqmWithAssimp(document, *sources, imported, failed, shownName);
    });
  }
  // Textures are written only once the document has passed its check, if one was asked for.
  if (code == common::kExitSuccess) code = WriteTextures(settings, imported);
  if (code != common::kExitSuccess) return code;
  // The parent is sent the summary and the byte count only when everything before has succeeded.
  report.Summary(IqmExportSummary(imported, bytes));
  report.Finished(bytes);
  return code;
}
#endif

}  // namespace iqe_export
