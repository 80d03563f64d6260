// --anims-from: the animations of another model file, whose skeleton
// matches MODEL's by joint names, sampled onto MODEL's skeleton as if they
// were its own.
#pragma once

#include <string>
#include <vector>

#include "tools/import/model_import.h"

namespace iqe_export {

// Appends every animation of `other` (read from `path`) to `model`'s
// animations and sampled animations, renamed to `path`'s stem where the name
// is taken.  A joint of `model` that `other` lacks keeps its base pose.
// Warnings (joints ignored, joints with another parent, whose poses are
// copied as they are, names changed) go to `warnings`.  False with
// "PATH has no joint in common with MODEL" in `error`.
bool AddAnimationsFrom(model_import::ImportedModel& model, const model_import::ImportedModel& other,
                       const std::string& path, const std::string& modelPath,
                       std::vector<std::string>& warnings, std::string& error);

}  // namespace iqe_export
