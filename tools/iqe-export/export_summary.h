// The line iqe-export prints for each document it wrote.
#pragma once

#include <cstdint>
#include <string>

#include "tools/import/model_import.h"

namespace iqe_export {

// Meshes, vertices, triangles, joints, the animation with its frames and
// rate (or none), and the document's bytes.
std::string ExportSummary(const model_import::ImportedModel& imported,
                          const model_import::SampledAnimation* animation, uint64_t bytes);

}  // namespace iqe_export
