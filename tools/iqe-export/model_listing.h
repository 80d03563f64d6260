// What `iqe-export --list` prints about a model file.
#pragma once

#include <string>

#include "tools/import/model_import.h"

namespace iqe_export {

// The meshes, joints and animations, one per line.
std::string DescribeModel(const model_import::ImportedModel& imported);

}  // namespace iqe_export
