// The rasteriser covers exactly the pixels a shape covers, keeps the
// nearer of two shapes, and the sheet shades faces by the format's winding.
#include "tools/picture/raster.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/iqe_document/document_check.h"
#include "tools/picture/contact_sheet.h"

namespace {

using picture::Canvas;
using picture::Image;
using picture::Rgb;
using picture::ScreenPoint;

constexpr Rgb kPaper{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// Two triangles over the rectangle [x0, x1) x [y0, y1), clockwise on
// screen unless `anticlockwise`.
void Quad(Canvas& canvas, double x0, double y0, double x1, double y1, double depth, Rgb colour,
          bool anticlockwise = false) {
  const ScreenPoint a{x0, y0, depth}, b{x1, y0, depth}, c{x1, y1, depth}, d{x0, y1, depth};
  if (anticlockwise) {
    canvas.Triangle(a, c, b, colour);
    canvas.Triangle(a, d, c, colour);
  } else {
    canvas.Triangle(a, b, c, colour);
    canvas.Triangle(a, c, d, colour);
  }
}

// The picture as rows of '#' (that colour) and '.' (anything else).
std::string Coverage(const Image& image, Rgb colour) {
  std::string rows;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) rows += image.At(x, y) == colour ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

struct QuadCase {
  const char* name;
  double x0, y0, x1, y1;
  bool anticlockwise;
  const char* coverage;
};

class QuadCoverage : public testing::TestWithParam<QuadCase> {};

TEST_P(QuadCoverage, IsExactlyThePixelsWhoseCentresItCovers) {
  const QuadCase& c = GetParam();
  Image image(8, 6, kPaper);
  Canvas canvas(image);
  Quad(canvas, c.x0, c.y0, c.x1, c.y1, 1, kRed, c.anticlockwise);
  EXPECT_EQ(Coverage(image, kRed), c.coverage);
}

const QuadCase kQuads[] = {
    {"OnPixelEdges", 2, 1, 7, 5, false,
     "........\n"
     "..#####.\n"
     "..#####.\n"
     "..#####.\n"
     "..#####.\n"
     "........\n"},
    // Centres on the left and top edges are in, on the right and bottom out.
    {"ThroughPixelCentres", 2.5, 1.5, 6.5, 4.5, false,
     "........\n"
     "..####..\n"
     "..####..\n"
     "..####..\n"
     "........\n"
     "........\n"},
    {"Anticlockwise", 2, 1, 7, 5, true,
     "........\n"
     "..#####.\n"
     "..#####.\n"
     "..#####.\n"
     "..#####.\n"
     "........\n"},
    {"PartlyOutside", -3, 4, 3, 9, false,
     "........\n"
     "........\n"
     "........\n"
     "........\n"
     "###.....\n"
     "###.....\n"},
    {"NarrowerThanAPixelBetweenCentres", 3.6, 0, 4.4, 6, false,
     "........\n"
     "........\n"
     "........\n"
     "........\n"
     "........\n"
     "........\n"},
};

INSTANTIATE_TEST_SUITE_P(Raster, QuadCoverage, testing::ValuesIn(kQuads),
                         [](const testing::TestParamInfo<QuadCase>& info) {
                           return info.param.name;
                         });

TEST(Raster, SaysWhichWayATriangleIsWound) {
  Image image(4, 4, kPaper);
  Canvas canvas(image);
  EXPECT_TRUE(canvas.Triangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, kRed));
  EXPECT_FALSE(canvas.Triangle({0, 0, 0}, {0, 4, 0}, {4, 0, 0}, kRed));
  EXPECT_EQ(Canvas::Winding({0, 0, 0}, {4, 0, 0}, {0, 4, 0}), 1);
  EXPECT_EQ(Canvas::Winding({0, 0, 0}, {0, 4, 0}, {4, 0, 0}), -1);
  EXPECT_EQ(Canvas::Winding({0, 0, 0}, {2, 2, 0}, {4, 4, 0}), 0);
}

TEST(Raster, DepthTestKeepsTheNearerQuadInEitherOrder) {
  for (const bool nearFirst : {true, false}) {
    Image image(8, 6, kPaper);
    Canvas canvas(image);
    if (nearFirst) Quad(canvas, 3, 2, 7, 6, 1, kBlue);
    Quad(canvas, 0, 0, 5, 4, 5, kRed);
    if (!nearFirst) Quad(canvas, 3, 2, 7, 6, 1, kBlue);
    EXPECT_EQ(Coverage(image, kRed),
              "#####...\n"
              "#####...\n"
              "###.....\n"
              "###.....\n"
              "........\n"
              "........\n")
        << (nearFirst ? "near quad drawn first" : "near quad drawn last");
    EXPECT_EQ(Coverage(image, kBlue),
              "........\n"
              "........\n"
              "...####.\n"
              "...####.\n"
              "...####.\n"
              "...####.\n");
  }
}

// A square in the XY plane seen from the front, its two triangles wound as
// given, drawn alone at 32 pixels.
Rgb CentreOfSquare(const char* first, const char* second) {
  const std::string document = std::string("# Inter-Quake Export\n") +
                               "mesh \"square\"\n"
                               "vp 0 0 0\nvp 1 0 0\nvp 1 1 0\nvp 0 1 0\n" +
                               first + "\n" + second + "\n";
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::CheckResult result = iqe_document::CheckText(document, options);
  picture::SheetOptions sheet;
  sheet.size = 32;
  const Image image = picture::DrawContactSheet(result.document, sheet);
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.height, 32);
  return image.At(16, 20);
}

TEST(Sheet, ShadesClockwiseFacesInTheMeshColourAndTintsBackFaces) {
  // Lit head-on-ish: 0.3 + 0.7 * 0.768 of the first mesh colour (214, 180, 140).
  EXPECT_EQ(CentreOfSquare("fm 0 3 2", "fm 0 2 1"), (Rgb{179, 151, 117}));
  // The same mixed half and half with the back-face red (200, 40, 40).
  EXPECT_EQ(CentreOfSquare("fm 0 1 2", "fm 0 2 3"), (Rgb{173, 92, 75}));
}

}  // namespace
