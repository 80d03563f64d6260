#include "tools/iqe-export/convert_steps.h"

#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/elapsed.h"
#include "tools/common/exit_codes.h"
#include "tools/common/native_path.h"
#include "tools/common/terminal_text.h"
#include "tools/common/text.h"
#include "tools/iqe-export/convert.h"
#include "tools/iqe-export/iqm_output.h"
#include "tools/iqe-export/overwrite_check.h"
#include "tools/iqe-export/test_hooks.h"
#include "tools/iqe-export/warning_fold.h"
#include "tools/iqe-export/written_check.h"
#include "tools/picture/contact_sheet.h"
#include "tools/picture/contained_drawing.h"
#include "tools/picture/png_output.h"
#ifdef KESTROVE_WITH_ASSIMP
#include "tools/iqe-export/texture_files.h"
#endif

namespace iqe_export {
namespace {

// Reads back the document open on `written` and draws it into settings.png;
// runs in the drawing's child.
int DrawWritten(const Settings& settings, int written, const std::string& shownName) {
  RunExitZeroTestHook("drawing");
  check::CheckOptions keepGeometry;
  keepGeometry.keepGeometry = true;
  const check::FileCheck document =
      settings.WritesIqm() ? ReadBackIqm(written) : ReadBackWritten(written, keepGeometry);
  if (!document.readable) {
    return Fail("cannot read back " + shownName + " to draw it: " + document.readError,
                common::kExitFailure);
  }
  const picture::Image sheet = picture::DrawContactSheet(document.result.document, settings.sheet);
  std::string error;
  if (!picture::WritePngFile(*settings.png, sheet, error))
    return Fail(error, common::kExitUnwritable);
  if (!settings.quiet) {
    std::fprintf(stderr, "iqe-export: drew %s: %d x %d pixels\n", settings.png->c_str(),
                 sheet.width, sheet.height);
  }
  return common::kExitSuccess;
}

// Whether the file open on `fd` holds the `bytes` the export says it wrote:
// anything else is a document cut short or written by someone else.
bool HoldsExactly(int fd, uint64_t bytes, std::string& error) {
  struct stat info;
  if (fstat(fd, &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) == bytes) return true;
  error = "the document holds " + std::to_string(info.st_size) + " bytes, not the " +
          std::to_string(bytes) + " the export wrote";
  return false;
}

}  // namespace

int WriteDocument(hostsim::Host& host, const hostsim::ModelDesc& model,
                  const std::vector<uint8_t>* anim, int fd, const std::string& shownName,
                  uint64_t& bytes, ConversionTimings* timings) {
  const int copy = dup(fd);
  std::FILE* stream = copy >= 0 ? fdopen(copy, "wb") : nullptr;
  if (stream == nullptr) {
    if (copy >= 0) close(copy);
    return Fail("cannot write " + shownName + ": " + std::strerror(errno), common::kExitUnwritable);
  }
  hostsim::FileSink sink(stream);
  common::WriteBack writeBack(fd);
  sink.onBlockWritten = [&writeBack](uint64_t end) { writeBack.WrittenUpTo(end); };
  const auto start = std::chrono::steady_clock::now();
  // The plug-in's log is held until the export ends, so that a warning it
  // gives for many meshes is printed once.
  const std::function<void(const std::string&)> print = host.onLog;
  std::vector<std::string> log;
  host.onLog = [&log](const std::string& text) { log.push_back(text); };
  const bool exported = host.ExportModel(".iqe", model, anim, sink);
  host.onLog = print;
  if (print) {
    for (const std::string& line : FoldRepeated(log)) print(line);
  }
  const bool written = sink.Close();
  bytes = sink.bytesWritten();
  if (timings != nullptr) {
    timings->writingSeconds = sink.writingSeconds();
    timings->exportSeconds = common::SecondsSince(start) - sink.writingSeconds();
  }
  // The host answers a table call it had no memory for as a failure, which
  // the plug-in may take in its stride (no frames); the document would
  // then lack what the user asked for.
  if (host.outOfMemory) return Fail("the export ran out of memory", common::kExitOutOfMemory);
  if (!exported) return Fail("the plug-in refused the export", common::kExitRefused);
  if (!written) {
    return Fail("cannot write " + shownName + ": " + std::strerror(sink.error()),
                common::kExitUnwritable);
  }
  return common::kExitSuccess;
}

int DrawContained(const Settings& settings, const common::ChildOutput& document) {
  std::string error;
  const int code = picture::DrawInChild(
      settings.limits, *settings.png, document,
      [&](const common::ChildOutput& read) {
        return DrawWritten(settings, read.descriptor, read.shownName);
      },
      error);
  if (!error.empty()) Fail(error, code);
  return code;
}

int CheckWhole(const Settings& settings, int fd, uint64_t bytes) {
  std::string error;
  if (HoldsExactly(fd, bytes, error)) return common::kExitSuccess;
  return Fail("cannot export " + settings.model.value_or("the built-in sample") + ": " + error,
              common::kExitRefused);
}

int CommitWhole(const Settings& settings, common::OutputFile& output, uint64_t bytes,
                const std::string& summary) {
  if (!output.writesStandardOutput()) {
    const int code = CheckWhole(settings, output.descriptor(), bytes);
    if (code != common::kExitSuccess) return code;
  }
  std::string error;
  if (!output.Commit(error)) return Fail(error, common::kExitUnwritable);
  if (!settings.quiet) {
    std::fprintf(
        stderr, "iqe-export: wrote %s\n",
        common::TerminalText(output.shownName() + (summary.empty() ? "" : ": " + summary)).c_str());
  }
  return common::kExitSuccess;
}

int PutInPlace(const Settings& settings, common::OutputFile& output, uint64_t bytes,
               const std::string& summary) {
#if defined(_WIN32)
  // Windows renames no file that is still open: the drawing reads it back by
  // name once it is in place.
  int written = -1;
#else
  // Still the written file after the rename, whatever is done to its name.
  const int written = settings.png ? dup(output.descriptor()) : -1;
  if (settings.png && written < 0) {
    return Fail("cannot read back " + output.shownName() + " to draw it: " + std::strerror(errno),
                common::kExitFailure);
  }
#endif
  int code = CommitWhole(settings, output, bytes, summary);
  if (code == common::kExitSuccess) {
#if defined(_WIN32)
    if (settings.png) written = common::OpenDescriptor(output.shownName(), _O_RDONLY | _O_BINARY);
#endif
    if (settings.png) code = DrawContained(settings, {written, output.shownName()});
  }
  if (written >= 0) close(written);
  return code;
}

#ifdef KESTROVE_WITH_ASSIMP
void SayWhatIsDropped(const model_import::ImportedModel& imported) {
  if (!imported.dropped.empty()) Note("dropped", imported.dropped);
}

namespace {

NamedTexturePlan TexturePlan(const Settings& settings,
                             const model_import::ImportedModel& imported) {
  return PlanNamedTextures(*settings.texturesFolder, *settings.model, imported.namedTextures,
                           imported.textures);
}

}  // namespace

int CheckTextureTargets(const Settings& settings, const model_import::ImportedModel& imported) {
  if (!settings.texturesFolder) return common::kExitSuccess;
  std::vector<RunPath> paths = PathsOfRun(settings, settings.output.value_or("-"));
  const NamedTexturePlan plan = TexturePlan(settings, imported);
  for (const TextureCopy& copy : plan.copies) paths.push_back({copy.source, "texture", false});
  for (const model_import::EmbeddedTexture& texture : imported.textures)
    paths.push_back({TextureFilePath(*settings.texturesFolder, texture.name), "--textures", true});
  for (const TextureCopy& copy : plan.copies) paths.push_back({copy.target, "--textures", true});
  std::string error;
  if (!WritesOverNothingItReads(paths, error)) return Fail(error, common::kExitUsage);
  return common::kExitSuccess;
}

int WriteTextures(const Settings& settings, const model_import::ImportedModel& imported) {
  if (!settings.texturesFolder) return common::kExitSuccess;
  const std::string& model = *settings.model;
  if (imported.textures.empty() && imported.namedTextures.empty())
    Warn("--textures: " + model + " embeds and names no texture");
  const NamedTexturePlan plan = TexturePlan(settings, imported);
  if (!plan.missing.empty()) {
    std::vector<std::string> missing;
    for (const std::string& name : plan.missing) missing.push_back(common::Quoted(name));
    Warn("--textures: " + model + " names " + common::Count(missing.size(), "texture", "textures") +
         " not found beside it: " + common::Listed(missing, kMostTexturesNamed));
  }
  std::string error;
  if (!WriteTextureFiles(*settings.texturesFolder, imported.textures, TestWantsNamedTemporary(),
                         settings.quiet, error) ||
      !CopyTextureFiles(plan.copies, TestWantsNamedTemporary(), settings.quiet, error)) {
    return Fail(error, common::kExitUnwritable);
  }
  return common::kExitSuccess;
}
#endif

}  // namespace iqe_export
