// Frames routed as the reader completes them give the IQM file that a
// document holding just the kept, scaled and rematched frames gives: the
// file is the observable, byte for byte.
#include "tools/merge/frame_router.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/iqe_document/document_check.h"
#include "tools/iqm/frame_collector.h"
#include "tools/iqm/writer.h"
#include "tools/merge/animations.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Both files of a comparison are written with the same options, so a difference in the bytes has
// to come from the document or its frames.
const iqm::WriteOptions kOptions = {"merge-tests", "1"};

// The sink receives frames while the text is being read, so it has to be set up before this call.
// A null sink serves where the animation records alone are wanted.
iqe_document::Document Read(const std::string& text, iqe_document::FrameSink* frames) {
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  options.frameSink = frames;
  iqe_document::CheckResult read = iqe_document::CheckText(text, options);
  EXPECT_EQ(read.findings.Errors(), 0u) << text;
  // The document is a member of a local object, which a plain return would copy; the explicit move
  // avoids that.
  return std::move(read.document);
}

// The writer is handed a copy, so the caller's document stays usable. Warnings fail the test as
// well as errors, since equal bytes alone would not show them.
Bytes Write(const iqe_document::Document& document, iqm::FrameCollector& frames) {
  Bytes bytes;
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_TRUE(
      iqm::WriteIqm(iqe_document::Document(document), frames, kOptions, bytes, warnings, error))
      << error;
  EXPECT_TRUE(warnings.empty());
  return bytes;
}

// The IQM file of `text` as it stands.
Bytes WrittenAsItStands(const std::string& text) {
  iqm::FrameCollector frames;
  return Write(Read(text, &frames), frames);
}

// The root's 0.5 and the hand's 0.25 return in the frames below, and 0.25 is the smallest nonzero
// translation that the magnitude test expects.
const std::string kHeaderAndMesh =
    "# Inter-Quake Export\n"
    "joint \"root\" -1\npq 0 0.5 0 0 0 0 1\n"
    "joint \"arm\" 0\npq 1 0 0 0 0 0.7071068 0.7071068\n"
    "joint \"hand\" 1\npq 0.25 0 0 0 0 0 1\n"
    "mesh \"m\"\nvp 0 0 0\nvb 0 1\nvp 1 0 0\nvb 1 1\nvp 0 1 0\nvb 2 1\nfm 0 1 2\n";

// The root and hand stay at their base poses. The argument is the arm's whole pose line and has to
// end in a newline.
std::string Frame(const std::string& arm) {
  return "frame\npq 0 0.5 0 0 0 0 1\n" + arm + "pq 0.25 0 0 0 0 0 1\n";
}

// Four frames that tell apart by the arm's translation.
const std::string kFourFrames = kHeaderAndMesh + "animation \"walk\"\nframerate 10\n" +
                                Frame("pq 1 0 0 0 0 0 1\n") + Frame("pq 2 0 0 0 0 0 1\n") +
                                Frame("pq 3 0 0 0 0 0 1\n") + Frame("pq 4 0 0 0 0 0 1\n");

// Needs two readings: the first, without a sink, tells how long the animations are so that the
// ranges can be worked out; the second sends its frames through the router. Frames 1 to 2 of each
// animation leave the arm at 2 and 3 for "walk" and at 6 and 7 for "run".
TEST(FrameRouter, PassesOnlyTheKeptFramesOfEachAnimation) {
  const std::string twoAnimations = kFourFrames + "animation \"run\"\n" +
                                    Frame("pq 5 0 0 0 0 0 1\n") + Frame("pq 6 0 0 0 0 0 1\n") +
                                    Frame("pq 7 0 0 0 0 0 1\n");
  merge::InputOptions options;
  options.start = 1;
  options.end = 2;
  std::vector<merge::FrameRange> kept;
  std::string error;
  ASSERT_TRUE(merge::KeptFrames(Read(twoAnimations, nullptr), options, kept, error)) << error;
  iqm::FrameCollector frames;
  merge::FrameRouter router(frames, 1);
  // Has to come before the second reading, as the frames are sorted out while they arrive. The
  // ranges count through the whole document: {1, 2} and {5, 2}.
  router.Keep(kept);
  iqe_document::Document document = Read(twoAnimations, &router);
  // The router thins out the frames but not the document's records, which still describe seven
  // frames. Applying the same options brings them down to the four in the collector.
  ASSERT_TRUE(merge::ApplyInputOptions(document, options, error)) << error;
  EXPECT_EQ(Write(document, frames),
            WrittenAsItStands(kHeaderAndMesh + "animation \"walk\"\nframerate 10\n" +
                              Frame("pq 2 0 0 0 0 0 1\n") + Frame("pq 3 0 0 0 0 0 1\n") +
                              "animation \"run\"\n" + Frame("pq 6 0 0 0 0 0 1\n") +
                              Frame("pq 7 0 0 0 0 0 1\n")));
}

// The scaling is done in two halves: the router doubles the translations of the frames, and
// ScaleDocument those of the base poses and the mesh. Leaving out either would give a file at
// mixed sizes. Rotations are the same in the expected text.
TEST(FrameRouter, ScalesTheTranslationsAndTellsTheirMagnitudes) {
  iqm::FrameCollector frames;
  merge::FrameRouter router(frames, 2);
  iqe_document::Document document = Read(kFourFrames, &router);
  merge::ScaleDocument(document, 2);
  EXPECT_EQ(Write(document, frames),
            WrittenAsItStands(
                "# Inter-Quake Export\n"
                "joint \"root\" -1\npq 0 1 0 0 0 0 1\n"
                "joint \"arm\" 0\npq 2 0 0 0 0 0.7071068 0.7071068\n"
                "joint \"hand\" 1\npq 0.5 0 0 0 0 0 1\n"
                "mesh \"m\"\nvp 0 0 0\nvb 0 1\nvp 2 0 0\nvb 1 1\nvp 0 2 0\nvb 2 1\nfm 0 1 2\n"
                "animation \"walk\"\nframerate 10\n"
                "frame\npq 0 1 0 0 0 0 1\npq 2 0 0 0 0 0 1\npq 0.5 0 0 0 0 0 1\n"
                "frame\npq 0 1 0 0 0 0 1\npq 4 0 0 0 0 0 1\npq 0.5 0 0 0 0 0 1\n"
                "frame\npq 0 1 0 0 0 0 1\npq 6 0 0 0 0 0 1\npq 0.5 0 0 0 0 0 1\n"
                "frame\npq 0 1 0 0 0 0 1\npq 8 0 0 0 0 0 1\npq 0.5 0 0 0 0 0 1\n"));
  // The frames' translations before the scale.
  EXPECT_EQ(router.translations().largest, 4);
  // The hand's translation, with the zero coordinates passed over; the largest, 4, is the arm's in
  // the last frame.
  EXPECT_EQ(router.translations().smallest, 0.25);
}

// With a scale of 1 the magnitudes stay at zero although the frames hold translations up to 4, so
// a zero here does not mean that the frames are at rest.
TEST(FrameRouter, WithoutAScaleTellsNoMagnitudes) {
  iqm::FrameCollector frames;
  merge::FrameRouter router(frames, 1);
  Read(kFourFrames, &router);
  EXPECT_EQ(router.translations().largest, 0);
  EXPECT_EQ(router.translations().smallest, 0);
}

// Another skeleton's animation as the model holds it: each model joint takes
// the pose of the input's joint of its name (the input's joints in another
// order, one the model lacks), or keeps its base pose where the input has
// no joint of its name.
TEST(FrameRouter, MatchesAnotherInputsFramesToTheModelsJointsByName) {
  // The order is tail, arm, root, and the arm's parent index points forward to the root, so
  // matching by position would mix up the poses. "hand" is absent and "tail" is unknown to the
  // model.
  const std::string input =
      "# Inter-Quake Export\n"
      "joint \"tail\" -1\npq 9 9 9 0 0 0 1\n"
      "joint \"arm\" 2\npq 1 0 0 0 0 0 1\n"
      "joint \"root\" -1\npq 0 0 0 0 0 0 1\n"
      "animation \"wave\"\n"
      "frame\npq 9 9 9 0 0 0 1\npq 1.5 0 0 0 0 0.7071068 0.7071068\npq 0 0.75 0 0 0 0 1\n"
      "frame\npq 9 9 9 0 0 0 1\npq 2.5 0 0 0 0 0 1\npq 0 -0.75 0 0 0 0 1\n";
  // At scale 2 the base pose filled in for the hand has to be scaled like the poses that were
  // read, exactly once: 0.25 becomes 0.5.
  for (const double scale : {1.0, 2.0}) {
    iqm::FrameCollector frames;
    merge::FrameRouter first(frames, scale);
    iqe_document::Document model = Read(kFourFrames, &first);
    // A second router on the same collector, so the order of the readings sets the order of the
    // frames: the model's four, then the two of "wave".
    merge::FrameRouter router(frames, scale);
    // Done before the input is read, and while the model is still unscaled; the hand's base pose
    // is 0.25 at this point.
    router.MatchTo(model);
    const iqe_document::Document other = Read(input, &router);
    std::vector<std::string> warnings;
    std::string error;
    // The poses are already in the collector; this adds the record that points at them, starting
    // at frame 4 after the model's own.
    ASSERT_TRUE(merge::AddAnimationRecords(model, other, "wave.iqe", "wave", warnings, error))
        << error;
    if (scale != 1) merge::ScaleDocument(model, scale);

    // The same animation written out by hand in the model's joint order, with the hand at its base
    // pose of 0.25. It passes through a router with the same scale but without matching, so the
    // two files differ only if the matching goes wrong.
    iqm::FrameCollector expectedFrames;
    merge::FrameRouter scaled(expectedFrames, scale);
    iqe_document::Document expected =
        Read(kFourFrames + "animation \"wave\"\n" +
                 "frame\npq 0 0.75 0 0 0 0 1\npq 1.5 0 0 0 0 0.7071068 0.7071068\n"
                 "pq 0.25 0 0 0 0 0 1\n"
                 "frame\npq 0 -0.75 0 0 0 0 1\npq 2.5 0 0 0 0 0 1\npq 0.25 0 0 0 0 0 1\n",
             &scaled);
    if (scale != 1) merge::ScaleDocument(expected, scale);
    EXPECT_EQ(Write(model, frames), Write(expected, expectedFrames)) << "scale " << scale;
  }
}

}  // namespace
