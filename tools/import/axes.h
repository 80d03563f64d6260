// The change of axes and scale the user asks for, applied to the whole
// model: points and transforms alike, so that poses stay pure rotations.
#pragma once

#include <assimp/types.h>

namespace model_import {

class Axes {
 public:
  // `zUp` turns a Y-up source to Z-up; `scale` scales uniformly.
  Axes(bool zUp, float scale);

  aiVector3D Point(const aiVector3D& point) const { return toTarget_ * point; }
  aiVector3D Direction(const aiVector3D& direction) const { return rotation_ * direction; }
  // A transform of the source, as the same transform in the target's axes.
  aiMatrix4x4 Transform(const aiMatrix4x4& transform) const {
    return toTarget_ * transform * fromTarget_;
  }

 private:
  aiMatrix3x3 rotation_;
  aiMatrix4x4 toTarget_;
  aiMatrix4x4 fromTarget_;
};

}  // namespace model_import
