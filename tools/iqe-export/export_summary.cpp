/*
 * Builds the one-line account of a finished export: mesh, joint, animation and byte counts joined
 * by commas. The functions for the built-in figure and for an imported model turn their animation
 * into a name, a frame count and a rate, then hand over to DocumentSummary, which does the
 * counting and the wording. The form for .iqm files takes that same line and splices a list of
 * animations into it when there are several.
 */
#include "tools/iqe-export/export_summary.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/common/text.h"
#include "tools/iqe-export/builtin_figure.h"

namespace iqe_export {
namespace {

std::string Animation(const SummaryAnimation* animation) {
  if (animation == nullptr) return "no animation";
  return "animation \"" + animation->name + "\" " +
         common::Count(static_cast<size_t>(animation->frames), "frame", "frames") + " at " +
         common::Number(animation->fps) + " fps";
}

}  // namespace

std::string DocumentSummary(const host_model::ModelDesc& model, bool addedRootJoint,
                            const SummaryAnimation* animation, uint64_t bytes, bool skeletonPicture,
                            size_t droppedTriangles) {
  size_t vertices = 0;
  size_t triangles = 0;
  for (const host_model::MeshDesc& mesh : model.meshes) {
    // Positions are a flat run of x, y, z values, so 24 of them make 8 vertices; a mesh without
    // positions adds none.
    vertices += mesh.positions ? mesh.positions->size() / 3 : 0;
    triangles += static_cast<size_t>(mesh.triangleCount);
  }
  // The subtraction is unsigned, so droppedTriangles must not exceed the triangles counted above:
  // 12 with 2 dropped reads as 10.
  std::string meshes =
      model.meshes.empty()
          ? std::string("no mesh")
          : common::Count(model.meshes.size(), "mesh", "meshes") + ", " +
                common::Count(vertices, "vertex", "vertices") + ", " +
                common::Count(triangles - droppedTriangles, "triangle", "triangles");
  if (skeletonPicture) meshes += " (Assimp's picture of the bones: the file holds no mesh)";
  const std::string joints =
      addedRootJoint
          ? std::string("1 root joint (the file has no skeleton; every mesh is bound to it)")
          : common::Count(model.bones.size(), "joint", "joints");
  return meshes + ", " + joints + ", " + Animation(animation) + ", " +
         common::Count(static_cast<size_t>(bytes), "byte", "bytes");
}

std::string BuiltInFigureSummary(uint64_t bytes) {
  const SummaryAnimation shown{kBuiltInAnimationName, BuiltInFigureAnimation().frameCount,
                               kBuiltInFrameRate};
  return DocumentSummary(BuiltInFigure(), false, &shown, bytes);
}

std::string ExportSummary(const model_import::ImportedModel& imported,
                          const model_import::SampledAnimation* sampled, uint64_t bytes,
                          size_t droppedTriangles) {
  // Without a sampled animation the line says "no animation", even where the model lists some.
  if (sampled == nullptr)
    return DocumentSummary(imported.model, imported.addedRootJoint, nullptr, bytes,
                           imported.skeletonPicture, droppedTriangles);
  // The index points into imported.animations, which has the name and rate; the frame count comes
  // from the sampling itself.
  const model_import::AnimationSummary& animation = imported.animations[sampled->index];
  const SummaryAnimation shown{animation.name, sampled->frameCount, animation.fps};
  return DocumentSummary(imported.model, imported.addedRootJoint, &shown, bytes,
                         imported.skeletonPicture, droppedTriangles);
}

std::string IqmExportSummary(const model_import::ImportedModel& imported, uint64_t bytes,
                             size_t droppedTriangles) {
  // With one animation or none the single-document line already fits, so no list is spliced in.
  if (imported.sampled.size() <= 1)
    return ExportSummary(imported, imported.sampled.empty() ? nullptr : &imported.sampled[0], bytes,
                         droppedTriangles);
  std::string animations = common::Count(imported.sampled.size(), "animation", "animations") + ":";
  for (const model_import::SampledAnimation& sampled : imported.sampled) {
    const model_import::AnimationSummary& animation = imported.animations[sampled.index];
    // Comparing addresses finds the first element, which follows the colon after a space; later
    // ones follow a comma.
    animations += std::string(&sampled == &imported.sampled[0] ? " " : ", ") + "\"" +
                  animation.name + "\" " +
                  common::Count(static_cast<size_t>(sampled.frameCount), "frame", "frames") +
                  " at " + common::Number(animation.fps) + " fps";
  }
  // The one-document line with the list in place of its animation.
  const std::string none = ", no animation, ";
  // Passing a null animation guarantees that the text searched for below is in the line.
  const std::string line = DocumentSummary(imported.model, imported.addedRootJoint, nullptr, bytes,
                                           imported.skeletonPicture, droppedTriangles);
  // The marker takes both its commas with it, and the return puts them back: "1 joint, no
  // animation, 900 bytes" becomes "1 joint, 2 animations: ..., 900 bytes".
  const size_t at = line.rfind(none);
  return line.substr(0, at) + ", " + animations + ", " + line.substr(at + none.size());
}

}  // namespace iqe_export
