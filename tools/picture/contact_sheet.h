// A contact sheet of a document: the base pose and frames of one animation
// side by side, or a row for each animation, each picture shaded with its
// skeleton drawn over it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/iqe_document/document.h"
#include "tools/picture/raster.h"

namespace picture {

// With Y up, front looks along -Z, side along -X and top down along -Y; with
// Z up, front looks along +Y, side along -X and top down along -Z, so that
// front shows a figure standing either way.  Auto is the one of the three in
// which the drawn poses cover the most area.
enum class View { kAuto, kFront, kSide, kTop };

struct SheetOptions {
  int frames = 4;  // at most this many frames beside the base pose
  View view = View::kAuto;
  int size = 256;               // of each picture, square
  bool zUp = false;             // the document's up axis is +Z rather than +Y
  size_t animation = 0;         // whose frames are drawn, into Document::animations
  bool everyAnimation = false;  // a row for each animation instead
};

// The view the sheet is drawn in: options.view, or for kAuto the view in
// which the base pose and the frames drawn cover the most area (front where
// the others are not clearly ahead, or the model has no triangle).
View ChosenView(const iqe_document::Document& document, const SheetOptions& options);

// The scale of the pictures' labels: 1 for stb_easy_font's own size, up to
// size / 128; smaller where a label would not fit its picture, and 0 (no
// label) where even the smallest would not.
int LabelScale(const std::vector<std::string>& labels, int size);

// The frames of `animation` the sheet shows: all of them when there are
// few, else `frames` evenly spaced from the first to the last.
std::vector<size_t> SheetFrames(const iqe_document::Document& document, int frames,
                                size_t animation = 0);

// Needs a document read with geometry.
Image DrawContactSheet(const iqe_document::Document& document, const SheetOptions& options);

// Faces the viewer sees wound anticlockwise are back faces by the format's
// rule; they are drawn in the mesh colour mixed with this red.
constexpr Rgb kBackFaceTint{200, 40, 40};
constexpr Rgb kBackground{48, 52, 60};

}  // namespace picture
