// The frames of an animation cover its last key: a key time a float32 step
// off a whole number of frames neither loses the last frame nor adds one.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host_model/model.h"
#include "tests/support/gltf_writer.h"
#include "tools/import/model_import.h"

namespace {

// One node that slides along X over 49 keys 1/30 s apart, the last at
// `lastTime` seconds and at X 48.
std::string Slide(float lastTime) {
  std::vector<float> times, moves;
  for (int k = 0; k < 49; ++k) {
    times.push_back(k == 48 ? lastTime : float(k) / 30.0f);
    moves.insert(moves.end(), {float(k), 0, 0});
  }
  return gltf_writer::SlidingNode(times, moves);
}

TEST(FrameCount, TheLastKeyIsNotLostToRounding) {
  struct Case {
    float lastTime;
    int64_t frames;
  };
  // 1.6 s is 48 frames at 30 fps: the float32 just below it (as exporters
  // that add up 1/30 write it) and just above it both end on frame 48; a
  // hundredth of a frame more needs a frame of its own, at the last key.
  for (const Case& c : {Case{std::nextafter(1.6f, 0.0f), 49}, Case{1.6f, 49},
                        Case{std::nextafter(1.6f, 2.0f), 49}, Case{1.6f + 0.01f / 30, 50}}) {
    SCOPED_TRACE(c.lastTime);
    const gltf_writer::TempFile file("slide.gltf", Slide(c.lastTime));
    model_import::ImportedModel imported;
    std::string error;
    ASSERT_TRUE(model_import::ImportModelFile(file.path(), {}, imported, error)) << error;
    ASSERT_EQ(imported.animations.size(), 1u);
    EXPECT_EQ(imported.animations[0].frameCount, c.frames);
    ASSERT_EQ(imported.sampled.size(), 1u);
    EXPECT_EQ(imported.sampled[0].frameCount, c.frames);
    const std::optional<host_model::AnimDesc> anim =
        host_model::DecodeAnim(imported.sampled[0].raw.data(), imported.sampled[0].raw.size());
    ASSERT_TRUE(anim.has_value());
    // The last frame holds the last key.
    EXPECT_NEAR(anim->poses.back().m[9], 48.0f, 1e-4);
  }
}

}  // namespace
