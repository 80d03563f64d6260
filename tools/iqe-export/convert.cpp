#include "tools/iqe-export/convert.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/flat_model.h"
#include "hostsim/host.h"
#include "tools/common/elapsed.h"
#include "tools/common/exit_codes.h"
#include "tools/common/input_file.h"
#include "tools/common/native_path.h"
#include "tools/common/safe_output.h"
#include "tools/common/terminal_text.h"
#include "tools/iqe-export/anim_files.h"
#include "tools/iqe-export/batch.h"
#include "tools/iqe-export/builtin_figure.h"
#include "tools/iqe-export/conversion.h"
#include "tools/iqe-export/conversion_timings.h"
#include "tools/iqe-export/convert_steps.h"
#include "tools/iqe-export/export_summary.h"
#include "tools/iqe-export/import_child.h"
#include "tools/iqe-export/iqm_pipeline.h"
#include "tools/iqe-export/overwrite_check.h"
#include "tools/iqe-export/put_in_place.h"
#include "tools/iqe-export/voice.h"
#include "tools/iqe-export/written_check.h"
#ifdef KESTROVE_WITH_ASSIMP
#include "tools/import/model_import.h"
#include "tools/import/scene.h"
#include "tools/iqe-export/import_model.h"
#include "tools/iqe-export/model_listing.h"
#include "tools/iqe-export/skin_comparison.h"
#endif

namespace iqe_export {
namespace {

// The plug-in's log as the tool's own lines; with -q its warnings are left
// out, its errors kept.
bool LoadPlugin(hostsim::Host& host, const std::string& path, std::string& error) {
  host.onLog = ShowPluginLog;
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
  return common::Utf8Of(common::PathOf(model).filename().replace_extension(".iqe"));
}

// With --check: the document just written to `written`, read back, against
// Assimp's own skinning of the scene, with `sampled`, the animation it holds
// (null: none).  Answers the exit code.
int CheckAgainstAssimp(const Conversion& c, const DocumentTarget& written,
                       const model_import::SampledAnimation* sampled) {
  if (!c.settings.check) return common::kExitSuccess;
  const auto compare = [&](const iqe_document::Document& document, bool& failed) {
    const SkinComparison comparison =
        CompareAnimation(document, c.imported, c.sources, sampled, kMostSkinDeviation);
    failed = comparison.Failed();
    return DescribeComparison(comparison, written.shownName);
  };
  return CheckWrittenDocument(written.fd, written.shownName, compare);
}

// Each animation of the IQM file read back, alone, against Assimp's
// skinning of the one it came from; one line each.
std::string CompareIqmWithAssimp(const Conversion& c, const iqe_document::Document& document,
                                 bool& failed) {
  const model_import::ImportedModel& imported = c.imported;
  const std::string& name = c.output.shownName;
  std::string lines;
  for (size_t i = 0; i < std::max<size_t>(document.animations.size(), 1); ++i) {
    const model_import::SampledAnimation* sampled =
        i < imported.sampled.size() && i < document.animations.size() ? &imported.sampled[i]
                                                                      : nullptr;
    const SkinComparison comparison = CompareAnimation(AnimationAlone(document, i), imported,
                                                       c.sources, sampled, kMostIqmSkinDeviation);
    failed = failed || comparison.Failed();
    const std::string which =
        document.animations.empty() ? name : name + " \"" + document.animations[i].name + "\"";
    lines += (lines.empty() ? "" : "\n") + DescribeComparison(comparison, which);
  }
  return lines;
}

// What --timings says of the import, sent to the parent with the phases
// after it.
void SendTimings(Conversion& c, uint64_t rawAnimationBytes) {
  if (!c.settings.timings) return;
  c.timings.importSeconds = c.imported.readSeconds;
  c.timings.samplingSeconds = c.imported.samplingSeconds;
  c.timings.flatModelBytes = hostsim::FlatModelBytes(c.imported.model);
  c.timings.rawAnimationBytes = rawAnimationBytes;
  c.report->Timings(EncodeTimings(c.timings));
}

// Runs in the child for --all-anims: one safely written file per animation,
// each put in place as soon as it is whole.
int ExportEveryAnimation(Conversion& c) {
  const Settings& settings = c.settings;
  const std::string target = settings.output.value_or(DefaultOutputFor(*settings.model));
  const std::vector<AnimFile> files = AnimFilesFor(target, c.imported);
  if (files.empty())
    return Fail("--all-anims: " + *settings.model + " holds no animation", common::kExitUsage);
  SayWhatIsDropped(c.imported);
  std::string error;
  // The names come from the file: only now can they be checked, and all of
  // them before the first is written.
  std::vector<RunPath> paths = PathsWithTextures(settings, target, c.imported);
  for (const AnimFile& file : files) paths.push_back({file.path, "--all-anims file", true});
  if (!WritesOverNothingItReads(paths, error)) return Fail(error, common::kExitUsage);
  uint64_t total = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    common::OutputFile output;
    output.forceNamedTemporary = settings.testHooks.namedTemporaries;
    if (!output.Open(files[i].path, error)) return Fail(error, common::kExitUnwritable);
    const model_import::SampledAnimation& sampled = c.imported.sampled[i];
    const DocumentTarget into{output.descriptor(), output.shownName()};
    uint64_t bytes = 0;
    int code = WriteDocument(c, &sampled.raw, into, bytes);
    if (code == common::kExitSuccess) code = CheckAgainstAssimp(c, into, &sampled);
    if (code == common::kExitSuccess)
      code = CommitWhole(settings, output, bytes, ExportSummary(c.imported, &sampled, bytes));
    if (code != common::kExitSuccess) return code;
    total += bytes;
  }
  const int code = WriteTextures(settings, c.imported);
  if (code != common::kExitSuccess) return code;
  // A name's control bytes show as \xNN here too: the line is for a terminal
  // first, and a shell word cannot hold them readably.
  std::fprintf(stdout, "%s\n",
               common::TerminalText(CompilerCommand(target, files, c.imported)).c_str());
  c.report->Finished(total);
  return common::kExitSuccess;
}

// Runs in the child for a single document: the first sampled animation, if
// any, into c.output.
int ExportOneDocument(Conversion& c) {
  const Settings& settings = c.settings;
  const model_import::SampledAnimation* sampled =
      c.imported.sampled.empty() ? nullptr : &c.imported.sampled.front();
  const std::vector<uint8_t>* anim = sampled != nullptr ? &sampled->raw : nullptr;
  uint64_t bytes = 0;
  SayWhatIsDropped(c.imported);
  int code = WriteDocument(c, anim, c.output, bytes);
  if (code == common::kExitSuccess) code = CheckAgainstAssimp(c, c.output, sampled);
  if (code == common::kExitSuccess) code = WriteTextures(settings, c.imported);
  if (code != common::kExitSuccess) return code;
  c.report->Summary(ExportSummary(c.imported, sampled, bytes));
  if (sampled != nullptr) {
    c.report->MergeCommand(
        CompilerCommand(*settings.output, {{*settings.output, sampled->index, ""}}, c.imported));
  }
  SendTimings(c, anim != nullptr ? anim->size() : 0);
  c.report->Finished(bytes);
  return code;
}

// Runs in the child for an .iqm target: every sampled animation in one file.
int ExportIqm(Conversion& c) {
  uint64_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  SayWhatIsDropped(c.imported);
  int code = RunIqmPipeline(c, bytes);
  if (code != common::kExitSuccess) return code;
  // The plug-in's documents and their compile count as the export.
  c.timings.exportSeconds = common::SecondsSince(start);
  uint64_t rawAnimationBytes = 0;
  for (const model_import::SampledAnimation& sampled : c.imported.sampled)
    rawAnimationBytes += sampled.raw.size();
  SendTimings(c, rawAnimationBytes);
  if (c.settings.check) {
    code = CheckWrittenIqm(c.output.fd, c.output.shownName,
                           [&c](const iqe_document::Document& document, bool& failed) {
                             // Assimp's vertices are in the model's order,
                             // the file's in the one a GPU draws fastest.
                             iqe_document::Document inModelOrder = document;
                             iqm::PutVerticesBack(inModelOrder, c.iqmOrder);
                             return CompareIqmWithAssimp(c, inModelOrder, failed);
                           });
  }
  if (code == common::kExitSuccess) code = WriteTextures(c.settings, c.imported);
  if (code != common::kExitSuccess) return code;
  c.report->Summary(IqmExportSummary(c.imported, bytes, c.iqmOrder.DroppedTriangles()));
  c.report->Finished(bytes);
  return code;
}

// Runs in the child: reads MODEL, then exports it into c.output or lists it.
int ConvertModel(Conversion& c) {
  const Settings& settings = c.settings;
  c.timings.startBytes = settings.timings ? ResidentBytes() : 0;
  int code = ImportModel(c);
  if (code != common::kExitSuccess) return code;
  if (settings.list) {
    std::fputs(DescribeModel(c.imported).c_str(), stdout);
    c.report->Finished(0);
    return common::kExitSuccess;
  }
  std::string error;
  const std::string target = settings.output.value_or(DefaultOutputFor(*settings.model));
  if (!WritesOverNothingItReads(PathsWithTextures(settings, target, c.imported), error))
    return Fail(error, common::kExitUsage);
  if (!LoadPlugin(c.host, settings.plugin, error)) return Fail(error, common::kExitFailure);
  c.report->Exporting();
  settings.testHooks.stepStarting("export");
  if (settings.WritesIqm()) return ExportIqm(c);
  if (settings.WritesOneFilePerAnimation()) return ExportEveryAnimation(c);
  return ExportOneDocument(c);
}
#endif

}  // namespace

int Fail(const std::string& message, int code) {
  Say(message);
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
  SpeakFor(settings.quiet, settings.batchModel);
  common::OutputFile output;
  output.forceNamedTemporary = settings.testHooks.namedTemporaries;
  std::string error;
  const std::string target = settings.output.value_or("sample.iqe");
  if (!WritesOverNothingItReads(PathsOfRun(settings, target), error))
    return Fail(error, common::kExitUsage);
  if (settings.outputFolder && !MakeOutputFolder(*settings.outputFolder, error))
    return Fail(error, common::kExitUnwritable);
  if (!output.Open(target, error)) return Fail(error, common::kExitUnwritable);
  const host_model::ModelDesc figure = BuiltInFigure();
  const std::vector<uint8_t> anim = host_model::EncodeAnim(BuiltInFigureAnimation());
  Conversion c(settings);
  c.model = &figure;
  c.iqmAnimations = {
      {&anim, kBuiltInAnimationName, kBuiltInAnimationName, kBuiltInFrameRate, true}};
  c.output = {output.descriptor(), output.shownName()};
  c.file = &output;
  if (!LoadPlugin(c.host, settings.plugin, error)) return Fail(error, common::kExitFailure);
  uint64_t bytes = 0;
  int code =
      settings.WritesIqm() ? RunIqmPipeline(c, bytes) : WriteDocument(c, &anim, c.output, bytes);
  if (code == common::kExitSuccess && settings.check) {
    code = settings.WritesIqm() ? CheckWrittenIqm(c.output.fd, c.output.shownName, {})
                                : CheckWrittenDocument(c.output.fd, c.output.shownName, {});
  }
  if (code != common::kExitSuccess) return code;
  code = PutInPlace(settings, output, bytes, BuiltInFigureSummary(bytes));
  if (code == common::kExitSuccess && !settings.WritesIqm()) {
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
  SpeakFor(settings.quiet, settings.batchModel);
  const auto started = std::chrono::steady_clock::now();
  const std::string& model = *settings.model;
  std::string error;
  const std::string target = settings.output.value_or(DefaultOutputFor(model));
  if (!settings.list && !WritesOverNothingItReads(PathsOfRun(settings, target), error))
    return Fail(error, common::kExitUsage);
  if (!common::IsReadableFile(model, error)) {
    return Fail("cannot read " + model + ": " + error, common::kExitUnreadable);
  }
  common::OutputFile output;
  output.forceNamedTemporary = settings.testHooks.namedTemporaries;
  // A child started for the import writes into its parent's file.
  if (!IsImportChild() && !settings.list && !settings.WritesOneFilePerAnimation() &&
      !output.Open(target, error)) {
    return Fail(error, common::kExitUnwritable);
  }
  const ChildOutput written{output.descriptor(), output.shownName()};
  const ChildOutcome outcome = RunInChild(kImportTask, settings.limits, written,
                                          [&](ChildReport& report, const ChildOutput& into) {
                                            Conversion c(settings);
                                            c.output = {into.descriptor, into.shownName};
                                            c.report = &report;
                                            return ConvertModel(c);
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
