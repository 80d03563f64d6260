// A small software rasteriser: flat-coloured triangles with a depth buffer,
// lines and rectangles, into an RGB picture.  Corners are snapped to 1/256
// of a pixel and covered by integer edge tests, so the pixels do not depend
// on the compiler or the C library.
#pragma once

#include <cstdint>
#include <vector>

namespace picture {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel

  Image() = default;
  Image(int w, int h, Rgb fill);
  Rgb At(int x, int y) const;
  void Set(int x, int y, Rgb colour);
};

// Screen space: x to the right and y down, in pixels, with pixel (i, j)
// covering [i, i+1) x [j, j+1); smaller depth is nearer.
struct ScreenPoint {
  double x = 0, y = 0, depth = 0;
};

class Canvas {
 public:
  explicit Canvas(Image& image);

  // Fills the pixels whose centres the triangle covers (shared edges by the
  // top-left rule: each pixel once) where it is nearer than what is there.
  // Answers whether it is clockwise on screen, as front faces are; a
  // triangle of no area is not drawn.
  bool Triangle(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, Rgb colour);

  // The same coverage as Triangle, without drawing: +1 clockwise, -1
  // anticlockwise, 0 no area.
  static int Winding(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c);

  void Line(double x0, double y0, double x1, double y1, Rgb colour);  // over everything
  void Rectangle(int x0, int y0, int x1, int y1, Rgb colour);         // [x0, x1) x [y0, y1)

 private:
  Image& image_;
  std::vector<double> depth_;
};

}  // namespace picture
