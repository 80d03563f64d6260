#include "tools/picture/contact_sheet.h"

#include <stb_easy_font.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/check/skinning.h"

namespace picture {
namespace {

using check::Bounds;
using check::Document;
using check::FramePoses;
using check::Skin;
using check::SkinnedPose;
using check::Vec3;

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

// How far the frames' vertices and joints spread from where each sits on
// average, along each axis (in the Y-up axes); the base pose is left out.
Vec3 MotionAlongAxes(const std::vector<Picture>& pictures, bool zUp) {
  Vec3 motion{0, 0, 0};
  if (pictures.size() < 3) return motion;  // the base pose and one frame at most
  const auto spread = [&](auto pointsOf) {
    const size_t count = pointsOf(pictures[1]).size();
    for (size_t i = 0; i < count; ++i) {
      Vec3 mean{0, 0, 0};
      size_t frames = 0;
      for (size_t f = 1; f < pictures.size(); ++f) {
        const Vec3& p = pointsOf(pictures[f])[i];
        if (!IsFinite(p)) continue;
        const Vec3 q = YUp(p, zUp);
        mean = {mean.x + q.x, mean.y + q.y, mean.z + q.z};
        ++frames;
      }
      if (frames < 2) continue;
      mean = {mean.x / frames, mean.y / frames, mean.z / frames};
      for (size_t f = 1; f < pictures.size(); ++f) {
        const Vec3& p = pointsOf(pictures[f])[i];
        if (!IsFinite(p)) continue;
        const Vec3 q = YUp(p, zUp);
        motion.x += (q.x - mean.x) * (q.x - mean.x);
        motion.y += (q.y - mean.y) * (q.y - mean.y);
        motion.z += (q.z - mean.z) * (q.z - mean.z);
      }
    }
  };
  spread([](const Picture& picture) -> const std::vector<Vec3>& { return picture.pose.positions; });
  spread([](const Picture& picture) -> const std::vector<Vec3>& { return picture.pose.joints; });
  return motion;
}

// The view that shows the most of `motion`: what moves along the line of
// sight does not show.  Another view than front must show a hundredth more,
// so that a near tie cannot go either way between builds.
View MostMovingView(const Vec3& motion) {
  const double front = motion.x + motion.y;
  const double side = motion.y + motion.z;
  const double top = motion.x + motion.z;
  View best = View::kFront;
  double shown = front;
  if (side > 1.01 * shown) {
    best = View::kSide;
    shown = side;
  }
  if (top > 1.01 * shown) best = View::kTop;
  return std::isfinite(front + side + top) ? best : View::kFront;
}

std::vector<Picture> SkinnedPictures(const Document& document, int frames) {
  std::vector<Picture> pictures;
  pictures.push_back({"base", Skin(document, document.basePoses)});
  for (size_t frame : SheetFrames(document, frames)) {
    const size_t global = document.animations.front().firstFrame + frame;
    pictures.push_back(
        {"frame " + std::to_string(frame), Skin(document, FramePoses(document, global))});
  }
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

std::vector<size_t> SheetFrames(const check::Document& document, int frames) {
  std::vector<size_t> chosen;
  if (document.animations.empty() || frames <= 0) return chosen;
  const size_t count = document.animations.front().frameCount;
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

View ChosenView(const check::Document& document, const SheetOptions& options) {
  if (options.view != View::kAuto) return options.view;
  return MostMovingView(MotionAlongAxes(SkinnedPictures(document, options.frames), options.zUp));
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

Image DrawContactSheet(const check::Document& document, const SheetOptions& options) {
  const int size = options.size;
  std::vector<Picture> pictures = SkinnedPictures(document, options.frames);
  const View view = options.view != View::kAuto
                        ? options.view
                        : MostMovingView(MotionAlongAxes(pictures, options.zUp));
  std::vector<std::string> labels;
  for (const Picture& picture : pictures) labels.push_back(picture.label);
  const int textScale = LabelScale(labels, size);
  for (Picture& picture : pictures) {
    for (Vec3& p : picture.pose.positions) p = ToView(YUp(p, options.zUp), view);
    for (Vec3& p : picture.pose.joints) p = ToView(YUp(p, options.zUp), view);
  }
  const Framing framing = FrameAll(pictures, size, LabelBand(textScale));
  Image image(size * int(pictures.size()), size, kBackground);
  for (size_t i = 0; i < pictures.size(); ++i) {
    Canvas canvas(image);
    DrawPicture(canvas, document, pictures[i], framing, int(i) * size, size, textScale);
  }
  return image;
}

}  // namespace picture
