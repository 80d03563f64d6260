/*
 * Tests a document at successive stages of its conversion: as read, one base pose at a time, as
 * collected frames, and as finished records. Each check stops at its first failure, builds a
 * message naming the vertex, joint or frame, and puts a joint or frame at fault in `place` for the
 * caller. The later checks catch what appears only once values are derived, such as the top of a
 * rounded range or the bounds of skinned vertices.
 */
#include "tools/iqm/loadable.h"

#include <cmath>

#include "tools/common/reader_limits.h"
#include "tools/common/text.h"
#include "tools/iqm/format.h"
#include "tools/iqm/loader_floats.h"
#include "tools/iqm/refusal.h"

namespace iqm {

namespace {

std::string JointName(const iqe_document::Document& doc, size_t joint) {
  return "joint " + common::Quoted(doc.joints[joint].name);
}

std::string Numbers(const Channels& c, size_t first, size_t count) {
  std::string text;
  for (size_t i = first; i < first + count; ++i)
    text += (text.empty() ? "" : " ") + common::Number(c[i]);
  return text;
}

// The qualifier is needed: inside the unnamed namespace this overload hides the one for a double.
// A NaN fails the comparison there, so it is refused like an overflow.
bool WithinFloat(const iqe_document::Vec3& p) {
  return iqm::WithinFloat(p.x) && iqm::WithinFloat(p.y) && iqm::WithinFloat(p.z);
}

}  // namespace

// With animations of 10 and 5 frames, frame 12 is frame 2 of the second. A frame that no animation
// covers keeps its number in the document.
std::string FrameName(const iqe_document::Document& doc, size_t frame) {
  for (const iqe_document::Animation& animation : doc.animations) {
    if (frame >= animation.firstFrame && frame - animation.firstFrame < animation.frameCount) {
      return "animation " + common::Quoted(animation.name) + ", frame " +
             std::to_string(frame - animation.firstFrame);
    }
  }
  return "frame " + std::to_string(frame);
}

bool CheckDocumentLoadable(const iqe_document::Document& doc, RefusalPlace& place,
                           std::string& error) {
  if (doc.frameCount > 0 && doc.joints.empty()) {
    place.frame = 0;
    return RefuseToWrite(error,
                         common::Count(doc.frameCount, "frame", "frames") +
                             " but no joints: there is nothing for them to move, and loaders "
                             "that skin the file fail on it");
  }
  for (size_t v = 0; v < doc.positions.size(); ++v) {
    if (WithinFloat(doc.positions[v])) continue;
    const iqe_document::Vec3& p = doc.positions[v];
    return RefuseToWrite(error, "vertex " + std::to_string(v) + " at (" + common::Number(p.x) +
                                    ", " + common::Number(p.y) + ", " + common::Number(p.z) +
                                    ") is beyond float range");
  }
  // Bounded by both lists, as the message looks up the joint's name by the same index. The
  // translation is the matrix's fourth column.
  for (size_t j = 0; j < doc.basePoses.size() && j < doc.joints.size(); ++j) {
    const iqe_document::Affine& pose = doc.basePoses[j];
    if (WithinFloat({pose.m[0][3], pose.m[1][3], pose.m[2][3]})) continue;
    place.joint = j;
    return RefuseToWrite(error,
                         JointName(doc, j) + ": the base pose's translation is beyond float range");
  }
  return true;
}

// Channels 0 to 2 are the translation, 3 to 6 the rotation and 7 to 9 the scale.
bool CheckBasePoseLoadable(const iqe_document::Document& doc, size_t joint, const Channels& c,
                           RefusalPlace& place, std::string& error) {
  // Set ahead so that every refusal below carries the joint, and cleared again only on success.
  place.joint = joint;
  for (double value : c) {
    if (WithinFloat(value)) continue;
    return RefuseToWrite(error, JointName(doc, joint) + ": the base pose's scale " +
                                    Numbers(c, 7, 3) + " or translation " + Numbers(c, 0, 3) +
                                    " is beyond float range");
  }
  // The loop above has shown that these casts stay in range. Scales of 1e-13 each fit a float, but
  // their determinant of 1e-39 has the inverse 1e39, past the largest float of about 3.4e38, so
  // the pose is refused.
  const double determinant = ScaleDeterminant(float(c[7]), float(c[8]), float(c[9]));
  if (!InvertibleInFloat(determinant)) {
    return RefuseToWrite(error,
                         JointName(doc, joint) + ": the base pose's scale " + Numbers(c, 7, 3) +
                             " cannot be inverted in float (a scale, matrix or rotation of 0 "
                             "gives 0): loaders would skin every vertex bound to it or a joint "
                             "below it to NaN");
  }
  // Four components of 1e-20 give 4e-40, below the smallest normal float, and are refused although
  // none of them is 0.
  const double squared = SquaredLength(float(c[3]), float(c[4]), float(c[5]), float(c[6]));
  if (!NormalisableInFloat(squared)) {
    return RefuseToWrite(error,
                         JointName(doc, joint) +
                             ": the base pose's rotation cannot be normalised: loaders would "
                             "skin every vertex bound to it or a joint below it to NaN");
  }
  place.joint = RefusalPlace::kNone;
  return true;
}

bool CheckFramesLoadable(const iqe_document::Document& doc, const FrameCollector& frames,
                         RefusalPlace& place, std::string& error) {
  size_t frame = 0, joint = 0;
  // `frame` and `joint` are filled in when a value is found; only the frame goes into `place`,
  // while the message names both.
  if (!frames.ValueBeyondFloat(frame, joint)) return true;
  place.frame = frame;
  return RefuseToWrite(error, FrameName(doc, frame) + ", " + JointName(doc, joint) +
                                  ": the pose's translation or scale is beyond float range");
}

// Poses are in the file's joint order, so `order[p]` turns each index back into the document's
// joint for the name and the place.
bool CheckModelLoadable(const iqe_document::Document& doc, const Model& model,
                        const std::vector<size_t>& order, RefusalPlace& place, std::string& error) {
  for (size_t p = 0; p < model.frames.poses.size() && p < order.size(); ++p) {
    const PoseQuantisation& pose = model.frames.poses[p];
    for (int c = 0; c < kChannels; ++c) {
      if ((pose.mask >> c & 1u) == 0) continue;
      // The highest value a reader can decode, reached at step 65535. The scale is rounded up to a
      // float, so this can pass the largest float even where each frame's own value fits. Channels
      // that do not vary decode to their offset alone and are skipped.
      const double top = double(pose.offset[c]) + 65535.0 * double(pose.scale[c]);
      if (WithinFloat(top)) continue;
      place.joint = order[p];
      return RefuseToWrite(error, JointName(doc, order[p]) + ": channel " + std::to_string(c) +
                                      "'s quantised range reaches " + common::Number(top) +
                                      ", beyond float range");
    }
  }
  // The bounds are indexed by frame. A sum that overflowed while they were made shows up here as
  // an infinity or a NaN.
  for (size_t f = 0; f < model.bounds.size(); ++f) {
    const BoundsRecord& b = model.bounds[f];
    bool finite = std::isfinite(b.xyRadius) && std::isfinite(b.radius);
    for (size_t i = 0; i < 3; ++i)
      finite = finite && std::isfinite(b.min[i]) && std::isfinite(b.max[i]);
    if (finite) continue;
    place.frame = f;
    return RefuseToWrite(error,
                         FrameName(doc, f) +
                             ": the skinned vertices reach beyond float range, which the frame's "
                             "bounds cannot hold");
  }
  return true;
}

}  // namespace iqm
