#include "tools/iqe-export/export_summary.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/common/text.h"

namespace iqe_export {
namespace {

std::string Animation(const model_import::ImportedModel& imported,
                      const model_import::SampledAnimation* sampled) {
  if (sampled == nullptr) return "no animation";
  const model_import::AnimationSummary& animation = imported.animations[sampled->index];
  return "animation \"" + animation.name + "\" " +
         common::Count(static_cast<size_t>(sampled->frameCount), "frame", "frames") + " at " +
         common::Number(animation.fps) + " fps";
}

}  // namespace

std::string ExportSummary(const model_import::ImportedModel& imported,
                          const model_import::SampledAnimation* animation, uint64_t bytes) {
  const hostsim::ModelDesc& model = imported.model;
  size_t vertices = 0;
  size_t triangles = 0;
  for (const hostsim::MeshDesc& mesh : model.meshes) {
    vertices += mesh.positions ? mesh.positions->size() / 3 : 0;
    triangles += static_cast<size_t>(mesh.triangleCount);
  }
  const std::string joints =
      imported.addedRootJoint
          ? std::string("1 root joint (the file has no skeleton; every mesh is bound to it)")
          : common::Count(model.bones.size(), "joint", "joints");
  return common::Count(model.meshes.size(), "mesh", "meshes") + ", " +
         common::Count(vertices, "vertex", "vertices") + ", " +
         common::Count(triangles, "triangle", "triangles") + ", " + joints + ", " +
         Animation(imported, animation) + ", " +
         common::Count(static_cast<size_t>(bytes), "byte", "bytes");
}

}  // namespace iqe_export
