#include "tools/iqe-compile/compile_files.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/check/document_check.h"
#include "tools/common/exit_codes.h"
#include "tools/common/input_file.h"
#include "tools/common/safe_output.h"
#include "tools/common/terminal_text.h"
#include "tools/common/text.h"
#include "tools/compile/frame_router.h"
#include "tools/iqm/frame_collector.h"
#include "tools/iqm/partly_kept.h"
#include "tools/iqm/writer.h"

namespace iqe_compile {
namespace {

// Messages quote names from the inputs, which may hold escape sequences.
int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "iqe-compile: %s\n", common::TerminalText(message).c_str());
  return code;
}

// Each error of the input on a line of its own, as compilers name the file
// and line; answers whether there was any.
bool PrintErrors(const check::CheckResult& result, const std::string& path) {
  for (const check::Finding& finding : result.findings.shown) {
    if (check::SeverityOf(finding.kind) != check::Severity::kError) continue;
    std::fprintf(stderr, "%s:%lld: error: %s\n", common::TerminalText(path).c_str(), finding.line,
                 finding.message.c_str());
  }
  return result.findings.Errors() > 0;
}

// Reads `input` as the checker reads it, printing its errors; answers the
// exit code.
int Check(const Input& input, const check::CheckOptions& options, check::CheckResult& result) {
  check::FileCheck check = check::CheckFile(input.path, options);
  if (!check.readable) {
    return Fail("cannot read " + input.path + ": " + check.readError, common::kExitUnreadable);
  }
  if (PrintErrors(check.result, input.path)) {
    return Fail(input.path + ": " +
                    common::Count(check.result.findings.Errors(), "error", "errors") +
                    "; nothing is written",
                common::kExitRefused);
  }
  result = std::move(check.result);
  return common::kExitSuccess;
}

// Reads `input` with what IQM needs of it, its frames handed to `router`
// as they are read, and applies its options; answers the exit code.  Where
// --start or --end keep part of each animation, a first reading without
// the geometry finds where the animations lie.
int ReadInput(const Input& input, compile::FrameRouter& router, check::Document& document) {
  std::string error;
  check::CheckResult result;
  if (input.options.KeepsPartOfEachAnimation()) {
    int code = Check(input, {}, result);
    if (code != common::kExitSuccess) return code;
    std::vector<compile::FrameRange> kept;
    if (!compile::KeptFrames(result.document, input.options, kept, error))
      return Fail(input.path + ": " + error, common::kExitUsage);
    router.Keep(std::move(kept));
  }
  check::CheckOptions options;
  options.keepGeometry = true;
  options.frameSink = &router;
  const int code = Check(input, options, result);
  if (code != common::kExitSuccess) return code;
  document = std::move(result.document);
  if (!compile::ApplyInputOptions(document, input.options, error))
    return Fail(input.path + ": " + error, common::kExitUsage);
  return common::kExitSuccess;
}

// Whether `other` holds the model's meshes again: the same names, materials
// and counts, in the same order.
bool SameMeshes(const check::Document& model, const check::Document& other) {
  if (model.meshes.size() != other.meshes.size()) return false;
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const check::Mesh& a = model.meshes[m];
    const check::Mesh& b = other.meshes[m];
    if (a.name != b.name || a.material != b.material || a.vertexCount != b.vertexCount ||
        a.triangleCount != b.triangleCount)
      return false;
  }
  return true;
}

// The first input's document with the animations of every input, their
// frames in `frames`.
int GatherInputs(const Settings& settings, check::Document& model, iqm::FrameCollector& frames) {
  compile::FrameRouter first(frames, settings.scale);
  int code = ReadInput(settings.inputs.front(), first, model);
  if (code != common::kExitSuccess) return code;
  // Only the first input's meshes go into the file.
  for (const std::string& warning : iqm::PartlyKeptWarnings(model))
    Fail("warning: " + settings.inputs.front().path + ": " + warning, 0);
  for (size_t i = 1; i < settings.inputs.size(); ++i) {
    const Input& input = settings.inputs[i];
    compile::FrameRouter router(frames, settings.scale);
    router.MatchTo(model);
    check::Document other;
    code = ReadInput(input, router, other);
    if (code != common::kExitSuccess) return code;
    std::vector<std::string> warnings;
    std::string error;
    const std::string stem = std::filesystem::path(input.path).stem().string();
    const bool added =
        compile::AddAnimationRecords(model, other, input.path, stem, warnings, error);
    // A later input gives only animations; meshes other than the model's
    // own (which the plug-in writes into every document) are not dropped
    // unsaid.
    if (added && !other.meshes.empty() && !SameMeshes(model, other)) {
      warnings.push_back(input.path + ": " +
                         common::Count(other.meshes.size(), "mesh is", "meshes are") +
                         " not compiled: the first input gives the meshes");
    }
    for (const std::string& warning : warnings) Fail("warning: " + warning, 0);
    if (!added) return Fail(error, common::kExitRefused);
  }
  return common::kExitSuccess;
}

std::string Summary(const check::Document& doc, size_t bytes) {
  return common::Count(doc.meshes.size(), "mesh", "meshes") + ", " +
         common::Count(doc.positions.size(), "vertex", "vertices") + ", " +
         common::Count(doc.triangles.size(), "triangle", "triangles") + ", " +
         common::Count(doc.joints.size(), "joint", "joints") + ", " +
         common::Count(doc.animations.size(), "animation", "animations") + ", " +
         common::Count(doc.frameCount, "frame", "frames") + ", " +
         common::Count(bytes, "byte", "bytes");
}

// Whether OUT names one of the inputs (through any link), which the IQM file
// would replace.
bool OutputIsAnInput(const Settings& settings, std::string& input) {
  std::error_code failed;
  for (const Input& in : settings.inputs) {
    if (std::filesystem::equivalent(settings.output, in.path, failed)) {
      input = in.path;
      return true;
    }
  }
  return false;
}

}  // namespace

int CompileFiles(const Settings& settings, const char* toolVersion) {
  std::string input;
  if (OutputIsAnInput(settings, input)) {
    return Fail(settings.output + " is also an input (" + input + "); nothing is written",
                common::kExitUsage);
  }
  std::string error;
  for (const Input& in : settings.inputs) {
    if (!common::IsReadableFile(in.path, error))
      return Fail("cannot read " + in.path + ": " + error, common::kExitUnreadable);
  }
  common::OutputFile output;
  if (!output.Open(settings.output, error)) return Fail(error, common::kExitUnwritable);
  check::Document model;
  iqm::FrameCollector frames;
  const int code = GatherInputs(settings, model, frames);
  if (code != common::kExitSuccess) return code;
  // The frames were scaled on their way to the collector.
  if (settings.scale != 1) compile::ScaleDocument(model, settings.scale);
  std::vector<unsigned char> bytes;
  std::vector<std::string> warnings;
  const bool compiled =
      iqm::WriteIqm(model, frames, {"iqe-compile", toolVersion}, bytes, warnings, error);
  for (const std::string& warning : warnings) Fail("warning: " + warning, 0);
  if (!compiled) return Fail(settings.output + ": " + error, common::kExitRefused);
  if (!output.Write(bytes.data(), bytes.size(), error) || !output.Commit(error))
    return Fail(error, output.FailureExitCode());
  std::fprintf(stderr, "iqe-compile: wrote %s: %s\n",
               common::TerminalText(output.shownName()).c_str(),
               Summary(model, bytes.size()).c_str());
  return common::kExitSuccess;
}

}  // namespace iqe_compile
