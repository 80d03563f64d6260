// The built-in figure iqe-export exports when it is given no model file: the
// sample of README and scripts/main.sh.
#pragma once

#include "host_model/model.h"

namespace iqe_export {

// A skinned figure: a root, a spine with a head, and two arms branching off
// the spine; a body mesh and a hat mesh with different materials, with
// vertices shared between two bones.
host_model::ModelDesc BuiltInFigure();

// Twelve frames of the arms swinging and the spine swaying, one cycle that
// loops.
host_model::AnimDesc BuiltInFigureAnimation();

// The animation's name and rate, which the host hands no plug-in: the
// summary and the compiler command carry them.
constexpr char kBuiltInAnimationName[] = "sway";
constexpr double kBuiltInFrameRate = 12;

}  // namespace iqe_export
