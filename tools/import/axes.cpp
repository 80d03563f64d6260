#include "tools/import/axes.h"

namespace model_import {

// Y up to Z up is a quarter turn about X: +Y goes to +Z, +Z to -Y.
Axes::Axes(bool zUp, float scale)
    : rotation_(zUp ? aiMatrix3x3(1, 0, 0, 0, 0, -1, 0, 1, 0) : aiMatrix3x3()) {
  toTarget_ = aiMatrix4x4(rotation_);
  aiMatrix4x4 scaling;
  aiMatrix4x4::Scaling(aiVector3D(scale, scale, scale), scaling);
  toTarget_ = scaling * toTarget_;
  fromTarget_ = toTarget_;
  fromTarget_.Inverse();
}

}  // namespace model_import
