/*
 * Edits animations held in memory: cuts them to a range of frames, sets their name, rate and
 * looping, scales them, and appends one document's animations to a model, matched to its joints by
 * name. Poses lie in one flat array, frame after frame with one pose per joint, and an animation
 * is a first frame and a count into it. Cutting or appending frames therefore has to keep the
 * poses, the animations' first frames and the document's frame count in step.
 */
#include "tools/compile/animations.h"

#include <algorithm>
#include <map>
#include <set>

#include "tools/check/skinning.h"
#include "tools/common/text.h"

namespace compile {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The frames [first, first + count) of `document`, joint by joint.
std::vector<check::Affine> FrameRange(const check::Document& document, size_t first, size_t count) {
  std::vector<check::Affine> poses;
  poses.reserve(count * document.joints.size());
  for (size_t f = first; f < first + count; ++f) {
    const std::vector<check::Affine> frame = check::FramePoses(document, f);
    poses.insert(poses.end(), frame.begin(), frame.end());
  }
  return poses;
}

// Both ends are inclusive and count from each animation's own first frame. The kept frames are
// packed into a new array in animation order: animations of 30 and 20 frames cut to 5 through 9
// start at frames 0 and 5, 10 frames in all.
bool KeepFrameRange(check::Document& document, const InputOptions& options, std::string& error) {
  if (!options.start && !options.end) return true;
  std::vector<check::Affine> kept;
  size_t frames = 0;
  for (check::Animation& animation : document.animations) {
    const size_t first = options.start.value_or(0);
    // An end past the animation is clipped to its last frame, while a start past it is an error.
    // For an animation with no frames this value means nothing, so the test below looks at
    // frameCount first.
    const size_t last =
        options.end ? std::min(*options.end, animation.frameCount - 1) : animation.frameCount - 1;
    if (animation.frameCount == 0 || first > last) {
      error = "--start " + std::to_string(first) + " and --end " +
              (options.end ? std::to_string(*options.end) : std::string("(none)")) +
              " keep no frame of animation " + Quoted(animation.name) + " (" +
              common::Count(animation.frameCount, "frame", "frames") + ")";
      return false;
    }
    // Read before firstFrame is rewritten below, as it still points into the old array.
    const std::vector<check::Affine> range =
        FrameRange(document, animation.firstFrame + first, last - first + 1);
    kept.insert(kept.end(), range.begin(), range.end());
    animation.firstFrame = frames;
    animation.frameCount = last - first + 1;
    frames += animation.frameCount;
  }
  document.framePoses = std::move(kept);
  document.frameCount = frames;
  return true;
}

// The input joint of each model joint's name, or -1.
std::vector<long> JointsByName(const check::Document& model, const check::Document& input,
                               size_t& shared) {
  std::map<std::string, size_t> inputJoints;
  // Goes backwards so that, of input joints sharing a name, the first one is the one left in the
  // map.
  for (size_t j = input.joints.size(); j-- > 0;) inputJoints[input.joints[j].name] = j;
  std::vector<long> match(model.joints.size(), -1);
  // Holds input joints, so one that serves two model joints of the same name counts once and
  // `shared` can be compared with the input's joint count.
  std::set<size_t> used;
  for (size_t j = 0; j < model.joints.size(); ++j) {
    const auto found = inputJoints.find(model.joints[j].name);
    if (found == inputJoints.end()) continue;
    match[j] = long(found->second);
    used.insert(found->second);
  }
  shared = used.size();
  return match;
}

// Tries `wanted`, then `stem`, then numbered stems: with "idle" and "run" taken, wanted "idle" and
// stem "run" give "run_2".
std::string FreeName(const check::Document& model, const std::string& wanted,
                     const std::string& stem) {
  std::set<std::string> taken;
  for (const check::Animation& animation : model.animations) taken.insert(animation.name);
  if (taken.count(wanted) == 0) return wanted;
  std::string name = stem;
  for (int n = 2; taken.count(name) > 0; ++n) name = stem + "_" + std::to_string(n);
  return name;
}

// Scaling space evenly about the origin changes only a pose's translation column; its 3x3 part is
// the same in any unit.
void ScalePose(check::Affine& pose, double scale) {
  for (int r = 0; r < 3; ++r) pose.m[r][3] *= scale;
}

}  // namespace

bool ApplyInputOptions(check::Document& document, const InputOptions& options, std::string& error) {
  // The cut comes before the renaming, so its error names the animation as the input does.
  if (!KeepFrameRange(document, options, error)) return false;
  for (check::Animation& animation : document.animations) {
    if (options.name) animation.name = *options.name;
    if (options.fps) {
      animation.framerate = *options.fps;
      animation.framerateGiven = true;
    }
    if (options.loop) animation.loop = true;
  }
  return true;
}

void ScaleDocument(check::Document& document, double scale) {
  for (check::Vec3& p : document.positions) p = check::Vec3{p.x * scale, p.y * scale, p.z * scale};
  check::Bounds bounds;
  for (const check::Vec3& p : document.positions) bounds.Add(p);
  // A document without vertices keeps its bounds instead of taking the empty ones.
  if (!document.positions.empty()) document.baseBounds = bounds;
  for (check::Affine& pose : document.basePoses) ScalePose(pose, scale);
  for (check::Affine& pose : document.framePoses) ScalePose(pose, scale);
}

// Both joint checks come before the first change, so a false return leaves the model as it was. An
// input without joints is let through, and its frames then hold the model's base pose.
bool AddAnimations(check::Document& model, const check::Document& input,
                   const std::string& inputName, const std::string& stem,
                   std::vector<std::string>& warnings, std::string& error) {
  size_t shared = 0;
  const std::vector<long> match = JointsByName(model, input, shared);
  if (shared == 0 && !input.joints.empty()) {
    error = inputName + ": no joint in common with the model's skeleton (joints match by name)";
    return false;
  }
  if (shared < input.joints.size()) {
    warnings.push_back(inputName + ": " +
                       common::Count(input.joints.size() - shared, "joint", "joints") +
                       " that the model lacks, ignored");
  }
  // Frames the model's document lacks are its base pose, as readers take them.
  const size_t joints = model.joints.size();
  // New poses are pushed at the end, so the array must first be filled up to frameCount: 10 frames
  // of 2 joints with no poses stored get 20 base poses. Otherwise the added frames would be read
  // at the wrong offset.
  while (model.framePoses.size() < model.frameCount * joints)
    model.framePoses.insert(model.framePoses.end(), model.basePoses.begin(), model.basePoses.end());
  for (const check::Animation& animation : input.animations) {
    check::Animation added = animation;
    // Looks at the model as it grows, so two input animations of the same name are told apart as
    // well.
    added.name = FreeName(model, animation.name, stem);
    if (added.name != animation.name) {
      warnings.push_back(inputName + ": animation " + Quoted(animation.name) +
                         " is taken; this one is named " + Quoted(added.name));
    }
    added.firstFrame = model.frameCount;
    for (size_t f = animation.firstFrame; f < animation.firstFrame + animation.frameCount; ++f) {
      const std::vector<check::Affine> frame = check::FramePoses(input, f);
      // One pose per model joint, in the model's order, whatever the input's order; a joint the
      // input lacks rests in its base pose.
      for (size_t j = 0; j < match.size(); ++j)
        model.framePoses.push_back(match[j] >= 0 ? frame[size_t(match[j])] : model.basePoses[j]);
    }
    model.frameCount += animation.frameCount;
    model.animations.push_back(added);
  }
  return true;
}

}  // namespace compile
