#include "tools/iqm/frame_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>

#include "tools/iqe_document/skinning.h"
#include "tools/iqm/cores.h"
#include "tools/iqm/float_rounding.h"
#include "tools/iqm/frame_decoding.h"
#include "tools/iqm/loader_floats.h"

namespace iqm {

namespace {

using iqe_document::BoundVertex;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The vertex as DocumentOfModel gives it to iqe_document::Skin.
BoundVertex BoundVertexOf(const Model& model, size_t v, bool blended) {
  const Float3& p = model.positions[v];
  iqe_document::Blend blend;
  if (blended) {
    for (size_t i = 0; i < 4; ++i) {
      blend.joints[i] = model.blendIndexes[v][i];
      blend.weights[i] = ByteFraction(model.blendWeights[v][i]);
    }
  }
  return iqe_document::BindVertex({p[0], p[1], p[2]}, blend, model.joints.size());
}

// The vertices' bytes that decide where they are skinned to, for sorting.
struct VertexKey {
  unsigned char bytes[3 * 4 + 8];
};

VertexKey KeyOf(const Model& model, size_t v, bool blended) {
  VertexKey key{};
  std::memcpy(key.bytes, model.positions[v].data(), 12);
  if (blended) {
    std::memcpy(key.bytes + 12, model.blendIndexes[v].data(), 4);
    std::memcpy(key.bytes + 16, model.blendWeights[v].data(), 4);
  }
  return key;
}

// Each distinct vertex once, in the order of its first appearance: a box
// keeps the first of equal values, so the duplicates change nothing.
std::vector<BoundVertex> DistinctVertices(const Model& model) {
  const size_t count = model.positions.size();
  const bool blended = model.blendIndexes.size() == count && model.blendWeights.size() == count;
  std::vector<VertexKey> keys(count);
  std::vector<size_t> sorted(count);
  for (size_t v = 0; v < count; ++v) keys[v] = KeyOf(model, v, blended), sorted[v] = v;
  auto less = [&](size_t a, size_t b) {
    const int order = std::memcmp(keys[a].bytes, keys[b].bytes, sizeof keys[a].bytes);
    return order < 0 || (order == 0 && a < b);
  };
  std::sort(sorted.begin(), sorted.end(), less);
  std::vector<char> first(count, 0);
  for (size_t i = 0; i < count; ++i) {
    first[sorted[i]] = i == 0 || std::memcmp(keys[sorted[i]].bytes, keys[sorted[i - 1]].bytes,
                                             sizeof keys[0].bytes) != 0;
  }
  std::vector<BoundVertex> vertices;
  for (size_t v = 0; v < count; ++v) {
    if (first[v]) vertices.push_back(BoundVertexOf(model, v, blended));
  }
  return vertices;
}

// Beyond float, the bound is infinite (and the writer refuses the file).
float Below(double v) {
  if (!WithinFloat(v)) return v > 0 ? std::numeric_limits<float>::max() : -kInfinity;
  return FloatAtMost(v);
}

float Above(double v) {
  if (!WithinFloat(v)) return v > 0 ? kInfinity : std::numeric_limits<float>::lowest();
  return FloatAtLeast(v);
}

// A vertex as the bounds skin it: most follow one joint with all their
// weight, and SkinnedPosition gives them 0 + 1 * q for each coordinate q of
// the transformed position, which is 0 + q to the bit.
struct SkinnedVertex {
  BoundVertex bound;
  bool single = false;
};

SkinnedVertex SkinnedVertexOf(const BoundVertex& bound) {
  SkinnedVertex vertex{bound};
  vertex.single = bound.count == 1 && bound.influences[0].weight == 1 && bound.total == 1;
  return vertex;
}

inline iqe_document::Vec3 PositionOf(const SkinnedVertex& vertex,
                                     const std::vector<iqe_document::Affine>& skin) {
  if (!vertex.single) return iqe_document::SkinnedPosition(vertex.bound, skin);
  const iqe_document::Vec3 q =
      iqe_document::Transform(skin[vertex.bound.influences[0].joint], vertex.bound.position);
  return {0.0 + q.x, 0.0 + q.y, 0.0 + q.z};
}

// Outward to floats, so the box holds every vertex it was made from.  The
// largest square root is the root of the largest square: sqrt rounds
// correctly and never decreases.
// The box is iqe_document::Bounds::Add's, inline: the first of equal values stays.
BoundsRecord OutwardBounds(const std::vector<SkinnedVertex>& vertices,
                           const std::vector<iqe_document::Affine>& skin) {
  BoundsRecord record;
  if (vertices.empty()) return record;
  iqe_document::Vec3 low = PositionOf(vertices[0], skin), high = low;
  double xy = std::max(0.0, low.x * low.x + low.y * low.y);
  double radius = std::max(0.0, low.x * low.x + low.y * low.y + low.z * low.z);
  for (size_t v = 1; v < vertices.size(); ++v) {
    const iqe_document::Vec3 p = PositionOf(vertices[v], skin);
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    xy = std::max(xy, p.x * p.x + p.y * p.y);
    radius = std::max(radius, p.x * p.x + p.y * p.y + p.z * p.z);
  }
  record.min = {Below(low.x), Below(low.y), Below(low.z)};
  record.max = {Above(high.x), Above(high.y), Above(high.z)};
  record.xyRadius = Above(std::sqrt(xy));
  record.radius = Above(std::sqrt(radius));
  return record;
}

// What every frame's skinning shares, made once.
struct Skinning {
  std::vector<SkinnedVertex> vertices;
  std::vector<iqe_document::Joint> hierarchy;
  std::vector<iqe_document::Affine> inverseBase;
  std::vector<char> binds;  // the joint binds a vertex
  // The joint or one above it has a varying channel: its absolute pose and
  // skin matrix are made again each frame, the others once.
  std::vector<char> moves;
  bool parentsFirst = false;
};

Skinning SkinningOf(const Model& model) {
  Skinning s;
  for (const BoundVertex& vertex : DistinctVertices(model))
    s.vertices.push_back(SkinnedVertexOf(vertex));
  const size_t joints = model.joints.size();
  std::vector<iqe_document::Affine> base;
  for (const JointRecord& record : model.joints) {
    s.hierarchy.push_back({record.name, record.parent, 0});
    base.push_back(PoseFromChannels(record.channels));
  }
  iqe_document::AbsolutePoses(s.hierarchy, base, s.inverseBase);
  for (iqe_document::Affine& pose : s.inverseBase) pose = iqe_document::Inverse(pose);
  s.binds.assign(joints, 0);
  for (const SkinnedVertex& vertex : s.vertices) {
    for (size_t i = 0; i < vertex.bound.count; ++i) s.binds[vertex.bound.influences[i].joint] = 1;
  }
  s.parentsFirst = true;
  s.moves.assign(joints, 0);
  for (size_t j = 0; j < joints; ++j) {
    const int parent = s.hierarchy[j].parent;
    s.parentsFirst = s.parentsFirst && parent < int(j);
    s.moves[j] = model.frames.poses[j].mask != 0 || (parent >= 0 && s.moves[size_t(parent)]);
  }
  return s;
}

// Joint j's channels from its frame's first varying value, as DecodeFrame
// gives them.
Channels ChannelsOf(const Model& model, size_t j, const uint16_t* values) {
  const PoseQuantisation& pose = model.frames.poses[j];
  Channels channels;
  for (int c = 0; c < 10; ++c) {
    const bool varies = (pose.mask >> c & 1u) != 0;
    channels[size_t(c)] = DecodedChannel(pose, c, varies ? *values++ : 0);
  }
  return channels;
}

// Frames [first, last) into their places in `result`.  With parents first,
// only the joints that move are decoded and composed after the first frame:
// the others keep the same products, bit for bit.
void BoundsOfFrames(const Model& model, const Skinning& s, size_t first, size_t last,
                    BoundsRecord* result) {
  const size_t joints = model.joints.size();
  std::vector<size_t> valueAt(joints);  // joint j's first varying value in a frame
  for (size_t j = 0, at = 0; j < joints; ++j) {
    valueAt[j] = at;
    for (int c = 0; c < 10; ++c) at += model.frames.poses[j].mask >> c & 1u;
  }
  std::vector<iqe_document::Affine> posed(joints), absolute(joints), skin(joints);
  for (size_t f = first; f < last; ++f) {
    const uint16_t* values = model.frames.values.data() + f * model.frames.channelsPerFrame;
    for (size_t j = 0; j < joints; ++j) {
      if (f == first || model.frames.poses[j].mask != 0)
        posed[j] = PoseFromChannels(ChannelsOf(model, j, values + valueAt[j]));
    }
    if (!s.parentsFirst) iqe_document::AbsolutePoses(s.hierarchy, posed, absolute);
    for (size_t j = 0; j < joints; ++j) {
      if (s.parentsFirst && f != first && !s.moves[j]) continue;
      const int parent = s.hierarchy[j].parent;
      if (s.parentsFirst)
        absolute[j] =
            parent >= 0 ? iqe_document::Multiply(absolute[size_t(parent)], posed[j]) : posed[j];
      // iqe_document::SkinMatrices' products, with the base poses inverted once.
      if (s.binds[j]) skin[j] = iqe_document::Multiply(absolute[j], s.inverseBase[j]);
    }
    result[f] = OutwardBounds(s.vertices, skin);
  }
}

// Frames of a long animation are skinned on up to this many threads: each
// frame's bounds depend on that frame alone, so the bytes do not depend on
// how the frames are shared out.
constexpr size_t kMostThreads = 4;
constexpr size_t kLeastFramesPerThread = 512;

}  // namespace

// Frame by frame, so that the frames' poses are never all held at once,
// with the base pose inverted once and the skin matrix made only for the
// joints that bind a vertex.
std::vector<BoundsRecord> FrameBounds(const Model& model) {
  std::vector<BoundsRecord> result;
  if (!FramesSkinnable(model)) return result;
  const Skinning skinning = SkinningOf(model);
  const size_t frames = model.frameCount;
  result.resize(frames);
  const size_t cores = AvailableCores();
  const size_t threads =
      std::max<size_t>(1, std::min({kMostThreads, cores, frames / kLeastFramesPerThread}));
  std::vector<std::thread> helpers;
  size_t started = 1;
  for (; started < threads; ++started) {
    try {
      helpers.emplace_back(BoundsOfFrames, std::cref(model), std::cref(skinning),
                           frames * started / threads, frames * (started + 1) / threads,
                           result.data());
    } catch (const std::system_error&) {
      break;  // the system gives no more threads: this one takes the rest
    }
  }
  BoundsOfFrames(model, skinning, 0, frames / threads, result.data());
  for (size_t t = started; t < threads; ++t)
    BoundsOfFrames(model, skinning, frames * t / threads, frames * (t + 1) / threads,
                   result.data());
  for (std::thread& helper : helpers) helper.join();
  return result;
}

}  // namespace iqm
