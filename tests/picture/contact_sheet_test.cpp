// The contact sheet of a small figure is the same PNG, byte for byte, on
// every build.  To renew a golden picture after a deliberate change, draw it
// with the tool (the command is beside each case) and look at it first.
#include "tools/picture/contact_sheet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/png_decode.h"
#include "tests/support/tool_run.h"
#include "tools/iqe_document/document_check.h"
#include "tools/picture/png_file.h"

namespace {

using picture::View;

const std::string kFixtures = KESTROVE_FIXTURES;

struct GoldenCase {
  const char* name;
  const char* golden;  // iqe-check tests/fixtures/figure.iqe --png tests/fixtures/GOLDEN OPTIONS
  View view;
  int frames;
  int size;
};

class Golden : public testing::TestWithParam<GoldenCase> {};

picture::Image DrawFigure(const GoldenCase& c) {
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::FileCheck check = iqe_document::CheckFile(kFixtures + "/figure.iqe", options);
  EXPECT_TRUE(check.readable) << check.readError;
  EXPECT_EQ(check.result.findings.Errors() + check.result.findings.Warnings(), 0u);
  picture::SheetOptions sheet;
  sheet.view = c.view;
  sheet.frames = c.frames;
  sheet.size = c.size;
  return picture::DrawContactSheet(check.result.document, sheet);
}

TEST_P(Golden, PictureIsTheCommittedPng) {
  const GoldenCase& c = GetParam();
  const picture::Image image = DrawFigure(c);
  const std::vector<uint8_t> png = picture::EncodePng(image);
  const std::string golden = test_support::ReadFile(kFixtures + "/" + c.golden);
  ASSERT_FALSE(golden.empty()) << c.golden;

  const check_test::DecodedPng decoded = check_test::DecodePng(golden);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, image.width);
  EXPECT_EQ(decoded.height, image.height);
  EXPECT_TRUE(decoded.rgb == image.rgb) << "the pixels differ from " << c.golden;
  EXPECT_TRUE(std::string(png.begin(), png.end()) == golden)
      << "the bytes differ from " << c.golden;
}

const GoldenCase kGoldens[] = {
    {"FrontFourFrames", "figure_front.png", View::kFront, 4, 256},
    {"SideTwoFramesSmall", "figure_side_2_96.png", View::kSide, 2, 96},
    {"TopBaseOnly", "figure_top_0_64.png", View::kTop, 0, 64},
};

INSTANTIATE_TEST_SUITE_P(Figure, Golden, testing::ValuesIn(kGoldens),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           return info.param.name;
                         });

TEST(Golden, FrontPictureShowsTheBasePoseAndFourFramesInTheirColours) {
  const check_test::DecodedPng png =
      check_test::DecodePng(test_support::ReadFile(kFixtures + "/figure_front.png"));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 5 * 256);
  EXPECT_EQ(png.height, 256);
  auto at = [&](int x, int y) {
    const size_t i = (size_t(y) * size_t(png.width) + size_t(x)) * 3;
    return picture::Rgb{png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]};
  };
  EXPECT_EQ(at(0, 255), picture::kBackground);
  // Each picture has the torso, front-facing, in the first mesh colour
  // (lit by 0.8376) at the same place.
  for (int picture = 0; picture < 5; ++picture) {
    EXPECT_EQ(at(picture * 256 + 60, 200), (picture::Rgb{179, 151, 117})) << picture;
  }
}

iqe_document::Document Figure() {
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::FileCheck check = iqe_document::CheckFile(kFixtures + "/figure.iqe", options);
  EXPECT_TRUE(check.readable) << check.readError;
  return check.result.document;
}

picture::Image Draw(const iqe_document::Document& document, View view, bool zUp, int size = 96) {
  picture::SheetOptions sheet;
  sheet.view = view;
  sheet.zUp = zUp;
  sheet.size = size;
  return picture::DrawContactSheet(document, sheet);
}

// A flag on a pole: a square in the YZ plane, which the front view (along
// -Z) shows edge-on.
const char kFlag[] =
    "# Inter-Quake Export\n"
    "joint \"pole\" -1\n"
    "\tpq 0 0 0  0 0 0 1\n"
    "mesh \"flag\"\n"
    "vp 0 1 0\n\tvb 0 1\n"
    "vp 0 1 1\n\tvb 0 1\n"
    "vp 0 2 1\n\tvb 0 1\n"
    "vp 0 2 0\n\tvb 0 1\n"
    "fm 0 1 2\n"
    "fm 0 2 3\n";

iqe_document::Document Read(const std::string& text) {
  const std::string path = ::testing::TempDir() + "kestrove_sheet_flag.iqe";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::FileCheck check = iqe_document::CheckFile(path, options);
  std::remove(path.c_str());
  EXPECT_TRUE(check.readable) << check.readError;
  return check.result.document;
}

// The figure's torso is wide and tall in its XY plane and shallow along Z;
// read as Z-up, that plane is the ground, and the view down the up axis
// shows it whole: the same picture as the Y-up front view.  The flag shows
// its face from the side whether or not it has frames.
TEST(Sheet, AutoViewIsTheOneInWhichTheModelCoversTheMostArea) {
  const iqe_document::Document figure = Figure();
  const iqe_document::Document flag = Read(kFlag);
  struct Case {
    const iqe_document::Document* document;
    const char* name;
    bool zUp;
    int frames;
    View chosen;
  };
  for (const Case& c : {
           Case{&figure, "figure", false, 4, View::kFront},
           Case{&figure, "figure", true, 4, View::kTop},
           Case{&figure, "figure", true, 0, View::kTop},
           Case{&flag, "flag", false, 4, View::kSide},
           Case{&flag, "flag", true, 4, View::kSide},
       }) {
    picture::SheetOptions sheet;
    EXPECT_EQ(sheet.view, View::kAuto);
    sheet.zUp = c.zUp;
    sheet.frames = c.frames;
    EXPECT_EQ(picture::ChosenView(*c.document, sheet), c.chosen) << c.name << " " << c.zUp;
    sheet.view = View::kFront;
    EXPECT_EQ(picture::ChosenView(*c.document, sheet), View::kFront) << c.name;
  }
  EXPECT_TRUE(Draw(figure, View::kAuto, false).rgb == Draw(figure, View::kFront, false).rgb);
  EXPECT_TRUE(Draw(figure, View::kAuto, true).rgb == Draw(figure, View::kFront, false).rgb);
  EXPECT_FALSE(Draw(figure, View::kFront, true).rgb == Draw(figure, View::kFront, false).rgb);
  EXPECT_TRUE(Draw(flag, View::kAuto, false).rgb == Draw(flag, View::kSide, false).rgb);
}

TEST(Sheet, LabelsShrinkOrAreLeftOutWhereThePictureIsTooSmall) {
  struct Case {
    std::vector<std::string> labels;
    int size;
    int scale;
  };
  const Case cases[] = {
      {{"base", "frame 0"}, 512, 4},
      {{"base", "frame 0"}, 256, 2},
      {{"base", "frame 0"}, 128, 1},
      {{"base", "frame 0"}, 48, 1},
      {{"base", "frame 0"}, 47, 0},
      {{"base", "frame 0"}, 32, 0},
      {{"base", "frame 1000"}, 64, 0},
      {{"base", "frame 1000"}, 96, 1},
      {{"base", "frame 10000"}, 128, 1},
      {{"base", "frame 99999999"}, 256, 2},
      {{"base", "frame 1234567890123456789"}, 256, 1},  // too wide at 2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(picture::LabelScale(c.labels, c.size), c.scale) << c.labels.back() << " " << c.size;
  }
  // Without labels nothing is drawn in their colour, and the figure takes
  // the band they would have taken.
  const picture::Image small = Draw(Figure(), View::kFront, false, 32);
  for (size_t i = 0; i < small.rgb.size(); i += 3) {
    ASSERT_FALSE(small.rgb[i] == 235 && small.rgb[i + 1] == 235 && small.rgb[i + 2] == 235) << i;
  }
}

TEST(Sheet, ChoosesFramesEvenlyFromTheFirstToTheLast) {
  iqe_document::Document document;
  document.animations.resize(1);
  document.animations[0].frameCount = 30;
  EXPECT_EQ(picture::SheetFrames(document, 4), (std::vector<size_t>{0, 10, 19, 29}));
  EXPECT_EQ(picture::SheetFrames(document, 1), (std::vector<size_t>{0}));
  EXPECT_EQ(picture::SheetFrames(document, 0), (std::vector<size_t>{}));
  document.animations[0].frameCount = 3;
  EXPECT_EQ(picture::SheetFrames(document, 4), (std::vector<size_t>{0, 1, 2}));
  document.animations.clear();
  EXPECT_EQ(picture::SheetFrames(document, 4), (std::vector<size_t>{}));
}

}  // namespace
