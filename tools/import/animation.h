// Sampling an Assimp animation into one parent-relative pose per joint per
// frame, and the rates and durations that decide the frames.
#pragma once

#include <assimp/scene.h>

#include <cstdint>
#include <vector>

#include "host_model/model.h"
#include "tools/import/axes.h"
#include "tools/import/scene.h"

namespace model_import {

// Ticks per second the file gives; 0 where it gives none.
double FileTickRate(const aiAnimation& animation);
// The tick rate used: the file's, or kFallbackRate where it gives none.
double TickRate(const aiAnimation& animation);
// The file's tick rate where it is a frame rate, else 0.
double FileFrameRate(const aiAnimation& animation);

// The ticks up to the last key, or the duration where that is shorter.
double SampledTicks(const aiAnimation& animation);
// How near a whole number of frames a duration counts as that number.
constexpr double kWholeFrameTolerance = 1e-4;
// Frames at `fps` from tick 0 to SampledTicks inclusive, saturating at the
// int32 limit: the last frame, at SampledTicks, holds the last key.  A
// duration within kWholeFrameTolerance of a frame of a whole number of
// frames ends on that number.
int64_t FrameCount(const aiAnimation& animation, double fps);
// Whether any channel repeats after its last key.
bool Loops(const aiAnimation& animation);

// Frame f is the pose at f / fps seconds; the last frame at SampledTicks.
host_model::AnimDesc SampleAnimation(const NodeIndex& index, const Skeleton& skeleton,
                                     const Axes& axes, const aiAnimation& animation, double fps);

// The same poses straight in the host's raw animation format, so that the
// animation is never held twice.
struct RawAnimation {
  std::vector<uint8_t> bytes;  // EncodeAnim's format
  int32_t frameCount = 0;
  bool finite = true;  // every pose a finite number
};
RawAnimation SampleRawAnimation(const NodeIndex& index, const Skeleton& skeleton, const Axes& axes,
                                const aiAnimation& animation, double fps);

}  // namespace model_import
