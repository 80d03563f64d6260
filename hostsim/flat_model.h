// The flat records GetFlatModel answers, built from a model description the
// way the host flattens a model for an export.
#pragma once

#include <string>
#include <vector>

#include "host/host_api.h"
#include "host_model/model.h"

namespace hostsim {

// `records` points into `meshes` and `bones`, and the records point into the
// host_model::ModelDesc they were built from, which must outlive them.  Moving a
// FlatModel keeps every pointer valid.
struct FlatModel {
  HostModel records{};
  std::vector<HostMesh> meshes;
  std::vector<HostBone> bones;
};

// An absent array or name becomes a null pointer; a present but empty array
// a valid non-null one.  Counts the description leaves open follow from its
// arrays; a bone's parent outside the bones is none.
FlatModel BuildFlatModel(const host_model::ModelDesc& desc);

// The bytes the flat model holds: its records and the arrays, names and
// triangles they point into.
size_t FlatModelBytes(const host_model::ModelDesc& desc);

// What a record's 256-byte name field holds, up to its NUL or its end.
std::string BoneNameOf(const HostBone& bone);

}  // namespace hostsim
