#include "tools/iqe_document/skinning.h"

namespace iqe_document {

namespace {

// Every parent comes before its children, as in an IQM file.
bool ParentsFirst(const std::vector<Joint>& joints) {
  for (size_t j = 0; j < joints.size(); ++j) {
    if (joints[j].parent >= int(j)) return false;
  }
  return true;
}

// The walk of AbsolutePoses for any order of joints: up each chain of
// parents, then composing it from the top down.
void ComposeByChains(const std::vector<Joint>& joints, const std::vector<Affine>& relative,
                     std::vector<Affine>& absolute) {
  const size_t count = joints.size();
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
}

}  // namespace

// Where every parent comes first, one pass in joint order composes each
// pose on its parent's, by the same products as the walk.
void AbsolutePoses(const std::vector<Joint>& joints, const std::vector<Affine>& relative,
                   std::vector<Affine>& absolute) {
  absolute.resize(joints.size());
  if (!ParentsFirst(joints)) {
    ComposeByChains(joints, relative, absolute);
    return;
  }
  for (size_t j = 0; j < joints.size(); ++j) {
    const int parent = joints[j].parent;
    const Affine& pose = j < relative.size() ? relative[j] : Affine();
    absolute[j] = parent >= 0 ? Multiply(absolute[size_t(parent)], pose) : pose;
  }
}

std::vector<Affine> AbsolutePoses(const std::vector<Joint>& joints,
                                  const std::vector<Affine>& relative) {
  std::vector<Affine> absolute;
  AbsolutePoses(joints, relative, absolute);
  return absolute;
}

std::vector<Affine> SkinMatrices(const std::vector<Affine>& baseAbsolute,
                                 const std::vector<Affine>& posedAbsolute) {
  std::vector<Affine> skin(posedAbsolute.size());
  for (size_t j = 0; j < skin.size(); ++j) {
    skin[j] = Multiply(posedAbsolute[j], Inverse(baseAbsolute[j]));
  }
  return skin;
}

std::vector<Affine> FramePoses(const Document& document, size_t frame) {
  const size_t joints = document.joints.size();
  if ((frame + 1) * joints > document.framePoses.size()) return document.basePoses;
  const auto first = document.framePoses.begin() + std::ptrdiff_t(frame * joints);
  return std::vector<Affine>(first, first + std::ptrdiff_t(joints));
}

BoundVertex BindVertex(const Vec3& position, const Blend& blend, size_t joints) {
  BoundVertex vertex;
  vertex.position = position;
  for (size_t i = 0; i < 4; ++i) {
    const double weight = blend.weights[i];
    const int32_t joint = blend.joints[i];
    if (weight <= 0 || joint < 0 || size_t(joint) >= joints) continue;
    vertex.influences[vertex.count++] = {size_t(joint), weight};
    vertex.total += weight;
  }
  return vertex;
}

SkinnedPose Skin(const Document& document, const std::vector<Affine>& relative) {
  const std::vector<Affine> posed = AbsolutePoses(document.joints, relative);
  const std::vector<Affine> skin =
      SkinMatrices(AbsolutePoses(document.joints, document.basePoses), posed);
  SkinnedPose result;
  result.positions.resize(document.positions.size());
  for (size_t v = 0; v < document.positions.size(); ++v) {
    result.positions[v] =
        SkinnedPosition(BindVertex(document.positions[v], document.blends[v], skin.size()), skin);
  }
  result.joints.resize(posed.size());
  for (size_t j = 0; j < posed.size(); ++j) {
    result.joints[j] = {posed[j].m[0][3], posed[j].m[1][3], posed[j].m[2][3]};
  }
  return result;
}

}  // namespace iqe_document
