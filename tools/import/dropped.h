// What a model file holds that an IQE document cannot: said in one line per
// export, so that nothing is dropped silently.
#pragma once

#include <assimp/scene.h>

#include <cstddef>
#include <string>

namespace model_import {

struct ImportOptions;

// Vertices that more than four bones weight, counted before Assimp keeps the
// four strongest.
struct WeightsLeftOut {
  size_t vertices = 0;
  float largest = 0;  // the largest weight that is not among a vertex's four strongest
};

WeightsLeftOut CountWeightsLeftOut(const aiScene& scene);

struct Dropped {
  size_t meshesWithColours = 0;
  size_t meshesWithMoreTexCoordSets = 0;
  size_t morphTargets = 0;
  size_t meshesWithMorphTargets = 0;
  size_t morphAnimations = 0;  // animations with morph or vertex channels
  WeightsLeftOut weights;
  size_t animationsLeftOut = 0;
  size_t animations = 0;
  size_t cameras = 0;
  size_t lights = 0;
};

// What the export of `scene` drops, its meshes taken once per node that
// holds them, as the document holds them.
Dropped WhatIsDropped(const aiScene& scene, const WeightsLeftOut& weights,
                      size_t animationsExported);

// "vertex colours (2 meshes), 1 camera"; empty when nothing is dropped.  The
// animations left out say how `options`' target keeps every one.
std::string DescribeDropped(const Dropped& dropped, const ImportOptions& options);

}  // namespace model_import
