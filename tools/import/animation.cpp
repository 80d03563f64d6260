/*
 * Turns keyed node channels into a dense table of joint poses at a fixed frame rate. The rate
 * functions settle how long a tick lasts, SampledTicks where the motion ends, and FrameCount how
 * many frames fit in between. SampleAnimation then evaluates the nodes between each joint and its
 * parent joint at each frame's tick, multiplies them together and converts the product to the
 * target axes. Times stay in ticks until a rate is applied.
 */
#include "tools/import/animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "tools/import/meshes.h"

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

template <typename Key, typename Value, typename Blend>
Value SampleKeys(const Key* keys, unsigned count, double ticks, const Value& fallback,
                 Blend blend) {
  // The early returns hold the first and last values outside the keyed range. They also leave the
  // search below a time strictly inside it, so `next` is neither the first key nor past the end
  // and next[-1] exists. Keys must be sorted by time.
  if (keys == nullptr || count == 0) return fallback;
  if (ticks <= keys[0].mTime) return keys[0].mValue;
  if (ticks >= keys[count - 1].mTime) return keys[count - 1].mValue;
  const Key* next = std::upper_bound(keys, keys + count, ticks,
                                     [](double t, const Key& key) { return t < key.mTime; });
  const Key& before = next[-1];
  const double span = next->mTime - before.mTime;
  // With keys at 10 and 20, tick 15 gives a span of 10 and a factor of 0.5.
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

aiMatrix4x4 AnimatedLocal(const aiNode* node, const aiNodeAnim* channel, double ticks) {
  // An unanimated node keeps its matrix as stored; taking it apart and rebuilding it would lose
  // any shear.
  if (channel == nullptr) return node->mTransformation;
  aiVector3D scaling, position;
  aiQuaternion rotation;
  // The rest transform supplies whichever of position, rotation and scaling the channel has no
  // keys for.
  node->mTransformation.Decompose(scaling, rotation, position);
  position = SampleKeys(channel->mPositionKeys, channel->mNumPositionKeys, ticks, position, Lerp);
  rotation = SampleKeys(channel->mRotationKeys, channel->mNumRotationKeys, ticks, rotation, Slerp);
  scaling = SampleKeys(channel->mScalingKeys, channel->mNumScalingKeys, ticks, scaling, Lerp);
  // Files store keys a little off unit length; a pose is a pure rotation.
  return aiMatrix4x4(scaling, rotation.Normalize(), position);
}

// The first channel of each node the animation moves.
std::unordered_map<const aiNode*, const aiNodeAnim*> ChannelsByNode(const NodeIndex& index,
                                                                    const aiAnimation& animation) {
  std::unordered_map<const aiNode*, const aiNodeAnim*> channels;
  for (unsigned c = 0; c < animation.mNumChannels; ++c) {
    const aiNodeAnim* channel = ChannelAt(animation, c);
    if (channel == nullptr) continue;
    if (const aiNode* node = index.Find(channel->mNodeName)) channels.emplace(node, channel);
  }
  return channels;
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
  // 48 ticks at 24 a second and 30 fps make 60 intervals, hence 61 frames, because both ends are
  // sampled.
  const double frames = SampledTicks(animation) * fps / TickRate(animation);
  // Written as a negation so that NaN also ends here with one frame.
  if (!(frames > 0)) return 1;
  // The small allowance keeps a duration that is a whole number of frames
  // from losing its last frame to rounding.
  const double whole = std::floor(frames + 1e-6) + 1;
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

// Poses are stored frame by frame with the joints in skeleton order, so joint j of frame f is at f
// * boneCount + j. `fps` must be positive, as tick times are divided by it.
hostsim::AnimDesc SampleAnimation(const NodeIndex& index, const Skeleton& skeleton,
                                  const Axes& axes, const aiAnimation& animation, double fps) {
  const auto channels = ChannelsByNode(index, animation);
  auto channelOf = [&](const aiNode* node) -> const aiNodeAnim* {
    const auto found = channels.find(node);
    return found == channels.end() ? nullptr : found->second;
  };
  const double sampled = SampledTicks(animation);
  hostsim::AnimDesc anim;
  anim.boneCount = static_cast<int32_t>(skeleton.nodes.size());
  anim.frameCount = static_cast<int32_t>(FrameCount(animation, fps));
  anim.poses.reserve(static_cast<size_t>(anim.boneCount) * static_cast<size_t>(anim.frameCount));
  for (int32_t f = 0; f < anim.frameCount; ++f) {
    // The rounding allowance in FrameCount can place the last frame a hair past the end; the clamp
    // brings it back.
    const double ticks = std::min(f * TickRate(animation) / fps, sampled);
    for (size_t j = 0; j < skeleton.nodes.size(); ++j) {
      const aiNode* node = skeleton.nodes[j];
      if (node == nullptr) {
        // A joint without a node gets an identity pose. Skipping it would shift the poses that
        // follow to the wrong joints.
        anim.poses.push_back(ToMatrix43(aiMatrix4x4()));
        continue;
      }
      // Relative to the parent joint: the local transforms of the nodes
      // between, which is the node's own where the parent is its node's.
      const int parent = skeleton.parents[j];
      // With no stop node, for a root joint or one whose parent has no node, the climb below runs
      // to the top of the scene, so transforms above the skeleton are kept.
      const aiNode* stop = parent < 0 ? nullptr : skeleton.nodes[parent];
      aiMatrix4x4 pose = AnimatedLocal(node, channelOf(node), ticks);
      for (const aiNode* up = node->mParent; up != nullptr && up != stop; up = up->mParent) {
        // Each ancestor multiplies from the left, so the lowest node's transform acts first.
        pose = AnimatedLocal(up, channelOf(up), ticks) * pose;
      }
      anim.poses.push_back(ToMatrix43(axes.Transform(pose)));
    }
  }
  return anim;
}

}  // namespace model_import
