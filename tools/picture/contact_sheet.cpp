#include "tools/picture/contact_sheet.h"

#include <stb_easy_font.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/iqe_document/skinning.h"

namespace picture {
namespace {

using iqe_document::Bounds;
using iqe_document::Document;
using iqe_document::FramePoses;
using iqe_document::Skin;
using iqe_document::SkinnedPose;
using iqe_document::Vec3;

constexpr Rgb kPalette[] = {{214, 180, 140}, {120, 170, 220}, {150, 200, 120}, {220, 150, 200},
                            {230, 200, 90},  {130, 210, 200}, {200, 140, 110}, {170, 150, 230}};
constexpr Rgb kBone{255, 235, 90};
constexpr Rgb kJoint{255, 255, 255};
constexpr Rgb kLabel{235, 235, 235};
constexpr Rgb kDivider{24, 26, 30};

// A Z-up point in the Y-up axes the views are defined in: +Z up, -Y towards
// the viewer in front.
Vec3 YUp(const Vec3& p, bool zUp) { return zUp ? Vec3{p.x, p.z, -p.y} : p; }

Vec3 ToView(const Vec3& p, View view) {
  switch (view) {
    case View::kSide:
      return {-p.z, p.y, p.x};
    case View::kTop:
      return {p.x, -p.z, p.y};
    case View::kFront:
    case View::kAuto:
      break;
  }
  return p;
}

bool IsFinite(const Vec3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

struct Picture {
  std::string label;
  SkinnedPose pose;  // in view space
};

// One scale and centre for every picture, so they compare.
struct Framing {
  double scale = 1;
  double centreX = 0, centreY = 0;
  double originX = 0, originY = 0;  // screen point of the centre within a picture
};

Framing FrameAll(const std::vector<Picture>& pictures, int size, int labelBand) {
  Bounds bounds;
  for (const Picture& picture : pictures) {
    for (const Vec3& p : picture.pose.positions) {
      if (IsFinite(p)) bounds.Add(p);
    }
    for (const Vec3& p : picture.pose.joints) {
      if (IsFinite(p)) bounds.Add(p);
    }
  }
  Framing framing;
  const double margin = size / 16.0;
  const double width = size - 2 * margin;
  const double height = size - 2 * margin - labelBand;
  framing.originX = size / 2.0;
  framing.originY = labelBand + margin + height / 2;
  if (bounds.empty) return framing;
  const double extentX = bounds.max.x - bounds.min.x;
  const double extentY = bounds.max.y - bounds.min.y;
  framing.centreX = (bounds.min.x + bounds.max.x) / 2;
  framing.centreY = (bounds.min.y + bounds.max.y) / 2;
  const double scaleX = extentX > 0 ? width / extentX : 0;
  const double scaleY = extentY > 0 ? height / extentY : 0;
  if (scaleX > 0 && scaleY > 0) {
    framing.scale = std::min(scaleX, scaleY);
  } else if (scaleX > 0 || scaleY > 0) {
    framing.scale = std::max(scaleX, scaleY);
  }
  return framing;
}

ScreenPoint ToScreen(const Vec3& p, const Framing& framing, int left) {
  return {left + framing.originX + (p.x - framing.centreX) * framing.scale,
          framing.originY - (p.y - framing.centreY) * framing.scale, -p.z};
}

uint8_t Channel(double value) {
  const double rounded = std::floor(value + 0.5);
  return uint8_t(std::min(255.0, std::max(0.0, rounded)));
}

// Lit from the upper left, in front of the model.
Rgb Shade(const Vec3& a, const Vec3& b, const Vec3& c, Rgb base, bool front) {
  const Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z};
  const Vec3 v{c.x - a.x, c.y - a.y, c.z - a.z};
  Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  double lit = 0;
  if (length > 0 && std::isfinite(length)) {
    const double sign = n.z < 0 ? -1.0 : 1.0;  // the side facing the viewer
    // (-0.4, 0.5, 0.768) has length 1 to within a part in 10^4.
    lit = sign * (-0.4 * n.x + 0.5 * n.y + 0.768 * n.z) / length;
  }
  const double intensity = 0.3 + 0.7 * std::max(0.0, lit);
  if (!front) {
    base = {uint8_t((base.r + kBackFaceTint.r) / 2), uint8_t((base.g + kBackFaceTint.g) / 2),
            uint8_t((base.b + kBackFaceTint.b) / 2)};
  }
  return {Channel(base.r * intensity), Channel(base.g * intensity), Channel(base.b * intensity)};
}

// The height of the band the label takes at the top of a picture.
int LabelBand(int textScale) { return textScale * 12; }

int TextWidth(const std::string& text) {
  std::string copy = text;
  return stb_easy_font_width(&copy[0]);
}

// Cells of the grid in which the view's coverage is counted, across the
// model's largest extent.
constexpr double kCoverageCells = 128;

// The pictures as `view` shows them, in the Y-up axes the views are
// defined in.
std::vector<Picture> InView(std::vector<Picture> pictures, View view, bool zUp) {
  for (Picture& picture : pictures) {
    for (Vec3& p : picture.pose.positions) p = ToView(YUp(p, zUp), view);
    for (Vec3& p : picture.pose.joints) p = ToView(YUp(p, zUp), view);
  }
  return pictures;
}

// How many cells of side `cell` the picture's triangles cover on screen.
size_t CoveredCells(const Document& document, const Picture& picture, double cell) {
  Bounds bounds;
  for (const Vec3& p : picture.pose.positions) {
    if (IsFinite(p)) bounds.Add(p);
  }
  if (bounds.empty || !(cell > 0)) return 0;
  const double width = std::ceil((bounds.max.x - bounds.min.x) / cell) + 1;
  const double height = std::ceil((bounds.max.y - bounds.min.y) / cell) + 1;
  if (!(width * height <= 4 * kCoverageCells * kCoverageCells)) return 0;
  Image grid(int(width), int(height), Rgb{});
  Canvas canvas(grid);
  const auto onGrid = [&](const Vec3& p) {
    return ScreenPoint{(p.x - bounds.min.x) / cell, (bounds.max.y - p.y) / cell, 0};
  };
  for (const auto& triangle : document.triangles) {
    const Vec3& a = picture.pose.positions[triangle[0]];
    const Vec3& b = picture.pose.positions[triangle[1]];
    const Vec3& c = picture.pose.positions[triangle[2]];
    if (IsFinite(a) && IsFinite(b) && IsFinite(c))
      canvas.Triangle(onGrid(a), onGrid(b), onGrid(c), kJoint);
  }
  size_t covered = 0;
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) covered += grid.At(x, y) == kJoint;
  }
  return covered;
}

// The view in which the drawn poses cover the most area, counted on one
// grid for the three views.  Another view than front must cover a
// hundredth more, so that a near tie cannot go either way between builds;
// a model without triangles is shown from the front.
View MostCoveringView(const Document& document, const std::vector<Picture>& pictures, bool zUp) {
  Bounds bounds;
  for (const Picture& picture : pictures) {
    for (const Vec3& p : picture.pose.positions) {
      if (IsFinite(p)) bounds.Add(YUp(p, zUp));
    }
  }
  if (bounds.empty) return View::kFront;
  const double extent = std::max(
      {bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y, bounds.max.z - bounds.min.z});
  const double cell = extent / kCoverageCells;
  if (!std::isfinite(cell) || !(cell > 0)) return View::kFront;
  View best = View::kFront;
  size_t most = 0;
  for (const View view : {View::kFront, View::kSide, View::kTop}) {
    size_t covered = 0;
    for (const Picture& picture : InView(pictures, view, zUp))
      covered += CoveredCells(document, picture, cell);
    if (view == View::kFront || double(covered) > 1.01 * double(most)) {
      best = view;
      most = covered;
    }
  }
  return best;
}

// The animations drawn, one row each: the one chosen, or every one; a row
// of the base pose alone where there is none.
std::vector<size_t> SheetRows(const Document& document, const SheetOptions& options) {
  std::vector<size_t> rows;
  if (!options.everyAnimation) return {options.animation};
  for (size_t a = 0; a < document.animations.size(); ++a) rows.push_back(a);
  if (rows.empty()) rows.push_back(0);
  return rows;
}

// The base pose and the chosen frames of `animation`; the base pose is
// labelled with the animation's name where the sheet has a row per
// animation.
std::vector<Picture> SkinnedPictures(const Document& document, size_t animation, int frames,
                                     bool named) {
  std::vector<Picture> pictures;
  const bool exists = animation < document.animations.size();
  pictures.push_back({named && exists ? document.animations[animation].name : "base",
                      Skin(document, document.basePoses)});
  if (!exists) return pictures;
  for (size_t frame : SheetFrames(document, frames, animation)) {
    const size_t global = document.animations[animation].firstFrame + frame;
    pictures.push_back(
        {"frame " + std::to_string(frame), Skin(document, FramePoses(document, global))});
  }
  return pictures;
}

std::vector<std::vector<Picture>> SkinnedRows(const Document& document,
                                              const SheetOptions& options) {
  std::vector<std::vector<Picture>> rows;
  for (const size_t animation : SheetRows(document, options))
    rows.push_back(SkinnedPictures(document, animation, options.frames, options.everyAnimation));
  return rows;
}

std::vector<Picture> Flattened(const std::vector<std::vector<Picture>>& rows) {
  std::vector<Picture> pictures;
  for (const std::vector<Picture>& row : rows)
    pictures.insert(pictures.end(), row.begin(), row.end());
  return pictures;
}

void DrawText(Canvas& canvas, int x, int y, int scale, const std::string& text) {
  std::string copy = text;
  std::vector<float> quads(4 * 4 * 16 * (text.size() + 1));  // a glyph has at most 16 quads
  const int count =
      stb_easy_font_print(0, 0, &copy[0], nullptr, quads.data(), int(quads.size() * sizeof(float)));
  for (int q = 0; q < count; ++q) {
    const float* corner = quads.data() + q * 16;  // x, y, z, colour per corner
    const int x0 = int(corner[0]), y0 = int(corner[1]);
    const int x1 = int(corner[8]), y1 = int(corner[9]);  // the opposite corner
    canvas.Rectangle(x + scale * std::min(x0, x1), y + scale * std::min(y0, y1),
                     x + scale * std::max(x0, x1), y + scale * std::max(y0, y1), kLabel);
  }
}

void DrawPicture(Canvas& canvas, const Document& document, const Picture& picture,
                 const Framing& framing, int left, int size, int textScale) {
  const std::vector<Vec3>& positions = picture.pose.positions;
  for (size_t t = 0; t < document.triangles.size(); ++t) {
    const auto& triangle = document.triangles[t];
    const Vec3& a = positions[triangle[0]];
    const Vec3& b = positions[triangle[1]];
    const Vec3& c = positions[triangle[2]];
    if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c)) continue;
    const ScreenPoint sa = ToScreen(a, framing, left), sb = ToScreen(b, framing, left),
                      sc = ToScreen(c, framing, left);
    const Rgb base = kPalette[document.meshOfTriangle[t] % (sizeof kPalette / sizeof kPalette[0])];
    const int winding = Canvas::Winding(sa, sb, sc);
    if (winding == 0) continue;
    canvas.Triangle(sa, sb, sc, Shade(a, b, c, base, winding > 0));
  }
  const std::vector<Vec3>& joints = picture.pose.joints;
  for (size_t j = 0; j < joints.size(); ++j) {
    const int parent = document.joints[j].parent;
    if (parent < 0 || size_t(parent) >= joints.size() || size_t(parent) == j) continue;
    const ScreenPoint from = ToScreen(joints[j], framing, left);
    const ScreenPoint to = ToScreen(joints[size_t(parent)], framing, left);
    canvas.Line(from.x, from.y, to.x, to.y, kBone);
  }
  const int dot = std::max(1, size / 128);
  for (const Vec3& joint : joints) {
    const ScreenPoint p = ToScreen(joint, framing, left);
    if (!(std::fabs(p.x) < 1e6 && std::fabs(p.y) < 1e6)) continue;
    const int x = int(std::floor(p.x)), y = int(std::floor(p.y));
    canvas.Rectangle(x - dot, y - dot, x + dot + 1, y + dot + 1, kJoint);
  }
  // The label and the divider go over everything, inside this picture only.
  if (textScale > 0) {
    canvas.Rectangle(left, 0, left + size, LabelBand(textScale), kBackground);
    DrawText(canvas, left + 3 * textScale, 2 * textScale, textScale, picture.label);
  }
  if (left > 0) canvas.Rectangle(left, 0, left + 1, size, kDivider);
}

}  // namespace

std::vector<size_t> SheetFrames(const iqe_document::Document& document, int frames,
                                size_t animation) {
  std::vector<size_t> chosen;
  if (animation >= document.animations.size() || frames <= 0) return chosen;
  const size_t count = document.animations[animation].frameCount;
  const size_t wanted = size_t(frames);
  if (count <= wanted) {
    for (size_t f = 0; f < count; ++f) chosen.push_back(f);
    return chosen;
  }
  if (wanted == 1) return {0};
  for (size_t i = 0; i < wanted; ++i) {
    // Nearest to i / (wanted - 1) of the way, in whole numbers.
    chosen.push_back((2 * i * (count - 1) + (wanted - 1)) / (2 * (wanted - 1)));
  }
  return chosen;
}

View ChosenView(const iqe_document::Document& document, const SheetOptions& options) {
  if (options.view != View::kAuto) return options.view;
  return MostCoveringView(document, Flattened(SkinnedRows(document, options)), options.zUp);
}

int LabelScale(const std::vector<std::string>& labels, int size) {
  int widest = 0;
  for (const std::string& label : labels) widest = std::max(widest, TextWidth(label));
  // A label takes at most a quarter of its picture's height and fits its
  // width with a margin of three of its pixels on either side.
  for (int scale = std::max(1, size / 128); scale >= 1; --scale) {
    if (LabelBand(scale) * 4 <= size && (widest + 6) * scale <= size) return scale;
  }
  return 0;
}

Image DrawContactSheet(const iqe_document::Document& document, const SheetOptions& options) {
  const int size = options.size;
  std::vector<std::vector<Picture>> rows = SkinnedRows(document, options);
  const View view = options.view != View::kAuto
                        ? options.view
                        : MostCoveringView(document, Flattened(rows), options.zUp);
  std::vector<std::string> labels;
  size_t widest = 0;
  for (std::vector<Picture>& row : rows) {
    widest = std::max(widest, row.size());
    for (const Picture& picture : row) labels.push_back(picture.label);
    row = InView(std::move(row), view, options.zUp);
  }
  const int textScale = LabelScale(labels, size);
  // One scale and centre for every picture of every row, so that they compare.
  const Framing framing = FrameAll(Flattened(rows), size, LabelBand(textScale));
  Image image(size * int(widest), size * int(rows.size()), kBackground);
  for (size_t r = 0; r < rows.size(); ++r) {
    Image strip(size * int(widest), size, kBackground);
    Canvas canvas(strip);
    for (size_t i = 0; i < rows[r].size(); ++i)
      DrawPicture(canvas, document, rows[r][i], framing, int(i) * size, size, textScale);
    if (r > 0) canvas.Rectangle(0, 0, strip.width, 1, kDivider);
    std::copy(strip.rgb.begin(), strip.rgb.end(),
              image.rgb.begin() + std::ptrdiff_t(r * strip.rgb.size()));
  }
  return image;
}

}  // namespace picture
