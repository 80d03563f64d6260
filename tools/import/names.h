// Names for every joint and mesh: IQE's readers key on names, and several
// cannot hold an empty one or two joints of one name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "hostsim/model.h"

namespace model_import {

// What the naming changed, for the one warning that says so.
struct Renaming {
  size_t unnamedJoints = 0;
  size_t repeatedJointNames = 0;
  size_t unnamedMeshes = 0;
};

// The mesh's own name, or mesh<N> for a mesh without one, N its place in
// the model.
std::string MeshName(const std::string& name, size_t index, Renaming& renaming);

// An unnamed joint becomes joint<N>, N its index; a joint whose name an
// earlier joint has gets the first of NAME.1, NAME.2, ... that no joint has.
void NameJointsApart(std::vector<hostsim::BoneDesc>& bones, Renaming& renaming);

// The warning for a renaming; empty when nothing was renamed.
std::string RenamingWarning(const Renaming& renaming);

}  // namespace model_import
