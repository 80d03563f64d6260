// The per-frame bounds of a long animation, whose frames the writer skins
// on several threads, are each frame's own: the box and radii of the
// vertices as iqe_document::Skin places them from the file's frames, rounded out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/iqm/iqm_fixture.h"
#include "tools/iqe_document/skinning.h"
#include "tools/iqm/reader.h"

namespace {

// The figure's skeleton and meshes with an animation of `frames` frames in
// which the root and the arm turn a little further each frame.
std::string LongAnimation(int frames) {
  const std::string figure = iqm_test::FigureIqe();
  std::string text = figure.substr(0, figure.find("animation \"wave\""));
  text += "animation \"long\"\nframerate 30\n";
  for (int f = 0; f < frames; ++f) {
    const double a = 0.001 * f;
    text += "frame\n";
    text += "pq " + std::to_string(a) + " 0 0  0 0 " + std::to_string(std::sin(a)) + " " +
            std::to_string(std::cos(a)) + "\n";
    text += "pq 0 1 0  " + std::to_string(std::sin(2 * a)) + " 0 0 " +
            std::to_string(std::cos(2 * a)) + "\n";
    text += "pq 1 0 0  0 0 0.3826834 0.9238795\n";  // held still: no channel varies
  }
  return text;
}

// This test's own rounding outward to float.
float Down(double v) {
  const float f = float(v);
  return double(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}
float Up(double v) {
  const float f = float(v);
  return double(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

TEST(FrameBounds, OfALongAnimationAreEachFramesOwn) {
  const int frames = 2100;  // over four threads' share
  const std::vector<unsigned char> bytes =
      iqm_test::Written(iqm_test::ReadDocument(LongAnimation(frames)));
  const iqm::ReadResult read = iqm::ReadIqm(bytes.data(), bytes.size());
  ASSERT_EQ(read.model.bounds.size(), size_t(frames));
  const iqe_document::Document& doc = read.result.document;
  for (size_t f = 0; f < size_t(frames); ++f) {
    const iqe_document::SkinnedPose skinned =
        iqe_document::Skin(doc, iqe_document::FramePoses(doc, f));
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    double xy = 0, radius = 0;
    for (const iqe_document::Vec3& p : skinned.positions) {
      const double c[3] = {p.x, p.y, p.z};
      for (int i = 0; i < 3; ++i)
        low[i] = std::min(low[i], c[i]), high[i] = std::max(high[i], c[i]);
      xy = std::max(xy, std::sqrt(p.x * p.x + p.y * p.y));
      radius = std::max(radius, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    }
    const iqm::BoundsRecord& b = read.model.bounds[f];
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(b.min[i], Down(low[i])) << "frame " << f;
      ASSERT_EQ(b.max[i], Up(high[i])) << "frame " << f;
    }
    ASSERT_EQ(b.xyRadius, Up(xy)) << "frame " << f;
    ASSERT_EQ(b.radius, Up(radius)) << "frame " << f;
  }
}

}  // namespace
