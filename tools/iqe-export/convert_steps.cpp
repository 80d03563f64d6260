/*
 * Supplies the export into an open descriptor, the contained drawing and the handling of textures.
 * WriteDocument sends the plug-in's text through a file sink and leaves its byte count and times
 * with the caller. DrawContained has a child read the finished document back from its descriptor
 * and render it to a PNG, so the document must be written first. The path list and the texture
 * writing both work from the same kind of plan, which is what ties the paths checked beforehand to
 * the files written later.
 */
#include "tools/iqe-export/convert_steps.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/elapsed.h"
#include "tools/common/exit_codes.h"
#include "tools/common/terminal_text.h"
#include "tools/common/text.h"
#include "tools/iqe-export/convert.h"
#include "tools/iqe-export/export_document.h"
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
  settings.testHooks.stepStarting("drawing");
  // The drawing needs the meshes themselves, so the reader is told to keep them and not just check
  // them. The IQM reader takes no such option.
  iqe_document::CheckOptions keepGeometry;
  keepGeometry.keepGeometry = true;
  const iqe_document::FileCheck document =
      settings.WritesIqm() ? ReadBackIqm(written) : ReadBackWritten(written, keepGeometry);
  if (!document.readable) {
    return Fail("cannot read back " + shownName + " to draw it: " + document.readError,
                common::kExitFailure);
  }
  const picture::Image sheet = picture::DrawContactSheet(document.result.document, settings.sheet);
  std::string error;
  int failureCode = 0;
  if (!picture::WritePngFile(*settings.png, sheet, error, failureCode))
    return Fail(error, failureCode);
  if (!settings.quiet) {
    std::fprintf(stderr, "iqe-export: drew %s: %d x %d pixels\n",
                 common::TerminalText(*settings.png).c_str(), sheet.width, sheet.height);
  }
  return common::kExitSuccess;
}

}  // namespace

int WriteDocument(Conversion& c, const std::vector<uint8_t>* anim, const DocumentTarget& into,
                  uint64_t& bytes) {
  // The sink closes its stream, and closing that closes the descriptor under it. Working on a
  // duplicate leaves into.fd open for the caller.
  const int copy = dup(into.fd);
  std::FILE* stream = copy >= 0 ? fdopen(copy, "wb") : nullptr;
  if (stream == nullptr) {
    if (copy >= 0) close(copy);
    return Fail("cannot write " + into.shownName + ": " + std::strerror(errno),
                common::kExitUnwritable);
  }
  hostsim::FileSink sink(stream);
  common::WriteBack writeBack(into.fd);
  // The hook refers to a local, which is sound because the sink is closed before either goes out
  // of scope.
  sink.onBlockWritten = [&writeBack](uint64_t end) { writeBack.WrittenUpTo(end); };
  const auto start = std::chrono::steady_clock::now();
  const int code = ExportDocument(c, anim, sink);
  // Closed before any result is looked at: buffered bytes may fail to reach the file only now, and
  // the count and times below are then set for a failed export too.
  const bool written = sink.Close();
  bytes = sink.bytesWritten();
  c.timings.writingSeconds = sink.writingSeconds();
  // Writing happens inside the export, so its share is taken off: 5 seconds in all with 2 spent
  // writing leaves 3.
  c.timings.exportSeconds = common::SecondsSince(start) - sink.writingSeconds();
  // The export's own failure comes first, as ExportDocument has already said why.
  if (code != common::kExitSuccess) return code;
  if (!written) {
    return Fail("cannot write " + into.shownName + ": " + std::strerror(sink.error()),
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
  // DrawWritten reports its own failures from the child, so a message is printed here only when
  // DrawInChild supplies one.
  if (!error.empty()) Fail(error, code);
  return code;
}

#ifdef KESTROVE_WITH_ASSIMP
void SayWhatIsDropped(const model_import::ImportedModel& imported) {
  if (!imported.dropped.empty()) Note("dropped", imported.dropped);
}

namespace {

// Dereferences the textures folder and the model, so callers first make sure that a folder was
// given.
NamedTexturePlan TexturePlan(const Settings& settings,
                             const model_import::ImportedModel& imported) {
  return PlanNamedTextures(*settings.texturesFolder, *settings.model, imported.namedTextures,
                           imported.textures);
}

}  // namespace

std::vector<RunPath> PathsWithTextures(const Settings& settings, const std::string& target,
                                       const model_import::ImportedModel& imported) {
  std::vector<RunPath> paths = PathsOfRun(settings, target);
  if (!settings.texturesFolder) return paths;
  const NamedTexturePlan plan = TexturePlan(settings, imported);
  // The flag tells files read from files written: a copied texture is listed once as a source with
  // false and, further down, once as a target with true.
  for (const TextureCopy& copy : plan.copies) paths.push_back({copy.source, "texture", false});
  for (const model_import::EmbeddedTexture& texture : imported.textures)
    paths.push_back({TexturePath(*settings.texturesFolder, texture), "--textures file", true});
  for (const TextureCopy& copy : plan.copies)
    paths.push_back({copy.target, "--textures file", true});
  return paths;
}

int WriteTextures(const Settings& settings, const model_import::ImportedModel& imported) {
  if (!settings.texturesFolder) return common::kExitSuccess;
  const std::string& model = *settings.model;
  // Only a warning: the run goes on and still succeeds with nothing to write.
  if (imported.textures.empty() && imported.namedTextures.empty())
    Warn("--textures: " + model + " embeds and names no texture");
  const NamedTexturePlan plan = TexturePlan(settings, imported);
  if (!plan.missing.empty()) {
    std::vector<std::string> missing;
    for (const std::string& name : plan.missing) missing.push_back(common::Quoted(name));
    // The count covers all the missing names, while the list is limited: with 12 missing it says
    // 12 but names 10.
    Warn("--textures: " + model + " names " + common::Count(missing.size(), "texture", "textures") +
         " not found beside it: " + common::Listed(missing, kMostTexturesNamed));
  }
  std::string error;
  int failureCode = 0;
  // The embedded textures go first, and the copying is not started if they fail. Whichever fails
  // leaves its reason and exit code for the one report below.
  if (!WriteTextureFiles(*settings.texturesFolder, imported.textures,
                         settings.testHooks.namedTemporaries, settings.quiet, error, failureCode) ||
      !CopyTextureFiles(plan.copies, settings.testHooks.namedTemporaries, settings.quiet, error,
                        failureCode)) {
    return Fail(error, failureCode);
  }
  return common::kExitSuccess;
}
#endif

}  // namespace iqe_export
