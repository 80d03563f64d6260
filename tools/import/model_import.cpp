/*
 * Imports a model file in one pass: it reads the scene, builds the skeleton and model, checks
 * their values, then lists, chooses and samples animations. Everything found goes into one
 * ImportedModel, along with warnings. On failure the functions return false with the reason in the
 * error text, and for several kinds of refusal also set a failure code; what was gathered by then
 * stays in the result. The order matters: animations are summarised before one is chosen, because
 * lookups and messages use the names in those summaries. Sampling comes last and can be left out.
 */
#include "tools/import/model_import.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "tools/common/elapsed.h"
#include "tools/common/reader_limits.h"
#include "tools/common/text.h"
#include "tools/import/animation.h"
#include "tools/import/meshes.h"
#include "tools/import/names.h"
#include "tools/import/scene.h"

namespace model_import {
namespace {

using host_model::kRawAnimHeaderBytes;
using host_model::kRawPoseBytes;

// How many of a file's animations a message names before it counts the rest.
constexpr unsigned kMostNamesListed = 10;

// The material Assimp gives the mesh it makes of a skeleton-only file's
// bones (BVH, MD5 animations), so that the file has something to show.
constexpr const char* kSkeletonMaterial = "SkeletonMaterial";

// True only if there is at least one mesh and all of them carry that material. A single mesh with
// another material, or with none that can be read, makes the file an ordinary model.
bool PicturesTheSkeletonOnly(const aiScene& scene) {
  if (scene.mNumMeshes == 0) return false;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh* mesh = MeshAt(scene, m);
    if (mesh == nullptr || scene.mMaterials == nullptr ||
        mesh->mMaterialIndex >= scene.mNumMaterials ||
        scene.mMaterials[mesh->mMaterialIndex] == nullptr)
      return false;
    aiString name;
    if (scene.mMaterials[mesh->mMaterialIndex]->Get(AI_MATKEY_NAME, name) != AI_SUCCESS ||
        std::string(name.C_Str()) != kSkeletonMaterial)
      return false;
  }
  return true;
}

// The name every message and document gives the animation.
std::string ShownName(const ImportedModel& imported, unsigned index) {
  // The names come from the summaries, so SummariseAll has to run first; until then every index
  // gives an empty name.
  return index < imported.animations.size() ? imported.animations[index].name : "";
}

int FindAnimation(const ImportedModel& imported, const std::string& nameOrIndex) {
  const unsigned count = static_cast<unsigned>(imported.animations.size());
  for (unsigned a = 0; a < count; ++a) {
    // Names are tried before numbers, so an animation called "2" is found by that name even when
    // it is not at index 2. Among equal names the first wins.
    if (nameOrIndex == ShownName(imported, a)) return static_cast<int>(a);
  }
  // Nine digits reach at most 999999999, which fits an int, so the conversion below cannot throw.
  if (nameOrIndex.empty() || nameOrIndex.find_first_not_of("0123456789") != std::string::npos ||
      nameOrIndex.size() > 9) {
    return -1;
  }
  const int index = std::stoi(nameOrIndex);
  return index < static_cast<int>(count) ? index : -1;
}

// The header and one pose per joint per frame must together fit a signed 32-bit byte count. The
// limit is divided by the pose size, which avoids multiplying the product on the left further.
bool FitsRawAnim(int64_t frames, size_t joints) {
  const size_t limit = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  return frames < std::numeric_limits<int32_t>::max() &&
         static_cast<size_t>(frames) * joints <= (limit - kRawAnimHeaderBytes) / kRawPoseBytes;
}

AnimationSummary Summarise(const aiAnimation& animation, const std::string& name,
                           const ImportOptions& options) {
  AnimationSummary summary;
  summary.name = name;
  summary.durationTicks = animation.mDuration;
  summary.sampledTicks = SampledTicks(animation);
  summary.ticksPerSecond = FileTickRate(animation);
  summary.tickRate = TickRate(animation);
  const double fileFps = FileFrameRate(animation);
  // The user's rate comes first, then the file's, then the fallback. With no --fps and a file rate
  // of 0, the fallback is used and fpsAssumed is set; with --fps 24 the rate is 24 and nothing
  // counts as assumed.
  summary.fps = options.fps.value_or(fileFps > 0 ? fileFps : kFallbackRate);
  summary.fpsAssumed = !options.fps && !(fileFps > 0);
  summary.loops = Loops(animation);
  // The frame count depends on the rate, so it is worked out after fps is settled.
  summary.frameCount = FrameCount(animation, summary.fps);
  return summary;
}

// Expects a summary that lacks a tick rate or a frame rate. The tick rate is looked at first, as
// without it even the times of the keys are a guess; the sampling rate is added only if that was
// assumed too.
std::string RateWarning(const AnimationSummary& summary) {
  const std::string name = "animation \"" + summary.name + "\"";
  if (!(summary.ticksPerSecond > 0)) {
    return name + " gives no rate; its keys are taken as " + common::Number(kFallbackRate) +
           " a second" + (summary.fpsAssumed ? ", sampled at the same rate" : "");
  }
  return name + " gives no frame rate; it is sampled at " + common::Number(summary.fps) +
         " frames a second";
}

std::string TooLong(const AnimationSummary& summary, const ImportOptions& options) {
  // Ticks over ticks per second give the length: 90 ticks at a rate of 30 are shown as 3 s.
  return "animation \"" + summary.name + "\" is " +
         common::Number(summary.sampledTicks / summary.tickRate) +
         " s long: " + std::to_string(summary.frameCount) + " frames at " +
         common::Number(summary.fps) + " fps, more than --max-frames " +
         std::to_string(options.maxFrames) + " (choose a lower --fps or a higher --max-frames)";
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes outside ASCII can have as plain char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The file's animations by name, up to kMostNamesListed and then a count,
// with a name that differs from the asked-for one in case alone offered.
std::string NoSuchAnimation(const aiScene& scene, const ImportedModel& imported,
                            const std::string& path, const std::string& asked) {
  std::string message = "no animation \"" + asked + "\" in " + path;
  const unsigned count = scene.mNumAnimations;
  for (unsigned a = 0; a < count; ++a) {
    if (Lower(ShownName(imported, a)) == Lower(asked)) {
      message += " (did you mean \"" + ShownName(imported, a) + "\"?)";
      // Only the first near match is offered.
      break;
    }
  }
  std::vector<std::string> names;
  for (unsigned a = 0; a < count; ++a) names.push_back("\"" + ShownName(imported, a) + "\"");
  message += "; its " + common::Count(count, "animation", "animations") + ": " +
             common::Listed(names, kMostNamesListed);
  // The highest index is count - 1, which would wrap around for an unsigned count of 0.
  // ChosenAnimations reports a file without animations before it gets here.
  return message + "; --anim takes a name or an index from 0 to " + std::to_string(count - 1);
}

// Where animations share the name asked for, the first is taken; the user
// learns which, and how to take another.
void WarnOfSharedName(const aiScene& scene, int taken, ImportedModel& imported) {
  const std::string name = ShownName(imported, static_cast<unsigned>(taken));
  std::vector<unsigned> sharing;
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    if (ShownName(imported, a) == name) sharing.push_back(a);
  }
  // There is nothing to say if the name is unique, or if the one taken is not the first of those
  // sharing it.
  if (sharing.size() < 2 || static_cast<int>(sharing[0]) != taken) return;
  std::string indices;
  for (size_t i = 0; i < sharing.size(); ++i) {
    // Joins the indices as "0 and 2" or "0, 2 and 5".
    indices += (i == 0                    ? ""
                : i + 1 == sharing.size() ? " and "
                                          : ", ") +
               std::to_string(sharing[i]);
  }
  imported.warnings.push_back("animations " + indices + " are all named \"" + name +
                              "\"; exporting " + std::to_string(taken) +
                              " (give its index, such as --anim " + std::to_string(sharing[1]) +
                              ", for another)");
}

// Returns indices into the scene's animations. An empty result is no failure in itself, since a
// file may hold none or the user may want none; only text in the error marks a failure.
std::vector<int> ChosenAnimations(const aiScene& scene, const std::string& path,
                                  const ImportOptions& options, ImportedModel& imported,
                                  std::string& error) {
  std::vector<int> chosen;
  if (options.noAnimation) return chosen;
  // Only an explicit request makes a file without animations an error. With everyAnimation alone,
  // such a file just gives an empty choice.
  if ((options.allAnimations || options.animation) && scene.mNumAnimations == 0) {
    // A batch takes no --all-anims.
    error = path + " holds no animation to choose with " +
            (options.oneOfSeveral ? "--anim" : "--anim or --all-anims");
    return chosen;
  }
  if (options.allAnimations || options.everyAnimation) {
    for (unsigned a = 0; a < scene.mNumAnimations; ++a) chosen.push_back(static_cast<int>(a));
    return chosen;
  }
  if (!options.animation) {
    // With no choice given, the first animation is taken.
    if (scene.mNumAnimations > 0) chosen.push_back(0);
    return chosen;
  }
  const int found = FindAnimation(imported, *options.animation);
  if (found < 0) {
    error = NoSuchAnimation(scene, imported, path, *options.animation);
  } else {
    // An index is unambiguous, so the warning about shared names is only for a request that
    // matched by name.
    if (*options.animation == ShownName(imported, static_cast<unsigned>(found)))
      WarnOfSharedName(scene, found, imported);
    chosen.push_back(found);
  }
  return chosen;
}

bool IsFinite(const Matrix43& m) {
  return std::all_of(std::begin(m.m), std::end(m.m), [](float v) { return std::isfinite(v); });
}

// IQE's readers read no infinity or NaN; a file that leads to one is refused
// with the first place it shows.
std::string FirstNonFiniteValue(const host_model::ModelDesc& model) {
  for (const host_model::BoneDesc& bone : model.bones) {
    // Joints are checked before meshes, so where both hold bad values the joint is named.
    if (!IsFinite(bone.absolute)) return "joint \"" + bone.name + "\"";
  }
  return FirstNonFiniteVertex(model);
}

// The largest and the smallest non-zero magnitude of the model's positions
// and joint translations, which --scale multiplies.
struct ScaledMagnitudes {
  double largest = 0, smallest = 0;
  bool outOfRange = false;  // a value not finite, or non-zero below the least normal float

  void Add(float value) {
    // Zero passes, since it stays zero at any scale. Among the other values, those too small for a
    // normal float count as out of range just as infinity and NaN do.
    const double magnitude = std::fabs(double(value));
    if (!std::isfinite(magnitude) || (magnitude > 0 && magnitude < common::kLeastNormalFloat))
      outOfRange = true;
    if (!std::isfinite(magnitude) || magnitude == 0) return;
    largest = std::max(largest, magnitude);
    // Here 0 stands for no value seen yet, so the first magnitude replaces it instead of being
    // compared with it.
    smallest = smallest == 0 ? magnitude : std::min(smallest, magnitude);
  }
};

ScaledMagnitudes MagnitudesOf(const host_model::ModelDesc& model) {
  ScaledMagnitudes magnitudes;
  for (const host_model::BoneDesc& bone : model.bones) {
    // Elements 9 to 11 are the translation, as ToMatrix43 lays them out; the axes before them are
    // not looked at.
    for (int i = 9; i < 12; ++i) magnitudes.Add(bone.absolute.m[i]);
  }
  for (const host_model::MeshDesc& mesh : model.meshes) {
    if (!mesh.positions) continue;
    for (float value : *mesh.positions) magnitudes.Add(value);
  }
  return magnitudes;
}

// Whether the model built at `scale` holds every value as a normal float
// (Assimp's float arithmetic, a determinant among it, meets the limits well
// before the values themselves do).
bool HoldsAtScale(const aiScene& scene, const NodeIndex& index, const Skeleton& skeleton,
                  const ImportOptions& options, const MeshOptions& meshOptions, double scale) {
  // The trial build's warnings are thrown away, because the real build has already reported them.
  std::vector<std::string> unused;
  return !MagnitudesOf(BuildModel(scene, index, skeleton, Axes(options.zUp, float(scale)),
                                  meshOptions, unused))
              .outOfRange;
}

// A --scale that takes a value past float, or a non-zero one below its least
// normal value, is refused with the limit this model allows, found by
// halving the exponent between 1 (the model as read) and the scale given.
bool ScaleKeepsFloats(const aiScene& scene, const NodeIndex& index, const Skeleton& skeleton,
                      const ImportOptions& options, const MeshOptions& meshOptions,
                      const host_model::ModelDesc& scaled, std::string& error) {
  // Almost every import ends here, without the repeated builds below.
  if (options.scale == 1 || !MagnitudesOf(scaled).outOfRange) return true;
  double holds = 1, fails = options.scale;
  // If the model does not hold even at scale 1, there is no limit to search for, and the message
  // names 1.
  if (HoldsAtScale(scene, index, skeleton, options, meshOptions, 1)) {
    for (int step = 0; step < 16; ++step) {
      // The geometric mean works in both directions: between 1 and 1e32 it tries 1e16, and between
      // 1 and 1e-32 it tries 1e-16. Each step builds the whole model again and narrows the range
      // from one side. The value reported is the last one that held, so it is never a scale that
      // failed.
      const double middle = std::sqrt(holds * fails);
      (HoldsAtScale(scene, index, skeleton, options, meshOptions, middle) ? holds : fails) = middle;
    }
  }
  const bool large = options.scale > 1;
  error = "--scale " + common::Number(options.scale) + " takes the model's values " +
          (large ? "beyond float range" : "below the smallest float") +
          ": for this model it must be " + (large ? "at most " : "at least ") +
          common::Number(holds);
  return false;
}

bool SampleOne(const aiAnimation& animation, size_t number, const NodeIndex& index,
               const Skeleton& skeleton, const Axes& axes, const ImportOptions& options,
               ImportedModel& imported, std::string& error) {
  // The number is the animation's index in the file, which is also its place among the summaries.
  const AnimationSummary& summary = imported.animations[number];
  if (summary.fpsAssumed || !(summary.ticksPerSecond > 0)) {
    imported.warnings.push_back(RateWarning(summary));
  }
  // Both length checks come before sampling, so no time or memory goes into an animation that will
  // be refused.
  if (summary.frameCount > options.maxFrames) {
    error = TooLong(summary, options);
    imported.failure = ImportFailure::kTooLong;
    return false;
  }
  if (!FitsRawAnim(summary.frameCount, skeleton.nodes.size())) {
    imported.failure = ImportFailure::kTooLong;
    error = "animation \"" + summary.name + "\" is too long at " + common::Number(summary.fps) +
            " frames per second";
    return false;
  }
  RawAnimation anim = SampleRawAnimation(index, skeleton, axes, animation, summary.fps);
  if (!anim.finite) {
    error = "animation \"" + summary.name + "\" holds a pose that is not a finite number";
    // With a scale other than 1 the scale is taken as the cause, and the message and failure code
    // say so instead of faulting the file.
    if (options.scale != 1) {
      imported.failure = ImportFailure::kBadScale;
      error = "--scale " + common::Number(options.scale) + " takes the poses of " +
              error.substr(0, error.find(" holds")) + " beyond float range";
    }
    return false;
  }
  SampledAnimation sampled;
  // The index is stored because the sampled list holds only chosen animations: if only animation 3
  // is sampled, it is entry 0 here and points back to summary 3.
  sampled.index = number;
  sampled.frameCount = anim.frameCount;
  sampled.raw = std::move(anim.bytes);
  imported.sampled.push_back(std::move(sampled));
  return true;
}

// Every animation of the file, each under the name messages and documents
// give it.
std::vector<AnimationSummary> SummariseAll(const aiScene& scene, const std::string& path,
                                           const ImportOptions& options) {
  // Unnamed animations are counted in a pass of their own, because AnimationName is given the
  // total from the first call on. A missing animation counts as unnamed.
  size_t unnamed = 0;
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    const aiAnimation* animation = AnimationAt(scene, a);
    unnamed += animation == nullptr || animation->mName.length == 0 ? 1 : 0;
  }
  std::vector<AnimationSummary> summaries;
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    const aiAnimation* animation = AnimationAt(scene, a);
    const std::string name =
        AnimationName(animation != nullptr ? animation->mName.C_Str() : "", path, a, unnamed);
    // A missing animation still gets a summary, so that summary indices and scene indices stay the
    // same.
    summaries.push_back(animation != nullptr ? Summarise(*animation, name, options)
                                             : AnimationSummary());
    summaries.back().name = name;
  }
  return summaries;
}

}  // namespace

bool ImportModelFile(const std::string& path, const ImportOptions& options, ImportedModel& imported,
                     std::string& error) {
  // The scene lives only as long as this call. A caller that needs it afterwards passes its own
  // SceneFile to the other overload.
  SceneFile file;
  return ImportModelFile(path, options, imported, error, file);
}

bool ImportModelFile(const std::string& path, const ImportOptions& options, ImportedModel& imported,
                     std::string& error, SceneFile& file) {
  // The clock starts before the file is read, so readSeconds covers reading, building, the checks
  // and the choice of animations, but not sampling.
  const auto start = std::chrono::steady_clock::now();
  if (!file.Read(path, error)) return false;
  const aiScene& scene = file.scene();
  // The index and the skeleton refer to the nodes of this scene, which the file object provides,
  // so it has to stay alive while they are in use.
  const NodeIndex index(scene);
  const Skeleton skeleton = BuildSkeleton(scene, index, imported.warnings);
  file.SetAxes(Axes(options.zUp, options.scale));
  const Axes& axes = file.axes();
  MeshOptions meshOptions;
  meshOptions.materials.naming = options.materials;
  meshOptions.materials.modelPath = path;
  meshOptions.iqmTarget = options.iqmTarget;
  imported.model = BuildModel(scene, index, skeleton, axes, meshOptions, imported.warnings);
  imported.addedRootJoint = skeleton.IsAddedRoot();
  imported.skeletonPicture = PicturesTheSkeletonOnly(scene);
  if (options.keepEmbeddedTextures) {
    imported.textures = EmbeddedTextures(scene, path);
    imported.namedTextures = NamedTextures(scene, path);
  }
  // The scale is checked before the general test for finite values. A value pushed to infinity by
  // --scale would otherwise be blamed on the file, and the user would not learn which scale works.
  if (!ScaleKeepsFloats(scene, index, skeleton, options, meshOptions, imported.model, error)) {
    imported.failure = ImportFailure::kBadScale;
    return false;
  }
  const std::string nonFinite = FirstNonFiniteValue(imported.model);
  if (!nonFinite.empty()) {
    error = nonFinite + " holds a value that is not a finite number";
    return false;
  }
  // ChosenAnimations looks names up in these summaries, so they have to be filled in first.
  imported.animations = SummariseAll(scene, path, options);

  const std::vector<int> chosen = ChosenAnimations(scene, path, options, imported, error);
  // Any text in the error counts as a failed choice, so it must still be empty when the choice
  // begins.
  if (!error.empty()) {
    imported.failure = ImportFailure::kNoSuchAnimation;
    return false;
  }
  imported.dropped =
      DescribeDropped(WhatIsDropped(scene, file.weightsLeftOut(), chosen.size()), options);
  imported.readSeconds = common::SecondsSince(start);
  // Without sampling the import is complete here: the model, the summaries and the warnings are
  // ready, but there are no poses.
  if (!options.sampleAnimation) return true;
  const auto sampling = std::chrono::steady_clock::now();
  for (const int a : chosen) {
    const aiAnimation* animation = AnimationAt(scene, static_cast<unsigned>(a));
    if (animation == nullptr) continue;
    // The first animation that cannot be sampled ends the import; those sampled before it stay in
    // the result.
    if (!SampleOne(*animation, static_cast<size_t>(a), index, skeleton, axes, options, imported,
                   error)) {
      return false;
    }
  }
  imported.samplingSeconds = common::SecondsSince(sampling);
  return true;
}

}  // namespace model_import
