// A pose matrix taken apart into what an IQM joint or frame holds: a
// translation, a unit quaternion and a scale per axis, negative for a mirror.
#pragma once

#include <array>

#include "tools/iqe_document/affine.h"

namespace iqm {

// Translate x y z, rotate x y z w, scale x y z: the order of the channels.
using Channels = std::array<double, 10>;

struct Decomposition {
  Channels channels{};
  // False when the matrix is not a rotation times a scale per axis (a
  // shear): the channels then hold the nearest rotation and each column's
  // length as its scale.
  bool exact = true;
  // The determinant is negative: the three scales are negated, and the
  // rotation is the proper one that remains.
  bool mirrored = false;
};

// Each column's length is that axis's scale (as the reference compiler
// takes it), negated for a mirror; the rotation is the proper rotation
// nearest to the matrix with its columns so divided.  Only arithmetic and
// square roots: every build gives the same bits.
Decomposition DecomposePose(const iqe_document::Affine& pose);

// The matrix T.R.S of the channels, the quaternion normalised as readers
// normalise it.
iqe_document::Affine PoseFromChannels(const Channels& channels);
// The same of channels as a joint record holds them, in float.
iqe_document::Affine PoseFromChannels(const std::array<float, 10>& channels);

// The dot product of two poses' rotations (their quaternions), and the
// other sign of a pose's rotation: the same rotation.
double RotationDot(const Channels& a, const Channels& b);
void NegateRotation(Channels& channels);

// The channels with the rotation's sign chosen so that w is not negative:
// q and -q are one rotation, and a joint's base pose holds one sign that
// the frames then follow.
Channels WithCanonicalRotation(Channels channels);

}  // namespace iqm
