#include "tools/iqe-export/import_model.h"

#ifdef KESTROVE_WITH_ASSIMP
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tools/common/exit_codes.h"
#include "tools/common/input_file.h"
#include "tools/common/text.h"
#include "tools/import/joint_scale.h"
#include "tools/iqe-export/anim_files.h"
#include "tools/iqe-export/anims_from.h"
#include "tools/iqe-export/convert.h"
#include "tools/iqe-export/convert_steps.h"
#include "tools/iqe-export/warning_fold.h"
#endif

namespace iqe_export {

#ifdef KESTROVE_WITH_ASSIMP
namespace {

// An animation the file lacks is the command line's fault; one too long to
// export, a refusal.
int ImportFailed(const std::string& model, model_import::ImportFailure failure,
                 const std::string& error) {
  switch (failure) {
    case model_import::ImportFailure::kNoSuchAnimation:
    case model_import::ImportFailure::kBadScale:
      return Fail(error, common::kExitUsage);
    case model_import::ImportFailure::kTooLong:
      return Fail("cannot export " + model + ": " + error, common::kExitRefused);
    case model_import::ImportFailure::kUnreadable:
      break;
  }
  return Fail("cannot read " + model + ": " + error, common::kExitUnreadable);
}

// Whether Assimp read `file` with `model` already: its MD5 reader loads the
// animation of the same stem beside an .md5mesh.
bool ReadWithModel(const std::string& file, const std::string& model) {
  namespace fs = std::filesystem;
  const fs::path mesh(model);
  std::string extension = mesh.extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".md5mesh") return false;
  std::error_code error;
  return fs::equivalent(fs::path(mesh).replace_extension(".md5anim"), file, error);
}

// Only the other file's animations are taken: what the import says of its
// meshes and skeleton (an .md5anim's stand-in mesh, say) is not the user's
// concern.
void WarnOfAnimations(const model_import::ImportedModel& other) {
  std::vector<std::string> animationWarnings;
  for (const std::string& warning : other.warnings) {
    if (warning.rfind("animation", 0) == 0) animationWarnings.push_back(warning);
  }
  for (const std::string& warning : FoldRepeated(animationWarnings)) Warn(warning);
}

// Adds the animations of every --anims-from file to c.imported; with
// --check, keeps each file's scene in c.sources.
int AddAnimationsFromFiles(Conversion& c, const model_import::ImportOptions& import) {
  model_import::ImportOptions every = import;
  every.animation.reset();
  every.noAnimation = false;
  every.everyAnimation = true;
  const bool ownSampled = !c.imported.sampled.empty();
  for (const std::string& file : c.settings.animsFrom) {
    if (ownSampled && ReadWithModel(file, *c.settings.model)) {
      Warn("--anims-from " + file + ": Assimp reads it with " + *c.settings.model +
           ", whose animations are in already; it is not added twice");
      continue;
    }
    model_import::ImportedModel other;
    std::string error;
    auto scene = std::make_unique<model_import::SceneFile>();
    if (!common::IsReadableFile(file, error))
      return Fail("cannot read " + file + ": " + error, common::kExitUnreadable);
    if (!model_import::ImportModelFile(file, every, other, error, *scene)) {
      // An animation over --max-frames is refused as it is on MODEL.
      if (other.failure == model_import::ImportFailure::kTooLong)
        return Fail("cannot export " + file + ": " + error, common::kExitRefused);
      return Fail("cannot read " + file + ": " + error, common::kExitUnreadable);
    }
    WarnOfAnimations(other);
    std::vector<std::string> warnings;
    const size_t first = c.imported.animations.size();
    const bool added =
        AddAnimationsFrom(c.imported, other, file, *c.settings.model, warnings, error);
    for (const std::string& warning : warnings) Warn(warning);
    if (!added) return Fail(error, common::kExitRefused);
    if (!c.settings.check) continue;
    for (size_t a = first; a < c.imported.animations.size(); ++a)
      c.sources.added[a] = {scene.get(), other.sampled[a - first].index};
    c.sources.files.push_back(std::move(scene));
  }
  return common::kExitSuccess;
}

// Every sampled animation under the name it takes in the run, as the
// compiler command for one document per animation names it, with its rate
// and loop flag.  For an .iqm target, says which names were taken already.
std::vector<IqmAnimation> IqmAnimationsOf(const Conversion& c) {
  const std::vector<std::string> names = AnimationNamesFor(c.imported);
  std::vector<IqmAnimation> animations;
  for (size_t i = 0; i < c.imported.sampled.size(); ++i) {
    const model_import::SampledAnimation& sampled = c.imported.sampled[i];
    const model_import::AnimationSummary& summary = c.imported.animations[sampled.index];
    animations.push_back({&sampled.raw, names[i], FileNamePart(summary.name, sampled.index),
                          summary.fps, summary.loops});
    if (c.settings.WritesIqm() && !summary.name.empty() && names[i] != summary.name) {
      Warn(c.output.shownName + ": animation " + common::Quoted(summary.name) +
           " is taken; this one is named " + common::Quoted(names[i]));
    }
  }
  return animations;
}

}  // namespace

int ImportModel(Conversion& c) {
  const Settings& settings = c.settings;
  settings.testHooks.importStarting();
  // The scene outlives the import only for --check, which compares with it.
  if (settings.check) c.scene = std::make_unique<model_import::SceneFile>();
  std::string error;
  // An .iqm file holds every animation unless one or none is asked for.
  model_import::ImportOptions import = settings.import;
  if (settings.WritesEveryAnimation() && !import.animation && !import.noAnimation)
    import.everyAnimation = true;
  import.iqmTarget = settings.WritesIqm();
  const bool read =
      c.scene ? model_import::ImportModelFile(*settings.model, import, c.imported, error, *c.scene)
              : model_import::ImportModelFile(*settings.model, import, c.imported, error);
  if (!read) return ImportFailed(*settings.model, c.imported.failure, error);
  c.model = &c.imported.model;
  if (settings.list) return common::kExitSuccess;
  // Nothing to write: a texture or sound file that an importer took in.
  const host_model::ModelDesc& model = c.imported.model;
  if (model.meshes.empty() && (model.bones.empty() || c.imported.addedRootJoint)) {
    return Fail("cannot export " + *settings.model + ": it holds no mesh and no joint",
                common::kExitRefused);
  }
  for (const std::string& warning : FoldRepeated(c.imported.warnings)) Warn(warning);
  c.sources.model = c.scene.get();
  c.sources.ownAnimations = c.imported.animations.size();
  const int added = AddAnimationsFromFiles(c, import);
  if (added != common::kExitSuccess) return added;
  // Once every animation is in: the scale must hold in all of them.
  if (!import.keepJointScale) model_import::FoldUniformJointScale(c.imported);
  settings.testHooks.modelImported(c.imported.model);
  c.iqmAnimations = IqmAnimationsOf(c);
  return common::kExitSuccess;
}
#endif

}  // namespace iqe_export
