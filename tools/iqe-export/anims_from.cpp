#include "tools/iqe-export/anims_from.h"

#include <filesystem>
#include <optional>
#include <set>

#include "hostsim/matrix.h"
#include "tools/common/native_path.h"
#include "tools/common/text.h"
#include "tools/compile/animations.h"

namespace iqe_export {
namespace {

// The model's bones as the compiler's documents hold joints, so that both
// match skeletons the same way.
std::vector<check::Joint> Joints(const hostsim::ModelDesc& model) {
  std::vector<check::Joint> joints;
  for (const hostsim::BoneDesc& bone : model.bones) joints.push_back({bone.name, bone.parent, 0});
  return joints;
}

// Each bone's base pose relative to its parent, as the raw animation holds
// poses.
std::vector<Matrix43> BasePoses(const hostsim::ModelDesc& model) {
  std::vector<Matrix43> poses;
  for (const hostsim::BoneDesc& bone : model.bones) {
    const bool hasParent = bone.parent >= 0 && size_t(bone.parent) < model.bones.size();
    poses.push_back(
        hasParent
            ? hostsim::MultiplyAffine(
                  hostsim::InvertAffine(model.bones[size_t(bone.parent)].absolute), bone.absolute)
            : bone.absolute);
  }
  return poses;
}

std::vector<uint8_t> Retargeted(const std::vector<uint8_t>& raw, const std::vector<long>& match,
                                const std::vector<Matrix43>& base) {
  const std::optional<hostsim::AnimDesc> source = hostsim::DecodeAnim(raw.data(), raw.size());
  hostsim::AnimDesc anim;
  anim.boneCount = int32_t(match.size());
  anim.frameCount = source ? source->frameCount : 0;
  for (int32_t f = 0; f < anim.frameCount; ++f) {
    for (size_t b = 0; b < match.size(); ++b) {
      anim.poses.push_back(
          match[b] >= 0 ? source->poses[size_t(f) * size_t(source->boneCount) + size_t(match[b])]
                        : base[b]);
    }
  }
  return hostsim::EncodeAnim(anim);
}

std::string FreeName(const model_import::ImportedModel& model, const std::string& wanted,
                     const std::string& stem) {
  std::set<std::string> taken;
  for (const model_import::SampledAnimation& sampled : model.sampled)
    taken.insert(model.animations[sampled.index].name);
  if (taken.count(wanted) == 0) return wanted;
  std::string name = stem;
  for (int n = 2; taken.count(name) > 0; ++n) name = stem + "_" + std::to_string(n);
  return name;
}

}  // namespace

bool AddAnimationsFrom(model_import::ImportedModel& model, const model_import::ImportedModel& other,
                       const std::string& path, const std::string& modelPath,
                       std::vector<std::string>& warnings, std::string& error) {
  const std::vector<check::Joint> joints = Joints(model.model);
  const std::vector<check::Joint> otherJoints = Joints(other.model);
  size_t shared = 0;
  const std::vector<long> match = compile::JointsByName(joints, otherJoints, shared);
  if (shared == 0) {
    error = "--anims-from " + path + ": no joint in common with " + modelPath +
            " (joints match by name)";
    return false;
  }
  if (shared < other.model.bones.size()) {
    warnings.push_back(path + ": " +
                       common::Count(other.model.bones.size() - shared, "joint", "joints") +
                       " that " + modelPath + " lacks, ignored");
  }
  const std::string reparented =
      compile::ReparentedWarning(joints, otherJoints, match, path, modelPath);
  if (!reparented.empty()) warnings.push_back(reparented);
  const std::vector<Matrix43> base = BasePoses(model.model);
  const std::string stem = common::Utf8Of(common::PathOf(path).stem());
  for (const model_import::SampledAnimation& sampled : other.sampled) {
    model_import::AnimationSummary summary = other.animations[sampled.index];
    const std::string name = FreeName(model, summary.name, stem);
    if (name != summary.name) {
      warnings.push_back(path + ": animation " + common::Quoted(summary.name) +
                         " is taken; this one is named " + common::Quoted(name));
    }
    summary.name = name;
    model_import::SampledAnimation added;
    added.index = model.animations.size();
    added.frameCount = sampled.frameCount;
    added.raw = Retargeted(sampled.raw, match, base);
    model.animations.push_back(summary);
    model.sampled.push_back(std::move(added));
  }
  return true;
}

}  // namespace iqe_export
