// Repeated warnings folded: the same warning for many meshes, joints or
// animations is printed once, with a count and the first few names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace iqe_export {

// How many names a folded warning quotes before "...".
constexpr size_t kNamesQuoted = 3;

// `lines` in their order, each group of lines that differ only in their
// first quoted name ("Mesh "a" has no normals." and "Mesh "b" has no
// normals.") made one at the place of its first: "Mesh has no normals (2
// meshes: "a", "b")."  A line keeps its line break, if it has one.
std::vector<std::string> FoldRepeated(const std::vector<std::string>& lines);

}  // namespace iqe_export
