/*
 * Checks a document's skinning against Assimp's own. CompareAnimation finds which file an
 * animation came from and calls CompareWithAssimp, which poses the model both ways at up to three
 * frames and measures how far apart matching vertices lie. DescribeComparison turns the result
 * into one line of text. CompareWithAssimp takes the document's frames, counted from 0, to be
 * those of the one animation it is given, so a document of several must first be cut down by
 * AnimationAlone.
 */
#include "tools/iqe-export/skin_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/common/text.h"
#include "tools/import/assimp_skinning.h"
#include "tools/import/scene.h"
#include "tools/iqe_document/skinning.h"

namespace iqe_export {
namespace {

double Distance(const iqe_document::Vec3& a, const aiVector3D& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The length of the box's diagonal, by which distances are divided: a box of 3 by 4 by 12 gives
// 13. Empty bounds give 0, which makes the comparison use plain distances.
double Diagonal(const iqe_document::Bounds& bounds) {
  if (bounds.empty) return 0;
  const double dx = bounds.max.x - bounds.min.x, dy = bounds.max.y - bounds.min.y,
               dz = bounds.max.z - bounds.min.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Assimp's vertices of every mesh instance, one list, in the document's
// order of meshes and vertices.
// With `from`, the animation is that file's and moves the scene's nodes by
// name, as it moves them in model space there.
std::vector<aiVector3D> AssimpVertices(const aiScene& scene, const aiScene* from,
                                       const aiAnimation* animation, double ticks,
                                       const model_import::Axes& axes) {
  // With `from`, two poses are built: the inner one moves that file's own nodes, and the outer one
  // carries the movement over to `scene`, whose meshes are the ones skinned below.
  const model_import::PosedScene posed =
      from != nullptr ? model_import::PosedScene(scene, *from,
                                                 model_import::PosedScene(*from, animation, ticks))
                      : model_import::PosedScene(scene, animation, ticks);
  std::vector<aiVector3D> all;
  for (const std::vector<aiVector3D>& mesh : model_import::SkinnedMeshes(scene, posed)) {
    for (const aiVector3D& p : mesh) all.push_back(axes.Point(p));
  }
  return all;
}

std::string FrameList(const std::vector<size_t>& frames) {
  std::string text;
  for (size_t i = 0; i < frames.size(); ++i) {
    // Only the last number is joined by "and": 0, 4, 9 reads "0, 4 and 9", and 0, 1 reads "0 and
    // 1".
    if (i > 0) text += i + 1 == frames.size() ? " and " : ", ";
    text += std::to_string(frames[i]);
  }
  return text;
}

}  // namespace

// `animationIndex` counts within `from` when that is given, otherwise within `scene`. `animation`
// supplies the timing and may be null, in which case the result says that nothing was compared.
SkinComparison CompareWithAssimp(const iqe_document::Document& document, const aiScene& scene,
                                 const model_import::AnimationSummary* animation,
                                 size_t animationIndex, const model_import::Axes& axes,
                                 double limit, const aiScene* from) {
  SkinComparison comparison;
  comparison.limit = limit;
  const aiAnimation* source =
      animation != nullptr
          ? model_import::AnimationAt(from != nullptr ? *from : scene, unsigned(animationIndex))
          : nullptr;
  // The order matters: `source` is null whenever `animation` is, so `animation` is not read
  // through a null pointer. Requiring fps above 0 also protects the division that turns frames
  // into ticks.
  if (source == nullptr || document.frameCount == 0 || !(animation->fps > 0)) {
    // Without frames the document holds the bind pose, which is where the
    // tool itself put the vertices: there is nothing to compare with.
    comparison.notCompared = "no animation to compare with Assimp's skinning";
    return comparison;
  }
  if (document.positions.empty()) {
    comparison.notCompared = "no vertices to compare with Assimp's skinning";
    return comparison;
  }
  // First, middle and last frame: 10 frames give 0, 4, 9. Short animations repeat a number, as 2
  // frames give 0, 0, 1; the list is ascending, so equal numbers are neighbours and std::unique
  // removes them all.
  const size_t last = document.frameCount - 1;
  comparison.frames = {0, last / 2, last};
  comparison.frames.erase(std::unique(comparison.frames.begin(), comparison.frames.end()),
                          comparison.frames.end());
  // Taken from the base bounds once, so the distances of every compared frame are divided by the
  // same size.
  comparison.size = Diagonal(document.baseBounds);
  comparison.compared = true;
  for (const size_t frame : comparison.frames) {
    // Frame over fps is the time in seconds, and tickRate turns it into ticks: frame 15 at 30 fps
    // and 24 ticks a second is tick 12. The cap at sampledTicks keeps a last frame from falling
    // past the end of what was sampled.
    const double ticks =
        std::min(double(frame) * animation->tickRate / animation->fps, animation->sampledTicks);
    const std::vector<aiVector3D> truth = AssimpVertices(scene, from, source, ticks, axes);
    const std::vector<iqe_document::Vec3> skinned =
        iqe_document::Skin(document, iqe_document::FramePoses(document, frame)).positions;
    // Vertices are paired by their place in the two lists, so differing counts leave no valid
    // pairing. This takes back the `compared` set above and marks the result as an error, unlike
    // the earlier returns.
    if (truth.size() != skinned.size()) {
      comparison.compared = false;
      comparison.countsDiffer = true;
      comparison.notCompared = "the document holds " + std::to_string(skinned.size()) +
                               " vertices and Assimp's scene " + std::to_string(truth.size()) +
                               ": they cannot be compared";
      return comparison;
    }
    for (size_t v = 0; v < truth.size(); ++v) {
      const double distance = Distance(skinned[v], truth[v]);
      // A model of size zero (every vertex at one point) has no scale to
      // share by: its distances are compared as they are.
      const double share = comparison.size > 0 ? distance / comparison.size : distance;
      // NaN counts as the worst.
      if (!(share <= comparison.worstShare)) {
        comparison.worstShare = share;
        comparison.worstFrame = frame;
        comparison.worstVertex = v;
      }
    }
  }
  return comparison;
}

// `sampled->index` counts through the model's own animations first and then the added ones. The
// summary is looked up by that index, while Assimp's animation is looked up by its place in the
// file it came from. A null `sampled` gives a result that was not compared.
SkinComparison CompareAnimation(const iqe_document::Document& document,
                                const model_import::ImportedModel& imported,
                                const AnimationSources& sources,
                                const model_import::SampledAnimation* sampled, double limit) {
  const model_import::Axes& axes = sources.model->axes();
  const aiScene& scene = sources.model->scene();
  if (sampled == nullptr) return CompareWithAssimp(document, scene, nullptr, 0, axes, limit);
  const model_import::AnimationSummary* summary = &imported.animations.at(sampled->index);
  if (sampled->index < sources.ownAnimations)
    return CompareWithAssimp(document, scene, summary, sampled->index, axes, limit);
  // An added animation that `sources` does not know is passed on as no animation, so it is
  // reported as not compared.
  const auto added = sources.added.find(sampled->index);
  if (added == sources.added.end())
    return CompareWithAssimp(document, scene, nullptr, 0, axes, limit);
  return CompareWithAssimp(document, scene, summary, added->second.index, axes, limit,
                           &added->second.file->scene());
}

// A copy of the document holding one animation, its frames renumbered from 0. An index past the
// end gives the copy unchanged.
iqe_document::Document AnimationAlone(const iqe_document::Document& document, size_t animation) {
  iqe_document::Document alone = document;
  if (animation >= document.animations.size()) return alone;
  const iqe_document::Animation& kept = document.animations[animation];
  alone.framePoses.clear();
  // Poses are read from `document`, since those of `alone` were just cleared. An animation with
  // firstFrame 10 and frameCount 5 takes frames 10 to 14, which become 0 to 4; firstFrame is
  // therefore set to 0 below.
  for (size_t f = kept.firstFrame; f < kept.firstFrame + kept.frameCount; ++f) {
    const std::vector<iqe_document::Affine> frame = iqe_document::FramePoses(document, f);
    alone.framePoses.insert(alone.framePoses.end(), frame.begin(), frame.end());
  }
  alone.frameCount = kept.frameCount;
  alone.animations = {kept};
  alone.animations[0].firstFrame = 0;
  return alone;
}

// A result that was not compared is worded as an error only when the vertex counts differ; a
// missing animation or an empty document is just stated.
std::string DescribeComparison(const SkinComparison& comparison, const std::string& name) {
  if (!comparison.compared) {
    return name + ": " + (comparison.countsDiffer ? "error: " : "") + comparison.notCompared;
  }
  const char* frames = comparison.frames.size() == 1 ? "frame " : "frames ";
  const std::string measure =
      comparison.size > 0 ? " of the model's size (" + common::Number(comparison.size, 2) + ")"
                          : " in the model's units (its size is 0)";
  const std::string where = "against Assimp's skinning at " + std::string(frames) +
                            FrameList(comparison.frames) + ", the largest deviation is " +
                            common::Number(comparison.worstShare, 2) + measure + ", at frame " +
                            std::to_string(comparison.worstFrame) + ", vertex " +
                            std::to_string(comparison.worstVertex);
  if (comparison.Failed())
    return name + ": error: " + where + ": more than " + common::Exponential(comparison.limit);
  return name + ": " + where;
}

}  // namespace iqe_export
