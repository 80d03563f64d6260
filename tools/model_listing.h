// What `iqe-export --list` prints about a model file.
#pragma once

#include <string>

#include "tools/import/model_import.h"

namespace tools {

// The meshes, joints and animations, one per line.
std::string DescribeModel(const model_import::ImportedModel& imported);

}  // namespace tools
