#include "tools/import/animation.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "tools/import/meshes.h"
#include "tools/import/model_import.h"

namespace model_import {
namespace {

// Assimp reports a file's time unit as its tick rate: for BVH and FBX that is
// the file's frame rate, but X files count 4,800 ticks a second and glTF
// counts milliseconds.  Rates above this are time units, not frame rates.
constexpr double kMaxFileFrameRate = 240.0;

template <typename Key>
double LastKeyTime(const Key* keys, unsigned count) {
  return keys != nullptr && count > 0 ? keys[count - 1].mTime : 0.0;
}

// Keys in time order, which the cursor relies on; a file's keys out of
// order (or not numbers) are searched afresh for every sample instead.
template <typename Key>
bool KeysInOrder(const Key* keys, unsigned count) {
  for (unsigned i = 1; i < count; ++i) {
    if (!(keys[i - 1].mTime <= keys[i].mTime)) return false;
  }
  return true;
}

// Where the last sample of one key list stopped.  Frames come in time
// order, so the next sample's keys are found by moving forward from there.
struct KeyCursor {
  bool inOrder = false;
  unsigned next = 0;  // the first key after the last sample's time
};

template <typename Key>
KeyCursor StartCursor(const Key* keys, unsigned count) {
  KeyCursor cursor;
  cursor.inOrder = keys != nullptr && KeysInOrder(keys, count);
  return cursor;
}

// The first key after `ticks`, for ticks strictly between the first and the
// last key.
template <typename Key>
unsigned NextKey(const Key* keys, unsigned count, double ticks, KeyCursor& cursor) {
  auto search = [&] {
    return static_cast<unsigned>(
        std::upper_bound(keys, keys + count, ticks,
                         [](double t, const Key& key) { return t < key.mTime; }) -
        keys);
  };
  if (!cursor.inOrder) return search();
  if (cursor.next == 0 || cursor.next >= count || keys[cursor.next - 1].mTime > ticks) {
    cursor.next = search();
  }
  while (keys[cursor.next].mTime <= ticks) ++cursor.next;
  return cursor.next;
}

template <typename Key, typename Value, typename Blend>
Value SampleKeys(const Key* keys, unsigned count, double ticks, const Value& fallback,
                 KeyCursor& cursor, Blend blend) {
  if (keys == nullptr || count == 0) return fallback;
  if (ticks <= keys[0].mTime) return keys[0].mValue;
  if (ticks >= keys[count - 1].mTime) return keys[count - 1].mValue;
  const Key* next = keys + NextKey(keys, count, ticks, cursor);
  const Key& before = next[-1];
  const double span = next->mTime - before.mTime;
  const float factor = span > 0 ? static_cast<float>((ticks - before.mTime) / span) : 0.0f;
  return blend(before.mValue, next->mValue, factor);
}

aiVector3D Lerp(const aiVector3D& a, const aiVector3D& b, float factor) {
  return a + (b - a) * factor;
}

aiQuaternion Slerp(const aiQuaternion& a, const aiQuaternion& b, float factor) {
  aiQuaternion out;
  aiQuaternion::Interpolate(out, a, b, factor);
  return out.Normalize();
}

// A node's channel and the cursors of its three key lists.
struct ChannelState {
  const aiNodeAnim* channel = nullptr;
  KeyCursor position, rotation, scaling;
};

bool HasKeys(const void* keys, unsigned count) { return keys != nullptr && count > 0; }

aiMatrix4x4 AnimatedLocal(const aiNode* node, ChannelState* state, double ticks) {
  if (state == nullptr) return node->mTransformation;
  const aiNodeAnim* channel = state->channel;
  aiVector3D scaling, position;
  aiQuaternion rotation;
  // The node's own transform only fills in what the channel has no keys for.
  if (!HasKeys(channel->mPositionKeys, channel->mNumPositionKeys) ||
      !HasKeys(channel->mRotationKeys, channel->mNumRotationKeys) ||
      !HasKeys(channel->mScalingKeys, channel->mNumScalingKeys)) {
    node->mTransformation.Decompose(scaling, rotation, position);
  }
  position = SampleKeys(channel->mPositionKeys, channel->mNumPositionKeys, ticks, position,
                        state->position, Lerp);
  rotation = SampleKeys(channel->mRotationKeys, channel->mNumRotationKeys, ticks, rotation,
                        state->rotation, Slerp);
  scaling = SampleKeys(channel->mScalingKeys, channel->mNumScalingKeys, ticks, scaling,
                       state->scaling, Lerp);
  // Files store keys a little off unit length; a pose is a pure rotation.
  return aiMatrix4x4(scaling, rotation.Normalize(), position);
}

// The first channel of each node the animation moves.
std::unordered_map<const aiNode*, ChannelState> ChannelsByNode(const NodeIndex& index,
                                                               const aiAnimation& animation) {
  std::unordered_map<const aiNode*, ChannelState> channels;
  for (unsigned c = 0; c < animation.mNumChannels; ++c) {
    const aiNodeAnim* channel = ChannelAt(animation, c);
    if (channel == nullptr) continue;
    const aiNode* node = index.Find(channel->mNodeName);
    if (node == nullptr || channels.count(node) != 0) continue;
    ChannelState state;
    state.channel = channel;
    state.position = StartCursor(channel->mPositionKeys, channel->mNumPositionKeys);
    state.rotation = StartCursor(channel->mRotationKeys, channel->mNumRotationKeys);
    state.scaling = StartCursor(channel->mScalingKeys, channel->mNumScalingKeys);
    channels.emplace(node, state);
  }
  return channels;
}

// Calls `emit` with each joint's pose, frame after frame.
template <typename Emit>
void SamplePoses(const NodeIndex& index, const Skeleton& skeleton, const Axes& axes,
                 const aiAnimation& animation, double fps, int32_t frameCount, Emit emit) {
  auto channels = ChannelsByNode(index, animation);
  auto channelOf = [&](const aiNode* node) -> ChannelState* {
    const auto found = channels.find(node);
    return found == channels.end() ? nullptr : &found->second;
  };
  const double sampled = SampledTicks(animation);
  for (int32_t f = 0; f < frameCount; ++f) {
    const double ticks = std::min(f * TickRate(animation) / fps, sampled);
    for (size_t j = 0; j < skeleton.nodes.size(); ++j) {
      const aiNode* node = skeleton.nodes[j];
      if (node == nullptr) {
        emit(ToMatrix43(aiMatrix4x4()));
        continue;
      }
      // Relative to the parent joint: the local transforms of the nodes
      // between, which is the node's own where the parent is its node's.
      const int parent = skeleton.parents[j];
      const aiNode* stop = parent < 0 ? nullptr : skeleton.nodes[parent];
      aiMatrix4x4 pose = AnimatedLocal(node, channelOf(node), ticks);
      for (const aiNode* up = node->mParent; up != nullptr && up != stop; up = up->mParent) {
        pose = AnimatedLocal(up, channelOf(up), ticks) * pose;
      }
      emit(ToMatrix43(axes.Transform(pose)));
    }
  }
}

bool IsFinite(const Matrix43& m) {
  return std::all_of(std::begin(m.m), std::end(m.m), [](float v) { return std::isfinite(v); });
}

}  // namespace

// Zero, negative, infinite and NaN rates all come out as 0, meaning the file gives none.
double FileTickRate(const aiAnimation& animation) {
  return animation.mTicksPerSecond > 0 && std::isfinite(animation.mTicksPerSecond)
             ? animation.mTicksPerSecond
             : 0.0;
}

// Always positive and finite, so callers may divide by it.
double TickRate(const aiAnimation& animation) {
  const double rate = FileTickRate(animation);
  return rate > 0 ? rate : kFallbackRate;
}

double FileFrameRate(const aiAnimation& animation) {
  // A rate of 30 is returned as it is, while 4,800 gives 0, so the caller has to choose a frame
  // rate itself.
  const double rate = FileTickRate(animation);
  return rate <= kMaxFileFrameRate ? rate : 0.0;
}

double SampledTicks(const aiAnimation& animation) {
  double lastKey = 0;
  for (unsigned c = 0; c < animation.mNumChannels; ++c) {
    const aiNodeAnim* channel = ChannelAt(animation, c);
    if (channel == nullptr) continue;
    lastKey = std::max({lastKey, LastKeyTime(channel->mPositionKeys, channel->mNumPositionKeys),
                        LastKeyTime(channel->mRotationKeys, channel->mNumRotationKeys),
                        LastKeyTime(channel->mScalingKeys, channel->mNumScalingKeys)});
  }
  const double duration = std::isfinite(animation.mDuration) ? animation.mDuration : 0.0;
  // A duration of 100 with the last key at 80 gives 80, so no frames are spent holding the final
  // pose. A duration that is not finite counts as 0 and leaves a single frame.
  return std::max(0.0, std::min(duration, lastKey));
}

int64_t FrameCount(const aiAnimation& animation, double fps) {
  const double frames = SampledTicks(animation) * fps / TickRate(animation);
  if (!(frames > 0)) return 1;
  // The last frame holds the last key: a duration between two frames takes
  // the later one, and one a hair off a whole number of frames (the float32
  // next to it, as exporters that add up 1/30 write the last key) ends on
  // that frame.
  const double whole = std::ceil(frames - kWholeFrameTolerance) + 1;
  const double limit = std::numeric_limits<int32_t>::max();
  return whole >= limit ? std::numeric_limits<int32_t>::max() : static_cast<int64_t>(whole);
}

bool Loops(const aiAnimation& animation) {
  for (unsigned c = 0; c < animation.mNumChannels; ++c) {
    const aiNodeAnim* channel = ChannelAt(animation, c);
    if (channel != nullptr && channel->mPostState == aiAnimBehaviour_REPEAT) return true;
  }
  return false;
}

host_model::AnimDesc SampleAnimation(const NodeIndex& index, const Skeleton& skeleton,
                                     const Axes& axes, const aiAnimation& animation, double fps) {
  host_model::AnimDesc anim;
  anim.boneCount = static_cast<int32_t>(skeleton.nodes.size());
  anim.frameCount = static_cast<int32_t>(FrameCount(animation, fps));
  anim.poses.reserve(static_cast<size_t>(anim.boneCount) * static_cast<size_t>(anim.frameCount));
  SamplePoses(index, skeleton, axes, animation, fps, anim.frameCount,
              [&](const Matrix43& pose) { anim.poses.push_back(pose); });
  return anim;
}

RawAnimation SampleRawAnimation(const NodeIndex& index, const Skeleton& skeleton, const Axes& axes,
                                const aiAnimation& animation, double fps) {
  const auto boneCount = static_cast<int32_t>(skeleton.nodes.size());
  const auto frameCount = static_cast<int32_t>(FrameCount(animation, fps));
  RawAnimation raw;
  raw.frameCount = frameCount;
  raw.bytes = host_model::StartAnim(
      boneCount, frameCount, static_cast<size_t>(boneCount) * static_cast<size_t>(frameCount));
  SamplePoses(index, skeleton, axes, animation, fps, frameCount, [&](const Matrix43& pose) {
    raw.finite = raw.finite && IsFinite(pose);
    host_model::AppendPoses(raw.bytes, &pose, 1);
  });
  return raw;
}

}  // namespace model_import
