/*
 * Writes a model out as text in three parts, meshes, joints and animations, each headed by its
 * count and followed by one numbered line per entry. Names taken from the model go through
 * TerminalText before they join the text.
 */
#include "tools/iqe-export/model_listing.h"

#include "tools/common/terminal_text.h"
#include "tools/common/text.h"

namespace iqe_export {
namespace {

std::string DescribeAnimation(const model_import::AnimationSummary& animation) {
  std::string text = "\"" + common::TerminalText(animation.name) +
                     "\": " + common::Number(animation.durationTicks) + " ticks at " +
                     common::Number(animation.tickRate) + " ticks/s";
  // The rate shown is the one used; it is marked as assumed when the file's own is zero, negative
  // or not a number.
  if (!(animation.ticksPerSecond > 0)) text += " (assumed)";
  if (animation.sampledTicks < animation.durationTicks) {
    text += ", keys end at tick " + common::Number(animation.sampledTicks);
  }
  // Seconds come from where the keys end, not from the stated duration: 100 ticks with keys up to
  // 75 at 25 ticks/s give 3 s. The tick rate must not be zero.
  text += " = " + common::Number(animation.sampledTicks / animation.tickRate) + " s, " +
          common::Count(size_t(animation.frameCount), "frame", "frames") + " at " +
          common::Number(animation.fps) + " fps";
  if (animation.fpsAssumed) text += " (assumed)";
  if (animation.loops) text += ", loops";
  return text;
}

}  // namespace

std::string DescribeModel(const model_import::ImportedModel& imported) {
  const host_model::ModelDesc& model = imported.model;
  std::string text = "meshes: " + std::to_string(model.meshes.size()) + "\n";
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const host_model::MeshDesc& mesh = model.meshes[m];
    // A missing mesh or material name is listed as an empty one, and a mesh without positions as
    // having 0 vertices.
    text += "  " + std::to_string(m) + " \"" + common::TerminalText(mesh.name.value_or("")) +
            "\": " +
            common::Count(mesh.positions ? mesh.positions->size() / 3 : 0, "vertex", "vertices") +
            ", " + common::Count(size_t(mesh.triangleCount), "triangle", "triangles") +
            ", material \"" + common::TerminalText(mesh.material.value_or("")) + "\"\n";
  }
  text += "joints: " + std::to_string(model.bones.size());
  text +=
      imported.addedRootJoint ? " (the file has no skeleton; every mesh is bound to it)\n" : "\n";
  for (size_t j = 0; j < model.bones.size(); ++j) {
    const host_model::BoneDesc& bone = model.bones[j];
    text += "  " + std::to_string(j) + " \"" + common::TerminalText(bone.name) + "\" ";
    // A negative parent marks a root; any other value is used as an index into the bones, so it
    // must be in range.
    text += bone.parent < 0 ? std::string("root")
                            : "parent " + std::to_string(bone.parent) + " \"" +
                                  common::TerminalText(model.bones[bone.parent].name) + "\"";
    text += "\n";
  }
  text += "animations: " + std::to_string(imported.animations.size()) + "\n";
  for (size_t a = 0; a < imported.animations.size(); ++a) {
    // The number is the animation's place in imported.animations, counted from 0.
    text += "  " + std::to_string(a) + " " + DescribeAnimation(imported.animations[a]) + "\n";
  }
  return text;
}

}  // namespace iqe_export
