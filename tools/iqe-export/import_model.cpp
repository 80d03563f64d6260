#include "tools/iqe-export/import_model.h"

#ifdef KESTROVE_WITH_ASSIMP
#include <algorithm>
#include <string>
#include <vector>

#include "tools/common/exit_codes.h"
#include "tools/common/input_file.h"
#include "tools/common/text.h"
#include "tools/iqe-export/anim_files.h"
#include "tools/iqe-export/anims_from.h"
#include "tools/iqe-export/convert.h"
#include "tools/iqe-export/convert_steps.h"
#include "tools/iqe-export/test_hooks.h"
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
      return Fail(error, common::kExitUsage);
    case model_import::ImportFailure::kTooLong:
      return Fail("cannot export " + model + ": " + error, common::kExitRefused);
    case model_import::ImportFailure::kUnreadable:
      break;
  }
  return Fail("cannot read " + model + ": " + error, common::kExitUnreadable);
}

// Adds the animations of every --anims-from file to c.imported.
int AddAnimationsFromFiles(Conversion& c, const model_import::ImportOptions& import) {
  model_import::ImportOptions every = import;
  every.animation.reset();
  every.noAnimation = false;
  every.everyAnimation = true;
  for (const std::string& file : c.settings.animsFrom) {
    model_import::ImportedModel other;
    std::string error;
    if (!common::IsReadableFile(file, error))
      return Fail("cannot read " + file + ": " + error, common::kExitUnreadable);
    if (!model_import::ImportModelFile(file, every, other, error)) {
      // An animation over --max-frames is refused as it is on MODEL.
      if (other.failure == model_import::ImportFailure::kTooLong)
        return Fail("cannot export " + file + ": " + error, common::kExitRefused);
      return Fail("cannot read " + file + ": " + error, common::kExitUnreadable);
    }
    // What the import says of the other file's meshes is said of MODEL's already.
    for (const std::string& warning : FoldRepeated(other.warnings)) {
      if (std::find(c.imported.warnings.begin(), c.imported.warnings.end(), warning) ==
          c.imported.warnings.end())
        Warn(warning);
    }
    std::vector<std::string> warnings;
    const bool added =
        AddAnimationsFrom(c.imported, other, file, *c.settings.model, warnings, error);
    for (const std::string& warning : warnings) Warn(warning);
    if (!added) return Fail(error, common::kExitRefused);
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
  RunImporterTestHook();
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
  const hostsim::ModelDesc& model = c.imported.model;
  if (model.meshes.empty() && (model.bones.empty() || c.imported.addedRootJoint)) {
    return Fail("cannot export " + *settings.model + ": it holds no mesh and no joint",
                common::kExitRefused);
  }
  for (const std::string& warning : FoldRepeated(c.imported.warnings)) Warn(warning);
  c.ownAnimations = c.imported.animations.size();
  const int added = AddAnimationsFromFiles(c, import);
  if (added != common::kExitSuccess) return added;
  RunExportFaultTestHook(c.imported.model);
  c.iqmAnimations = IqmAnimationsOf(c);
  return common::kExitSuccess;
}
#endif

}  // namespace iqe_export
