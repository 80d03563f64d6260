/*
 * Words one warning for each joint with an inexact base pose or frame pose, giving the number of
 * poses concerned and how far the approximation moves vertices. ShearWarnings picks the joints
 * from the decompositions and flags alone, and only for those calls Shift. Shift skins the
 * vertices under the joint twice, with the given poses and with that joint's poses rebuilt from
 * their channels, and keeps the largest distance. Flags are read as frame times joint count plus
 * joint, so they must be laid out frame by frame in the document's joint order.
 */
#include "tools/iqm/shear_warnings.h"

#include <algorithm>
#include <cmath>

#include "tools/common/text.h"
#include "tools/iqe_document/skinning.h"

namespace iqm {

namespace {

using iqe_document::Affine;
using iqe_document::Vec3;

// Frames in which the shift is measured: enough to find the worst of a long
// animation without skinning every frame of it for every joint.
constexpr size_t kMostFramesMeasured = 64;

// Vertices with a weight on the joint or on any joint below it.
std::vector<size_t> VerticesMovedBy(const iqe_document::Document& doc, size_t joint) {
  // One mark per joint: set when the walk from it towards the root meets `joint`, which includes
  // `joint` itself.
  std::vector<char> below(doc.joints.size(), 0);
  for (size_t j = 0; j < doc.joints.size(); ++j) {
    // Walk up at most joints.size() steps, so a cycle ends the walk.
    size_t k = j;
    for (size_t steps = 0; steps <= doc.joints.size(); ++steps) {
      if (k == joint) {
        below[j] = 1;
        break;
      }
      const int parent = doc.joints[k].parent;
      // A parent number outside the array ends the walk like a root, so it is never used as an
      // index.
      if (parent < 0 || size_t(parent) >= doc.joints.size()) break;
      k = size_t(parent);
    }
  }
  std::vector<size_t> vertices;
  for (size_t v = 0; v < doc.blends.size(); ++v) {
    for (size_t i = 0; i < 4; ++i) {
      const int32_t j = doc.blends[v].joints[i];
      // The range checks come before the lookup in `below`, so a slot that names no joint is
      // passed over. One weighted slot is enough, and the break keeps the vertex from being listed
      // twice.
      if (doc.blends[v].weights[i] > 0 && j >= 0 && size_t(j) < below.size() && below[size_t(j)]) {
        vertices.push_back(v);
        break;
      }
    }
  }
  return vertices;
}

Vec3 Skinned(const iqe_document::Document& doc, const std::vector<Affine>& skin, size_t v) {
  return iqe_document::SkinnedPosition(
      iqe_document::BindVertex(doc.positions[v], doc.blends[v], skin.size()), skin);
}

std::vector<Affine> SkinMatrices(const iqe_document::Document& doc, const std::vector<Affine>& base,
                                 const std::vector<Affine>& posed) {
  // Both pose lists are parent-relative and are made absolute first, so a change to one joint's
  // pose also reaches the joints below it. That is why the vertices of those joints are measured
  // too.
  return iqe_document::SkinMatrices(iqe_document::AbsolutePoses(doc.joints, base),
                                    iqe_document::AbsolutePoses(doc.joints, posed));
}

// The largest distance a vertex moves when the joint's poses are replaced
// by their decompositions, over the frames the replacement changes.
double Shift(const iqe_document::Document& doc, size_t joint,
             const std::vector<Decomposition>& base, const std::vector<unsigned char>& frameFlags,
             const FramePosesOf& framePoses) {
  const size_t joints = doc.joints.size();
  std::vector<size_t> measured;
  for (size_t f = 0; f < doc.frameCount; ++f) {
    // The base pose takes part in the skin matrices of every frame, so an inexact one makes every
    // frame count; otherwise only the flagged frames do.
    if (!base[joint].exact || (frameFlags[f * joints + joint] & kPoseInexact) != 0)
      measured.push_back(f);
  }
  if (measured.size() > kMostFramesMeasured) {
    std::vector<size_t> spread;
    for (size_t i = 0; i < kMostFramesMeasured; ++i) {
      // Spreads the picks evenly and keeps the first and last frame: with 127 candidates the index
      // is i * 126 / 63, giving 0, 2, 4 and so on to 126. More than 64 candidates make the step
      // larger than one, so none is picked twice.
      spread.push_back(measured[i * (measured.size() - 1) / (kMostFramesMeasured - 1)]);
    }
    measured = spread;
  }
  const std::vector<size_t> vertices = VerticesMovedBy(doc, joint);
  std::vector<Affine> approximateBase = doc.basePoses;
  // Only this joint is replaced, here and in each frame below, so the distance is this joint's
  // share even where others are inexact too.
  approximateBase[joint] = PoseFromChannels(base[joint].channels);
  double shift = 0;
  for (size_t f : measured) {
    const std::vector<Affine> posed = framePoses(f);
    std::vector<Affine> approximate = posed;
    approximate[joint] = PoseFromChannels(DecomposePose(posed[joint]).channels);
    const std::vector<Affine> exactSkin = SkinMatrices(doc, doc.basePoses, posed);
    const std::vector<Affine> approximateSkin = SkinMatrices(doc, approximateBase, approximate);
    for (size_t v : vertices) {
      const Vec3 a = Skinned(doc, exactSkin, v), b = Skinned(doc, approximateSkin, v);
      const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
      // Stays 0 when no vertex has a weight on the joint or below it.
      shift = std::max(shift, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
  }
  return shift;
}

}  // namespace

unsigned char FlagsOf(const Decomposition& decomposition) {
  return decomposition.exact ? 0 : kPoseInexact;
}

// The frames' decompositions are made again for the few frames measured,
// rather than held for every frame.
std::vector<std::string> ShearWarnings(const iqe_document::Document& doc,
                                       const std::vector<Decomposition>& base,
                                       const std::vector<unsigned char>& frameFlags,
                                       const FramePosesOf& framePoses) {
  std::vector<std::string> warnings;
  const size_t joints = doc.joints.size();
  for (size_t j = 0; j < joints; ++j) {
    size_t inexactFrames = 0;
    for (size_t f = 0; f < doc.frameCount; ++f)
      inexactFrames += (frameFlags[f * joints + j] & kPoseInexact) != 0 ? 1 : 0;
    if (base[j].exact && inexactFrames == 0) continue;
    std::string where = base[j].exact ? "" : "its base pose";
    if (inexactFrames > 0) {
      where += std::string(where.empty() ? "" : " and ") + std::to_string(inexactFrames) +
               (inexactFrames == 1 ? " frame" : " frames");
    }
    // The verb follows the number of things named: "its base pose holds", "1 frame holds", but "3
    // frames hold" and "its base pose and 1 frame hold".
    std::string text =
        "joint \"" + doc.joints[j].name + "\": " + where + " " +
        ((base[j].exact ? inexactFrames == 1 : inexactFrames == 0) ? "holds " : "hold ") +
        "a shear, which IQM cannot hold; with the nearest rotation and scale ";
    // Without frames only an inexact base pose leads here, and Shift would have nothing to
    // measure.
    if (doc.frameCount == 0) {
      text += "no vertex moves, as the file has no frames";
    } else {
      text += "the vertices it moves shift by up to " +
              common::Number(Shift(doc, j, base, frameFlags, framePoses));
    }
    warnings.push_back(text);
  }
  return warnings;
}

}  // namespace iqm
