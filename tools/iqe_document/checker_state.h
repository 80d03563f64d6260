// What the checker keeps between lines, shared by the files that read the
// commands, read the meshes, check at the end and stream the file.  Private
// to the checker: tools include document_check.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/common/text.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqe_document/excerpt.h"
#include "tools/iqe_document/words.h"

namespace iqe_document {

namespace reading {

enum VertexArray { kVp, kVt, kVn, kVx, kVb, kVc, kV0, kArrayCount = kV0 + 10 };

const char* ArrayName(int array);

// A face or blend index that may turn out out of range once the rest of the
// mesh or file is read.
struct PendingIndex {
  long long line;
  int64_t index;
};

struct FrameRecord {
  long long line;
  size_t animation;
  size_t indexInAnimation;
  size_t poseCount = 0;
  size_t firstPose = 0;  // into the raw frame poses
};

struct Face {
  int64_t first;  // absolute vertex indices; fm faces are made absolute
  int64_t second;
  int64_t third;
  size_t mesh;
};

using common::Count;
using common::Number;

}  // namespace reading

struct DocumentChecker::State {
  using Words = reading::Words;

  CheckOptions options;
  Document doc;
  Findings findings;
  long long line = 0;
  bool verbatimRest = false;  // after `comment`
  bool anyFace = false;
  bool inAnimation = false;
  size_t basePoseCount = 0;
  std::vector<Affine> rawBasePoses;
  std::vector<long long> rawBasePoseLines;
  std::vector<Affine> rawFramePoses;
  // The frame as handed to a frame sink, where the poses read need padding;
  // kept between frames so that no frame allocates.
  std::vector<Affine> sentBase, sentRelative;
  std::vector<reading::FrameRecord> frames;
  std::vector<reading::PendingIndex> pendingBlend;  // >= the joints listed so far
  std::vector<reading::PendingIndex> pendingAbsoluteFaces;

  // The mesh being read.
  bool meshOpen = false;
  size_t arrays[reading::kArrayCount] = {};
  std::vector<reading::PendingIndex> pendingMeshFaces;  // fm indices >= its vertices so far
  std::vector<reading::Face> faces;                     // kept with the geometry only

  // The smoothing commands in force for the faces that follow, and what
  // they say of each triangle in `faces`, kept from the first of them on (a
  // file without them smooths everywhere and pays nothing).
  int32_t smoothGroup = -1;
  float smoothAngle = 180;
  std::vector<char> smoothEdges;  // from `fs`: 0 makes that edge of a face sharp
  bool smoothingGiven = false;
  std::vector<Smoothing> faceSmoothing;

  // Reused from line to line.
  std::vector<std::pair<int32_t, double>> blendPairs;
  std::vector<int64_t> faceIndices;
  std::vector<int32_t> integers;

  void Error(FindingKind kind, std::string message) {
    findings.Add(kind, line, std::move(message));
  }

  void Read(std::string_view text);
  void ReadLongLine(std::string_view start, uint64_t length);
  void Finish();

  // Commands (command_reading.cpp).
  void ReadJoint(Words& words);
  void ReadPose(std::string_view command, Words& words);
  void ReadAnimation(Words& words);
  void ReadFramerate(Words& words);
  void ReadFrame(Words& words);
  void ReadNoArguments(std::string_view command, Words& words);
  bool ReadIntegers(std::string_view command, Words& words, size_t least, size_t most,
                    std::vector<int32_t>& values);
  void ReadVertexArrayDeclaration(Words& words);
  bool ReadFloats(std::string_view command, Words& words, double* values, size_t least, size_t most,
                  size_t& count, bool* finite = nullptr);
  bool CheckFinite(std::string_view word, double value);
  void Unreadable(std::string message) { Error(FindingKind::kUnreadableLine, std::move(message)); }
  void AddPose(const Affine& pose);

  // Meshes (mesh_reading.cpp).
  void ReadMesh(Words& words);
  void ReadMaterial(Words& words);
  void ReadVertexAttribute(int array, Words& words);
  void ReadBlend(Words& words);
  void ReadFace(bool relativeToMesh, Words& words);
  void ReadSmoothing(std::string_view command, Words& words);
  void KeepFace(const std::vector<int64_t>& indices, int64_t base);
  void OpenImplicitMesh();
  void CloseMesh();
  size_t MeshVertexCount() const;
  Mesh& CurrentMesh() { return doc.meshes.back(); }

  // At the end of the file (end_checks.cpp).
  void CheckSkeleton();
  void CheckFrames();
  void ResolvePendingBlends();
  void ResolveAbsoluteFaces();
  void BuildTriangles();
  void BuildPoses();
  void SendFrame();
};

}  // namespace iqe_document
