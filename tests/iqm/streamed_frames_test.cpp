// Frames handed to the writer as the checker reads them give the bytes the
// whole document gives, and a skeleton that changes after the first frame
// is refused rather than written wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "tests/iqm/iqm_fixture.h"
#include "tests/support/held_frames_iqm.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqm/cores.h"
#include "tools/iqm/frame_collector.h"
#include "tools/iqm/writer.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Streamed {
  bool written = false;
  Bytes bytes;
  std::vector<std::string> warnings;
  std::string error;
  size_t framePosesHeld = 0;
};

Streamed WriteStreamed(const std::string& text) {
  iqm::FrameCollector frames;
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  options.frameSink = &frames;
  const iqe_document::CheckResult read = iqe_document::CheckText(text, options);
  Streamed result;
  result.framePosesHeld = read.document.framePoses.size();
  result.written = iqm::WriteIqm(iqe_document::Document(read.document), frames, {"iqm-tests", "1"},
                                 result.bytes, result.warnings, result.error);
  return result;
}

// The figure, and the figure with its last frame short of a pose (the
// reader then gives the hand its base pose), and with a shear in a frame.
std::vector<std::string> Documents() {
  const std::string figure = iqm_test::FigureIqe();
  std::string shortFrame = figure.substr(0, figure.rfind("pq "));
  std::string sheared = figure;
  const std::string hand = "pq 1 0 0  0 0 0.7071068 0.7071068\n";
  sheared.replace(sheared.find(hand), hand.size(), "pm 1 0 0  1 0.5 0  0 1 0  0 0 1\n");
  return {figure, shortFrame, sheared};
}

TEST(StreamedFrames, GiveTheBytesAndWarningsOfTheWholeDocument) {
  for (const std::string& text : Documents()) {
    iqe_document::CheckOptions options;
    options.keepGeometry = true;
    const iqe_document::CheckResult whole = iqe_document::CheckText(text, options);
    Bytes expected;
    std::vector<std::string> expectedWarnings;
    std::string error;
    ASSERT_TRUE(test_support::WriteIqmOfHeldFrames(whole.document, {"iqm-tests", "1"}, expected,
                                                   expectedWarnings, error))
        << error;
    const Streamed streamed = WriteStreamed(text);
    ASSERT_TRUE(streamed.written) << streamed.error;
    EXPECT_EQ(streamed.framePosesHeld, 0u);
    EXPECT_EQ(streamed.bytes, expected);
    EXPECT_EQ(streamed.warnings, expectedWarnings);
  }
  // The shear is there to be warned of, in both.
  EXPECT_EQ(WriteStreamed(Documents()[2]).warnings.size(), 1u);
}

TEST(StreamedFrames, AJointAfterTheFramesIsRefused) {
  const Streamed streamed = WriteStreamed(iqm_test::FigureIqe() + "joint \"late\" 0\n");
  EXPECT_FALSE(streamed.written);
  EXPECT_EQ(streamed.error,
            "cannot write IQM: joints or base poses come after the first frame; IQM needs the "
            "skeleton before the animations");
}

TEST(StreamedFrames, FramesNotHandedOverAreRefused) {
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::CheckResult read = iqe_document::CheckText(iqm_test::FigureIqe(), options);
  iqm::FrameCollector none;
  Bytes bytes;
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_FALSE(iqm::WriteIqm(iqe_document::Document(read.document), none, {"iqm-tests", "1"}, bytes,
                             warnings, error));
  EXPECT_EQ(error, "cannot write IQM: 0 frames handed over for the document's 4");
}

#if defined(__linux__)
// The figure with an animation long enough for the frames to be taken apart
// on a thread of their own: 600 frames of the hand turning and the root
// rising.
std::string LongFigure() {
  std::string text = iqm_test::FigureIqe();
  text += "animation \"long\"\nframerate 30\n";
  for (int f = 0; f < 600; ++f) {
    const double angle = 0.01 * f;
    text += "frame\npq 0 " + std::to_string(0.001 * f) + " 0  0 0 0 1\npq 0 1 0  0 0 0 1\n";
    text += "pq 1 0 0  0 0 " + std::to_string(std::sin(angle / 2)) + " " +
            std::to_string(std::cos(angle / 2)) + "\n";
  }
  return text;
}

// The same bytes on one processor, where the frames are taken as they come,
// as on all of them, where a thread takes them; iqm::AvailableCores follows
// the process's affinity mask.
TEST(StreamedFrames, ALongAnimationGivesTheSameBytesOnOneProcessorAndOnAll) {
  const std::string text = LongFigure();
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::CheckResult whole = iqe_document::CheckText(text, options);
  Bytes expected;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(test_support::WriteIqmOfHeldFrames(whole.document, {"iqm-tests", "1"}, expected,
                                                 warnings, error))
      << error;

  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const Streamed onAll = WriteStreamed(text);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const size_t coresOnOne = iqm::AvailableCores();
  const Streamed onOne = WriteStreamed(text);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);

  EXPECT_EQ(coresOnOne, 1u);
  EXPECT_EQ(iqm::AvailableCores(), size_t(CPU_COUNT(&all)));
  ASSERT_TRUE(onAll.written) << onAll.error;
  ASSERT_TRUE(onOne.written) << onOne.error;
  EXPECT_EQ(onAll.bytes, expected);
  EXPECT_EQ(onOne.bytes, expected);
}
#endif

}  // namespace
