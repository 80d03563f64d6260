// Skinning by the format's definition: a vertex moves with the matrix
// absolute pose x inverse absolute base pose of each joint it is bound to.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/iqe_document/affine.h"
#include "tools/iqe_document/document.h"

namespace iqe_document {

// Composes parent-relative poses (one per joint) down the hierarchy.  A
// joint whose parent is out of range, or on a cycle, counts as a root.
std::vector<Affine> AbsolutePoses(const std::vector<Joint>& joints,
                                  const std::vector<Affine>& relative);

// The parent-relative poses of frame `frame` of the whole file (frames of
// all animations counted in order); the base poses for a frame the
// document does not hold, or when it was read without geometry.
std::vector<Affine> FramePoses(const Document& document, size_t frame);

struct SkinnedPose {
  std::vector<Vec3> positions;  // one per vertex of the file
  std::vector<Vec3> joints;     // the absolute position of each joint
};

// The document's vertices and joints under `relative` poses.
SkinnedPose Skin(const Document& document, const std::vector<Affine>& relative);

}  // namespace iqe_document
