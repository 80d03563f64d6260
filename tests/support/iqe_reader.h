// A deliberate independent copy of an IQE reader, apart from tools/iqe_document: it
// reads back the documents the plug-in writes, so tests can compare what a
// user would load against what the source file holds, and a fault the writer
// and the checker shared would still show.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"

namespace iqe_reader {

struct Joint {
  std::string name;
  int parent = -1;
  Matrix43 pose{};  // relative to the parent joint
};

struct Vertex {
  std::array<float, 3> position{};
  std::array<float, 2> texCoord{};
  std::array<float, 3> normal{};
  std::array<int32_t, 4> bones{};
  std::array<float, 4> weights{};
};

struct Mesh {
  std::string name;
  std::string material;
  std::vector<Vertex> vertices;
  std::vector<std::array<int32_t, 3>> triangles;
};

struct Document {
  std::vector<Joint> joints;
  std::vector<Mesh> meshes;
  bool animated = false;
  std::vector<std::vector<Matrix43>> frames;  // one pose per joint
};

// False with the offending line in `error` when a line does not parse.
bool Parse(const std::string& text, Document& document, std::string& error);

// The model-space transform of every joint, composing `poses` (one per
// joint) down the joint hierarchy.
std::vector<Matrix43> ComposeDownHierarchy(const Document& document,
                                           const std::vector<Matrix43>& poses);

std::vector<Matrix43> BasePoses(const Document& document);

}  // namespace iqe_reader
