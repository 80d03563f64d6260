// The line iqe-export prints for each document it wrote.
#pragma once

#include <string>

#include "tools/import/model_import.h"

namespace tools {

// Meshes, vertices, triangles, joints, the animation with its frames and
// rate (or none), and the bytes of the file at `path`.
std::string ExportSummary(const model_import::ImportedModel& imported,
                          const model_import::SampledAnimation* animation, const std::string& path);

}  // namespace tools
