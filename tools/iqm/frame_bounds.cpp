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
#include "tools/iqm/frame_decoding.h"
#include "tools/iqm/loader_floats.h"

namespace iqm {

namespace {

// One joint's pull on a vertex: the weight as the document holds it
// (weight / 255 rounded to float), widened to double as iqe_document::Skin takes it.
struct Influence {
  size_t joint;
  double weight;
};

// A vertex to skin: vertices of equal position and blend land on the same
// point in every frame, so only the first of them is kept.
struct SkinVertex {
  iqe_document::Vec3 position;
  Influence influences[4];
  size_t count = 0;
  double total = 0;  // summed in slot order, as iqe_document::Skin sums it
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

iqe_document::Vec3 PositionOf(const Model& model, size_t v) {
  const Float3& p = model.positions[v];
  return {p[0], p[1], p[2]};
}

SkinVertex SkinVertexOf(const Model& model, size_t v, bool blended) {
  SkinVertex vertex;
  vertex.position = PositionOf(model, v);
  if (!blended) return vertex;
  for (size_t i = 0; i < 4; ++i) {
    const double weight = float(model.blendWeights[v][i] / 255.0);
    const size_t joint = model.blendIndexes[v][i];
    if (weight <= 0 || joint >= model.joints.size()) continue;
    vertex.influences[vertex.count++] = {joint, weight};
    vertex.total += weight;
  }
  return vertex;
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
std::vector<SkinVertex> DistinctVertices(const Model& model) {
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
  std::vector<SkinVertex> vertices;
  for (size_t v = 0; v < count; ++v) {
    if (first[v]) vertices.push_back(SkinVertexOf(model, v, blended));
  }
  return vertices;
}

// The vertex under the skin matrices, by iqe_document::Skin's own operations.
iqe_document::Vec3 Skinned(const SkinVertex& vertex,
                           const std::vector<iqe_document::Affine>& skin) {
  if (!(vertex.total > 0)) return vertex.position;
  iqe_document::Vec3 sum;
  for (size_t i = 0; i < vertex.count; ++i) {
    const Influence& influence = vertex.influences[i];
    const iqe_document::Vec3 q = iqe_document::Transform(skin[influence.joint], vertex.position);
    sum.x += influence.weight * q.x, sum.y += influence.weight * q.y,
        sum.z += influence.weight * q.z;
  }
  // Division by 1 changes no bit, and most vertices follow one joint.
  if (vertex.total == 1) return sum;
  return {sum.x / vertex.total, sum.y / vertex.total, sum.z / vertex.total};
}

// Beyond float, the bound is infinite (and the writer refuses the file).
float Below(double v) {
  if (!WithinFloat(v)) return v > 0 ? std::numeric_limits<float>::max() : -kInfinity;
  const float f = float(v);
  return double(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

float Above(double v) {
  if (!WithinFloat(v)) return v > 0 ? kInfinity : std::numeric_limits<float>::lowest();
  const float f = float(v);
  return double(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

// Outward to floats, so the box holds every vertex it was made from.  The
// largest square root is the root of the largest square: sqrt rounds
// correctly and never decreases.
// The box is iqe_document::Bounds::Add's, inline: the first of equal values stays.
BoundsRecord OutwardBounds(const std::vector<SkinVertex>& vertices,
                           const std::vector<iqe_document::Affine>& skin) {
  BoundsRecord record;
  if (vertices.empty()) return record;
  iqe_document::Vec3 low = Skinned(vertices[0], skin), high = low;
  double xy = std::max(0.0, low.x * low.x + low.y * low.y);
  double radius = std::max(0.0, low.x * low.x + low.y * low.y + low.z * low.z);
  for (size_t v = 1; v < vertices.size(); ++v) {
    const iqe_document::Vec3 p = Skinned(vertices[v], skin);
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

iqe_document::Affine PoseOfFloats(const std::array<float, 10>& channels) {
  Channels c;
  for (size_t i = 0; i < 10; ++i) c[i] = channels[i];
  return PoseFromChannels(c);
}

bool ParentsFirst(const std::vector<iqe_document::Joint>& joints) {
  for (size_t j = 0; j < joints.size(); ++j) {
    if (joints[j].parent >= int(j)) return false;
  }
  return true;
}

// As iqe_document::AbsolutePoses, without its walk where every parent comes first.
void AbsolutePoses(const std::vector<iqe_document::Joint>& joints, bool parentsFirst,
                   const std::vector<iqe_document::Affine>& relative,
                   std::vector<iqe_document::Affine>& out) {
  if (!parentsFirst) {
    out = iqe_document::AbsolutePoses(joints, relative);
    return;
  }
  for (size_t j = 0; j < joints.size(); ++j) {
    const int parent = joints[j].parent;
    out[j] = parent >= 0 ? iqe_document::Multiply(out[size_t(parent)], relative[j]) : relative[j];
  }
}

// What every frame's skinning shares, made once.
struct Skinning {
  std::vector<SkinVertex> vertices;
  std::vector<iqe_document::Joint> hierarchy;
  bool parentsFirst = true;
  std::vector<iqe_document::Affine> inverseBase;
  std::vector<char> binds;  // the joint binds a vertex
};

Skinning SkinningOf(const Model& model) {
  Skinning s;
  s.vertices = DistinctVertices(model);
  const size_t joints = model.joints.size();
  std::vector<iqe_document::Affine> base;
  for (const JointRecord& record : model.joints) {
    s.hierarchy.push_back({record.name, record.parent, 0});
    base.push_back(PoseOfFloats(record.channels));
  }
  s.parentsFirst = ParentsFirst(s.hierarchy);
  s.inverseBase.resize(joints);
  AbsolutePoses(s.hierarchy, s.parentsFirst, base, s.inverseBase);
  for (iqe_document::Affine& pose : s.inverseBase) pose = iqe_document::Inverse(pose);
  s.binds.assign(joints, 0);
  for (const SkinVertex& vertex : s.vertices) {
    for (size_t i = 0; i < vertex.count; ++i) s.binds[vertex.influences[i].joint] = 1;
  }
  return s;
}

// Frames [first, last) into their places in `result`.
void BoundsOfFrames(const Model& model, const Skinning& s, size_t first, size_t last,
                    BoundsRecord* result) {
  const size_t joints = model.joints.size();
  std::vector<Channels> channels;
  std::vector<iqe_document::Affine> posed(joints), absolute(joints), skin(joints);
  for (size_t f = first; f < last; ++f) {
    DecodeFrame(model, f, channels);
    // A joint whose channels never vary has one pose in every frame.
    for (size_t j = 0; j < joints; ++j) {
      if (f == first || model.frames.poses[j].mask != 0) posed[j] = PoseFromChannels(channels[j]);
    }
    AbsolutePoses(s.hierarchy, s.parentsFirst, posed, absolute);
    for (size_t j = 0; j < joints; ++j) {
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
