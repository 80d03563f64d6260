#include "tools/iqe-export/convert.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/flat_model.h"
#include "hostsim/host.h"
#include "tools/common/elapsed.h"
#include "tools/common/exit_codes.h"
#include "tools/common/safe_output.h"
#include "tools/common/terminal_text.h"
#include "tools/iqe-export/anim_files.h"
#include "tools/iqe-export/builtin_figure.h"
#include "tools/iqe-export/conversion_timings.h"
#include "tools/iqe-export/convert_iqm.h"
#include "tools/iqe-export/convert_steps.h"
#include "tools/iqe-export/export_summary.h"
#include "tools/iqe-export/import_child.h"
#include "tools/iqe-export/overwrite_check.h"
#include "tools/iqe-export/test_hooks.h"
#include "tools/iqe-export/warning_fold.h"
#include "tools/iqe-export/written_check.h"
#ifdef KESTROVE_WITH_ASSIMP
#include "tools/import/joint_scale.h"
#include "tools/import/model_import.h"
#include "tools/import/scene.h"
#include "tools/iqe-export/model_listing.h"
#include "tools/iqe-export/skin_comparison.h"
#endif

namespace iqe_export {
namespace {

// With -q the plug-in's warnings are left out of its log, its errors kept.
bool LoadPlugin(hostsim::Host& host, const std::string& path, std::string& error,
                bool quiet = false) {
  // The log quotes names from the model, which may hold escape sequences.
  host.onLog = [quiet](const std::string& text) {
    if (quiet && text.rfind("WARNING: ", 0) == 0) return;
    const bool ended = !text.empty() && text.back() == '\n';
    const std::string line = common::TerminalText(ended ? text.substr(0, text.size() - 1) : text);
    std::fputs((line + (ended ? "\n" : "")).c_str(), stderr);
  };
  if (!host.Load(path, error)) return false;
  if (!host.initResult) error = "the plug-in did not initialise";
  if (host.initResult && host.FindFormat(".iqe") == nullptr) {
    error = "the plug-in registered no .iqe format";
  }
  return error.empty();
}

// The command that keeps a single document's animation name and rate when
// it is compiled; none for standard output, which holds the document.  A
// name's control bytes show as \xNN, as in every line printed.
void PrintMergeCommand(const Settings& settings, const std::string& command) {
  if (!command.empty() && settings.output != std::string("-"))
    std::fprintf(stdout, "%s\n", common::TerminalText(command).c_str());
}

#ifdef KESTROVE_WITH_ASSIMP
std::string DefaultOutputFor(const std::string& model) {
  return std::filesystem::path(model).filename().replace_extension(".iqe").string();
}

// An animation the file lacks is the command line's fault; one too long to
// export, a refusal.
int ImportFailed(const std::string& model, model_import::ImportFailure failure,
                 const std::string& error) {
  switch (failure) {
    case model_import::ImportFailure::kNoSuchAnimation:
      return Fail(error, common::kExitUsage);
    case model_import::ImportFailure::kTooLong:
      return Fail("cannot export " + model + ": " + error, common::kExitRefused);
    case model_import::ImportFailure::kUnreadable:
      break;
  }
  return Fail("cannot read " + model + ": " + error, common::kExitUnreadable);
}

// Checks the document just written to a descriptor, as it is named, with the
// animation it holds; empty without --check.
using WrittenCheck =
    std::function<int(int, const std::string&, const model_import::SampledAnimation*)>;

// Runs in the child for --all-anims: one safely written file per animation,
// each put in place as soon as it is whole.
int ExportEveryAnimation(hostsim::Host& host, const Settings& settings, const std::string& target,
                         const model_import::ImportedModel& imported, const std::string& model,
                         const WrittenCheck& check, std::vector<RunPath> paths,
                         ChildReport& report) {
  const std::vector<AnimFile> files = AnimFilesFor(target, imported);
  if (files.empty())
    return Fail("--all-anims: " + model + " holds no animation", common::kExitUsage);
  SayWhatIsDropped(settings, imported);
  std::string error;
  // The names come from the file: only now can they be checked, and all of
  // them before the first is written.
  for (const AnimFile& file : files) paths.push_back({file.path, "--all-anims file", true});
  if (!WritesOverNothingItReads(paths, error)) return Fail(error, common::kExitUsage);
  uint64_t total = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    common::OutputFile output;
    output.forceNamedTemporary = TestWantsNamedTemporary();
    if (!output.Open(files[i].path, error)) return Fail(error, common::kExitUnwritable);
    uint64_t bytes = 0;
    int code = WriteDocument(host, imported.model, &imported.sampled[i].raw, output.descriptor(),
                             output.shownName(), bytes);
    if (code == common::kExitSuccess && check) {
      code = check(output.descriptor(), output.shownName(), &imported.sampled[i]);
    }
    if (code == common::kExitSuccess) {
      code = CommitWhole(settings, output, bytes,
                         ExportSummary(imported, &imported.sampled[i], bytes));
    }
    if (code != common::kExitSuccess) return code;
    total += bytes;
  }
  const int code = WriteTextures(settings, imported);
  if (code != common::kExitSuccess) return code;
  // A name's control bytes show as \xNN here too: the line is for a terminal
  // first, and a shell word cannot hold them readably.
  std::fprintf(stdout, "%s\n",
               common::TerminalText(CompilerCommand(target, files, imported)).c_str());
  report.Finished(total);
  return common::kExitSuccess;
}

// Runs in the child for a single document: the first sampled animation, if
// any, into `fd`.
int ExportOneDocument(hostsim::Host& host, const Settings& settings,
                      const model_import::ImportedModel& imported, const WrittenCheck& check,
                      uint64_t startBytes, int fd, const std::string& shownName,
                      ChildReport& report) {
  const model_import::SampledAnimation* sampled =
      imported.sampled.empty() ? nullptr : &imported.sampled.front();
  const std::vector<uint8_t>* anim = sampled != nullptr ? &sampled->raw : nullptr;
  uint64_t bytes = 0;
  ConversionTimings timings;
  SayWhatIsDropped(settings, imported);
  int code = WriteDocument(host, imported.model, anim, fd, shownName, bytes, &timings);
  if (code == common::kExitSuccess && check) code = check(fd, shownName, sampled);
  if (code == common::kExitSuccess) code = WriteTextures(settings, imported);
  if (code != common::kExitSuccess) return code;
  report.Summary(ExportSummary(imported, sampled, bytes));
  if (sampled != nullptr) {
    report.MergeCommand(
        CompilerCommand(*settings.output, {{*settings.output, sampled->index, ""}}, imported));
  }
  if (settings.timings) {
    timings.importSeconds = imported.readSeconds;
    timings.samplingSeconds = imported.samplingSeconds;
    timings.flatModelBytes = hostsim::FlatModelBytes(imported.model);
    timings.rawAnimationBytes = anim != nullptr ? anim->size() : 0;
    timings.startBytes = startBytes;
    report.Timings(EncodeTimings(timings));
  }
  report.Finished(bytes);
  return code;
}

// Runs in the child: reads MODEL, then exports it into `fd` or lists it.
int ConvertModel(const Settings& settings, int fd, const std::string& shownName,
                 ChildReport& report) {
  const uint64_t startBytes = settings.timings ? ResidentBytes() : 0;
  RunImporterTestHook();
  model_import::ImportedModel imported;
  // The scene outlives the import only for --check, which compares with it.
  std::unique_ptr<model_import::SceneFile> kept;
  if (settings.check) kept = std::make_unique<model_import::SceneFile>();
  std::string error;
  // An .iqm file holds every animation unless one or none is asked for.
  model_import::ImportOptions import = settings.import;
  if (settings.WritesEveryAnimation() && !import.animation && !import.noAnimation)
    import.everyAnimation = true;
  import.iqmTarget = settings.WritesIqm();
  const bool read =
      kept ? model_import::ImportModelFile(*settings.model, import, imported, error, *kept)
           : model_import::ImportModelFile(*settings.model, import, imported, error);
  if (!read) return ImportFailed(*settings.model, imported.failure, error);
  if (settings.list) {
    std::fputs(DescribeModel(imported).c_str(), stdout);
    report.Finished(0);
    return common::kExitSuccess;
  }
  if (!settings.quiet) {
    for (const std::string& warning : FoldRepeated(imported.warnings)) Warn(warning);
  }
  AnimationSources sources{kept.get(), imported.animations.size(), {}, {}};
  const int added = AddAnimationsFromFiles(settings, import, imported, kept ? &sources : nullptr);
  if (added != common::kExitSuccess) return added;
  // Once every animation is in: the scale must hold in all of them.
  if (!import.keepJointScale) model_import::FoldUniformJointScale(imported);
  RunExportFaultTestHook(imported.model);

  hostsim::Host host;
  if (!LoadPlugin(host, settings.plugin, error, settings.quiet))
    return Fail(error, common::kExitFailure);
  report.Exporting();
  RunExitZeroTestHook("export");
  // The document as written against Assimp's own skinning of the scene.
  const auto checkWritten = [&](int written, const std::string& name,
                                const model_import::SampledAnimation* sampled) {
    return CheckWrittenDocument(written, name, [&](const check::Document& document, bool& failed) {
      const SkinComparison comparison =
          CompareAnimation(document, imported, sources, sampled, kMostSkinDeviation);
      failed = comparison.Failed();
      return DescribeComparison(comparison, name);
    });
  };
  const WrittenCheck check = settings.check ? WrittenCheck(checkWritten) : WrittenCheck();
  if (settings.WritesIqm())
    return ExportIqm(host, settings, imported, kept ? &sources : nullptr, startBytes, fd, shownName,
                     report);
  if (settings.WritesOneFilePerAnimation()) {
    const std::string target = settings.output.value_or(DefaultOutputFor(*settings.model));
    return ExportEveryAnimation(host, settings, target, imported, *settings.model, check,
                                PathsOfRun(settings, target), report);
  }
  return ExportOneDocument(host, settings, imported, check, startBytes, fd, shownName, report);
}
#endif

}  // namespace

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "iqe-export: %s\n", common::TerminalText(message).c_str());
  return code;
}

int DrawForParent(const Settings& settings) { return DrawContained(settings, {}); }

int PrintVersion(const Settings& settings, const char* toolVersion) {
  hostsim::Host host;
  std::string error;
  if (!LoadPlugin(host, settings.plugin, error)) return Fail(error, common::kExitFailure);
  std::printf("iqe-export %s\nplug-in %s version %ld: %s\n", toolVersion, host.pluginInfo.shortName,
              static_cast<long>(host.pluginVersion), host.pluginInfo.description);
  return common::kExitSuccess;
}

int ExportBuiltInFigure(const Settings& settings) {
  common::OutputFile output;
  output.forceNamedTemporary = TestWantsNamedTemporary();
  std::string error;
  const std::string target = settings.output.value_or("sample.iqe");
  if (!WritesOverNothingItReads(PathsOfRun(settings, target), error))
    return Fail(error, common::kExitUsage);
  if (!output.Open(target, error)) return Fail(error, common::kExitUnwritable);
  const std::vector<uint8_t> anim = hostsim::EncodeAnim(BuiltInFigureAnimation());
  hostsim::Host host;
  if (!LoadPlugin(host, settings.plugin, error, settings.quiet))
    return Fail(error, common::kExitFailure);
  uint64_t bytes = 0;
  if (settings.WritesIqm()) return ExportBuiltInFigureIqm(settings, host, anim, output);
  int code =
      WriteDocument(host, BuiltInFigure(), &anim, output.descriptor(), output.shownName(), bytes);
  if (code == common::kExitSuccess && settings.check) {
    code = CheckWrittenDocument(output.descriptor(), output.shownName(), {});
  }
  if (code != common::kExitSuccess) return code;
  code = PutInPlace(settings, output, bytes, BuiltInFigureSummary(bytes));
  if (code == common::kExitSuccess) {
    PrintMergeCommand(settings,
                      MergeCommand(*settings.output, {{*settings.output, kBuiltInAnimationName,
                                                       kBuiltInFrameRate, true}}));
  }
  return code;
}

#ifdef KESTROVE_WITH_ASSIMP
// The import and export run in a child within the limits; this process only
// checks the paths first and puts the finished file in place.
int ExportModelFile(const Settings& settings) {
  const auto started = std::chrono::steady_clock::now();
  const std::string& model = *settings.model;
  std::string error;
  const std::string target = settings.output.value_or(DefaultOutputFor(model));
  if (!settings.list && !WritesOverNothingItReads(PathsOfRun(settings, target), error))
    return Fail(error, common::kExitUsage);
  if (!IsReadableModelFile(model, error)) {
    return Fail("cannot read " + model + ": " + error, common::kExitUnreadable);
  }
  common::OutputFile output;
  output.forceNamedTemporary = TestWantsNamedTemporary();
  // A child started for the import writes into its parent's file.
  if (!IsImportChild() && !settings.list && !settings.WritesOneFilePerAnimation() &&
      !output.Open(target, error)) {
    return Fail(error, common::kExitUnwritable);
  }
  const ChildOutput written{output.descriptor(), output.shownName()};
  const ChildOutcome outcome = RunInChild(
      kImportTask, settings.limits, written, [&](ChildReport& report, const ChildOutput& into) {
        return ConvertModel(settings, into.descriptor, into.shownName, report);
      });
  if (outcome.ending != ChildOutcome::Ending::kExited) {
    const std::string failure = DescribeFailure(outcome, settings.limits);
    if (outcome.exporting)
      return Fail("cannot export " + model + ": " + failure, common::kExitRefused);
    return Fail("cannot read " + model + ": " + failure, common::kExitUnreadable);
  }
  if (outcome.exitCode != common::kExitSuccess) return outcome.exitCode;
  if (!outcome.finished) {
    if (outcome.exporting)
      return Fail("cannot export " + model + ": the export ended without finishing the document",
                  common::kExitRefused);
    return Fail("cannot read " + model + ": the importer ended without exporting",
                common::kExitUnreadable);
  }
  if (settings.list || settings.WritesOneFilePerAnimation()) return outcome.exitCode;
  const auto committing = std::chrono::steady_clock::now();
  const int code = PutInPlace(settings, output, outcome.writtenBytes, outcome.summary);
  ConversionTimings timings;
  if (code == common::kExitSuccess && settings.timings && DecodeTimings(outcome.timings, timings)) {
    timings.writingSeconds += common::SecondsSince(committing);
    std::fprintf(
        stderr, "iqe-export: %s\n",
        DescribeTimings(timings, common::SecondsSince(started), PeakResidentBytes()).c_str());
  }
  // Last, on standard output: the command to run next.  Standard error is
  // written at once, so the order holds wherever standard output is buffered.
  if (code == common::kExitSuccess) PrintMergeCommand(settings, outcome.mergeCommand);
  return code;
}
#else
int ExportModelFile(const Settings& settings) {
  return Fail("this build reads no model files (built without Assimp): " + *settings.model,
              common::kExitUnreadable);
}
#endif

}  // namespace iqe_export
