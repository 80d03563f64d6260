// --anims-from: the animations of another model file, whose skeleton
// matches MODEL's by joint names, carried onto MODEL's skeleton through
// model space, so that each joint moves as it moves in that file.
#pragma once

#include <string>
#include <vector>

#include "tools/import/model_import.h"

namespace iqe_export {

// Appends every animation of `other` (read from `path`) to `model`'s
// animations and sampled animations, renamed to `path`'s stem where the name
// is taken.  A joint both have moves in model space as in `other`, however
// the parent chains above it differ; a joint of `model` that `other` lacks
// keeps its base pose relative to its parent.  Warnings (joints ignored,
// joints with another parent whose motion needs a shear, names changed) go
// to `warnings`.  False with
// "PATH has no joint in common with MODEL" in `error`.
bool AddAnimationsFrom(model_import::ImportedModel& model, const model_import::ImportedModel& other,
                       const std::string& path, const std::string& modelPath,
                       std::vector<std::string>& warnings, std::string& error);

}  // namespace iqe_export
