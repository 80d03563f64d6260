// The per-input choices of frames, name, rate and loop, the scale and what
// it keeps a float, and another document's animations added by joint names,
// on documents of a few joints and frames.
#include "tools/merge/animations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/reader_limits.h"
#include "tools/iqe_document/document_check.h"

namespace {

// Turns an inline document into the structure the tests work on. Findings are reported as test
// failures but do not stop the test, so the document comes back even when the text was bad.
iqe_document::Document Read(const std::string& text) {
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::CheckResult read = iqe_document::CheckText(text, options);
  EXPECT_EQ(read.findings.Errors(), 0u) << text;
  // Whatever lands in the shown findings fails the test, even when the error count is zero, so the
  // texts used here have to pass the check without remarks.
  for (const iqe_document::Finding& finding : read.findings.shown)
    ADD_FAILURE() << finding.line << ": " << finding.message;
  return read.document;
}

// Two joints; "walk" of four frames, "run" of two.
const std::string kTwoAnimations =
    "# Inter-Quake Export\n"
    "joint \"root\" -1\npq 0 0 0 0 0 0 1\n"
    "joint \"arm\" 0\npq 1 0 0 0 0 0 1\n"
    "animation \"walk\"\nframerate 10\n"
    "frame\npq 0 0 0 0 0 0 1\npq 1 0 0 0 0 0 1\n"
    "frame\npq 0 0 0 0 0 0 1\npq 2 0 0 0 0 0 1\n"
    "frame\npq 0 0 0 0 0 0 1\npq 3 0 0 0 0 0 1\n"
    "frame\npq 0 0 0 0 0 0 1\npq 4 0 0 0 0 0 1\n"
    "animation \"run\"\n"
    "frame\npq 0 0 0 0 0 0 1\npq 5 0 0 0 0 0 1\n"
    "frame\npq 0 0 0 0 0 0 1\npq 6 0 0 0 0 0 1\n";

// Both bounds are counted from zero within an animation, and the end is inclusive: Range(1, 2)
// asks for the second and third frames. An absent bound leaves that side open.
merge::InputOptions Range(std::optional<size_t> start, std::optional<size_t> end) {
  merge::InputOptions options;
  options.start = start;
  options.end = end;
  return options;
}

// One row of the range table. An empty error means the call has to succeed, and the kept ranges
// are compared just in that case.
struct KeptCase {
  const char* what;
  merge::InputOptions options;
  // The first number counts through the whole document, not within the animation: "run" begins
  // after the four frames of "walk", so its full range is {4, 2}.
  std::vector<std::pair<size_t, size_t>> kept;  // first, count of each animation
  std::string error;
};

// With Range(1, 2), "walk" keeps document frames 1 and 2, giving {1, 2}. "run" has two frames, so
// the end is cut to its last one and frame 4 + 1 remains, giving {5, 1}. An end past the last
// frame is therefore accepted, while a start past it is refused for the whole document, even if
// another animation could satisfy it.
TEST(KeptFrames, EachAnimationsRangeOrWhyItKeepsNothing) {
  const std::vector<KeptCase> cases = {
      {"everything", Range(std::nullopt, std::nullopt), {{0, 4}, {4, 2}}, ""},
      {"the middle", Range(1, 2), {{1, 2}, {5, 1}}, ""},
      {"the first frame", Range(std::nullopt, 0), {{0, 1}, {4, 1}}, ""},
      {"an end past the last", Range(1, 99), {{1, 3}, {5, 1}}, ""},
      {"a start past the shorter",
       Range(2, std::nullopt),
       {},
       "--start 2 and --end (none) keep no frame of animation \"run\" (2 frames)"},
      {"an end before the start",
       Range(3, 1),
       {},
       "--start 3 and --end 1 keep no frame of animation \"walk\" (4 frames)"},
  };
  const iqe_document::Document document = Read(kTwoAnimations);
  for (const KeptCase& c : cases) {
    std::vector<merge::FrameRange> kept;
    std::string error;
    // The expected return value is derived from the error text: success goes with an empty
    // message, refusal with the exact one.
    EXPECT_EQ(merge::KeptFrames(document, c.options, kept, error), c.error.empty()) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    // After a refusal the content of the kept ranges is left unchecked, so callers should not rely
    // on it.
    if (!c.error.empty()) continue;
    std::vector<std::pair<size_t, size_t>> ranges;
    // The ranges are copied into pairs because the table holds pairs, which compare and print
    // without further helpers.
    for (const merge::FrameRange& range : kept) ranges.emplace_back(range.first, range.count);
    EXPECT_EQ(ranges, c.kept) << c.what;
  }
}

// An animation with no frames is refused even with default options, although "walk" and "run"
// before it would keep all of theirs. The message writes an absent start as 0 and an absent end as
// "(none)".
TEST(KeptFrames, AnAnimationWithoutFramesKeepsNothing) {
  const iqe_document::Document document = Read(kTwoAnimations + "animation \"still\"\n");
  std::vector<merge::FrameRange> kept;
  std::string error;
  EXPECT_FALSE(merge::KeptFrames(document, {}, kept, error));
  EXPECT_EQ(error, "--start 0 and --end (none) keep no frame of animation \"still\" (0 frames)");
}

// The choices reach both animations, so the two end up sharing the name "jump". The range leaves
// two frames of "walk" and one of "run", and the records are renumbered without gaps: "walk"
// starts at 0, "run" at 2, three frames in total.
TEST(ApplyInputOptions, NamesRatesLoopsAndRenumbersTheKeptFrames) {
  iqe_document::Document document = Read(kTwoAnimations);
  merge::InputOptions options = Range(1, 2);
  options.name = "jump";
  options.fps = 30;
  options.loop = true;
  std::string error;
  ASSERT_TRUE(merge::ApplyInputOptions(document, options, error)) << error;
  // A fatal assertion, because the checks below index both animations.
  ASSERT_EQ(document.animations.size(), 2u);
  for (const iqe_document::Animation& animation : document.animations) {
    EXPECT_EQ(animation.name, "jump");
    EXPECT_EQ(animation.framerate, 30);
    // The text gives "run" no framerate line, so for that animation the flag has to be set by the
    // option itself.
    EXPECT_TRUE(animation.framerateGiven);
    EXPECT_TRUE(animation.loop);
  }
  EXPECT_EQ(document.animations[0].firstFrame, 0u);
  EXPECT_EQ(document.animations[0].frameCount, 2u);
  EXPECT_EQ(document.animations[1].firstFrame, 2u);
  EXPECT_EQ(document.animations[1].frameCount, 1u);
  EXPECT_EQ(document.frameCount, 3u);
}

// Default options must not make up values: "run" has no framerate line and its flag stays false,
// and the frame numbers remain those of the reading.
TEST(ApplyInputOptions, WithoutChoicesLeavesTheRecordsAsRead) {
  iqe_document::Document document = Read(kTwoAnimations);
  std::string error;
  ASSERT_TRUE(merge::ApplyInputOptions(document, {}, error)) << error;
  EXPECT_EQ(document.animations[0].name, "walk");
  EXPECT_EQ(document.animations[0].framerate, 10);
  EXPECT_TRUE(document.animations[0].framerateGiven);
  EXPECT_FALSE(document.animations[1].framerateGiven);
  EXPECT_FALSE(document.animations[0].loop);
  EXPECT_EQ(document.animations[1].firstFrame, 4u);
  EXPECT_EQ(document.frameCount, 6u);
}

// "walk" could keep two frames from frame 2 on, but "run" cannot keep one. Since "walk" comes
// first and still has to be untouched, name included, the ranges of all animations must be settled
// before the first record is changed.
TEST(ApplyInputOptions, ARangeThatKeepsNothingIsRefusedAndChangesNothing) {
  iqe_document::Document document = Read(kTwoAnimations);
  merge::InputOptions options = Range(2, std::nullopt);
  options.name = "jump";
  std::string error;
  EXPECT_FALSE(merge::ApplyInputOptions(document, options, error));
  EXPECT_EQ(error, "--start 2 and --end (none) keep no frame of animation \"run\" (2 frames)");
  EXPECT_EQ(document.animations[0].name, "walk");
  EXPECT_EQ(document.animations[0].frameCount, 4u);
  EXPECT_EQ(document.frameCount, 6u);
}

// A mesh of two vertices and base poses that move by 0.25 and -8.
const std::string kScaled =
    "# Inter-Quake Export\n"
    "joint \"root\" -1\npq 0 0.25 0 0 0 0.7071068 0.7071068\n"
    "joint \"arm\" 0\npq -8 0 0 0 0 0 1\n"
    "mesh \"m\"\nvp 1 -2 0\nvb 0 1\nvp 0.5 3 -0.5\nvb 1 1\nfm 0 1 1\n";

// The largest magnitude, 8, is the absolute value of the arm's translation of -8, and the
// smallest, 0.25, is the root's. The zeros among the coordinates do not count as the smallest. An
// empty document yields a largest of 0.
TEST(Scale, TheMagnitudesAreThePositionsAndTheBaseTranslations) {
  const merge::Magnitudes magnitudes = merge::ScaledMagnitudes(Read(kScaled));
  EXPECT_EQ(magnitudes.largest, 8);
  EXPECT_EQ(magnitudes.smallest, 0.25);
  merge::Magnitudes more;
  // Signs are dropped, so -16 counts as 16. Adding 0 must not lower the smallest value, and adding
  // another set of magnitudes merges both ends: 16 stays the largest and 0.25 becomes the
  // smallest.
  more.Add(-16);
  more.Add(0);
  more.Add(magnitudes);
  EXPECT_EQ(more.largest, 16);
  EXPECT_EQ(more.smallest, 0.25);
  EXPECT_EQ(merge::ScaledMagnitudes(Read("# Inter-Quake Export\n")).largest, 0);
}

// The limits follow from the two ends: the largest value, 2, times the scale may not exceed the
// greatest float, and the smallest, 0.5, times the scale may not drop below the least normal
// float.
TEST(Scale, KeepsFloatsBetweenTheLeastAndTheMostScale) {
  merge::Magnitudes magnitudes;
  magnitudes.Add(2);
  magnitudes.Add(0.5);
  double least = 0;
  double most = 0;
  EXPECT_TRUE(merge::ScaleKeepsFloats(magnitudes, 1, least, most));
  EXPECT_EQ(most, common::kMostFloat / 2);
  EXPECT_EQ(least, common::kLeastNormalFloat / 0.5);
  // The upper limit itself is accepted. The magnitudes have not changed, so the call writes the
  // same two limits again and the next lines can build on them.
  EXPECT_TRUE(merge::ScaleKeepsFloats(magnitudes, most, least, most));
  EXPECT_FALSE(merge::ScaleKeepsFloats(magnitudes, most * 2, least, most));
  // Half the least scale would turn 0.5 into half the least normal float, which a float holds with
  // reduced precision at best. A scale of 0 fails for the same reason, being below the least.
  EXPECT_FALSE(merge::ScaleKeepsFloats(magnitudes, least / 2, least, most));
  EXPECT_FALSE(merge::ScaleKeepsFloats(magnitudes, 0, least, most));
  // Nothing but zeros: any scale keeps them.
  EXPECT_TRUE(merge::ScaleKeepsFloats({}, 1e300, least, most));
  // Without a nonzero magnitude there is nothing to overflow or underflow, so the limits open to
  // infinity and 0, and even 1e300 passes.
  EXPECT_EQ(most, std::numeric_limits<double>::infinity());
  EXPECT_EQ(least, 0);
}

// Doubling takes the y range of the bounds from -2..3 to -4..6, so the bounds have to be scaled
// along with the positions they enclose.
TEST(Scale, MovesPositionsBoundsAndBaseTranslationsOnly) {
  iqe_document::Document document = Read(kScaled);
  // A copy from before the scaling, which changes the document in place; the rotation part is
  // compared against it at the end.
  const iqe_document::Affine rotation = document.basePoses[0];
  merge::ScaleDocument(document, 2);
  ASSERT_EQ(document.positions.size(), 2u);
  EXPECT_EQ(document.positions[0].x, 2);
  EXPECT_EQ(document.positions[0].y, -4);
  EXPECT_EQ(document.positions[1].z, -1);
  EXPECT_EQ(document.baseBounds.min.y, -4);
  EXPECT_EQ(document.baseBounds.max.y, 6);
  EXPECT_EQ(document.baseBounds.max.x, 2);
  // Column 3 of the matrix holds the translation: the root's y goes from 0.25 to 0.5 and the arm's
  // x from -8 to -16.
  EXPECT_EQ(document.basePoses[0].m[1][3], 0.5);
  EXPECT_EQ(document.basePoses[1].m[0][3], -16);
  // The 3 by 3 part has to stay exactly equal; multiplying it as well would enlarge whatever hangs
  // on the joint a second time.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(document.basePoses[0].m[r][c], rotation.m[r][c]);
  }
}

// The parent is an index into the same list, with -1 for a root.
iqe_document::Joint Joint(const std::string& name, int parent) { return {name, parent, 0}; }

// The result has one entry per model joint: the index of the input joint to take, or -1. Both
// model joints named "arm" take input joint 0, and the later "arm" at 3 goes unused. The shared
// count is 2, though three model joints found a match, so a name that occurs twice in the model
// counts once.
TEST(JointsByName, EachModelJointTakesTheFirstOfItsName) {
  const std::vector<iqe_document::Joint> model = {Joint("root", -1), Joint("arm", 0),
                                                  Joint("leg", 0), Joint("arm", 0)};
  const std::vector<iqe_document::Joint> input = {Joint("arm", -1), Joint("tail", 0),
                                                  Joint("root", -1), Joint("arm", 2)};
  // Starts at a value that is wrong for both calls, so the checks fail if the function does not
  // write it.
  size_t shared = 99;
  EXPECT_EQ(merge::JointsByName(model, input, shared), (std::vector<long>{2, 0, -1, 0}));
  EXPECT_EQ(shared, 2u);
  EXPECT_EQ(merge::JointsByName(model, {}, shared), (std::vector<long>{-1, -1, -1, -1}));
  EXPECT_EQ(shared, 0u);
}

// The joints are the names expected back, in the model's order; an empty list goes with an empty
// warning.
struct ReparentedCase {
  const char* what;
  std::vector<iqe_document::Joint> input;
  std::vector<std::string> joints;
  std::string warning;
};

// Parents are compared by name, not by index. In the first case "d" has parent 4, which is a
// second "root", and that still agrees with the model. Model joints without a match are passed
// over. In the last case the parent index 7 lies outside the five joints and counts as another
// parent, and the warning names three joints and sums up the other 5 - 3 = 2.
TEST(ReparentedJoints, NamesTheSharedJointsWithAnotherParent) {
  const std::vector<iqe_document::Joint> model = {Joint("root", -1), Joint("a", 0), Joint("b", 0),
                                                  Joint("c", 0), Joint("d", 0)};
  const std::vector<ReparentedCase> cases = {
      {"the same parents, in another order",
       {Joint("d", 4), Joint("a", 4), Joint("x", 1), Joint("root", -1), Joint("root", 3)},
       {},
       ""},
      {"a parent of another name",
       {Joint("root", -1), Joint("a", 0), Joint("b", 1)},
       {"b"},
       "walk.iqe: 1 joint has another parent in the model (\"b\"): its pose is taken as "
       "relative to its parent there"},
      {"roots where the model's are not, and the other way round",
       {Joint("a", -1), Joint("root", 0), Joint("b", 7), Joint("c", -1), Joint("d", 0)},
       {"root", "a", "b", "c", "d"},
       "walk.iqe: 5 joints have another parent in the model (\"root\", \"a\", \"b\" and 2 "
       "more): their poses are taken as relative to their parents there"},
  };
  for (const ReparentedCase& c : cases) {
    size_t shared = 0;
    const std::vector<long> match = merge::JointsByName(model, c.input, shared);
    EXPECT_EQ(merge::ReparentedJoints(model, c.input, match), c.joints) << c.what;
    EXPECT_EQ(merge::ReparentedWarning(model, c.input, match, "walk.iqe", "the model"), c.warning)
        << c.what;
  }
}

// A chain of three joints and one animation of two frames, so the first record added to it has to
// start at frame 2.
const std::string kModel =
    "# Inter-Quake Export\n"
    "joint \"root\" -1\npq 0 0 0 0 0 0 1\n"
    "joint \"arm\" 0\npq 1 0 0 0 0 0 1\n"
    "joint \"hand\" 1\npq 1 0 0 0 0 0 1\n"
    "animation \"walk\"\n"
    "frame\npq 0 0 0 0 0 0 1\npq 1 0 0 0 0 0 1\npq 1 0 0 0 0 0 1\n"
    "frame\npq 0 0 0 0 0 0 1\npq 2 0 0 0 0 0 1\npq 1 0 0 0 0 0 1\n";

// A document's joints, each at rest.
std::string Skeleton(const std::vector<std::pair<std::string, int>>& joints) {
  std::string text = "# Inter-Quake Export\n";
  for (const auto& [name, parent] : joints)
    text += "joint \"" + name + "\" " + std::to_string(parent) + "\npq 0 0 0 0 0 0 1\n";
  return text;
}

// `count` frames of `joints` poses at rest.
std::string Frames(size_t count, size_t joints) {
  std::string text;
  for (size_t f = 0; f < count; ++f) {
    text += "frame\n";
    // A frame carries one pose per joint, so the number passed here has to agree with the list
    // given to Skeleton.
    for (size_t j = 0; j < joints; ++j) text += "pq 0 0 0 0 0 0 1\n";
  }
  return text;
}

// Gathers the return value and both output arguments of one call, so that a test can check them
// together.
struct Added {
  bool added = false;
  std::vector<std::string> warnings;
  std::string error;
};

// Adds the input to the model in place. The file name serves as the prefix of the messages, while
// the stem is the name given to an animation whose own name is taken.
Added AddRecords(iqe_document::Document& model, const std::string& input,
                 const std::string& stem = "other") {
  Added result;
  result.added = merge::AddAnimationRecords(model, Read(input), "other.iqe", stem, result.warnings,
                                            result.error);
  return result;
}

// The part of an animation the tests compare as a whole list: its name and where its frames lie.
struct Record {
  std::string name;
  size_t firstFrame;
  size_t frameCount;
  bool operator==(const Record& other) const {
    return name == other.name && firstFrame == other.firstFrame && frameCount == other.frameCount;
  }
};

// Lets GoogleTest print a failed comparison readably, as in "other 2+3". It has to stay in the
// namespace of Record to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Record& record) {
  return out << record.name << " " << record.firstFrame << "+" << record.frameCount;
}

std::vector<Record> RecordsOf(const iqe_document::Document& document) {
  std::vector<Record> records;
  for (const iqe_document::Animation& animation : document.animations)
    records.push_back({animation.name, animation.firstFrame, animation.frameCount});
  return records;
}

// The first "walk" collides with the model's and becomes "other"; the second finds "other" taken
// too and becomes "other_2", so names added earlier in the same call count as taken. Frames
// continue after the model's two: 2 + 3 = 5 for "idle", 5 + 1 = 6 for the last, 7 in all. The
// input has no "hand", which draws no warning.
TEST(AddAnimationRecords, AppendsTheRecordsAfterTheModelsFramesRenamingTakenNames) {
  iqe_document::Document model = Read(kModel);
  const Added added = AddRecords(
      model, Skeleton({{"root", -1}, {"arm", 0}, {"tail", 0}, {"fin", 2}}) +
                 "animation \"walk\"\nframerate 24\nloop\n" + Frames(3, 4) +
                 "animation \"idle\"\n" + Frames(1, 4) + "animation \"walk\"\n" + Frames(1, 4));
  ASSERT_TRUE(added.added) << added.error;
  EXPECT_EQ(added.warnings,
            (std::vector<std::string>{
                "other.iqe: 2 joints that the model lacks, ignored",
                "other.iqe: animation \"walk\" is taken; this one is named \"other\"",
                "other.iqe: animation \"walk\" is taken; this one is named \"other_2\""}));
  EXPECT_EQ(
      RecordsOf(model),
      (std::vector<Record>{{"walk", 0, 2}, {"other", 2, 3}, {"idle", 5, 1}, {"other_2", 6, 1}}));
  EXPECT_EQ(model.frameCount, 7u);
  EXPECT_EQ(model.animations[1].framerate, 24);
  EXPECT_TRUE(model.animations[1].loop);
}

// "hand" hangs on "arm" in the model but on "root" here. That draws a warning and the animation is
// still added.
TEST(AddAnimationRecords, WarnsOfSharedJointsWithAnotherParent) {
  iqe_document::Document model = Read(kModel);
  const Added added = AddRecords(
      model, Skeleton({{"root", -1}, {"hand", 0}}) + "animation \"wave\"\n" + Frames(1, 2));
  ASSERT_TRUE(added.added) << added.error;
  EXPECT_EQ(added.warnings,
            std::vector<std::string>{"other.iqe: 1 joint has another parent in the model "
                                     "(\"hand\"): its pose is taken as relative to its parent "
                                     "there"});
  EXPECT_EQ(RecordsOf(model), (std::vector<Record>{{"walk", 0, 2}, {"wave", 2, 1}}));
}

// "Root" does not match "root", so names are compared with regard to case. The second input has no
// joints at all and gets the same message. A refusal leaves the model's records and frame count as
// they were.
TEST(AddAnimationRecords, RefusesAnInputWithoutAJointOfTheModels) {
  const std::vector<std::string> inputs = {
      Skeleton({{"Root", -1}}) + "animation \"a\"\n" + Frames(1, 1),
      Skeleton({}) + "animation \"a\"\n"};
  for (const std::string& input : inputs) {
    iqe_document::Document model = Read(kModel);
    const Added added = AddRecords(model, input);
    EXPECT_FALSE(added.added) << input;
    EXPECT_EQ(added.error,
              "other.iqe: no joint in common with the model's skeleton (joints match by name)");
    EXPECT_TRUE(added.warnings.empty());
    EXPECT_EQ(RecordsOf(model), (std::vector<Record>{{"walk", 0, 2}}));
    EXPECT_EQ(model.frameCount, 2u);
  }
}

}  // namespace
