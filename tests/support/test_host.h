// Test helpers: a Host with the built plug-in loaded, one export's result,
// and small model parts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hostsim/host.h"

namespace test_support {

// Fails the current test when the plug-in cannot be loaded.
void LoadPlugin(hostsim::Host& host);

// What the host saw of one export.
struct ExportResult {
  bool result = false;
  std::string document;
  std::vector<std::string> log;
  std::optional<bool> animWriterResult;  // absent when no animation was handed over
  std::vector<std::string> calls;        // the table functions the plug-in called
  std::vector<std::string> pieces;       // each WriteText call's text, where recorded
};

// Loads the plug-in into a fresh host and exports `model`, with the raw
// animation data when given.
ExportResult ExportModel(const host_model::ModelDesc& model,
                         const std::vector<uint8_t>* anim = nullptr);

// A mesh of `vertexCount` vertices with every array present and distinct
// values, each vertex held by bone 0 alone.
host_model::MeshDesc SimpleMesh(const std::string& name, const std::string& material,
                                int vertexCount);

// A mesh with the arrays given as they stand: per vertex three positions,
// two texture coordinates, three normal values, four bone indices and four
// weights.
host_model::MeshDesc Mesh(const std::string& name, const std::string& material,
                          std::vector<float> positions, std::vector<float> texCoords,
                          std::vector<float> normals, std::vector<int32_t> bones,
                          std::vector<float> weights);

// A bone with its index field, the index of its parent (-1: none) and its
// model-space transform.
host_model::BoneDesc Bone(const std::string& name, int32_t index, int parent, Matrix43 absolute);

// One root bone at the origin.
host_model::ModelDesc OneBoneModel();
// What OneBoneModel() gives before its meshes: the header, the root joint and
// the empty line that ends the joint list.
std::string OneBoneJoints();

// Makes `host`'s Alloc hand out its blocks filled with `fill` instead of
// zeros, as a debug heap does (0xCD), so that a test sees which bytes the
// plug-in sets itself.  One host at a time: the forwarder keeps the slot it
// replaced for the whole process.
void FillAllocBlocks(hostsim::Host& host, unsigned char fill);

Matrix43 Matrix(std::initializer_list<float> values);

}  // namespace test_support
