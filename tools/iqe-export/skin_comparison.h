// Where the written document puts the model's vertices, skinned as the
// format defines it, against where Assimp's own skinning of the source puts
// them, at the first, a middle and the last frame.
#pragma once

#include <assimp/scene.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/import/axes.h"
#include "tools/import/model_import.h"
#include "tools/import/scene.h"
#include "tools/iqe-export/deviation.h"
#include "tools/iqe_document/document.h"

namespace iqe_export {

struct SkinComparison {
  bool compared = false;
  std::string notCompared;     // why not, when not
  bool countsDiffer = false;   // the document and the scene disagree: a failure
  std::vector<size_t> frames;  // of the document's animation
  double size = 0;             // the bounding-box diagonal in the base pose
  double worstShare = 0;       // the largest distance over `size`; the distance for size 0
  size_t worstFrame = 0;
  size_t worstVertex = 0;  // of the file
  double limit = kMostSkinDeviation;

  bool Failed() const { return countsDiffer || (compared && !(worstShare <= limit)); }
};

// `document` read with its geometry; `animation` the one it holds, null for
// none.  The animation is `scene`'s own, or with `from` the one of that
// other file (read with the same axes), which moves `scene`'s nodes by name.
SkinComparison CompareWithAssimp(const iqe_document::Document& document, const aiScene& scene,
                                 const model_import::AnimationSummary* animation,
                                 size_t animationIndex, const model_import::Axes& axes,
                                 double limit = kMostSkinDeviation, const aiScene* from = nullptr);

// Where each animation of an export comes from, for the comparison: the
// first `ownAnimations` are MODEL's own, in `model`; the others come from
// --anims-from files, whose scenes `files` keeps.
struct AnimationSource {
  const model_import::SceneFile* file = nullptr;
  size_t index = 0;  // the animation's there
};
struct AnimationSources {
  const model_import::SceneFile* model = nullptr;
  size_t ownAnimations = 0;
  std::vector<std::unique_ptr<model_import::SceneFile>> files;
  std::map<size_t, AnimationSource> added;  // by index into ImportedModel::animations
};

// The document holding `sampled` (null for none) against Assimp's skinning
// of the scene its animation comes from.
SkinComparison CompareAnimation(const iqe_document::Document& document,
                                const model_import::ImportedModel& imported,
                                const AnimationSources& sources,
                                const model_import::SampledAnimation* sampled, double limit);

// `document` with only the frames of its animation `animation`, for a
// comparison of one animation of a file that holds several.
iqe_document::Document AnimationAlone(const iqe_document::Document& document, size_t animation);

// "NAME: ..." on one line, with "error: " where it failed.
std::string DescribeComparison(const SkinComparison& comparison, const std::string& name);

}  // namespace iqe_export
