// The warning for joints whose poses IQM cannot hold exactly (a shear; a
// mirror it holds with negative scales), with how far the approximation
// moves the vertices they carry.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/iqe_document/document.h"
#include "tools/iqm/pose_decomposition.h"

namespace iqm {

// What a frame pose's decomposition says of it, one byte per pose.
enum PoseFlags : unsigned char { kPoseInexact = 1 };
unsigned char FlagsOf(const Decomposition& decomposition);

// The parent-relative poses of one frame, in the document's joint order.
using FramePosesOf = std::function<std::vector<iqe_document::Affine>(size_t frame)>;

// `base` holds one decomposition per joint, `frameFlags` frames x joints,
// both in the document's joint order; `framePoses` is asked only for frames
// in which the joint's or its base pose is inexact.  One warning per joint
// with an inexact pose, in joint order.
std::vector<std::string> ShearWarnings(const iqe_document::Document& document,
                                       const std::vector<Decomposition>& base,
                                       const std::vector<unsigned char>& frameFlags,
                                       const FramePosesOf& framePoses);

}  // namespace iqm
