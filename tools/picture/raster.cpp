/*
 * Draws into an RGB image by converting coordinates to integers first and deciding coverage on
 * those. Triangles are tested against a depth buffer that the canvas keeps beside the image, one
 * entry a pixel. Lines and rectangles neither read nor update that buffer, so a triangle drawn
 * after them can cover them: overlays go last.
 */
#include "tools/picture/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace picture {

Image::Image(int w, int h, Rgb fill) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3) {
  for (size_t i = 0; i < rgb.size(); i += 3)
    rgb[i] = fill.r, rgb[i + 1] = fill.g, rgb[i + 2] = fill.b;
}

// Unlike Set, which ignores pixels outside the picture, this needs x and y inside it.
Rgb Image::At(int x, int y) const {
  const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

void Image::Set(int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
  rgb[i] = colour.r, rgb[i + 1] = colour.g, rgb[i + 2] = colour.b;
}

namespace {

constexpr int kSubpixelBits = 8;
constexpr int64_t kSubpixel = int64_t(1) << kSubpixelBits;
// Far enough outside any picture; keeps the edge products inside 64 bits.
constexpr double kFarthest = 1 << 20;

struct Fixed {
  int64_t x, y;
};

// Rounds to the nearest 1/256 pixel, so 1.5 becomes 384. The negated comparisons also catch NaN,
// which becomes -kFarthest; converting it to an integer would be undefined.
Fixed Snap(const ScreenPoint& p) {
  auto snap = [](double v) {
    if (!(v > -kFarthest)) v = -kFarthest;
    if (!(v < kFarthest)) v = kFarthest;
    return int64_t(std::floor(v * double(kSubpixel) + 0.5));
  };
  return {snap(p.x), snap(p.y)};
}

// Twice the signed area of (a, b, p); positive when p lies clockwise of
// a -> b on screen (y grows downwards).
int64_t Edge(const Fixed& a, const Fixed& b, int64_t px, int64_t py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// With clockwise corners, a top edge runs rightwards along a row and a
// left edge runs upwards; pixels centred exactly on them are covered.
bool IsTopLeft(const Fixed& a, const Fixed& b) { return (a.y == b.y && b.x > a.x) || b.y < a.y; }

}  // namespace

// The canvas keeps a reference, so the image must outlive it and keep its size. Infinite depth
// lets the first finite one win.
Canvas::Canvas(Image& image)
    : image_(image),
      depth_(size_t(image.width) * size_t(image.height), std::numeric_limits<double>::infinity()) {}

int Canvas::Winding(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c) {
  const Fixed fa = Snap(a), fb = Snap(b), fc = Snap(c);
  const int64_t area = Edge(fa, fb, fc.x, fc.y);
  return area > 0 ? 1 : area < 0 ? -1 : 0;
}

bool Canvas::Triangle(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c,
                      Rgb colour) {
  Fixed p[3] = {Snap(a), Snap(b), Snap(c)};
  double depth[3] = {a.depth, b.depth, c.depth};
  int64_t area = Edge(p[0], p[1], p[2].x, p[2].y);
  if (area == 0) return false;
  const bool clockwise = area > 0;
  // The edge tests below expect clockwise corners, so two are swapped, and their depths with them.
  // `clockwise` keeps the original answer for the caller.
  if (!clockwise) {
    std::swap(p[1], p[2]);
    std::swap(depth[1], depth[2]);
    area = -area;
  }
  const int64_t minX = std::min({p[0].x, p[1].x, p[2].x});
  const int64_t maxX = std::max({p[0].x, p[1].x, p[2].x});
  const int64_t minY = std::min({p[0].y, p[1].y, p[2].y});
  const int64_t maxY = std::max({p[0].y, p[1].y, p[2].y});
  // Pixels whose centre (i + 1/2) may fall inside.
  auto firstPixel = [](int64_t v) { return (v - kSubpixel / 2 + kSubpixel - 1) >> kSubpixelBits; };
  auto lastPixel = [](int64_t v) { return (v - kSubpixel / 2) >> kSubpixelBits; };
  // Bounds are clamped to the picture. An edge at 128 (0.5 pixels) still includes pixel 0 as
  // first; at 129 the first is pixel 1.
  const int64_t x0 = std::max<int64_t>(0, firstPixel(minX));
  const int64_t x1 = std::min<int64_t>(image_.width - 1, lastPixel(maxX));
  const int64_t y0 = std::max<int64_t>(0, firstPixel(minY));
  const int64_t y1 = std::min<int64_t>(image_.height - 1, lastPixel(maxY));
  // Weights are integers, so a bias of -1 turns "at least 0" into "above 0" for edges that are
  // neither top nor left. Neighbours run along a shared edge in opposite directions, so just one
  // of them owns its pixels.
  const int64_t bias[3] = {IsTopLeft(p[1], p[2]) ? 0 : -1, IsTopLeft(p[2], p[0]) ? 0 : -1,
                           IsTopLeft(p[0], p[1]) ? 0 : -1};
  for (int64_t y = y0; y <= y1; ++y) {
    const int64_t py = y * kSubpixel + kSubpixel / 2;
    for (int64_t x = x0; x <= x1; ++x) {
      const int64_t px = x * kSubpixel + kSubpixel / 2;
      const int64_t w0 = Edge(p[1], p[2], px, py);
      const int64_t w1 = Edge(p[2], p[0], px, py);
      const int64_t w2 = Edge(p[0], p[1], px, py);
      if (w0 + bias[0] < 0 || w1 + bias[1] < 0 || w2 + bias[2] < 0) continue;
      // Each weight belongs to the corner opposite its edge, and the three add up to `area`, so
      // this interpolates depth linearly.
      const double z =
          (double(w0) * depth[0] + double(w1) * depth[1] + double(w2) * depth[2]) / double(area);
      double& nearest = depth_[size_t(y) * size_t(image_.width) + size_t(x)];
      // At equal depth the earlier triangle stays; a NaN depth is never drawn.
      if (!(z < nearest)) continue;
      nearest = z;
      image_.Set(int(x), int(y), colour);
    }
  }
  return clockwise;
}

// Bresenham's algorithm, both ends included: (0, 0) to (3, 1) sets (0, 0), (1, 0), (2, 1) and (3,
// 1). Pixels outside the picture are stepped through but not set.
void Canvas::Line(double x0, double y0, double x1, double y1, Rgb colour) {
  auto pixel = [](double v) {
    if (!(v > -kFarthest)) v = -kFarthest;
    if (!(v < kFarthest)) v = kFarthest;
    return int64_t(std::floor(v));
  };
  int64_t x = pixel(x0), y = pixel(y0);
  const int64_t xe = pixel(x1), ye = pixel(y1);
  const int64_t dx = std::llabs(xe - x), dy = -std::llabs(ye - y);
  const int64_t sx = x < xe ? 1 : -1, sy = y < ye ? 1 : -1;
  int64_t error = dx + dy;
  for (;;) {
    if (x >= 0 && y >= 0 && x < image_.width && y < image_.height)
      image_.Set(int(x), int(y), colour);
    if (x == xe && y == ye) break;
    const int64_t twice = 2 * error;
    if (twice >= dy) error += dy, x += sx;
    if (twice <= dx) error += dx, y += sy;
  }
}

void Canvas::Rectangle(int x0, int y0, int x1, int y1, Rgb colour) {
  for (int y = std::max(0, y0); y < std::min(image_.height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(image_.width, x1); ++x) image_.Set(x, y, colour);
  }
}

}  // namespace picture
