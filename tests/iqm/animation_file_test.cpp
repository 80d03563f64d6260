// Files of animations alone, as the format's compiler writes them for
// another file's skeleton (poses, no joints), and the frames' values that
// loaders cannot use: the checker's exact findings on each.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tools/iqe_document/findings.h"
#include "tools/iqm/file_layout.h"
#include "tools/iqm/reader.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Two poses, the second a child of the first; the first turns about z over
// three frames of one animation, the second holds still.  Its layout puts
// the poses at 132 and the frames at 328.
iqm::Model TwoPoses() {
  iqm::Model model;
  iqm::PoseQuantisation turning;
  // Bits 5 and 6 are the rotation's z and w, the channels that take a value from each frame. A
  // channel outside the mask stores nothing per frame and holds its offset throughout.
  turning.mask = 1u << 5 | 1u << 6;
  turning.offset[5] = 0;
  // A channel decodes as offset + step x scale with 16-bit steps, so dividing the span by 65535
  // makes the top step land on its far end: z runs from 0 to 0.5, w from 0.8660 to 1.
  turning.scale[5] = 0.5f / 65535;
  turning.offset[6] = 0.8660254f;
  turning.scale[6] = (1 - 0.8660254f) / 65535;
  iqm::PoseQuantisation still;
  // With no rotation channel stored, w = 1 alone gives the second pose a unit quaternion.
  still.offset[6] = 1;
  for (iqm::PoseQuantisation* pose : {&turning, &still})
    pose->offset[7] = pose->offset[8] = pose->offset[9] = 1;
  model.frames.poses = {turning, still};
  model.poseParents = {-1, 0};
  // Must equal the mask bits set over both poses, here 2 + 0; the values below hold that many
  // steps for each of the three frames.
  model.frames.channelsPerFrame = 2;
  // z and w: (0, 1), (0.2588, 0.9659), (0.5, 0.8660).
  model.frames.values = {0, 65535, 33923, 48867, 65535, 0};
  model.frameCount = 3;
  model.animations.push_back({"turn", 0, 3, 24, false});
  return model;
}

// One broken variant of the sound model: the change edits a fresh TwoPoses() in place before it is
// laid out as bytes.
struct AnimationCase {
  const char* name;
  std::function<void(iqm::Model&)> change;
  std::vector<std::string> findings;  // "OFFSET: error: message", in byte order
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of the
// struct's raw bytes.
void PrintTo(const AnimationCase& c, std::ostream* os) { *os << c.name; }

// Lays the model out, reads the bytes back and renders each finding as text. The finding's line
// number carries a byte offset here, and any severity but an error reads as a warning.
std::vector<std::string> Findings(const iqm::Model& model) {
  Bytes f;
  std::string error;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_TRUE(iqm::LayOutModel(model, f, error)) << error;
  const iqm::ReadResult read = iqm::ReadIqm(f.data(), f.size());
  std::vector<std::string> lines;
  for (const iqe_document::Finding& finding : read.result.findings.shown) {
    const bool isError = iqe_document::SeverityOf(finding.kind) == iqe_document::Severity::kError;
    lines.push_back(std::to_string(finding.line) + (isError ? ": error: " : ": warning: ") +
                    finding.message);
  }
  return lines;
}

class AnimationFile : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(AnimationFile, GivesExactlyItsFindings) {
  iqm::Model model = TwoPoses();
  GetParam().change(model);
  // Compares whole lists, so an extra, missing or reordered finding fails, and an empty list
  // demands that there be no warning either.
  EXPECT_EQ(Findings(model), GetParam().findings);
}

// Finite as a float, whose largest value is about 3.4e38, while twice it is not.
constexpr float kHuge = 3e38f;

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationFile,
    ::testing::Values(
        AnimationCase{"AloneIsSound", [](iqm::Model&) {}, {}},
        AnimationCase{"PoseParentOutOfRange",
                      [](iqm::Model& m) { m.poseParents[1] = 5; },
                      {"220: error: pose 1: parent 5 is out of range: 2 poses"}},
        AnimationCase{"PoseBeforeItsParent",
                      [](iqm::Model& m) {
                        // Both parents are in range, so only the order is at fault.
                        m.poseParents = {1, -1};
                      },
                      {"132: error: pose 0 comes before its parent pose 1: loaders build each "
                       "pose of a frame on its parent's, in order"}},
        AnimationCase{"SignFlip",
                      [](iqm::Model& m) {
                        // w from 0.8660 down to -0.8660 over the range, z held at 0.5.
                        m.frames.poses[0].offset[6] = -0.8660254f;
                        m.frames.poses[0].scale[6] = 2 * 0.8660254f / 65535;
                        // The last frame's w step falls to 0, so its dot with the frame before is
                        // 0.5 x 0.5 - 0.8660 x 0.8660 = -0.5. Frame 2 starts at 328 + 2 frames x 2
                        // channels x 2 bytes = 336.
                        m.frames.values = {65535, 65535, 65535, 65535, 65535, 0};
                      },
                      {"336: warning: frame 2, pose 0: the rotation changes hemisphere from the "
                       "frame before (dot -0.5): engines interpolate the long way round"}},
        AnimationCase{"RotationZeroInAFrame",
                      [](iqm::Model& m) {
                        // w = steps / 65535: 1, 0, 1 with z at 0.
                        m.frames.poses[0].offset[6] = 0;
                        m.frames.poses[0].scale[6] = 1.0f / 65535;
                        m.frames.values = {0, 65535, 0, 0, 0, 65535};
                      },
                      {"332: error: frame 1, pose 0: rotation of length 0 cannot be normalised: "
                       "loaders turn the frame's pose into NaN"}},
        AnimationCase{"ChannelRangeBeyondFloat",
                      [](iqm::Model& m) {
                        m.frames.poses[1].mask = 1u;
                        m.frames.poses[1].offset[0] = kHuge;
                        m.frames.poses[1].scale[0] = kHuge / 65535;
                        m.frames.channelsPerFrame = 3;
                        // The third step of each frame is the new channel's. Steps 0 to 2 still
                        // decode to finite values; the finding comes from the range the pose
                        // allows, 3e38 + 3e38 at the top step.
                        m.frames.values = {0, 65535, 0, 33923, 48867, 1, 65535, 0, 2};
                      },
                      {"220: error: pose 1: channel 0's offset 3e+38 + 65535 x scale 4.57771e+33 "
                       "is beyond float range: frames near the top decode to infinity"}},
        AnimationCase{"ChannelOffsetNotFinite",
                      [](iqm::Model& m) {
                        // Channel 8 is outside the mask, so no frame stores it, yet its offset is
                        // checked all the same.
                        m.frames.poses[1].offset[8] = std::numeric_limits<float>::infinity();
                      },
                      {"220: error: pose 1: channel 8's offset or scale is not finite"}},
        AnimationCase{"FramesWithoutPoses",
                      [](iqm::Model& m) {
                        // Everything that depends on the poses is emptied with them, while the
                        // frame count stays 3. The finding points at that count in the header, at
                        // byte 92.
                        m.frames.poses.clear();
                        m.poseParents.clear();
                        m.frames.channelsPerFrame = 0;
                        m.frames.values.clear();
                      },
                      {"92: error: 3 frames, but no joints and no poses: there is nothing for "
                       "them to move"}}));

}  // namespace
