// The checks that need the whole file: indices against the final counts,
// the skeleton, the frames; and the triangles and poses kept for drawing.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tools/iqe_document/checker_state.h"

namespace iqe_document {

using namespace reading;  // the checker's private names, declared in checker_state.h

// Indices are judged against the final joint count: with 3 joints, 2 passes and 3 is reported. A
// negative index would become huge in the cast and so fail the same test.
void DocumentChecker::State::ResolvePendingBlends() {
  for (const PendingIndex& blend : pendingBlend) {
    if (size_t(blend.index) < doc.joints.size()) continue;
    findings.Add(FindingKind::kBlendIndex, blend.line,
                 "blend index " + std::to_string(blend.index) +
                     " is out of range: " + Count(doc.joints.size(), "joint", "joints"));
  }
}

void DocumentChecker::State::ResolveAbsoluteFaces() {
  for (const PendingIndex& face : pendingAbsoluteFaces) {
    if (size_t(face.index) < doc.vertexCount) continue;
    findings.Add(FindingKind::kFaceIndex, face.line,
                 "fa: index " + std::to_string(face.index) + " is out of range: the file has " +
                     Count(doc.vertexCount, "vertex", "vertices"));
  }
}

// Follows the parents from each joint to find cycles, then judges each joint's own parent. With
// parents 1, 2, 1 the walk from joint 0 takes the path 0, 1, 2 and meets 1 again, so the cycle is
// "1 -> 2 -> 1". Joint 0 only leads into it and is reported in the second pass, as coming before
// its parent.
void DocumentChecker::State::CheckSkeleton() {
  const size_t count = doc.joints.size();
  auto name = [&](size_t j) { return std::to_string(j) + " " + Quoted(doc.joints[j].name); };
  auto inRange = [&](int parent) { return parent >= 0 && size_t(parent) < count; };
  // 0 unvisited, 1 on the current path, 2 finished.
  std::vector<char> mark(count, 0);
  std::vector<char> onCycle(count, 0);
  for (size_t start = 0; start < count; ++start) {
    std::vector<size_t> path;
    size_t j = start;
    // Stops at a joint already marked, or by the break at one whose parent is not in range. No
    // joint is entered twice over all the starts, so long chains are not walked again.
    while (mark[j] == 0) {
      mark[j] = 1;
      path.push_back(j);
      const int parent = doc.joints[j].parent;
      if (!inRange(parent)) break;
      j = size_t(parent);
    }
    // A walk that ended by the break also leaves j marked 1; the range test tells such a root from
    // a real cycle. A mark of 2 means that j belongs to an earlier walk, which has already
    // reported any cycle there.
    if (mark[j] == 1 && inRange(doc.joints[j].parent) && !onCycle[j]) {
      // j is on the path again: the path from j on is a cycle.
      const size_t from = size_t(std::find(path.begin(), path.end(), j) - path.begin());
      // The finding goes to the lowest joint of the cycle, wherever the walk entered it. A joint
      // that is its own parent gives a chain such as "3 -> 3".
      size_t first = j;
      std::string chain;
      for (size_t i = from; i < path.size(); ++i) {
        onCycle[path[i]] = 1;
        first = std::min(first, path[i]);
        chain += std::to_string(path[i]) + " -> ";
      }
      chain += std::to_string(j);
      findings.Add(FindingKind::kParentCycle, doc.joints[first].line,
                   "joint " + name(first) + ": the parents form a cycle (" + chain + ")");
    }
    // Must wait until the cycle test is done, since that test needs the 1 to tell this path from
    // finished ones.
    for (size_t i : path) mark[i] = 2;
  }
  for (size_t j = 0; j < count; ++j) {
    const int parent = doc.joints[j].parent;
    if (parent < 0) continue;
    if (!inRange(parent)) {
      findings.Add(FindingKind::kParentOutOfRange, doc.joints[j].line,
                   "joint " + name(j) + ": parent " + std::to_string(parent) +
                       " is out of range: " + Count(count, "joint", "joints"));
    } else if (size_t(parent) > j && !onCycle[j]) {
      // Joints on a cycle are left out: no order of the joints could put each of them after its
      // parent, and the cycle is already reported.
      findings.Add(FindingKind::kChildBeforeParent, doc.joints[j].line,
                   "joint " + name(j) + " comes before its parent " + name(size_t(parent)) +
                       ": loaders that accumulate in order get it wrong");
    }
  }
}

void DocumentChecker::State::CheckFrames() {
  for (const FrameRecord& frame : frames) {
    if (frame.poseCount == doc.joints.size()) continue;
    const Animation& animation = doc.animations[frame.animation];
    findings.Add(FindingKind::kFramePoseCount, frame.line,
                 "frame " + std::to_string(frame.indexInAnimation) + " of animation " +
                     Quoted(animation.name) + " has " + Count(frame.poseCount, "pose", "poses") +
                     " for " + Count(doc.joints.size(), "joint", "joints"));
  }
}

void DocumentChecker::State::BuildTriangles() {
  if (!anyFace) {
    // Without any face command, each three vertices of a mesh are a triangle.
    for (size_t m = 0; m < doc.meshes.size(); ++m) {
      Mesh& mesh = doc.meshes[m];
      // The division drops a remainder: 8 vertices give 2 triangles, and the last two vertices
      // belong to none.
      mesh.triangleCount = mesh.vertexCount / 3;
      doc.triangleCount += mesh.triangleCount;
      if (!options.keepGeometry) continue;
      for (size_t t = 0; t < mesh.triangleCount; ++t) {
        // The mesh's own offset makes the indices absolute: with firstVertex 6, triangle 1 is 9,
        // 10, 11.
        const uint32_t first = uint32_t(mesh.firstVertex + 3 * t);
        doc.triangles.push_back({first, first + 1, first + 2});
        doc.meshOfTriangle.push_back(m);
      }
    }
    return;
  }
  const int64_t vertices = int64_t(doc.vertexCount);
  // Smoothing is used only when there is one entry per face. It is copied after the same range
  // test as the triangle, so that both lists stay in step when a face is skipped.
  const bool smoothing = faceSmoothing.size() == faces.size();
  for (size_t f = 0; f < faces.size(); ++f) {
    const Face& face = faces[f];
    if (face.first >= vertices || face.second >= vertices || face.third >= vertices) continue;
    doc.triangles.push_back({uint32_t(face.first), uint32_t(face.second), uint32_t(face.third)});
    doc.meshOfTriangle.push_back(face.mesh);
    if (smoothing) doc.triangleSmoothing.push_back(faceSmoothing[f]);
  }
  faces.clear();
  // Clearing alone would keep the capacity; this asks for the memory back before the poses are
  // built.
  faces.shrink_to_fit();
  faceSmoothing.clear();
  faceSmoothing.shrink_to_fit();
}

// The frame just read, padded as BuildPoses pads it, to the sink; its poses
// are then forgotten, so that only one frame's are ever held.  A frame with
// a pose for each joint, after base poses for each, goes as it was read.
void DocumentChecker::State::SendFrame() {
  const size_t joints = doc.joints.size();
  const std::vector<Affine>* base = &rawBasePoses;
  if (rawBasePoses.size() != joints) {
    // The padding goes into a copy, so that rawBasePoses keeps the number of poses read. With 3
    // joints, 2 poses gain an identity and 5 lose the last two.
    sentBase.assign(rawBasePoses.begin(),
                    rawBasePoses.begin() + std::ptrdiff_t(std::min(joints, rawBasePoses.size())));
    sentBase.resize(joints);
    base = &sentBase;
  }
  const reading::FrameRecord& frame = frames.back();
  const std::vector<Affine>* relative = &rawFramePoses;
  if (frame.firstPose != 0 || frame.poseCount != joints || rawFramePoses.size() != joints) {
    sentRelative.resize(joints);
    for (size_t j = 0; j < joints; ++j) {
      sentRelative[j] = j < frame.poseCount ? rawFramePoses[frame.firstPose + j] : (*base)[j];
    }
    relative = &sentRelative;
  }
  // The sink gets references to buffers that are cleared here or reused for a later frame, so it
  // must copy whatever it needs after the call.
  options.frameSink->Frame(doc.joints, *base, *relative);
  rawFramePoses.clear();
}

void DocumentChecker::State::BuildPoses() {
  const size_t joints = doc.joints.size();
  doc.basePoses.assign(joints, Affine());
  doc.basePoseLines.assign(joints, 0);
  for (size_t j = 0; j < joints && j < rawBasePoses.size(); ++j) {
    doc.basePoses[j] = rawBasePoses[j];
    doc.basePoseLines[j] = rawBasePoseLines[j];
  }
  rawBasePoseLines.clear();
  if (options.frameSink != nullptr) {
    // The last frame is still unsent when the document ends.
    if (!frames.empty()) SendFrame();
    rawBasePoses.clear();
    return;
  }
  const bool allWhole = std::all_of(frames.begin(), frames.end(), [&](const FrameRecord& frame) {
    return frame.poseCount == joints;
  });
  // With every frame whole, the raw list already has the layout of framePoses, frame after frame.
  // This also holds without any frames, where both are empty.
  if (allWhole) {
    // The usual case, and the one with the most poses: no second copy.
    doc.framePoses = std::move(rawFramePoses);
    rawBasePoses.clear();
    return;
  }
  doc.framePoses.clear();
  doc.framePoses.reserve(frames.size() * joints);
  for (const FrameRecord& frame : frames) {
    for (size_t j = 0; j < joints; ++j) {
      // Reads from firstPose because frames of uneven length do not start at multiples of the
      // joint count. With 3 joints, a frame of 2 poses takes its third from the base pose, and one
      // of 5 loses its last two.
      doc.framePoses.push_back(j < frame.poseCount ? rawFramePoses[frame.firstPose + j]
                                                   : doc.basePoses[j]);
    }
  }
  rawBasePoses.clear();
  rawFramePoses.clear();
  rawFramePoses.shrink_to_fit();
}

// The order matters: BuildTriangles sets the triangle counts of meshes in a file without faces, so
// the search for meshes without triangles must follow it. Sorting comes last because the checks
// here add findings out of line order.
void DocumentChecker::State::Finish() {
  if (line == 0) {
    ++line;
    Unreadable("the file is empty: readers refuse it");
  }
  CloseMesh();
  ResolvePendingBlends();
  ResolveAbsoluteFaces();
  CheckSkeleton();
  CheckFrames();
  BuildTriangles();
  for (const Mesh& mesh : doc.meshes) {
    if (mesh.triangleCount == 0) {
      findings.Add(FindingKind::kMeshWithoutTriangles, mesh.line,
                   "mesh " + Quoted(mesh.name) + " has no triangles");
    }
  }
  if (options.keepGeometry) BuildPoses();
  findings.Sort();
}

}  // namespace iqe_document
