/*
 * Edits and joins animation records, and matches skeletons by joint name, without touching the
 * frames themselves. ApplyInputOptions cuts the records of one input to the kept frames and
 * applies its name, rate and loop; AddAnimationRecords then appends an input's records to the
 * model behind the frames it already counts. Both rely on the frame sink having received the same
 * frames in the same order, since the records only number them. The scaling functions change
 * positions and translations, with ScaleKeepsFloats telling which scales fit a float.
 */
#include "tools/merge/animations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "tools/common/reader_limits.h"
#include "tools/common/text.h"

namespace merge {
namespace {

// Joints named in the warning of other parents; past these, how many more.
constexpr size_t kJointsNamed = 3;

// The name of `joint`'s parent; none for a root.
std::optional<std::string> ParentName(const std::vector<iqe_document::Joint>& joints,
                                      const iqe_document::Joint& joint) {
  // A parent number beyond the array counts as none, so such a joint compares as a root.
  if (joint.parent < 0 || size_t(joint.parent) >= joints.size()) return std::nullopt;
  return joints[size_t(joint.parent)].name;
}

bool KeepFrameRange(iqe_document::Document& document, const InputOptions& options,
                    std::string& error) {
  if (!options.KeepsPartOfEachAnimation()) return true;
  std::vector<FrameRange> kept;
  // Runs before any record changes, so a refused range leaves the document as it was.
  if (!KeptFrames(document, options, kept, error)) return false;
  size_t frames = 0;
  for (size_t a = 0; a < document.animations.size(); ++a) {
    // The kept frames lie end to end, so the records are numbered anew. Two animations of 10 and
    // 20 frames, cut to frames 2 through 5, keep document frames 2 to 5 and 12 to 15; their
    // records then start at 0 and 4, with 8 frames in all.
    document.animations[a].firstFrame = frames;
    document.animations[a].frameCount = kept[a].count;
    frames += kept[a].count;
  }
  document.frameCount = frames;
  return true;
}

std::string FreeName(const iqe_document::Document& model, const std::string& wanted,
                     const std::string& stem) {
  std::set<std::string> taken;
  for (const iqe_document::Animation& animation : model.animations) taken.insert(animation.name);
  if (taken.count(wanted) == 0) return wanted;
  // The stem is tried bare before it is numbered: with "walk" taken and the stem "run", the name
  // is "run", then "run_2", then "run_3". The loop ends because the taken names are finite.
  std::string name = stem;
  for (int n = 2; taken.count(name) > 0; ++n) name = stem + "_" + std::to_string(n);
  return name;
}

// The refusal of an input without a joint of the model's, and the warning
// for the joints it has that the model lacks.
bool CheckSharedJoints(const iqe_document::Document& model, const iqe_document::Document& input,
                       const std::string& inputName, std::vector<std::string>& warnings,
                       std::string& error) {
  size_t shared = 0;
  const std::vector<long> match = JointsByName(model.joints, input.joints, shared);
  // An input without joints has none in common either: its frames would
  // move nothing.
  if (shared == 0) {
    error = inputName + ": no joint in common with the model's skeleton (joints match by name)";
    return false;
  }
  // `shared` counts distinct joints of the input, so it cannot exceed their number and the
  // subtraction below does not wrap.
  if (shared < input.joints.size()) {
    warnings.push_back(inputName + ": " +
                       common::Count(input.joints.size() - shared, "joint", "joints") +
                       " that the model lacks, ignored");
  }
  const std::string reparented =
      ReparentedWarning(model.joints, input.joints, match, inputName, "the model");
  if (!reparented.empty()) warnings.push_back(reparented);
  return true;
}

// The input's animation as the model holds it: renamed where its name is
// taken, its frames from the model's frame `firstFrame` on.
iqe_document::Animation Appended(const iqe_document::Document& model,
                                 const iqe_document::Animation& animation,
                                 const std::string& inputName, const std::string& stem,
                                 std::vector<std::string>& warnings) {
  iqe_document::Animation added = animation;
  added.name = FreeName(model, animation.name, stem);
  if (added.name != animation.name) {
    warnings.push_back(inputName + ": animation " + common::Quoted(animation.name) +
                       " is taken; this one is named " + common::Quoted(added.name));
  }
  // The place for an animation that starts its input; AddAnimationRecords sets it again to allow
  // for the animations before it.
  added.firstFrame = model.frameCount;
  return added;
}

}  // namespace

// Appends one range per animation to `kept`, so the caller passes an empty vector if it indexes it
// by animation. After a refusal `kept` may already hold the ranges of earlier animations.
bool KeptFrames(const iqe_document::Document& document, const InputOptions& options,
                std::vector<FrameRange>& kept, std::string& error) {
  for (const iqe_document::Animation& animation : document.animations) {
    const size_t first = options.start.value_or(0);
    // An end past the animation is cut to its last frame: --end 50 on 10 frames gives 9. With no
    // frames the subtraction wraps to a huge number, which the test for zero frames below refuses
    // before it is used.
    const size_t last = options.end && animation.frameCount > 0
                            ? std::min(*options.end, animation.frameCount - 1)
                            : animation.frameCount - 1;
    if (animation.frameCount == 0 || first > last) {
      error = "--start " + std::to_string(first) + " and --end " +
              (options.end ? std::to_string(*options.end) : std::string("(none)")) +
              " keep no frame of animation " + common::Quoted(animation.name) + " (" +
              common::Count(animation.frameCount, "frame", "frames") + ")";
      return false;
    }
    // The range counts from the document's first frame, not the animation's: frames 2 to 5 of an
    // animation that starts at 10 become first 12, count 4.
    kept.push_back({animation.firstFrame + first, last - first + 1});
  }
  return true;
}

bool ApplyInputOptions(iqe_document::Document& document, const InputOptions& options,
                       std::string& error) {
  // Comes first because it is the only step that can fail; the choices after it cannot leave the
  // records half changed.
  if (!KeepFrameRange(document, options, error)) return false;
  for (iqe_document::Animation& animation : document.animations) {
    if (options.name) animation.name = *options.name;
    if (options.fps) {
      animation.framerate = *options.fps;
      animation.framerateGiven = true;
    }
    // The option can only turn looping on; an animation that already loops keeps doing so without
    // it.
    if (options.loop) animation.loop = true;
  }
  return true;
}

void Magnitudes::Add(double value) {
  const double magnitude = std::fabs(value);
  largest = std::max(largest, magnitude);
  // Zeros are passed over, since any scale keeps them zero, and a `smallest` of 0 therefore means
  // that none has been found yet.
  if (magnitude > 0 && (smallest == 0 || magnitude < smallest)) smallest = magnitude;
}

void Magnitudes::Add(const Magnitudes& other) {
  // The two extremes stand for all the other values. An empty `other` adds two zeros, which change
  // nothing.
  Add(other.largest);
  Add(other.smallest);
}

Magnitudes ScaledMagnitudes(const iqe_document::Document& document) {
  Magnitudes magnitudes;
  for (const iqe_document::Vec3& p : document.positions) {
    magnitudes.Add(p.x);
    magnitudes.Add(p.y);
    magnitudes.Add(p.z);
  }
  for (const iqe_document::Affine& pose : document.basePoses) {
    // Column 3 is the translation; the other three columns hold rotation and scale, which
    // ScalePose leaves alone.
    for (int r = 0; r < 3; ++r) magnitudes.Add(pose.m[r][3]);
  }
  return magnitudes;
}

// Sets both limits whether or not the scale fits. For magnitudes from 0.5 to 1000, `least` is
// twice the smallest normal float and `most` a thousandth of the largest float. If all values are
// 0 the limits are 0 and infinity. A negative scale fails in either case, as `least` is never
// below 0.
bool ScaleKeepsFloats(const Magnitudes& magnitudes, double scale, double& least, double& most) {
  most = magnitudes.largest > 0 ? common::kMostFloat / magnitudes.largest
                                : std::numeric_limits<double>::infinity();
  least = magnitudes.smallest > 0 ? common::kLeastNormalFloat / magnitudes.smallest : 0;
  return scale >= least && scale <= most;
}

void ScalePose(iqe_document::Affine& pose, double scale) {
  // Scaling the translation of each parent-relative pose by one factor scales the joints' absolute
  // places by it too, so poses and vertices stay together as long as both get the same factor.
  for (int r = 0; r < 3; ++r) pose.m[r][3] *= scale;
}

void ScaleDocument(iqe_document::Document& document, double scale) {
  for (iqe_document::Vec3& p : document.positions)
    p = iqe_document::Vec3{p.x * scale, p.y * scale, p.z * scale};
  iqe_document::Bounds bounds;
  for (const iqe_document::Vec3& p : document.positions) bounds.Add(p);
  // The bounds are gathered afresh from the scaled positions; a document without positions keeps
  // the bounds it had.
  if (!document.positions.empty()) document.baseBounds = bounds;
  for (iqe_document::Affine& pose : document.basePoses) ScalePose(pose, scale);
}

std::vector<long> JointsByName(const std::vector<iqe_document::Joint>& model,
                               const std::vector<iqe_document::Joint>& input, size_t& shared) {
  std::map<std::string, size_t> inputJoints;
  // Goes from the last joint to the first, so the first of several with one name is written last
  // and wins. Testing before the decrement also lets an empty list pass without wrapping.
  for (size_t j = input.size(); j-- > 0;) inputJoints[input[j].name] = j;
  std::vector<long> match(model.size(), -1);
  // Several joints of the model may share a name and match the same input joint; the set counts
  // that joint once.
  std::set<size_t> used;
  for (size_t j = 0; j < model.size(); ++j) {
    const auto found = inputJoints.find(model[j].name);
    if (found == inputJoints.end()) continue;
    match[j] = long(found->second);
    used.insert(found->second);
  }
  shared = used.size();
  return match;
}

std::vector<std::string> ReparentedJoints(const std::vector<iqe_document::Joint>& model,
                                          const std::vector<iqe_document::Joint>& input,
                                          const std::vector<long>& match) {
  std::vector<std::string> reparented;
  for (size_t j = 0; j < model.size(); ++j) {
    if (match[j] < 0) continue;
    // Parents are compared by name because joint numbers differ between skeletons. Two roots
    // compare equal, while a root and a joint with a parent do not.
    if (ParentName(model, model[j]) != ParentName(input, input[size_t(match[j])]))
      reparented.push_back(model[j].name);
  }
  return reparented;
}

std::string ReparentedWarning(const std::vector<iqe_document::Joint>& model,
                              const std::vector<iqe_document::Joint>& input,
                              const std::vector<long>& match, const std::string& inputName,
                              const std::string& modelName) {
  const std::vector<std::string> joints = ReparentedJoints(model, input, match);
  if (joints.empty()) return "";
  std::vector<std::string> names;
  for (const std::string& joint : joints) names.push_back(common::Quoted(joint));
  const bool one = joints.size() == 1;
  // The count covers all the joints, while the list names at most kJointsNamed of them.
  return inputName + ": " + common::Count(joints.size(), "joint has", "joints have") +
         " another parent in " + modelName + " (" + common::Listed(names, kJointsNamed) +
         "): " + (one ? "its pose is" : "their poses are") + " taken as relative to " +
         (one ? "its parent" : "their parents") + " there";
}

bool AddAnimationRecords(iqe_document::Document& model, const iqe_document::Document& input,
                         const std::string& inputName, const std::string& stem,
                         std::vector<std::string>& warnings, std::string& error) {
  // A refusal here comes before any record is added, so the model stays unchanged.
  if (!CheckSharedJoints(model, input, inputName, warnings, error)) return false;
  // The sink had every frame the input's document counts, in its order.
  const size_t first = model.frameCount;
  for (const iqe_document::Animation& animation : input.animations) {
    iqe_document::Animation added = Appended(model, animation, inputName, stem, warnings);
    // Moves the input's numbering behind the model's frames: with 30 frames in the model,
    // animations at 0 and 10 go to 30 and 40. The frames must have reached the sink in that order.
    added.firstFrame = first + animation.firstFrame;
    // Added before the next one is named, so two animations of the same name within one input also
    // get different names.
    model.animations.push_back(added);
  }
  // Raised only after the loop, by the input's whole frame count, so the next input's records
  // start behind all of these frames.
  model.frameCount = first + input.frameCount;
  return true;
}

}  // namespace merge
