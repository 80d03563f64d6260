// The line iqe-export prints for each document it wrote.
#pragma once

#include <cstdint>
#include <string>

#include "tools/import/model_import.h"

namespace iqe_export {

// The animation a document holds, as its summary names it.
struct SummaryAnimation {
  std::string name;
  int64_t frames = 0;
  double fps = 0;
};

// Meshes, vertices, triangles ("no mesh" for a skeleton alone; said to be
// Assimp's picture of the bones where `skeletonPicture`), joints (or the one
// root joint added), the animation with its frames and rate (or none), and
// the document's bytes; the triangles less those an .iqm file leaves out.
std::string DocumentSummary(const host_model::ModelDesc& model, bool addedRootJoint,
                            const SummaryAnimation* animation, uint64_t bytes,
                            bool skeletonPicture = false, size_t droppedTriangles = 0);

// The same for the built-in figure and its animation, in either format.
std::string BuiltInFigureSummary(uint64_t bytes);

// The same for an imported model and its sampled animation (or null).
std::string ExportSummary(const model_import::ImportedModel& imported,
                          const model_import::SampledAnimation* animation, uint64_t bytes,
                          size_t droppedTriangles = 0);

// The same for an .iqm file, which holds every sampled animation:
// "..., 3 animations: "Run" 30 frames at 30 fps, ..., N bytes".
std::string IqmExportSummary(const model_import::ImportedModel& imported, uint64_t bytes,
                             size_t droppedTriangles);

}  // namespace iqe_export
