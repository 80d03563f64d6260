#include "tools/iqm/model_checks.h"

#include <algorithm>
#include <cmath>

#include "tools/check/excerpt.h"
#include "tools/check/skinning.h"
#include "tools/common/text.h"
#include "tools/iqm/format.h"

namespace iqm {

namespace {

using check::FindingKind;

// A name from the file, bounded and with its control bytes escaped, as the
// checker quotes names for the terminal.
std::string Quoted(const std::string& name) { return check::Quoted(name); }

template <size_t N>
bool AllFinite(const std::array<float, N>& values) {
  for (float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

struct Checks {
  const Model& model;
  const FileOffsets& offsets;
  const check::Document& document;
  check::Findings& findings;
  const uint32_t* h;

  long long RecordAt(int ofsField, size_t index, size_t size) const {
    return (long long)(h[ofsField]) + (long long)(index * size);
  }
  std::string JointName(size_t j) const {
    return "joint " + std::to_string(j) + " " +
           Quoted(j < model.joints.size() ? model.joints[j].name : "");
  }

  void Triangles();
  void Blends();
  void Floats();
  template <size_t N>
  void NonFinite(const char* name, int type, const std::vector<std::array<float, N>>& values) {
    for (size_t v = 0; v < values.size(); ++v) {
      if (AllFinite(values[v])) continue;
      findings.Add(FindingKind::kNotFinite,
                   (long long)(offsets.array[type]) + (long long)(v * 4 * N),
                   "vertex " + std::to_string(v) + ": the " + name + " is not finite");
    }
  }
  void Skeleton();
  void Poses();
  void Animations();
  void FrameRotations();
  void Bounds();
};

void Checks::Triangles() {
  const uint32_t vertexes = h[kFieldNumVertexes];
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const MeshRecord& mesh = model.meshes[m];
    const size_t end =
        std::min(model.triangles.size(), size_t(mesh.firstTriangle) + mesh.triangleCount);
    for (size_t t = mesh.firstTriangle; t < end; ++t) {
      for (uint32_t v : model.triangles[t]) {
        const long long at = RecordAt(kFieldOfsTriangles, t, kTriangleSize);
        if (v >= vertexes) {
          findings.Add(FindingKind::kFaceIndex, at,
                       "triangle " + std::to_string(t) + ": vertex " + std::to_string(v) +
                           " is out of range: the file has " + std::to_string(vertexes) +
                           " vertices");
        } else if (v < mesh.firstVertex || v - mesh.firstVertex >= mesh.vertexCount) {
          findings.Add(FindingKind::kFaceIndex, at,
                       "triangle " + std::to_string(t) + " of mesh " + Quoted(mesh.name) +
                           ": vertex " + std::to_string(v) + " is outside the mesh's " +
                           std::to_string(mesh.firstVertex) + " + " +
                           std::to_string(mesh.vertexCount));
        } else {
          continue;
        }
        break;
      }
    }
  }
  for (size_t t = 0; t < model.adjacency.size(); ++t) {
    for (uint32_t other : model.adjacency[t]) {
      if (other == kNoNeighbour || other < h[kFieldNumTriangles]) continue;
      findings.Add(FindingKind::kFaceIndex, RecordAt(kFieldOfsAdjacency, t, kTriangleSize),
                   "adjacency of triangle " + std::to_string(t) + ": triangle " +
                       std::to_string(other) + " is out of range");
      break;
    }
  }
}

void Checks::Blends() {
  const size_t joints = model.joints.size();
  for (size_t v = 0; v < model.blendWeights.size(); ++v) {
    const Bytes4& w = model.blendWeights[v];
    const long long at = (long long)(offsets.array[kBlendWeights]) + (long long)(4 * v);
    const int sum = w[0] + w[1] + w[2] + w[3];
    const std::string bytes = std::to_string(w[0]) + " " + std::to_string(w[1]) + " " +
                              std::to_string(w[2]) + " " + std::to_string(w[3]);
    if (sum != kBlendWeightSum) {
      findings.Add(FindingKind::kIqmBlendWeights, at,
                   "vertex " + std::to_string(v) + ": blend weights " + bytes + " sum to " +
                       std::to_string(sum) + ", not " + std::to_string(kBlendWeightSum));
    } else if (w[1] > w[0] || w[2] > w[1] || w[3] > w[2]) {
      findings.Add(FindingKind::kIqmBlendWeights, at,
                   "vertex " + std::to_string(v) + ": blend weights " + bytes +
                       " are not largest first: readers stop at the first 0");
    }
    if (v >= model.blendIndexes.size()) continue;
    for (size_t i = 0; i < 4; ++i) {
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
    if (joint.parent < -1 || (joint.parent >= 0 && size_t(joint.parent) >= count)) {
      findings.Add(FindingKind::kParentOutOfRange, at,
                   JointName(j) + ": parent " + std::to_string(joint.parent) +
                       " is out of range: " + std::to_string(count) + " joints");
    } else if (joint.parent >= 0 && size_t(joint.parent) >= j) {
      findings.Add(FindingKind::kIqmChildBeforeParent, at,
                   JointName(j) + " comes before its parent " + JointName(size_t(joint.parent)) +
                       ": IQM puts parents first, as loaders build each joint's absolute pose "
                       "on its parent's");
    }
    if (!AllFinite(joint.channels)) {
      findings.Add(FindingKind::kNotFinite, at, JointName(j) + ": a channel is not finite");
      continue;
    }
    const double length = std::sqrt(double(joint.channels[3]) * joint.channels[3] +
                                    double(joint.channels[4]) * joint.channels[4] +
                                    double(joint.channels[5]) * joint.channels[5] +
                                    double(joint.channels[6]) * joint.channels[6]);
    if (std::fabs(length - 1) > kUnitTolerance) {
      findings.Add(FindingKind::kIqmRotationLength, at,
                   JointName(j) + ": rotation of length " + common::Number(length) +
                       ", not a unit quaternion");
    }
  }
}

void Checks::Poses() {
  const size_t poses = model.frames.poses.size();
  if (poses != model.joints.size() && (poses > 0 || model.frameCount > 0)) {
    findings.Add(FindingKind::kIqmStructure, 16 + 4 * kFieldNumPoses,
                 std::to_string(poses) + " poses for " + std::to_string(model.joints.size()) +
                     " joints: readers take one pose per joint");
  }
  size_t channels = 0;
  for (size_t p = 0; p < poses; ++p) {
    const PoseQuantisation& pose = model.frames.poses[p];
    const long long at = RecordAt(kFieldOfsPoses, p, kPoseSize);
    const int32_t parent = model.poseParents[p];
    if (p < model.joints.size() && parent != model.joints[p].parent) {
      findings.Add(FindingKind::kIqmStructure, at,
                   "pose " + std::to_string(p) + ": parent " + std::to_string(parent) + ", but " +
                       JointName(p) + " has parent " + std::to_string(model.joints[p].parent));
    }
    if (pose.mask >> 10 != 0) {
      findings.Add(FindingKind::kIqmStructure, at,
                   "pose " + std::to_string(p) + ": channel mask " + std::to_string(pose.mask) +
                       " sets bits beyond the 10 channels");
    }
    for (int c = 0; c < 10; ++c) channels += pose.mask >> c & 1u;
    for (int c = 0; c < 10; ++c) {
      if (std::isfinite(pose.offset[c]) && std::isfinite(pose.scale[c])) continue;
      findings.Add(FindingKind::kNotFinite, at,
                   "pose " + std::to_string(p) + ": channel " + std::to_string(c) +
                       "'s offset or scale is not finite");
      break;
    }
  }
  if (channels != model.frames.channelsPerFrame) {
    findings.Add(FindingKind::kIqmStructure, 16 + 4 * kFieldNumFrameChannels,
                 "num_framechannels " + std::to_string(model.frames.channelsPerFrame) +
                     ", but the poses' channel masks set " + std::to_string(channels) +
                     ": readers take the frames out of step");
  }
}

void Checks::Animations() {
  for (size_t a = 0; a < model.animations.size(); ++a) {
    const AnimationRecord& anim = model.animations[a];
    const long long at = RecordAt(kFieldOfsAnims, a, kAnimSize);
    const std::string what = "animation " + std::to_string(a) + " " + Quoted(anim.name);
    if (!std::isfinite(anim.framerate) || anim.framerate < 0) {
      findings.Add(FindingKind::kNotFinite, at,
                   what + ": framerate " + common::Number(anim.framerate) + " is not a rate");
    } else if (anim.framerate == 0) {
      findings.Add(FindingKind::kFramerateZero, at,
                   what + ": framerate 0: the animation plays at whatever rate the reader assumes");
    }
  }
}

double QuaternionDot(const Channels& a, const Channels& b) {
  return a[3] * b[3] + a[4] * b[4] + a[5] * b[5] + a[6] * b[6];
}

void Checks::FrameRotations() {
  if (!FramesDecodable(model)) return;
  std::vector<char> startsAnimation(model.frameCount, 0);
  for (const AnimationRecord& anim : model.animations) {
    if (anim.firstFrame < model.frameCount) startsAnimation[anim.firstFrame] = 1;
  }
  std::vector<Channels> previous;
  for (size_t f = 0; f < model.frameCount; ++f) {
    const std::vector<Channels> frame = DecodedFrame(model, f);
    const long long at =
        (long long)(h[kFieldOfsFrames]) + (long long)(2 * f * model.frames.channelsPerFrame);
    for (size_t j = 0; j < frame.size(); ++j) {
      const double length = std::sqrt(QuaternionDot(frame[j], frame[j]));
      if (std::fabs(length - 1) > kUnitTolerance) {
        findings.Add(FindingKind::kIqmRotationLength, at,
                     "frame " + std::to_string(f) + ", " + JointName(j) + ": rotation of length " +
                         common::Number(length) + ", not a unit quaternion");
      }
      if (f == 0 || startsAnimation[f]) continue;
      const double dot = QuaternionDot(frame[j], previous[j]);
      if (dot < 0) {
        findings.Add(FindingKind::kIqmSignFlip, at,
                     "frame " + std::to_string(f) + ", " + JointName(j) +
                         ": the rotation changes hemisphere from the frame before (dot " +
                         common::Number(dot) + "): engines interpolate the long way round");
      }
    }
    previous = frame;
  }
}

// Culling trusts the bounds: each frame's skinned vertices must lie in its
// box and radii, to within what float arithmetic of the model's size moves.
void Checks::Bounds() {
  if (model.bounds.empty() || document.positions.empty() || !FramesDecodable(model)) return;
  const check::Bounds& base = document.baseBounds;
  const double size = std::sqrt((base.max.x - base.min.x) * (base.max.x - base.min.x) +
                                (base.max.y - base.min.y) * (base.max.y - base.min.y) +
                                (base.max.z - base.min.z) * (base.max.z - base.min.z));
  for (size_t f = 0; f < model.bounds.size(); ++f) {
    const BoundsRecord& b = model.bounds[f];
    const check::SkinnedPose skinned = check::Skin(document, check::FramePoses(document, f));
    double reach = size;
    for (const check::Vec3& p : skinned.positions) {
      reach = std::max({reach, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    const double slack = 1e-5 * reach;
    for (size_t v = 0; v < skinned.positions.size(); ++v) {
      const check::Vec3& p = skinned.positions[v];
      const bool inBox = p.x >= b.min[0] - slack && p.y >= b.min[1] - slack &&
                         p.z >= b.min[2] - slack && p.x <= b.max[0] + slack &&
                         p.y <= b.max[1] + slack && p.z <= b.max[2] + slack;
      const bool inRadii = std::sqrt(p.x * p.x + p.y * p.y) <= b.xyRadius + slack &&
                           std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) <= b.radius + slack;
      if (inBox && inRadii) continue;
      findings.Add(FindingKind::kIqmBounds, RecordAt(kFieldOfsBounds, f, kBoundsSize),
                   "frame " + std::to_string(f) + ": vertex " + std::to_string(v) + " at (" +
                       common::Number(p.x) + ", " + common::Number(p.y) + ", " +
                       common::Number(p.z) + ") lies outside the " + (inBox ? "radii" : "box") +
                       " of the frame's bounds");
      break;
    }
  }
}

}  // namespace

void CheckModel(const Model& model, const FileOffsets& offsets, const check::Document& document,
                check::Findings& findings) {
  Checks checks{model, offsets, document, findings, offsets.header};
  checks.Triangles();
  checks.Blends();
  checks.Floats();
  checks.Skeleton();
  checks.Poses();
  checks.Animations();
  checks.FrameRotations();
  checks.Bounds();
}

}  // namespace iqm
