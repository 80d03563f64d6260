// Gathering animations from several documents into one, as an IQM file holds
// them: the per-input choices of name, rate, loop and frame range, and the
// frames of another skeleton matched to the model's by joint names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/iqe_document/document.h"

namespace merge {

// What the format's own compiler lets a user say about each input.
struct InputOptions {
  std::optional<std::string> name;  // every animation of the input gets it
  std::optional<double> fps;
  bool loop = false;
  std::optional<size_t> start;  // the first frame kept of each animation
  std::optional<size_t> end;    // the last frame kept, inclusive

  bool KeepsPartOfEachAnimation() const { return start || end; }
};

// Frames [first, first + count) of a document, counted over all its
// animations.
struct FrameRange {
  size_t first = 0;
  size_t count = 0;
};

// The frames --start and --end keep of each animation of `document` (which
// needs no frames, only its animations).  False with the reason in `error`
// when they keep nothing of an animation.
bool KeptFrames(const iqe_document::Document& document, const InputOptions& options,
                std::vector<FrameRange>& kept, std::string& error);

// Applies `options` to the records of every animation of `document`, whose
// frames went to a frame sink that kept only KeptFrames.  False with the
// reason in `error` when the frame range keeps nothing of an animation.
bool ApplyInputOptions(iqe_document::Document& document, const InputOptions& options,
                       std::string& error);

// The largest magnitude among values and the smallest that is not 0: what
// a scale may multiply them by and keep them floats.
struct Magnitudes {
  double largest = 0;
  double smallest = 0;  // 0 while every value is 0
  void Add(double value);
  void Add(const Magnitudes& other);
};

// Of the positions and the base poses' translations, which ScaleDocument
// scales.
Magnitudes ScaledMagnitudes(const iqe_document::Document& document);

// Whether `scale` keeps every value of `magnitudes` a float, neither
// beyond float range nor a non-zero value below the smallest normal float;
// false with the scales that would, from `least` to `most`.
bool ScaleKeepsFloats(const Magnitudes& magnitudes, double scale, double& least, double& most);

// Scales positions, bounds and the base poses' translations by `scale`: the
// whole model grows, its rotations and scales stay (a FrameRouter scales the
// frames the same way).
void ScaleDocument(iqe_document::Document& document, double scale);
void ScalePose(iqe_document::Affine& pose, double scale);

// For each joint of `model`, the joint of `input` of the same name (the
// first, where several share it), or -1; `shared` counts the input's joints
// that matched.
std::vector<long> JointsByName(const std::vector<iqe_document::Joint>& model,
                               const std::vector<iqe_document::Joint>& input, size_t& shared);

// The names of `model`'s joints whose joint of the same name in `input`
// (`match`, as JointsByName gives it) has a parent of another name, or is a
// root where the model's is not, or the other way round.
std::vector<std::string> ReparentedJoints(const std::vector<iqe_document::Joint>& model,
                                          const std::vector<iqe_document::Joint>& input,
                                          const std::vector<long>& match);

// The warning that `input` (named `inputName`) has ReparentedJoints, whose
// poses are copied as they are, so that `model` (`modelName` in the text)
// applies them to other parents; empty where there are none.
std::string ReparentedWarning(const std::vector<iqe_document::Joint>& model,
                              const std::vector<iqe_document::Joint>& input,
                              const std::vector<long>& match, const std::string& inputName,
                              const std::string& modelName);

// Adds the animations of `input` (named `inputName` in messages, `stem` the
// name an animation takes when its own is taken) to `model`: only their
// records, since the input's frames went to the model's frame sink already
// (matched to its joints by a FrameRouter).  Warns once of the input's
// joints that the model lacks, once of the shared joints with another
// parent, and of each animation renamed.  False with "INPUT: reason" when
// no joint is shared.
bool AddAnimationRecords(iqe_document::Document& model, const iqe_document::Document& input,
                         const std::string& inputName, const std::string& stem,
                         std::vector<std::string>& warnings, std::string& error);

}  // namespace merge
