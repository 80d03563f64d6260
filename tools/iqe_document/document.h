// What a reader of the format takes from an IQE document.  The summary
// (names, counts, bounds) is always filled; the geometry and the poses only
// when the check was asked to keep them, for drawing and skinning.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/iqe_document/affine.h"

namespace iqe_document {

struct Joint {
  std::string name;
  int parent = -1;  // as written: below 0 for a root, may be out of range
  long long line = 0;
};

struct Mesh {
  std::string name;
  std::string material;
  long long line = 0;
  size_t firstVertex = 0;  // into the file's vertices
  size_t vertexCount = 0;
  size_t triangleCount = 0;
  bool hasNormals = false;  // it has vn lines
  // Of its triangles, those that use one vertex twice: they cover nothing,
  // and the IQM writer leaves them out.
  size_t trianglesWithVertexTwice = 0;
  // Of an IQM file's mesh, the vertices transformed per triangle drawn in
  // the file's order through the cache iqm::kCacheEntries describes (below
  // 0: not known).
  double missesPerTriangle = -1;
};

struct Animation {
  std::string name;
  long long line = 0;
  double framerate = 0;
  bool framerateGiven = false;
  bool loop = false;
  size_t firstFrame = 0;  // into the file's frames
  size_t frameCount = 0;
};

// The four largest blend pairs, renormalised as readers do; a vertex without
// weights has none (weights all 0).
struct Blend {
  std::array<int32_t, 4> joints{};
  std::array<float, 4> weights{};
};

// What the faces' smoothing commands say of a triangle, for normals made
// where a mesh has none: `smoothgroup`, `smoothangle` and the `fs` flags in
// force at its face.  Faces smooth together only within one group and where
// their normals are at most `angle` degrees apart, and never across a sharp
// edge (an `fs` flag of 0); the triangles of one polygon share `face`, and
// no other triangle does.
struct Smoothing {
  int32_t group = -1;
  float angle = 180;
  uint32_t face = 0;
  uint8_t sharpEdges = 0;  // bit k: the edge from corner k to corner k + 1
};

struct Bounds {
  bool empty = true;
  Vec3 min, max;
  void Add(const Vec3& p);
};

struct Document {
  std::vector<Joint> joints;
  std::vector<Mesh> meshes;
  std::vector<Animation> animations;
  size_t vertexCount = 0;
  size_t triangleCount = 0;
  size_t frameCount = 0;
  Bounds baseBounds;  // of the positions, which are the base pose

  // What the binary form keeps only in part, counted as read: vertices with
  // more than four blend pairs of positive weight (readers keep the four
  // largest), the custom arrays given values (bit N for vN), `vertexarray`
  // declarations, and whether any vertex has a vx tangent.
  size_t blendsPastFour = 0;
  unsigned customArrays = 0;
  size_t arrayDeclarations = 0;
  bool hasTangents = false;
  // A `comment` command was read: the rest of the file is its text.
  bool hasComment = false;

  // Kept only on request.  Indices into `positions` are absolute; triangles
  // that index outside the file are left out.  `basePoses` and `framePoses`
  // hold one parent-relative pose per joint (the base pose, or the identity
  // where a frame or the base section has too few).
  bool hasGeometry = false;
  std::vector<Vec3> positions;
  std::vector<Blend> blends;  // one per position
  std::vector<std::array<uint32_t, 3>> triangles;
  std::vector<size_t> meshOfTriangle;
  // One per triangle, or none where the file gives no smoothing command
  // (every face smooths with its neighbours).
  std::vector<Smoothing> triangleSmoothing;
  std::vector<Affine> basePoses;
  std::vector<long long> basePoseLines;  // one per joint: its base pose's line, 0 for none
  std::vector<Affine> framePoses;        // frameCount x joints.size()

  // Also kept with the geometry, one per position where any mesh of the file
  // has the attribute (a mesh without it gets zeros), empty otherwise.
  bool hasTexcoords = false;
  bool hasNormals = false;
  bool hasColours = false;
  std::vector<std::array<float, 2>> texcoords;  // vt, as written (v down)
  std::vector<Vec3> normals;                    // vn
  std::vector<std::array<float, 4>> colours;    // vc, RGBA, A defaulting to 1
  // The lines after `comment`, each with a line feed (of a line longer than
  // the check reads, the part it reads).
  std::string comment;
};

}  // namespace iqe_document
