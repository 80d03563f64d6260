// Skinning by the format's definition: a vertex moves with the matrix
// absolute pose x inverse absolute base pose of each joint it is bound to.
// The checker, the IQM writer's bounds and its shear warning all skin here,
// so that they agree to the bit.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/iqe_document/affine.h"
#include "tools/iqe_document/document.h"

namespace iqe_document {

// Composes parent-relative poses (one per joint; the identity for a joint
// `relative` has none for) down the hierarchy into `absolute`, one per
// joint.  A joint whose parent is out of range, or on a cycle, counts as a
// root.  `absolute`'s storage is reused, for callers that compose frame
// after frame.
void AbsolutePoses(const std::vector<Joint>& joints, const std::vector<Affine>& relative,
                   std::vector<Affine>& absolute);
std::vector<Affine> AbsolutePoses(const std::vector<Joint>& joints,
                                  const std::vector<Affine>& relative);

// Each joint's skin matrix: its absolute pose times the inverse of its
// absolute base pose.
std::vector<Affine> SkinMatrices(const std::vector<Affine>& baseAbsolute,
                                 const std::vector<Affine>& posedAbsolute);

// The parent-relative poses of frame `frame` of the whole file (frames of
// all animations counted in order); the base poses for a frame the
// document does not hold, or when it was read without geometry.
std::vector<Affine> FramePoses(const Document& document, size_t frame);

// A vertex as skinning takes it: the slots of its blend that pull on it (a
// weight above 0 on a joint in range), in slot order, with their weights
// summed in that order.
struct BoundVertex {
  struct Influence {
    size_t joint;
    double weight;
  };
  Vec3 position;
  Influence influences[4];
  size_t count = 0;
  double total = 0;
};

// `joints` is the number of joints (of skin matrices) there are.
BoundVertex BindVertex(const Vec3& position, const Blend& blend, size_t joints);

// The weighted mean of the vertex under the skin matrices of the joints it
// is bound to; a vertex bound to no joint stays where it is.  Inline: the
// bounds of every frame skin every vertex.
inline Vec3 SkinnedPosition(const BoundVertex& vertex, const std::vector<Affine>& skin) {
  if (!(vertex.total > 0)) return vertex.position;
  Vec3 sum;
  for (size_t i = 0; i < vertex.count; ++i) {
    const BoundVertex::Influence& influence = vertex.influences[i];
    const Vec3 q = Transform(skin[influence.joint], vertex.position);
    sum.x += influence.weight * q.x, sum.y += influence.weight * q.y,
        sum.z += influence.weight * q.z;
  }
  // Division by 1 changes no bit (the sums are never signalling NaNs), and
  // most vertices follow one joint.
  if (vertex.total == 1) return sum;
  return {sum.x / vertex.total, sum.y / vertex.total, sum.z / vertex.total};
}

struct SkinnedPose {
  std::vector<Vec3> positions;  // one per vertex of the file
  std::vector<Vec3> joints;     // the absolute position of each joint
};

// The document's vertices and joints under `relative` poses.
SkinnedPose Skin(const Document& document, const std::vector<Affine>& relative);

}  // namespace iqe_document
