#include "tools/iqe_document/skinning.h"

namespace iqe_document {

std::vector<Affine> AbsolutePoses(const std::vector<Joint>& joints,
                                  const std::vector<Affine>& relative) {
  const size_t count = joints.size();
  std::vector<Affine> absolute(count);
  // 0 not yet, 1 being composed (a cycle if met again), 2 done.
  std::vector<char> state(count, 0);
  std::vector<size_t> chain;
  for (size_t start = 0; start < count; ++start) {
    chain.clear();
    size_t j = start;
    while (state[j] == 0) {
      state[j] = 1;
      chain.push_back(j);
      const int parent = joints[j].parent;
      if (parent < 0 || size_t(parent) >= count) break;
      j = size_t(parent);
    }
    // Compose from the top of the chain down.  A parent still marked 1 is
    // on a cycle: its child then starts afresh as a root.
    for (size_t i = chain.size(); i-- > 0;) {
      const size_t k = chain[i];
      const int parent = joints[k].parent;
      const Affine& pose = k < relative.size() ? relative[k] : Affine();
      const bool rooted = parent >= 0 && size_t(parent) < count && state[size_t(parent)] == 2;
      absolute[k] = rooted ? Multiply(absolute[size_t(parent)], pose) : pose;
      state[k] = 2;
    }
  }
  return absolute;
}

std::vector<Affine> FramePoses(const Document& document, size_t frame) {
  const size_t joints = document.joints.size();
  if ((frame + 1) * joints > document.framePoses.size()) return document.basePoses;
  const auto first = document.framePoses.begin() + std::ptrdiff_t(frame * joints);
  return std::vector<Affine>(first, first + std::ptrdiff_t(joints));
}

SkinnedPose Skin(const Document& document, const std::vector<Affine>& relative) {
  const std::vector<Affine> base = AbsolutePoses(document.joints, document.basePoses);
  const std::vector<Affine> posed = AbsolutePoses(document.joints, relative);
  std::vector<Affine> skin(posed.size());
  for (size_t j = 0; j < skin.size(); ++j) skin[j] = Multiply(posed[j], Inverse(base[j]));

  SkinnedPose result;
  result.positions.resize(document.positions.size());
  for (size_t v = 0; v < document.positions.size(); ++v) {
    const Vec3& p = document.positions[v];
    const Blend& blend = document.blends[v];
    Vec3 sum;
    double total = 0;
    for (int i = 0; i < 4; ++i) {
      const double w = blend.weights[i];
      const int32_t joint = blend.joints[i];
      if (w <= 0 || joint < 0 || size_t(joint) >= skin.size()) continue;
      const Vec3 q = Transform(skin[size_t(joint)], p);
      sum.x += w * q.x, sum.y += w * q.y, sum.z += w * q.z;
      total += w;
    }
    // A vertex bound to no joint stays where the document puts it.
    result.positions[v] = total > 0 ? Vec3{sum.x / total, sum.y / total, sum.z / total} : p;
  }
  result.joints.resize(posed.size());
  for (size_t j = 0; j < posed.size(); ++j) {
    result.joints[j] = {posed[j].m[0][3], posed[j].m[1][3], posed[j].m[2][3]};
  }
  return result;
}

}  // namespace iqe_document
