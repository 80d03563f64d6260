// The writer's refusals of what the format's loaders cannot skin: frames
// with no joint to move, a base pose they cannot invert, a value or bounds
// beyond float.  Where each lies is given back, so that a caller can name
// the file and line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/iqe_document/document.h"
#include "tools/iqm/frame_collector.h"
#include "tools/iqm/model.h"

namespace iqm {

// Where a refusal lies: a joint of the document (its base pose) or a frame,
// counted over all its animations; kNone where the refusal names neither.
struct RefusalPlace {
  static constexpr size_t kNone = size_t(-1);
  size_t joint = kNone;
  size_t frame = kNone;
};

// Before the records are made: frames without joints, positions and base
// translations beyond float.  False with "cannot write IQM: reason".
bool CheckDocumentLoadable(const iqe_document::Document& doc, RefusalPlace& place,
                           std::string& error);

// A base pose as the file holds it (`channels`, in float) for joint
// `joint` of the document: within float, its scale invertible, its
// rotation of a length loaders can divide by.
bool CheckBasePoseLoadable(const iqe_document::Document& doc, size_t joint,
                           const Channels& channels, RefusalPlace& place, std::string& error);

// The frames as decomposed (before they are quantised to floats): every
// channel within float.
bool CheckFramesLoadable(const iqe_document::Document& doc, const FrameCollector& frames,
                         RefusalPlace& place, std::string& error);

// Once the records are made: each channel's quantised range and each
// frame's bounds within float.  `order` maps the file's joints to the
// document's.
bool CheckModelLoadable(const iqe_document::Document& doc, const Model& model,
                        const std::vector<size_t>& order, RefusalPlace& place, std::string& error);

// "animation "NAME", frame K" for frame `frame` of the document.
std::string FrameName(const iqe_document::Document& doc, size_t frame);

}  // namespace iqm
