// Folding a joint's constant uniform scale out of the skeleton, for the
// engines that read no joint scale (Cube 2's Sauerbraten and Red Eclipse).
#pragma once

#include "tools/import/model_import.h"

namespace model_import {

// How far a joint's scale may stray, as a share of it, between its three
// axes and between the base pose and any frame, and still count as one
// constant uniform factor.
constexpr double kUniformScaleTolerance = 1e-5;

// Every joint whose scale is one uniform factor, other than 1, in the base
// pose and in every frame of every sampled animation loses it: its
// descendants' translations grow by it instead.  Each joint's origin stays
// where it was in every pose, and the skinned vertices too, as the format's
// readers skin them (pose times inverse base pose, in which the factor
// cancels).  A joint with a scale that varies or differs between axes keeps
// it.  Answers how many joints lost their scale.
size_t FoldUniformJointScale(ImportedModel& imported);

}  // namespace model_import
