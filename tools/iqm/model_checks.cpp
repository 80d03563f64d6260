/*
 * Looks through a model read from an IQM file for what would make loaders fail, read wrongly or
 * draw wrongly, and adds a finding with its file offset for each fault. CheckModel builds one
 * Checks and runs its steps in a fixed order over the same model, header and findings. The steps
 * share the flag skinnable: Arrays, Skeleton (through JointPose) and FrameRotations can clear it,
 * and Bounds reads it, so Bounds has to come last. Bounds skins the document's frames and compares
 * them with the bounds that the file stores.
 */
#include "tools/iqm/model_checks.h"

#include <algorithm>
#include <cmath>

#include "tools/common/text.h"
#include "tools/iqe_document/excerpt.h"
#include "tools/iqe_document/skinning.h"
#include "tools/iqm/format.h"
#include "tools/iqm/frame_decoding.h"
#include "tools/iqm/loader_floats.h"
#include "tools/iqm/pose_decomposition.h"

namespace iqm {

namespace {

using iqe_document::FindingKind;

// A name from the file, bounded and with its control bytes escaped, as the
// checker quotes names for the terminal.

template <size_t N>
bool AllFinite(const std::array<float, N>& values) {
  for (float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Holds references and a pointer into its caller's data and owns none of it, so it must not
// outlive the call that made it.
struct Checks {
  const Model& model;
  const FileOffsets& offsets;
  const iqe_document::Document& document;
  iqe_document::Findings& findings;
  // The header's 32-bit fields, indexed by the kField constants. In the file they follow 16 bytes,
  // so a finding about field n points at 16 + 4 x n: field 5 is at byte 36.
  const uint32_t* h;
  // False once a fault is found that leaves loaders no skinning to compare
  // the bounds with: where they crash or skin to NaN, the bounds are moot.
  bool skinnable = true;

  // Widened before adding, so that an offset near the top of 32 bits does not wrap. Record 3 of
  // 12-byte records that start at 1000 is at 1036.
  long long RecordAt(int ofsField, size_t index, size_t size) const {
    return (long long)(h[ofsField]) + (long long)(index * size);
  }
  // Takes an index past the last joint too, as a file can have more poses than joints and PoseName
  // passes pose numbers on.
  std::string JointName(size_t j) const {
    return "joint " + std::to_string(j) + " " +
           iqe_document::Quoted(j < model.joints.size() ? model.joints[j].name : "");
  }
  // A file of animations alone, for another file's skeleton, has poses and
  // no joints (by its header: joints that cannot be read are still there).
  bool AnimationsAlone() const { return h[kFieldNumJoints] == 0; }
  // Such a file's poses go by number.
  std::string PoseName(size_t p) const {
    return AnimationsAlone() ? "pose " + std::to_string(p) : JointName(p);
  }

  void Triangles();
  void Blends();
  void Floats();
  template <size_t N>
  void NonFinite(const char* name, int type, const std::vector<std::array<float, N>>& values) {
    // One finding per vertex, however many of its components are bad. Entries are N floats of 4
    // bytes, so vertex 10 of the texcoords lies 80 bytes into their array.
    for (size_t v = 0; v < values.size(); ++v) {
      if (AllFinite(values[v])) continue;
      findings.Add(FindingKind::kNotFinite,
                   (long long)(offsets.array[type]) + (long long)(v * 4 * N),
                   "vertex " + std::to_string(v) + ": the " + name + " is not finite");
    }
  }
  void Skeleton();
  void JointPose(size_t j, long long at);
  void Arrays();
  void Poses();
  void PoseHierarchy(size_t p, long long at);
  void PoseRanges(size_t p, long long at);
  void Animations();
  void FrameRotations();
  void Bounds();
  void FrameInBounds(size_t f, const iqe_document::SkinnedPose& skinned, double slack);
};

// Goes mesh by mesh, as a vertex can be in range for the file and still belong to another mesh.
// Each triangle gets at most one finding per mesh that holds it.
void Checks::Triangles() {
  const uint32_t vertexes = h[kFieldNumVertexes];
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const MeshRecord& mesh = model.meshes[m];
    const size_t end =
        std::min(model.triangles.size(), size_t(mesh.firstTriangle) + mesh.triangleCount);
    for (size_t t = mesh.firstTriangle; t < end; ++t) {
      for (uint32_t v : model.triangles[t]) {
        const long long at = RecordAt(kFieldOfsTriangles, t, kTriangleSize);
        // The file's range is tested before the mesh's, so the message names the wider fault. In
        // the mesh's test, v below firstVertex is ruled out before the subtraction, which would
        // wrap, and no sum of firstVertex and vertexCount is formed that could overflow. For a
        // mesh of 50 vertices from 100, vertex 149 passes (49 < 50) and 150 does not.
        if (v >= vertexes) {
          findings.Add(FindingKind::kFaceIndex, at,
                       "triangle " + std::to_string(t) + ": vertex " + std::to_string(v) +
                           " is out of range: the file has " + std::to_string(vertexes) +
                           " vertices");
        } else if (v < mesh.firstVertex || v - mesh.firstVertex >= mesh.vertexCount) {
          findings.Add(FindingKind::kFaceIndex, at,
                       "triangle " + std::to_string(t) + " of mesh " +
                           iqe_document::Quoted(mesh.name) + ": vertex " + std::to_string(v) +
                           " is outside the mesh's " + std::to_string(mesh.firstVertex) + " + " +
                           std::to_string(mesh.vertexCount));
        } else {
          // A good vertex goes on to the next one; a reported one falls through to the break,
          // which ends the triangle.
          continue;
        }
        break;
      }
    }
  }
  for (size_t t = 0; t < model.adjacency.size(); ++t) {
    for (uint32_t other : model.adjacency[t]) {
      // kNoNeighbour marks an edge with no triangle across it and is no fault. Other entries are
      // held against the header's triangle count.
      if (other == kNoNeighbour || other < h[kFieldNumTriangles]) continue;
      findings.Add(FindingKind::kFaceIndex, RecordAt(kFieldOfsAdjacency, t, kTriangleSize),
                   "adjacency of triangle " + std::to_string(t) + ": triangle " +
                       std::to_string(other) + " is out of range");
      break;
    }
  }
}

// The weights of a vertex get one finding at most, the first that applies of sum, gap and order.
// The joint indexes are checked apart from that, so a vertex can have a second finding for them.
void Checks::Blends() {
  const size_t joints = model.joints.size();
  for (size_t v = 0; v < model.blendWeights.size(); ++v) {
    const Bytes4& w = model.blendWeights[v];
    const long long at = (long long)(offsets.array[kBlendWeights]) + (long long)(4 * v);
    // The bytes are promoted to int, so four large weights add up to as much as 1020 without
    // wrapping.
    const int sum = w[0] + w[1] + w[2] + w[3];
    const std::string bytes = std::to_string(w[0]) + " " + std::to_string(w[1]) + " " +
                              std::to_string(w[2]) + " " + std::to_string(w[3]);
    // A gap is a 0 with some weight after it: 200 0 55 0 has one, 200 55 0 0 has none. A gap also
    // breaks the order, so it is tested before the order, and a finding about order means that the
    // weights have no gap.
    const bool gap = (w[0] == 0 && w[1] + w[2] + w[3] > 0) || (w[1] == 0 && w[2] + w[3] > 0) ||
                     (w[2] == 0 && w[3] > 0);
    if (sum != kBlendWeightSum) {
      findings.Add(FindingKind::kIqmBlendWeights, at,
                   "vertex " + std::to_string(v) + ": blend weights " + bytes + " sum to " +
                       std::to_string(sum) + ", not " + std::to_string(kBlendWeightSum));
    } else if (gap) {
      findings.Add(FindingKind::kIqmBlendWeights, at,
                   "vertex " + std::to_string(v) + ": blend weights " + bytes +
                       " have a 0 before a weight: readers stop at the first 0 and lose the "
                       "rest");
    } else if (w[1] > w[0] || w[2] > w[1] || w[3] > w[2]) {
      findings.Add(FindingKind::kIqmBlendOrder, at,
                   "vertex " + std::to_string(v) + ": blend weights " + bytes +
                       " are not largest first: readers that keep fewer influences than four "
                       "keep a smaller weight and drop a larger");
    }
    // The index array can be missing or shorter than the weights, and then there is nothing to
    // look up.
    if (v >= model.blendIndexes.size()) continue;
    for (size_t i = 0; i < 4; ++i) {
      // An index with weight 0 moves nothing, so whatever it holds is let pass. The first bad
      // index is enough for the vertex.
      if (w[i] == 0 || model.blendIndexes[v][i] < joints) continue;
      findings.Add(FindingKind::kBlendIndex,
                   (long long)(offsets.array[kBlendIndexes]) + (long long)(4 * v),
                   "vertex " + std::to_string(v) + ": blend index " +
                       std::to_string(model.blendIndexes[v][i]) +
                       " is out of range: " + std::to_string(joints) + " joints");
      break;
    }
  }
}

// Blend indexes, weights and colours are bytes, which cannot be NaN or infinite, so they are left
// out.
void Checks::Floats() {
  NonFinite("position", kPosition, model.positions);
  NonFinite("texcoord", kTexcoord, model.texcoords);
  NonFinite("normal", kNormal, model.normals);
  NonFinite("tangent", kTangent, model.tangents);
}

void Checks::Skeleton() {
  const size_t count = model.joints.size();
  for (size_t j = 0; j < count; ++j) {
    const JointRecord& joint = model.joints[j];
    const long long at = RecordAt(kFieldOfsJoints, j, kJointSize);
    // -1 marks a root. The sign is tested before the cast to size_t, which would turn a negative
    // parent into a huge number.
    if (joint.parent < -1 || (joint.parent >= 0 && size_t(joint.parent) >= count)) {
      findings.Add(FindingKind::kParentOutOfRange, at,
                   JointName(j) + ": parent " + std::to_string(joint.parent) +
                       " is out of range: " + std::to_string(count) + " joints");
    } else if (joint.parent >= 0 && size_t(joint.parent) >= j) {
      // A joint that names itself as parent is caught here too: for joint 4, parents 4 and 7 are
      // reported and parent 3 passes.
      findings.Add(FindingKind::kIqmChildBeforeParent, at,
                   JointName(j) + " comes before its parent " + JointName(size_t(joint.parent)) +
                       ": IQM puts parents first, as loaders build each joint's absolute pose "
                       "on its parent's");
    }
    if (!AllFinite(joint.channels)) {
      findings.Add(FindingKind::kNotFinite, at, JointName(j) + ": a channel is not finite");
      // JointPose would compute lengths and determinants from the bad channel and report the same
      // fault again in other words.
      continue;
    }
    JointPose(j, at);
  }
}

// The base pose is inverted for the skin matrices: a scale that float
// cannot invert, or a rotation that cannot be normalised, makes them NaN.
void Checks::JointPose(size_t j, long long at) {
  // Channels 3 to 6 are the rotation and 7 to 9 the scale. The two are tested apart, so a joint
  // can be reported for both.
  const std::array<float, 10>& c = model.joints[j].channels;
  const double determinant = ScaleDeterminant(c[7], c[8], c[9]);
  if (!InvertibleInFloat(determinant)) {
    skinnable = false;
    findings.Add(FindingKind::kIqmDegeneratePose, at,
                 JointName(j) + ": scale " + common::Number(c[7]) + " " + common::Number(c[8]) +
                     " " + common::Number(c[9]) +
                     " cannot be inverted in float: loaders skin every vertex bound to it or a "
                     "joint below it to NaN");
  }
  const double squared = SquaredLength(c[3], c[4], c[5], c[6]);
  if (!NormalisableInFloat(squared)) {
    skinnable = false;
    findings.Add(FindingKind::kIqmDegeneratePose, at,
                 JointName(j) + ": rotation of length " + common::Number(std::sqrt(squared)) +
                     " cannot be normalised: loaders skin every vertex bound to it or a joint "
                     "below it to NaN");
  } else if (std::fabs(std::sqrt(squared) - 1) > kUnitTolerance) {
    // Such a rotation can still be normalised, so skinnable stays true and the bounds are still
    // compared. The test is on the length, not its square: a squared length of 0.25 is a length of
    // 0.5, which is 0.5 away from 1.
    findings.Add(FindingKind::kIqmRotationLength, at,
                 JointName(j) + ": rotation of length " + common::Number(std::sqrt(squared)) +
                     ", not a unit quaternion");
  }
}

void Checks::Poses() {
  const size_t poses = model.frames.poses.size();
  const size_t joints = model.joints.size();
  // Joints with neither poses nor frames are a skeleton that is never animated, which is no fault.
  // A file of animations alone has poses and no joints by design.
  if (poses != joints && !AnimationsAlone() && (poses > 0 || model.frameCount > 0)) {
    findings.Add(FindingKind::kIqmStructure, 16 + 4 * kFieldNumPoses,
                 std::to_string(poses) + " poses for " + std::to_string(joints) +
                     " joints: readers take one pose per joint");
  }
  if (poses == 0 && AnimationsAlone() && model.frameCount > 0) {
    findings.Add(FindingKind::kIqmStructure, 16 + 4 * kFieldNumFrames,
                 std::to_string(model.frameCount) +
                     " frames, but no joints and no poses: there is nothing for them to move");
  }
  // Added up over all the poses, since a frame holds the varying channels of every pose in one
  // run.
  size_t channels = 0;
  for (size_t p = 0; p < poses; ++p) {
    const PoseQuantisation& pose = model.frames.poses[p];
    const long long at = RecordAt(kFieldOfsPoses, p, kPoseSize);
    PoseHierarchy(p, at);
    if (pose.mask >> 10 != 0) {
      findings.Add(FindingKind::kIqmStructure, at,
                   "pose " + std::to_string(p) + ": channel mask " + std::to_string(pose.mask) +
                       " sets bits beyond the 10 channels");
    }
    // Bits beyond the tenth are reported above but not counted, so that they do not lead to a
    // second finding about num_framechannels.
    for (int c = 0; c < 10; ++c) channels += pose.mask >> c & 1u;
    PoseRanges(p, at);
  }
  // Masks that set 3 and 4 channels need 7 values per frame. Were the header to say 8, frame 1
  // would be read from value 8 and not 7, and each later frame would be off by one more.
  if (channels != model.frames.channelsPerFrame) {
    findings.Add(FindingKind::kIqmStructure, 16 + 4 * kFieldNumFrameChannels,
                 "num_framechannels " + std::to_string(model.frames.channelsPerFrame) +
                     ", but the poses' channel masks set " + std::to_string(channels) +
                     ": readers take the frames out of step");
  }
}

// A pose's parent is its joint's; in a file of animations alone, the poses
// are the only hierarchy, and loaders build each on its parent's.
void Checks::PoseHierarchy(size_t p, long long at) {
  const int32_t parent = model.poseParents[p];
  const size_t poses = model.frames.poses.size();
  if (p < model.joints.size()) {
    // For a pose that has a joint, agreeing with it is enough: Skeleton has already checked
    // whether the joint's own parent is in range and in order.
    if (parent == model.joints[p].parent) return;
    findings.Add(FindingKind::kIqmStructure, at,
                 "pose " + std::to_string(p) + ": parent " + std::to_string(parent) + ", but " +
                     JointName(p) + " has parent " + std::to_string(model.joints[p].parent));
  } else if (!AnimationsAlone()) {
    // A pose past the last joint has nothing to be compared with, and Poses has already reported
    // that the numbers differ.
    return;
  } else if (parent < -1 || (parent >= 0 && size_t(parent) >= poses)) {
    findings.Add(FindingKind::kParentOutOfRange, at,
                 "pose " + std::to_string(p) + ": parent " + std::to_string(parent) +
                     " is out of range: " + std::to_string(poses) + " poses");
  } else if (parent >= 0 && size_t(parent) >= p) {
    findings.Add(FindingKind::kIqmChildBeforeParent, at,
                 "pose " + std::to_string(p) + " comes before its parent pose " +
                     std::to_string(parent) +
                     ": loaders build each pose of a frame on its parent's, in order");
  }
}

// Every value a frame can give a channel is offset + steps x scale, in
// float: the top of the range must be a float too.
void Checks::PoseRanges(size_t p, long long at) {
  const PoseQuantisation& pose = model.frames.poses[p];
  for (int c = 0; c < 10; ++c) {
    // Tested for fixed channels as well, as their value comes from the offset. This and the range
    // test each end the pose at its first bad channel.
    if (!std::isfinite(pose.offset[c]) || !std::isfinite(pose.scale[c])) {
      findings.Add(FindingKind::kNotFinite, at,
                   "pose " + std::to_string(p) + ": channel " + std::to_string(c) +
                       "'s offset or scale is not finite");
      return;
    }
    // Computed in double, where two finite floats cannot overflow. Steps are 16 bits, so 65535 is
    // the most: offset 1 and scale 0.5 reach 32768.5. The other end of the range is the offset
    // itself, already known to be finite.
    const double top = double(pose.offset[c]) + 65535.0 * double(pose.scale[c]);
    if ((pose.mask >> c & 1u) == 0 || WithinFloat(top)) continue;
    findings.Add(FindingKind::kNotFinite, at,
                 "pose " + std::to_string(p) + ": channel " + std::to_string(c) + "'s offset " +
                     common::Number(pose.offset[c]) + " + 65535 x scale " +
                     common::Number(pose.scale[c]) +
                     " is beyond float range: frames near the top decode to infinity");
    return;
  }
}

void Checks::Animations() {
  for (size_t a = 0; a < model.animations.size(); ++a) {
    const AnimationRecord& anim = model.animations[a];
    const long long at = RecordAt(kFieldOfsAnims, a, kAnimSize);
    const std::string what =
        "animation " + std::to_string(a) + " " + iqe_document::Quoted(anim.name);
    // NaN compares false with everything, so the sign test alone would let it through. A negative
    // rate is reported under the same kind as one that is not finite.
    if (!std::isfinite(anim.framerate) || anim.framerate < 0) {
      findings.Add(FindingKind::kNotFinite, at,
                   what + ": framerate " + common::Number(anim.framerate) + " is not a rate");
    } else if (anim.framerate == 0) {
      findings.Add(FindingKind::kFramerateZero, at,
                   what + ": framerate 0: the animation plays at whatever rate the reader assumes");
    }
  }
}

// Checks each rotation by itself for its length and against the same joint's rotation in the frame
// before for its sign. Findings point at the start of the frame, not at the channel.
void Checks::FrameRotations() {
  if (!FramesDecodable(model)) return;
  // Marks the frames where an animation starts. The frame before such a one belongs to something
  // else, and a change of sign between the two is no fault.
  std::vector<char> startsAnimation(model.frameCount, 0);
  for (const AnimationRecord& anim : model.animations) {
    // firstFrame comes from the file and can lie past the last frame, where it would write outside
    // the vector.
    if (anim.firstFrame < model.frameCount) startsAnimation[anim.firstFrame] = 1;
  }
  std::vector<Channels> previous;
  for (size_t f = 0; f < model.frameCount; ++f) {
    const std::vector<Channels> frame = DecodedFrame(model, f);
    // Frame values take 2 bytes each, so with 7 channels per frame, frame 3 starts 42 bytes into
    // the frames.
    const long long at =
        (long long)(h[kFieldOfsFrames]) + (long long)(2 * f * model.frames.channelsPerFrame);
    for (size_t j = 0; j < frame.size(); ++j) {
      const double squared = RotationDot(frame[j], frame[j]);
      if (!NormalisableInFloat(squared)) {
        skinnable = false;
        findings.Add(FindingKind::kIqmDegeneratePose, at,
                     "frame " + std::to_string(f) + ", " + PoseName(j) + ": rotation of length " +
                         common::Number(std::sqrt(squared)) +
                         " cannot be normalised: loaders turn the frame's pose into NaN");
      } else if (std::fabs(std::sqrt(squared) - 1) > kUnitTolerance) {
        findings.Add(FindingKind::kIqmRotationLength, at,
                     "frame " + std::to_string(f) + ", " + PoseName(j) + ": rotation of length " +
                         common::Number(std::sqrt(squared)) + ", not a unit quaternion");
      }
      // Testing f first matters: at frame 0, previous is still empty.
      if (f == 0 || startsAnimation[f]) continue;
      // A quaternion and its negative are the same rotation, but blending their components passes
      // through different ones. From 0 0 0 1 to 0 0 0 -1 the dot is -1, though the joint has not
      // turned at all.
      const double dot = RotationDot(frame[j], previous[j]);
      if (dot < 0) {
        findings.Add(FindingKind::kIqmSignFlip, at,
                     "frame " + std::to_string(f) + ", " + PoseName(j) +
                         ": the rotation changes hemisphere from the frame before (dot " +
                         common::Number(dot) + "): engines interpolate the long way round");
      }
    }
    previous = frame;
  }
}

// Culling trusts the bounds: each frame's skinned vertices must lie in its
// box and radii, to within what the writer's and the reader's rounding move.
void Checks::Bounds() {
  // Remembers which frames have usable bounds, so that a frame reported here is not compared with
  // its vertices below.
  std::vector<char> finite(model.bounds.size(), 1);
  for (size_t f = 0; f < model.bounds.size(); ++f) {
    const BoundsRecord& b = model.bounds[f];
    if (AllFinite(b.min) && AllFinite(b.max) && std::isfinite(b.xyRadius) &&
        std::isfinite(b.radius))
      continue;
    finite[f] = 0;
    findings.Add(FindingKind::kNotFinite, RecordAt(kFieldOfsBounds, f, kBoundsSize),
                 "frame " + std::to_string(f) + ": the bounds are not finite");
  }
  // Comes after the loop above, so bounds that are not finite are reported even where no frame can
  // be skinned. A file without bounds gets no finding.
  if (!skinnable || model.bounds.empty() || document.positions.empty() || !FramesSkinnable(model))
    return;
  const iqe_document::Bounds& base = document.baseBounds;
  // The diagonal of the base pose's box, the least length that the tolerance is scaled by.
  const double size = std::sqrt((base.max.x - base.min.x) * (base.max.x - base.min.x) +
                                (base.max.y - base.min.y) * (base.max.y - base.min.y) +
                                (base.max.z - base.min.z) * (base.max.z - base.min.z));
  for (size_t f = 0; f < model.bounds.size(); ++f) {
    if (!finite[f]) continue;
    const iqe_document::SkinnedPose skinned =
        iqe_document::Skin(document, iqe_document::FramePoses(document, f));
    // Rounding errors grow with the size of the coordinates, so the slack does too. A model with a
    // diagonal of 2 that a frame moves to x = -300 has a reach of 300. reach stands first in the
    // max, so a NaN coordinate, which compares false, never replaces it.
    double reach = size;
    for (const iqe_document::Vec3& p : skinned.positions) {
      reach = std::max({reach, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    FrameInBounds(f, skinned, kBoundsTolerance * reach);
  }
}

// Reports the first vertex found outside and stops, so a frame gets one finding however many
// vertices stray.
void Checks::FrameInBounds(size_t f, const iqe_document::SkinnedPose& skinned, double slack) {
  const BoundsRecord& b = model.bounds[f];
  for (size_t v = 0; v < skinned.positions.size(); ++v) {
    const iqe_document::Vec3& p = skinned.positions[v];
    // A vertex skinned to NaN is the fault of a pose, reported as such.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    // The slack widens the box on each side: with a maximum of 10 and a slack of 0.01, 10.005
    // passes and 10.02 does not.
    const bool inBox = p.x >= b.min[0] - slack && p.y >= b.min[1] - slack &&
                       p.z >= b.min[2] - slack && p.x <= b.max[0] + slack &&
                       p.y <= b.max[1] + slack && p.z <= b.max[2] + slack;
    const bool inRadii = std::sqrt(p.x * p.x + p.y * p.y) <= b.xyRadius + slack &&
                         std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) <= b.radius + slack;
    if (inBox && inRadii) continue;
    // A vertex outside both is reported as outside the box; the radii are named only when the box
    // holds it.
    findings.Add(FindingKind::kIqmBounds, RecordAt(kFieldOfsBounds, f, kBoundsSize),
                 "frame " + std::to_string(f) + ": vertex " + std::to_string(v) + " at (" +
                     common::Number(p.x) + ", " + common::Number(p.y) + ", " + common::Number(p.z) +
                     ") lies outside the " + (inBox ? "radii" : "box") + " of the frame's bounds");
    return;
  }
}

// A file whose joints move in frames is skinned: loaders read the arrays
// that skinning takes without looking whether the file has them.
void Checks::Arrays() {
  // Goes by the header's vertex count, not by the arrays read, and asks nothing of a file without
  // joints, frames or vertices.
  if (model.joints.empty() || model.frameCount == 0 || h[kFieldNumVertexes] == 0) return;
  const std::pair<VertexArrayType, const char*> skinned[] = {
      {kTangent, "tangent"}, {kBlendIndexes, "blendindexes"}, {kBlendWeights, "blendweights"}};
  for (const auto& [type, name] : skinned) {
    if (offsets.arrayGiven[type]) continue;
    // Positions are skinned from the blend arrays alone, so without tangents the bounds can still
    // be compared.
    if (type != kTangent) skinnable = false;
    findings.Add(FindingKind::kIqmMissingArray, 16 + 4 * kFieldNumVertexArrays,
                 std::string("no ") + name +
                     " array in a file with joints and frames: loaders that skin it (the "
                     "format's own demo among them) read the array unchecked and crash");
  }
}

}  // namespace

// The document must have been made from the same model, as Bounds skins its poses by the model's
// frame numbers. Findings are added to those already there, in the order of the calls.
void CheckModel(const Model& model, const FileOffsets& offsets,
                const iqe_document::Document& document, iqe_document::Findings& findings) {
  // skinnable is not in the list and so starts out true.
  Checks checks{model, offsets, document, findings, offsets.header};
  checks.Triangles();
  checks.Blends();
  checks.Floats();
  checks.Arrays();
  checks.Skeleton();
  checks.Poses();
  checks.Animations();
  checks.FrameRotations();
  checks.Bounds();
}

}  // namespace iqm
