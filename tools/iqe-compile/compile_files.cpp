#include "tools/iqe-compile/compile_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/exit_codes.h"
#include "tools/common/input_file.h"
#include "tools/common/native_path.h"
#include "tools/common/safe_output.h"
#include "tools/common/terminal_text.h"
#include "tools/common/text.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqm/bytes.h"
#include "tools/iqm/format.h"
#include "tools/iqm/frame_collector.h"
#include "tools/iqm/partly_kept.h"
#include "tools/iqm/writer.h"
#include "tools/merge/frame_router.h"
#include "tools/merge/mesh_vertices.h"

namespace iqe_compile {
namespace {

// A line on standard error after the tool's name.  Messages quote names
// from the inputs, which may hold escape sequences.
void Say(const std::string& message) {
  std::fprintf(stderr, "iqe-compile: %s\n", common::TerminalText(message).c_str());
}

// Says why the compile stopped; answers `code`, the exit code.
int Fail(const std::string& message, int code) {
  Say(message);
  return code;
}

// Every warning in one voice, as compilers name the file and line: "FILE:
// LINE: warning: ...", or "FILE: warning: ..." where no line is at fault.
void Warn(const std::string& path, long long line, const std::string& message) {
  Say(path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": warning: " + message);
}

// A warning that names its input first ("PATH: ...") in that voice.
void WarnNamed(const std::string& path, const std::string& warning) {
  const std::string prefix = path + ": ";
  Warn(path, 0,
       warning.compare(0, prefix.size(), prefix) == 0 ? warning.substr(prefix.size()) : warning);
}

// Each error of the input on a line of its own, after the tool's name as
// every line it prints, then the file and line as compilers give them;
// answers whether there was any.
bool PrintErrors(const iqe_document::CheckResult& result, const std::string& path) {
  for (const iqe_document::Finding& finding : result.findings.shown) {
    if (iqe_document::SeverityOf(finding.kind) != iqe_document::Severity::kError) continue;
    std::fprintf(stderr, "iqe-compile: %s:%lld: error: %s\n", common::TerminalText(path).c_str(),
                 finding.line, finding.message.c_str());
  }
  return result.findings.Errors() > 0;
}

// The checker's warnings of the input, and a count of those it did not
// list.  A framerate of 0 is warned of once the options are applied.
void PrintWarnings(const iqe_document::CheckResult& result, const std::string& path) {
  size_t listed[size_t(iqe_document::FindingKind::kCount)] = {};
  for (const iqe_document::Finding& finding : result.findings.shown) {
    if (iqe_document::SeverityOf(finding.kind) != iqe_document::Severity::kWarning ||
        finding.kind == iqe_document::FindingKind::kFramerateZero)
      continue;
    ++listed[size_t(finding.kind)];
    Warn(path, finding.line, finding.message);
  }
  for (size_t k = 0; k < size_t(iqe_document::FindingKind::kCount); ++k) {
    const auto kind = iqe_document::FindingKind(k);
    if (iqe_document::SeverityOf(kind) != iqe_document::Severity::kWarning ||
        kind == iqe_document::FindingKind::kFramerateZero || result.findings.total[k] == listed[k])
      continue;
    Warn(path, 0,
         std::to_string(result.findings.total[k] - listed[k]) + " more " +
             iqe_document::KindDescription(kind) + " (not listed)");
  }
}

// Reads `input` as the checker reads it, printing its errors (and, where
// `warn`, its warnings); answers the exit code.
int Check(const Input& input, const iqe_document::CheckOptions& options, bool warn,
          iqe_document::CheckResult& result) {
  iqe_document::FileCheck check = iqe_document::CheckFile(input.path, options);
  if (!check.readable) {
    return Fail("cannot read " + input.path + ": " + check.readError, common::kExitUnreadable);
  }
  if (PrintErrors(check.result, input.path)) {
    return Fail(input.path + ": " +
                    common::Count(check.result.findings.Errors(), "error", "errors") +
                    "; nothing is written",
                common::kExitRefused);
  }
  if (warn) PrintWarnings(check.result, input.path);
  result = std::move(check.result);
  return common::kExitSuccess;
}

// The options given for an input, as the usage names them.
std::vector<std::string> OptionsGiven(const merge::InputOptions& options) {
  std::vector<std::string> given;
  if (options.name) given.push_back("--name");
  if (options.fps) given.push_back("--fps");
  if (options.loop) given.push_back("--loop");
  if (options.start) given.push_back("--start");
  if (options.end) given.push_back("--end");
  return given;
}

// "a", "a and b", "a, b and c".
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i)
    text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
  return text;
}

// As the format's compiler has it, an input's options are for its one
// animation: an input of several keeps its animations as they are.
bool OptionsApply(const Input& input, size_t animations) {
  const std::vector<std::string> given = OptionsGiven(input.options);
  if (animations <= 1 || given.empty()) return true;
  Warn(input.path, 0,
       std::to_string(animations) + " animations, and " + Joined(given) +
           (given.size() == 1 ? " applies" : " apply") +
           " to an input of one animation: each keeps its own name, rate, loop and frames");
  return false;
}

// What the input's animations are called and played at, once its options
// are applied: one without a name takes the input's stem, and one at
// framerate 0 is warned of.
void NameAndRate(const Input& input, iqe_document::Document& document) {
  const std::string stem = std::filesystem::path(input.path).stem().string();
  for (iqe_document::Animation& animation : document.animations) {
    if (animation.name.empty()) {
      animation.name = stem;
      for (int n = 2; std::count_if(document.animations.begin(), document.animations.end(),
                                    [&](const iqe_document::Animation& a) {
                                      return a.name == animation.name;
                                    }) > 1;
           ++n)
        animation.name = stem + "_" + std::to_string(n);
    }
    if (animation.framerate != 0) continue;
    Warn(input.path, animation.line,
         "animation " + common::Quoted(animation.name) +
             " has framerate 0: engines play it at whatever rate they assume; " +
             (document.animations.size() == 1
                  ? "give its rate with --fps N before the input"
                  : "give its rate in the input (--fps is for an input of one animation)"));
  }
}

// Reads `input` with what IQM needs of it, its frames handed to `router`
// as they are read, and applies its options; answers the exit code.  Where
// --start or --end keep part of each animation, a first reading without
// the geometry finds where the animations lie.
int ReadInput(const Input& input, merge::FrameRouter& router, iqe_document::Document& document) {
  std::string error;
  iqe_document::CheckResult result;
  bool apply = true;
  if (input.options.KeepsPartOfEachAnimation()) {
    int code = Check(input, {}, false, result);
    if (code != common::kExitSuccess) return code;
    apply = OptionsApply(input, result.document.animations.size());
    std::vector<merge::FrameRange> kept;
    if (apply && !merge::KeptFrames(result.document, input.options, kept, error))
      return Fail(input.path + ": " + error, common::kExitUsage);
    if (apply) router.Keep(std::move(kept));
  }
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  options.frameSink = &router;
  const int code = Check(input, options, true, result);
  if (code != common::kExitSuccess) return code;
  document = std::move(result.document);
  if (!input.options.KeepsPartOfEachAnimation())
    apply = OptionsApply(input, document.animations.size());
  if (apply && !merge::ApplyInputOptions(document, input.options, error))
    return Fail(input.path + ": " + error, common::kExitUsage);
  NameAndRate(input, document);
  return common::kExitSuccess;
}

// Whether `other` holds the model's meshes again: the same names, materials
// and counts, in the same order.
bool SameMeshes(const iqe_document::Document& model, const iqe_document::Document& other) {
  if (model.meshes.size() != other.meshes.size()) return false;
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const iqe_document::Mesh& a = model.meshes[m];
    const iqe_document::Mesh& b = other.meshes[m];
    if (a.name != b.name || a.material != b.material || a.vertexCount != b.vertexCount ||
        a.triangleCount != b.triangleCount)
      return false;
  }
  return true;
}

// What the inputs gave beside the model: which input each animation came
// from, and the magnitudes that --scale multiplies.
struct Gathered {
  std::vector<size_t> animationInput;
  merge::Magnitudes scaled;
};

// The first input's document with the animations of every input, their
// frames in `frames`.
int GatherInputs(const Settings& settings, iqe_document::Document& model,
                 iqm::FrameCollector& frames, Gathered& gathered) {
  merge::FrameRouter first(frames, settings.scale);
  int code = ReadInput(settings.inputs.front(), first, model);
  if (code != common::kExitSuccess) return code;
  gathered.animationInput.assign(model.animations.size(), 0);
  gathered.scaled = merge::ScaledMagnitudes(model);
  gathered.scaled.Add(first.translations());
  // Only the first input's meshes go into the file.
  for (const std::string& warning : iqm::PartlyKeptWarnings(model))
    Warn(settings.inputs.front().path, 0, warning);
  for (size_t i = 1; i < settings.inputs.size(); ++i) {
    const Input& input = settings.inputs[i];
    merge::FrameRouter router(frames, settings.scale);
    router.MatchTo(model);
    iqe_document::Document other;
    code = ReadInput(input, router, other);
    if (code != common::kExitSuccess) return code;
    std::vector<std::string> warnings;
    std::string error;
    const std::string stem = common::Utf8Of(common::PathOf(input.path).stem());
    const bool added = merge::AddAnimationRecords(model, other, input.path, stem, warnings, error);
    // A later input gives only animations; meshes other than the model's
    // own (which the plug-in writes into every document) are not dropped
    // unsaid.
    if (added && !other.meshes.empty() && !SameMeshes(model, other)) {
      warnings.push_back(input.path + ": " +
                         common::Count(other.meshes.size(), "mesh is", "meshes are") +
                         " not compiled: the first input gives the meshes");
    }
    for (const std::string& warning : warnings) WarnNamed(input.path, warning);
    if (!added) return Fail(error, common::kExitRefused);
    gathered.animationInput.resize(model.animations.size(), i);
    gathered.scaled.Add(router.translations());
  }
  return common::kExitSuccess;
}

// --scale refused where it takes a value out of float, with the scales
// these inputs allow.
int CheckScale(const Settings& settings, const Gathered& gathered) {
  double least = 0, most = 0;
  if (settings.scale == 1 || merge::ScaleKeepsFloats(gathered.scaled, settings.scale, least, most))
    return common::kExitSuccess;
  return Fail("--scale " + common::Number(settings.scale) + " takes the inputs' values " +
                  (settings.scale > most ? "beyond float range" : "below the smallest float") +
                  ": for them it must lie from " + common::Number(least) + " to " +
                  common::Number(most),
              common::kExitUsage);
}

// The writer's refusal of what loaders cannot skin, named by the input and
// line it comes from: a joint's (the first input's), or the animation's
// that holds the frame.
int Refused(const Settings& settings, const iqe_document::Document& model, const Gathered& gathered,
            const iqm::RefusalPlace& place, const std::string& error) {
  std::string where = settings.output;
  if (place.joint != iqm::RefusalPlace::kNone && place.joint < model.joints.size()) {
    // The line of the joint's base pose, or of the joint where it has none.
    const long long line =
        place.joint < model.basePoseLines.size() ? model.basePoseLines[place.joint] : 0;
    where = settings.inputs.front().path + ":" +
            std::to_string(line > 0 ? line : model.joints[place.joint].line);
  } else if (place.frame != iqm::RefusalPlace::kNone) {
    for (size_t a = 0; a < model.animations.size(); ++a) {
      const iqe_document::Animation& animation = model.animations[a];
      if (place.frame < animation.firstFrame ||
          place.frame - animation.firstFrame >= std::max<size_t>(animation.frameCount, 1))
        continue;
      where =
          settings.inputs[gathered.animationInput[a]].path + ":" + std::to_string(animation.line);
      break;
    }
  }
  return Fail(where + ": " + error, common::kExitRefused);
}

// What the file holds, from its header: meshes split or vertices split
// for their normals make its counts the file's own, not the document's.
std::string Summary(const std::vector<unsigned char>& bytes) {
  const auto field = [&](int f) { return size_t(iqm::GetU32(bytes.data() + 16 + 4 * f)); };
  return common::Count(field(iqm::kFieldNumMeshes), "mesh", "meshes") + ", " +
         common::Count(field(iqm::kFieldNumVertexes), "vertex", "vertices") + ", " +
         common::Count(field(iqm::kFieldNumTriangles), "triangle", "triangles") + ", " +
         common::Count(field(iqm::kFieldNumJoints), "joint", "joints") + ", " +
         common::Count(field(iqm::kFieldNumAnims), "animation", "animations") + ", " +
         common::Count(field(iqm::kFieldNumFrames), "frame", "frames") + ", " +
         common::Count(bytes.size(), "byte", "bytes");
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
  iqe_document::Document model;
  iqm::FrameCollector frames;
  Gathered gathered;
  int code = GatherInputs(settings, model, frames, gathered);
  if (code == common::kExitSuccess) code = CheckScale(settings, gathered);
  if (code != common::kExitSuccess) return code;
  // The frames were scaled on their way to the collector.
  if (settings.scale != 1) merge::ScaleDocument(model, settings.scale);
  merge::CopySharedVertices(model);
  std::vector<unsigned char> bytes;
  std::vector<std::string> warnings;
  iqm::WriteOptions write = settings.write;
  write.tool = "iqe-compile";
  write.version = toolVersion;
  iqm::CacheOrder order;
  write.orderDone = &order;
  iqm::RefusalPlace place;
  // The model's vertices go to the writer, which empties them as it copies
  // them; the joints and animations a refusal is named by stay.
  const bool compiled =
      iqm::WriteIqm(std::move(model), frames, write, bytes, warnings, error, &place);
  for (const std::string& warning : warnings) Warn(settings.output, 0, warning);
  if (settings.verbose) {
    for (const std::string& note : iqm::DescribeOrder(order)) Say(note);
  }
  if (!compiled) return Refused(settings, model, gathered, place, error);
  if (!output.Write(bytes.data(), bytes.size(), error) || !output.Commit(error))
    return Fail(error, output.FailureExitCode());
  std::fprintf(stderr, "iqe-compile: wrote %s: %s\n",
               common::TerminalText(output.shownName()).c_str(), Summary(bytes).c_str());
  return common::kExitSuccess;
}

}  // namespace iqe_compile
