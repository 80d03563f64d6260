/*
 * Settles the names of meshes, joints and animations, and words one warning about the changes.
 * Mesh names are settled one call at a time, the caller's set carrying the taken names between
 * calls, while joint names are settled over the whole list at once. Both add to a Renaming tally,
 * so RenamingWarning has to run after them.
 */
#include "tools/import/names.h"

#include <filesystem>
#include <unordered_set>

#include "tools/common/text.h"

namespace model_import {

std::string MeshName(const std::string& name, size_t index, std::set<std::string>& given,
                     Renaming& renaming) {
  if (name.empty()) {
    ++renaming.unnamedMeshes;
    return *given.insert("mesh" + std::to_string(index)).first;
  }
  const size_t slash = name.find_last_of("/\\");
  const std::string part = slash == std::string::npos ? name : name.substr(slash + 1);
  // A name without a separator, or one ending in a separator, stays whole and is not compared with
  // the set.
  if (part.empty() || part == name) return *given.insert(name).first;
  std::string distinct = part;
  // With "body" and "body.1" taken, "rig/body" becomes "body.2". The tally does not count this
  // change.
  for (size_t n = 1; given.count(distinct) != 0; ++n) distinct = part + "." + std::to_string(n);
  return *given.insert(distinct).first;
}

std::string AnimationName(const std::string& name, const std::string& path, size_t index,
                          size_t unnamed) {
  if (!name.empty()) return name;
  const std::string stem = std::filesystem::path(path).stem().string();
  // For walk.glb, a lone unnamed animation is "walk"; with three unnamed, the one at index 2 is
  // "walk_2".
  return unnamed > 1 ? stem + "_" + std::to_string(index) : stem;
}

void NameJointsApart(std::vector<host_model::BoneDesc>& bones, Renaming& renaming) {
  // Blanks are filled before the duplicate check so that made-up names go through it too: if joint
  // 0 is called "joint3" and joint 3 has no name, joint 3 ends as "joint3.1" and is counted in
  // both tallies.
  for (size_t j = 0; j < bones.size(); ++j) {
    if (!bones[j].name.empty()) continue;
    bones[j].name = "joint" + std::to_string(j);
    ++renaming.unnamedJoints;
  }
  // Every name as the file gives it is taken first, so that a joint the file
  // calls "a.1" keeps that name when an earlier "a" repeats.
  std::unordered_set<std::string> taken;
  for (const host_model::BoneDesc& bone : bones) taken.insert(bone.name);
  std::unordered_set<std::string> given;
  for (host_model::BoneDesc& bone : bones) {
    if (given.insert(bone.name).second) continue;
    std::string distinct;
    // For joints a, a, a.1 the second becomes "a.2", since "a.1" is already in taken.
    for (size_t n = 1; distinct.empty() || taken.count(distinct) != 0; ++n) {
      distinct = bone.name + "." + std::to_string(n);
    }
    bone.name = distinct;
    taken.insert(distinct);
    given.insert(distinct);
    ++renaming.repeatedJointNames;
  }
}

std::string RenamingWarning(const Renaming& renaming) {
  const auto part = [](size_t n, const char* singular, const char* plural, const char* what) {
    return common::Count(n, singular, plural) + what + (n == 1 ? " is named " : " are named ");
  };
  std::vector<std::string> parts;
  if (renaming.unnamedJoints > 0) {
    parts.push_back(part(renaming.unnamedJoints, "joint", "joints", " without a name") +
                    "joint<N>");
  }
  if (renaming.unnamedMeshes > 0) {
    parts.push_back(part(renaming.unnamedMeshes, "mesh", "meshes", " without a name") + "mesh<N>");
  }
  if (renaming.repeatedJointNames > 0) {
    parts.push_back(
        part(renaming.repeatedJointNames, "joint", "joints", " repeating an earlier joint's name") +
        "NAME.1, NAME.2, ...");
  }
  if (parts.empty()) return std::string();
  std::string warning;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Two parts read "A and B", three read "A, B and C".
    warning += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  }
  if (renaming.unnamedJoints > 0 || renaming.unnamedMeshes > 0) warning += " (N its index)";
  return warning + ": IQE's readers key on names";
}

}  // namespace model_import
