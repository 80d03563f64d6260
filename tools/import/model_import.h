// Reads a model file with Assimp and describes it the way Vexmor hands a
// model to an export plug-in: one flat list of meshes in model space, a
// skeleton ordered parents first, and each animation as parent-relative
// poses per joint per frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host_model/model.h"
#include "tools/import/materials.h"

namespace model_import {

class SceneFile;

constexpr int64_t kDefaultMaxFrames = 100000;
// Where the file gives an animation no tick rate, its keys are taken as this
// many ticks a second; where it gives no frame rate, the animation is sampled
// at this many frames a second unless the options say otherwise.
constexpr double kFallbackRate = 30.0;

struct ImportOptions {
  std::optional<std::string> animation;  // name or index; default the first
  bool noAnimation = false;
  bool allAnimations = false;
  bool everyAnimation = false;  // every one the file holds, where none is no fault (.iqm output)
  // The document is one .iqm file, which holds every animation unless --anim
  // or --no-anim leaves some out; the "dropped:" line says so.
  bool iqmTarget = false;
  // One MODEL of several in a run, which takes no --all-anims: the
  // "dropped:" line points to --format iqm instead.
  bool oneOfSeveral = false;
  std::optional<double> fps;    // default each animation's own frame rate
  bool sampleAnimation = true;  // false when only listing
  MaterialNaming materials = MaterialNaming::kName;
  bool keepEmbeddedTextures = false;  // copy them into ImportedModel::textures
  bool zUp = false;
  float scale = 1;
  // Keep each joint's constant uniform scale rather than fold it into the
  // translations below (FoldUniformJointScale, joint_scale.h), which the
  // caller does once every animation is in.
  bool keepJointScale = false;
  int64_t maxFrames = kDefaultMaxFrames;
};

struct AnimationSummary {
  std::string name;
  double durationTicks = 0;   // as the file gives it
  double sampledTicks = 0;    // up to the last key
  double ticksPerSecond = 0;  // as the file gives it; 0 for none
  double tickRate = 0;        // the rate used
  double fps = 0;
  bool fpsAssumed = false;  // neither the file nor the user gave a frame rate
  bool loops = false;
  int64_t frameCount = 0;
};

struct SampledAnimation {
  size_t index = 0;          // into ImportedModel::animations
  std::vector<uint8_t> raw;  // EncodeAnim of the poses
  int32_t frameCount = 0;
};

// Why an import failed, for the exit code: the file itself, an animation the
// user asked for that it does not hold, or an animation over a limit.
// kBadScale: --scale takes the model's values out of float range, or below
// the smallest normal float.
enum class ImportFailure { kUnreadable, kNoSuchAnimation, kTooLong, kBadScale };

struct ImportedModel {
  ImportFailure failure = ImportFailure::kUnreadable;  // when the import answered false
  host_model::ModelDesc model;
  bool addedRootJoint = false;  // the file had no skeleton; every mesh is bound to one root
  // The file holds a skeleton and no mesh (an animation file): its meshes are
  // the ones Assimp makes to show the bones.
  bool skeletonPicture = false;
  std::vector<AnimationSummary> animations;
  // The chosen animation, or every one with allAnimations.
  std::vector<SampledAnimation> sampled;
  std::vector<std::string> warnings;
  // What the document cannot hold, for the "dropped:" line; empty when
  // nothing is dropped.
  std::string dropped;
  std::vector<EmbeddedTexture> textures;    // with keepEmbeddedTextures
  std::vector<NamedTexture> namedTextures;  // with keepEmbeddedTextures
  double readSeconds = 0;                   // reading the file and building the model
  double samplingSeconds = 0;               // sampling the chosen animations
};

// Reads `path` and builds the model and the chosen animations.  False with a
// one-line reason in `error`.
bool ImportModelFile(const std::string& path, const ImportOptions& options, ImportedModel& imported,
                     std::string& error);
// The same, leaving the scene it read, with the axes it applied, in `file`
// for the caller to compare the export with.
bool ImportModelFile(const std::string& path, const ImportOptions& options, ImportedModel& imported,
                     std::string& error, SceneFile& file);

}  // namespace model_import
