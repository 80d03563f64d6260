#include "tools/import/joint_scale.h"

#include <cmath>
#include <optional>
#include <vector>

#include "host_model/matrix.h"

namespace model_import {
namespace {

// The length of axis `axis` of the pose's linear part.
double AxisLength(const Matrix43& pose, int axis) {
  const float* a = &pose.m[axis * 3];
  return std::sqrt(double(a[0]) * a[0] + double(a[1]) * a[1] + double(a[2]) * a[2]);
}

// The pose's uniform scale, or none where its axes' lengths differ or it
// mirrors.
std::optional<double> UniformScale(const Matrix43& pose) {
  const double x = AxisLength(pose, 0), y = AxisLength(pose, 1), z = AxisLength(pose, 2);
  const double mean = (x + y + z) / 3;
  if (!(mean > 0) || !std::isfinite(mean)) return std::nullopt;
  for (const double length : {x, y, z}) {
    if (std::abs(length - mean) > kUniformScaleTolerance * mean) return std::nullopt;
  }
  const float* m = pose.m;
  const double determinant = double(m[0]) * (double(m[4]) * m[8] - double(m[5]) * m[7]) -
                             double(m[3]) * (double(m[1]) * m[8] - double(m[2]) * m[7]) +
                             double(m[6]) * (double(m[1]) * m[5] - double(m[2]) * m[4]);
  if (!(determinant > 0)) return std::nullopt;
  return mean;
}

bool HasParent(const host_model::ModelDesc& model, size_t bone) {
  const int parent = model.bones[bone].parent;
  return parent >= 0 && size_t(parent) < bone;
}

std::vector<Matrix43> BaseLocals(const host_model::ModelDesc& model) {
  std::vector<Matrix43> locals;
  for (size_t b = 0; b < model.bones.size(); ++b) {
    const Matrix43& own = model.bones[b].absolute;
    locals.push_back(
        HasParent(model, b)
            ? host_model::MultiplyAffine(
                  host_model::InvertAffine(model.bones[size_t(model.bones[b].parent)].absolute),
                  own)
            : own);
  }
  return locals;
}

// Each joint's factor to fold, 1 where it keeps its scale.
std::vector<double> FoldedScales(const host_model::ModelDesc& model,
                                 const std::vector<host_model::AnimDesc>& anims) {
  const std::vector<Matrix43> base = BaseLocals(model);
  std::vector<double> scales(model.bones.size(), 1.0);
  for (size_t b = 0; b < base.size(); ++b) {
    const std::optional<double> scale = UniformScale(base[b]);
    if (!scale || std::abs(*scale - 1) <= kUniformScaleTolerance) continue;
    bool constant = true;
    for (const host_model::AnimDesc& anim : anims) {
      for (int32_t f = 0; constant && f < anim.frameCount; ++f) {
        const std::optional<double> posed =
            UniformScale(anim.poses[size_t(f) * size_t(anim.boneCount) + b]);
        constant = posed && std::abs(*posed - *scale) <= kUniformScaleTolerance * *scale;
      }
    }
    if (constant) scales[b] = *scale;
  }
  return scales;
}

// The local pose without its own factor `own`, its translation grown by
// `above`, the factor folded out of the joints above it.
Matrix43 Folded(Matrix43 pose, double own, double above) {
  for (int i = 0; i < 9; ++i) pose.m[i] = float(pose.m[i] / own);
  for (int i = 9; i < 12; ++i) pose.m[i] = float(pose.m[i] * above);
  return pose;
}

}  // namespace

size_t FoldUniformJointScale(ImportedModel& imported) {
  host_model::ModelDesc& model = imported.model;
  // Most skeletons have no scale at all: their animations are not decoded,
  // which would hold every pose twice.
  if (FoldedScales(model, {}) == std::vector<double>(model.bones.size(), 1.0)) return 0;
  std::vector<host_model::AnimDesc> anims;
  for (const SampledAnimation& sampled : imported.sampled) {
    std::optional<host_model::AnimDesc> anim =
        host_model::DecodeAnim(sampled.raw.data(), sampled.raw.size());
    if (!anim || size_t(anim->boneCount) != model.bones.size()) return 0;
    anims.push_back(std::move(*anim));
  }
  const std::vector<double> scales = FoldedScales(model, anims);
  // The factor folded out of each joint and every joint above it.
  std::vector<double> folded(scales.size(), 1.0);
  size_t count = 0;
  for (size_t b = 0; b < scales.size(); ++b) {
    folded[b] = (HasParent(model, b) ? folded[size_t(model.bones[b].parent)] : 1.0) * scales[b];
    count += scales[b] != 1.0 ? 1 : 0;
  }
  if (count == 0) return 0;
  for (size_t b = 0; b < scales.size(); ++b) {
    Matrix43& absolute = model.bones[b].absolute;
    for (int i = 0; i < 9; ++i) absolute.m[i] = float(absolute.m[i] / folded[b]);
  }
  for (size_t a = 0; a < anims.size(); ++a) {
    host_model::AnimDesc& anim = anims[a];
    for (int32_t f = 0; f < anim.frameCount; ++f) {
      for (size_t b = 0; b < scales.size(); ++b) {
        Matrix43& pose = anim.poses[size_t(f) * scales.size() + b];
        pose = Folded(pose, scales[b],
                      HasParent(model, b) ? folded[size_t(model.bones[b].parent)] : 1.0);
      }
    }
    imported.sampled[a].raw = host_model::EncodeAnim(anim);
  }
  return count;
}

}  // namespace model_import
