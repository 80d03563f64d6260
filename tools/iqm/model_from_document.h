// Turns a document as the checker reads it into the records of an IQM file,
// refusing what IQM cannot hold and warning of what it holds only nearly.
#pragma once

#include <string>
#include <vector>

#include "tools/iqe_document/document.h"
#include "tools/iqm/cache_order.h"
#include "tools/iqm/frame_collector.h"
#include "tools/iqm/loadable.h"
#include "tools/iqm/model.h"

namespace iqm {

// The document must have been read with its geometry and with `frames` as
// its CheckOptions::frameSink.  False, with "cannot write IQM: reason" in
// `error`, for more than 256 joints, a count beyond 32 bits, a blend index
// out of range, a parent out of range or on a cycle, or a triangle outside
// its mesh, and for what loaders cannot skin (loadable.h: then `place`,
// where given, says where it lies).  Joints are put after their parents
// (blend indexes and poses follow them); a mesh of more than 65,535
// vertices is split (mesh_split.h), with a warning.  `comment` goes into
// the file's comment block.  With `cacheOrder`, each mesh is put in the
// order a GPU draws fastest (OrderForVertexCache), which `cacheOrder` tells
// of; without it the document's order is kept.  The document's vertex and
// triangle arrays are emptied as the model's copies are made, so that a
// large mesh is held once (its joints, poses, frames, meshes, animations and
// comment stay for naming a refusal); it is then no longer one read with
// its geometry.
bool ModelFromDocument(iqe_document::Document& document, FrameCollector& frames,
                       const std::string& comment, Model& model, std::vector<std::string>& warnings,
                       std::string& error, RefusalPlace* place = nullptr,
                       CacheOrder* cacheOrder = nullptr);

}  // namespace iqm
