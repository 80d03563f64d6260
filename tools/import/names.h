// Names for every joint and mesh: IQE's readers key on names, and several
// cannot hold an empty one or two joints of one name.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "host_model/model.h"

namespace model_import {

// What the naming changed, for the one warning that says so.
struct Renaming {
  size_t unnamedJoints = 0;
  size_t repeatedJointNames = 0;
  size_t unnamedMeshes = 0;
};

// The mesh's own name, or mesh<N> for a mesh without one, N its place in
// the model.  A name that holds a path (as some exporters write the file a
// mesh came from) keeps its last part; where another mesh has that part
// already, the first of PART.1, PART.2, ... that none has.  `given` holds
// the names taken (those of the meshes before, and every name without a
// path), and gets this one.
std::string MeshName(const std::string& name, size_t index, std::set<std::string>& given,
                     Renaming& renaming);

// An animation's name, or for one without a name the stem of the file it
// came from, `path`; with `unnamed` of them in the file, STEM_N, N its index.
std::string AnimationName(const std::string& name, const std::string& path, size_t index,
                          size_t unnamed);

// An unnamed joint becomes joint<N>, N its index; a joint whose name an
// earlier joint has gets the first of NAME.1, NAME.2, ... that no joint has.
void NameJointsApart(std::vector<host_model::BoneDesc>& bones, Renaming& renaming);

// The warning for a renaming; empty when nothing was renamed.
std::string RenamingWarning(const Renaming& renaming);

}  // namespace model_import
