// Meshes and their bone weights, as the host's flat model holds them.
#pragma once

#include <assimp/scene.h>

#include <string>
#include <vector>

#include "host_model/model.h"
#include "tools/import/axes.h"
#include "tools/import/materials.h"
#include "tools/import/scene.h"

namespace model_import {

struct MeshOptions {
  MaterialOptions materials;
  // The document goes into an .iqm file, whose writer splits a mesh too
  // large for 16-bit vertex numbers and says so itself.
  bool iqmTarget = false;
};

// The joints in their bind pose and one mesh per node instance: vertices in
// model space in that pose, triangles clockwise, up to the four strongest
// weights per vertex.  Dropped bones and readers' limits go to `warnings`.
host_model::ModelDesc BuildModel(const aiScene& scene, const NodeIndex& index,
                                 const Skeleton& skeleton, const Axes& axes,
                                 const MeshOptions& options, std::vector<std::string>& warnings);

// The first vertex of the model whose position, normal or texture
// coordinate is not a finite number, as "mesh "NAME" vertex N"; empty where
// every value is finite.  IQE's readers read no infinity or NaN.
std::string FirstNonFiniteVertex(const host_model::ModelDesc& model);

// Row-major with translation in the fourth column, to axes and translation.
Matrix43 ToMatrix43(const aiMatrix4x4& m);

}  // namespace model_import
