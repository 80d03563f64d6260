// A contact sheet of a document: the base pose and frames of its first
// animation side by side, each shaded with its skeleton drawn over it.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/check/document.h"
#include "tools/picture/raster.h"

namespace picture {

// Front looks along -Z with Y up, side along -X, top down along -Y.
enum class View { kFront, kSide, kTop };

struct SheetOptions {
  int frames = 4;  // at most this many frames beside the base pose
  View view = View::kFront;
  int size = 256;  // of each picture, square
};

// The frames of the first animation the sheet shows: all of them when
// there are few, else `frames` evenly spaced from the first to the last.
std::vector<size_t> SheetFrames(const check::Document& document, int frames);

// Needs a document read with geometry.
Image DrawContactSheet(const check::Document& document, const SheetOptions& options);

// Faces the viewer sees wound anticlockwise are back faces by the format's
// rule; they are drawn in the mesh colour mixed with this red.
constexpr Rgb kBackFaceTint{200, 40, 40};
constexpr Rgb kBackground{48, 52, 60};

}  // namespace picture
