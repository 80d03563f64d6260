// Frames handed to the writer as the checker reads them give the bytes the
// whole document gives, and a skeleton that changes after the first frame
// is refused rather than written wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/iqm/iqm_fixture.h"
#include "tools/check/document_check.h"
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
  check::CheckOptions options;
  options.keepGeometry = true;
  options.frameSink = &frames;
  const check::CheckResult read = check::CheckText(text, options);
  Streamed result;
  result.framePosesHeld = read.document.framePoses.size();
  result.written = iqm::WriteIqm(read.document, frames, {"iqm-tests", "1"}, result.bytes,
                                 result.warnings, result.error);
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
    check::CheckOptions options;
    options.keepGeometry = true;
    const check::CheckResult whole = check::CheckText(text, options);
    Bytes expected;
    std::vector<std::string> expectedWarnings;
    std::string error;
    ASSERT_TRUE(
        iqm::WriteIqm(whole.document, {"iqm-tests", "1"}, expected, expectedWarnings, error))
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
  check::CheckOptions options;
  options.keepGeometry = true;
  const check::CheckResult read = check::CheckText(iqm_test::FigureIqe(), options);
  iqm::FrameCollector none;
  Bytes bytes;
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_FALSE(iqm::WriteIqm(read.document, none, {"iqm-tests", "1"}, bytes, warnings, error));
  EXPECT_EQ(error, "cannot write IQM: 0 frames handed over for the document's 4");
}

}  // namespace
