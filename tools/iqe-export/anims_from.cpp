/*
 * Carries another model's animations onto this model's skeleton and appends them to it.
 * AddAnimationsFrom matches the joints by name and builds one Retargeting, which then converts
 * each animation: it decodes the frames, works out where the other skeleton's joints stand in
 * model space, and expresses those places relative to this model's parents. The conversion relies
 * on bones being listed parents first in both models. Joints that would need a shear are collected
 * over all the animations and reported in a single warning.
 */
#include "tools/iqe-export/anims_from.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <set>

#include "tools/common/native_path.h"
#include "tools/common/text.h"
#include "tools/iqe_document/affine.h"
#include "tools/merge/animations.h"

namespace iqe_export {
namespace {

// How far a pose's axes may stray from square to one another, next to their
// lengths, and still count as a rotation and a scale.
constexpr double kMostShear = 1e-4;
// How many joints a warning names before it counts the rest.
constexpr size_t kJointsNamed = 3;

// The model's bones as the compiler's documents hold joints, so that both
// match skeletons the same way.
std::vector<iqe_document::Joint> Joints(const host_model::ModelDesc& model) {
  // One joint per bone in the same order, so an index into this list is also an index into
  // model.bones.
  std::vector<iqe_document::Joint> joints;
  for (const host_model::BoneDesc& bone : model.bones)
    joints.push_back({bone.name, bone.parent, 0});
  return joints;
}

iqe_document::Affine ToAffine(const Matrix43& m) {
  iqe_document::Affine a;
  for (int r = 0; r < 3; ++r) {
    // Matrix43 keeps its three axes one after the other in elements 0 to 8 and the translation in
    // 9 to 11, while Affine is indexed by row, then column. Row 1 of column 2, for example, comes
    // from element 2 * 3 + 1 = 7.
    for (int c = 0; c < 3; ++c) a.m[r][c] = m.m[c * 3 + r];
    a.m[r][3] = m.m[9 + r];
  }
  return a;
}

Matrix43 ToMatrix43(const iqe_document::Affine& a) {
  Matrix43 m{};
  for (int r = 0; r < 3; ++r) {
    // The arithmetic runs on Affine values, and the result narrows to float only here, on its way
    // into an animation.
    for (int c = 0; c < 3; ++c) m.m[c * 3 + r] = static_cast<float>(a.m[r][c]);
    m.m[9 + r] = static_cast<float>(a.m[r][3]);
  }
  return m;
}

bool HasParent(const host_model::ModelDesc& model, size_t bone) {
  const int parent = model.bones[bone].parent;
  // A parent index outside the list counts as none, so such a bone is treated as a root.
  return parent >= 0 && size_t(parent) < model.bones.size();
}

// Each bone's base pose relative to its parent.
std::vector<iqe_document::Affine> BasePoses(const host_model::ModelDesc& model) {
  std::vector<iqe_document::Affine> poses;
  for (size_t b = 0; b < model.bones.size(); ++b) {
    const iqe_document::Affine own = ToAffine(model.bones[b].absolute);
    // Undoes the parent's transform: with no rotation or scale, a parent at x = 10 and a bone at x
    // = 12 give a relative pose of x = 2. The absolute matrices are all at hand, so bone order
    // does not matter here.
    poses.push_back(HasParent(model, b)
                        ? iqe_document::Multiply(
                              iqe_document::Inverse(
                                  ToAffine(model.bones[size_t(model.bones[b].parent)].absolute)),
                              own)
                        : own);
  }
  return poses;
}

// Whether the pose's axes stand square to one another, as a rotation and a
// scale leave them; IQM's joints hold nothing else.
bool IsRotationAndScale(const iqe_document::Affine& pose) {
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      double dot = 0, lengthA = 0, lengthB = 0;
      for (int r = 0; r < 3; ++r) {
        dot += pose.m[r][a] * pose.m[r][b];
        lengthA += pose.m[r][a] * pose.m[r][a];
        lengthB += pose.m[r][b] * pose.m[r][b];
      }
      // The lengths are still squared, hence the root. Dividing by them would give the cosine of
      // the angle between the axes; multiplying the limit instead avoids dividing by zero for an
      // axis scaled to nothing. For axes of length 2 and 3 the dot product may reach 0.0006.
      if (std::abs(dot) > kMostShear * std::sqrt(lengthA * lengthB)) return false;
    }
  }
  return true;
}

// Model-space transforms of one frame: each joint's pose after its parent's.
// Bones come parents first.
std::vector<iqe_document::Affine> Globals(const host_model::ModelDesc& model,
                                          const Matrix43* poses) {
  // `poses` must point at one matrix for each bone of `model`, in bone order.
  std::vector<iqe_document::Affine> globals(model.bones.size());
  for (size_t b = 0; b < model.bones.size(); ++b) {
    const iqe_document::Affine local = ToAffine(poses[b]);
    globals[b] = HasParent(model, b)
                     ? iqe_document::Multiply(globals[size_t(model.bones[b].parent)], local)
                     : local;
  }
  return globals;
}

// The animation re-expressed in the model's hierarchy: a joint the other
// file has moves in model space as it moves there, one it lacks keeps its
// base pose relative to its parent.  Joints with another parent whose pose
// then needs a shear go to `sheared`.
struct Retargeting {
  // Both models are held by reference and must outlive this record. AddAnimationsFrom grows only
  // the lists of animations beside the model, not the model itself.
  const host_model::ModelDesc& model;
  const host_model::ModelDesc& other;
  // For each bone of `model`, its index in other.bones, or a negative number where `other` lacks
  // it.
  std::vector<long> match;
  std::vector<iqe_document::Affine> base;
  std::vector<bool> reparented;
  // Filled across every call of Retarget; as a set it holds a bone once, however many frames need
  // the shear.
  std::set<size_t> sheared;

  std::vector<uint8_t> Retarget(const std::vector<uint8_t>& raw) {
    const std::optional<host_model::AnimDesc> source =
        host_model::DecodeAnim(raw.data(), raw.size());
    host_model::AnimDesc anim;
    anim.boneCount = int32_t(model.bones.size());
    // The loop below steps through source->poses by the other model's bone count, so frames are
    // read only from an animation that decoded and has exactly that many bones.
    anim.frameCount =
        source && size_t(source->boneCount) == other.bones.size() ? source->frameCount : 0;
    std::vector<iqe_document::Affine> globals(model.bones.size());
    for (int32_t f = 0; f < anim.frameCount; ++f) {
      const std::vector<iqe_document::Affine> from =
          Globals(other, &source->poses[size_t(f) * other.bones.size()]);
      // A bone reads its parent's entry in `globals`, which must already hold this frame's value;
      // a parent listed later would still show the frame before.
      for (size_t b = 0; b < model.bones.size(); ++b) {
        const bool parented = HasParent(model, b);
        const iqe_document::Affine* parent =
            parented ? &globals[size_t(model.bones[b].parent)] : nullptr;
        iqe_document::Affine pose = base[b];
        if (match[b] >= 0) {
          globals[b] = from[size_t(match[b])];
          // The place in model space is kept and only the pose is recomputed: a joint at x = 3 in
          // the other file, under a parent now at x = 1 here, gets x = 2, whatever joints lay
          // between them there.
          pose = parent != nullptr
                     ? iqe_document::Multiply(iqe_document::Inverse(*parent), globals[b])
                     : globals[b];
          if (reparented[b] && !IsRotationAndScale(pose)) sheared.insert(b);
        } else {
          // A joint the other file lacks rides along with its parent. Its place is still recorded,
          // because matched joints below it are posed relative to it.
          globals[b] = parent != nullptr ? iqe_document::Multiply(*parent, base[b]) : base[b];
        }
        // One matrix per bone, frame after frame: the same layout the source was read by.
        anim.poses.push_back(ToMatrix43(pose));
      }
    }
    return host_model::EncodeAnim(anim);
  }
};

std::string ShearWarning(const Retargeting& retargeting, const std::string& path,
                         const std::string& modelPath) {
  std::vector<std::string> names;
  for (const size_t b : retargeting.sheared)
    names.push_back(common::Quoted(retargeting.model.bones[b].name));
  const bool one = names.size() == 1;
  return path + ": " + common::Count(names.size(), "joint has", "joints have") +
         " another parent in " + modelPath + " (" + common::Listed(names, kJointsNamed) +
         "): " + (one ? "its motion there needs" : "their motion there needs") +
         " a shear, which IQM's joints cannot hold";
}

std::string FreeName(const model_import::ImportedModel& model, const std::string& wanted,
                     const std::string& stem) {
  std::set<std::string> taken;
  // Collected afresh on each call, so names added for earlier animations of the same file count as
  // taken. If "Walk" is taken and the stem is "hero", the tries are hero, hero_2, hero_3 and so
  // on.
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
  const std::vector<iqe_document::Joint> joints = Joints(model.model);
  const std::vector<iqe_document::Joint> otherJoints = Joints(other.model);
  size_t shared = 0;
  Retargeting retargeting{model.model,
                          other.model,
                          merge::JointsByName(joints, otherJoints, shared),
                          BasePoses(model.model),
                          {},
                          {}};
  // Tested only now because JointsByName sets the count while the record above is built. Nothing
  // has been added to `model` yet, so a refusal leaves it as it was.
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
  retargeting.reparented.assign(joints.size(), false);
  // The result is a list of names, so each is turned back into bone indices for Retarget.
  for (const std::string& name : merge::ReparentedJoints(joints, otherJoints, retargeting.match)) {
    for (size_t b = 0; b < joints.size(); ++b)
      if (joints[b].name == name) retargeting.reparented[b] = true;
  }
  const std::string stem = common::Utf8Of(common::PathOf(path).stem());
  // `other` must be a different object from `model`: the loop walks other.sampled while
  // model.sampled grows.
  for (const model_import::SampledAnimation& sampled : other.sampled) {
    model_import::AnimationSummary summary = other.animations[sampled.index];
    const std::string name = FreeName(model, summary.name, stem);
    if (name != summary.name) {
      warnings.push_back(path + ": animation " + common::Quoted(summary.name) +
                         " is taken; this one is named " + common::Quoted(name));
    }
    summary.name = name;
    model_import::SampledAnimation added;
    // The index the summary is about to take, so this has to be read before the push_back below.
    added.index = model.animations.size();
    added.frameCount = sampled.frameCount;
    added.raw = retargeting.Retarget(sampled.raw);
    model.animations.push_back(summary);
    model.sampled.push_back(std::move(added));
  }
  if (!retargeting.sheared.empty()) warnings.push_back(ShearWarning(retargeting, path, modelPath));
  return true;
}

}  // namespace iqe_export
