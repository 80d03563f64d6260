// The layout of an IQM version 2 file: header fields, record sizes and the
// vertex array types, shared by the writer and the reader.
#pragma once

#include <cstddef>
#include <cstdint>

namespace iqm {

constexpr char kMagic[16] = "INTERQUAKEMODEL";  // with its NUL, 16 bytes
constexpr uint32_t kVersion = 2;

// The header's 27 uint32 fields after the magic, in file order.
enum HeaderField {
  kFieldVersion,
  kFieldFilesize,
  kFieldFlags,
  kFieldNumText,
  kFieldOfsText,
  kFieldNumMeshes,
  kFieldOfsMeshes,
  kFieldNumVertexArrays,
  kFieldNumVertexes,
  kFieldOfsVertexArrays,
  kFieldNumTriangles,
  kFieldOfsTriangles,
  kFieldOfsAdjacency,
  kFieldNumJoints,
  kFieldOfsJoints,
  kFieldNumPoses,
  kFieldOfsPoses,
  kFieldNumAnims,
  kFieldOfsAnims,
  kFieldNumFrames,
  kFieldNumFrameChannels,
  kFieldOfsFrames,
  kFieldOfsBounds,
  kFieldNumComment,
  kFieldOfsComment,
  kFieldNumExtensions,
  kFieldOfsExtensions,
  kHeaderFieldCount
};

constexpr size_t kHeaderSize = 16 + 4 * kHeaderFieldCount;  // 124
constexpr size_t kMeshSize = 24;
constexpr size_t kVertexArraySize = 20;
constexpr size_t kTriangleSize = 12;
constexpr size_t kJointSize = 48;
constexpr size_t kPoseSize = 88;
constexpr size_t kAnimSize = 20;
constexpr size_t kBoundsSize = 32;

enum VertexArrayType : uint32_t {
  kPosition = 0,
  kTexcoord = 1,
  kNormal = 2,
  kTangent = 3,
  kBlendIndexes = 4,
  kBlendWeights = 5,
  kColor = 6,
  kCustom = 0x10,
};

enum VertexFormat : uint32_t {
  kByte = 0,
  kUbyte = 1,
  kShort = 2,
  kUshort = 3,
  kInt = 4,
  kUint = 5,
  kHalf = 6,
  kFloat = 7,
  kDouble = 8,
};

constexpr uint32_t kAnimLoop = 1;
constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;
// A vertex's four blend weight bytes sum to this; readers divide by it.
constexpr int kBlendWeightSum = 255;

// Channels of a pose: translate x y z, rotate x y z w, scale x y z.
constexpr int kChannels = 10;
constexpr int kFirstRotateChannel = 3;
constexpr int kFirstScaleChannel = 7;

}  // namespace iqm
