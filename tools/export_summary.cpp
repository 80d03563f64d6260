/*
 * Words a finished export as one comma-separated line, reading the counts from the built model and
 * the size from the caller. Counted supplies each number with its singular or plural noun, and
 * Animation adds the clip's name, frames and rate.
 */
#include "tools/export_summary.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tools {
namespace {

// Only exactly 1 takes the singular, so zero reads "0 meshes".
std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Animation(const model_import::ImportedModel& imported,
                      const model_import::SampledAnimation* sampled) {
  if (sampled == nullptr) return "no animation";
  // `index` must come from sampling this same import, since it picks the entry in its animation
  // list unchecked.
  const model_import::AnimationSummary& animation = imported.animations[sampled->index];
  char rate[64];
  // %g drops trailing zeros: 30.0 prints as 30 and 29.97 as 29.97.
  std::snprintf(rate, sizeof rate, "%g", animation.fps);
  return "animation \"" + animation.name + "\" " +
         Counted(static_cast<size_t>(sampled->frameCount), "frame", "frames") + " at " + rate +
         " fps";
}

}  // namespace

std::string ExportSummary(const model_import::ImportedModel& imported,
                          const model_import::SampledAnimation* animation, uint64_t bytes) {
  const hostsim::ModelDesc& model = imported.model;
  size_t vertices = 0;
  size_t triangles = 0;
  for (const hostsim::MeshDesc& mesh : model.meshes) {
    // Positions hold three floats a vertex, so 24 floats count as 8 vertices; a mesh without
    // positions adds none.
    vertices += mesh.positions ? mesh.positions->size() / 3 : 0;
    triangles += static_cast<size_t>(mesh.triangleCount);
  }
  const std::string joints =
      imported.addedRootJoint
          ? std::string("1 root joint (the file has no skeleton; every mesh is bound to it)")
          : Counted(model.bones.size(), "joint", "joints");
  return Counted(model.meshes.size(), "mesh", "meshes") + ", " +
         Counted(vertices, "vertex", "vertices") + ", " +
         Counted(triangles, "triangle", "triangles") + ", " + joints + ", " +
         Animation(imported, animation) + ", " +
         Counted(static_cast<size_t>(bytes), "byte", "bytes");
}

}  // namespace tools
