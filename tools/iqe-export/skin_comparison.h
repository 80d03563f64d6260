// Where the written document puts the model's vertices, skinned as the
// format defines it, against where Assimp's own skinning of the source puts
// them, at the first, a middle and the last frame.
#pragma once

#include <assimp/scene.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tools/check/document.h"
#include "tools/import/axes.h"
#include "tools/import/model_import.h"
#include "tools/iqe-export/deviation.h"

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

  bool Failed() const { return countsDiffer || (compared && !(worstShare <= kMostSkinDeviation)); }
};

// `document` read with its geometry; `animation` the one it holds, null for
// none.
SkinComparison CompareWithAssimp(const check::Document& document, const aiScene& scene,
                                 const model_import::AnimationSummary* animation,
                                 size_t animationIndex, const model_import::Axes& axes);

// "NAME: ..." on one line, with "error: " where it failed.
std::string DescribeComparison(const SkinComparison& comparison, const std::string& name);

}  // namespace iqe_export
