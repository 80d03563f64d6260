/*
 * Counts every finding by kind but keeps only the first kShownPerKind messages of each, so that a
 * report stays bounded while its sums stay exact. Errors and Warnings are not stored: they are
 * summed from the counts on each call, with SeverityOf deciding which kinds belong to which. Sort
 * puts the kept messages in line order and is meant to run once all are added.
 */
#include "tools/iqe_document/findings.h"

#include <algorithm>
#include <string>

#include "tools/common/reader_limits.h"

namespace iqe_document {

namespace {

const char* LongLines() {
  // Static, so that the pointer returned stays valid after the call: KindDescription hands out
  // bare pointers, and the other descriptions are literals.
  static const std::string text =
      "lines longer than " + std::to_string(common::kLongestLine) + " bytes";
  return text.c_str();
}

}  // namespace

// Every kind listed, so that a new one cannot take a severity by default.
Severity SeverityOf(FindingKind kind) {
  switch (kind) {
    case FindingKind::kUnreadableLine:
    case FindingKind::kParentOutOfRange:
    case FindingKind::kParentCycle:
    case FindingKind::kFramePoseCount:
    case FindingKind::kUnequalArrays:
    case FindingKind::kFaceIndex:
    case FindingKind::kBlendIndex:
    case FindingKind::kNotFinite:
    case FindingKind::kIqmStructure:
    case FindingKind::kIqmBlendWeights:
    case FindingKind::kIqmChildBeforeParent:
    case FindingKind::kIqmBounds:
    case FindingKind::kIqmMissingArray:
    case FindingKind::kIqmDegeneratePose:
    case FindingKind::kNegativeFramerate:
    // Not a kind but the number of kinds; it is listed only to make the switch complete, and the
    // sums below stop before it.
    case FindingKind::kCount:
      return Severity::kError;
    case FindingKind::kChildBeforeParent:
    case FindingKind::kBlendWeights:
    case FindingKind::kSingularPose:
    case FindingKind::kLongLine:
    case FindingKind::kTooManyJoints:
    case FindingKind::kFramerateZero:
    case FindingKind::kMeshWithoutTriangles:
    case FindingKind::kIqmRotationLength:
    case FindingKind::kIqmSignFlip:
    case FindingKind::kIqmUnaligned:
    case FindingKind::kIqmBlendOrder:
      return Severity::kWarning;
  }
  // Reached only by a value that is none of the listed kinds, which then counts as an error rather
  // than passing as a warning.
  return Severity::kError;
}

const char* KindDescription(FindingKind kind) {
  switch (kind) {
    case FindingKind::kUnreadableLine:
      return "lines that cannot be read";
    case FindingKind::kParentOutOfRange:
      return "joints with a parent out of range";
    case FindingKind::kParentCycle:
      return "cycles of parents";
    case FindingKind::kFramePoseCount:
      return "frames with a wrong pose count";
    case FindingKind::kUnequalArrays:
      return "meshes with vertex arrays of unequal length";
    case FindingKind::kFaceIndex:
      return "faces with an index out of range";
    case FindingKind::kBlendIndex:
      return "blend indices out of range";
    case FindingKind::kNotFinite:
      return "numbers that are not finite";
    case FindingKind::kChildBeforeParent:
      return "joints before their parent";
    case FindingKind::kBlendWeights:
      return "vertices with blend weights not summing to 1";
    case FindingKind::kSingularPose:
      return "singular pose matrices";
    case FindingKind::kLongLine:
      return LongLines();
    case FindingKind::kTooManyJoints:
      return "joint count warnings";
    case FindingKind::kFramerateZero:
      return "animations with framerate 0";
    case FindingKind::kMeshWithoutTriangles:
      return "meshes without triangles";
    case FindingKind::kIqmStructure:
      return "offsets, sizes, counts, indexes or names that loaders cannot trust";
    case FindingKind::kIqmBlendWeights:
      return "vertices with blend weights not summing 255 or with a 0 before a weight";
    // The same words as for kChildBeforeParent, but this kind is an error and that one a warning.
    case FindingKind::kIqmChildBeforeParent:
      return "joints before their parent";
    case FindingKind::kIqmBounds:
      return "frames whose bounds miss a vertex";
    case FindingKind::kIqmRotationLength:
      return "rotations not of unit length";
    case FindingKind::kIqmSignFlip:
      return "rotations that change hemisphere between frames";
    case FindingKind::kIqmUnaligned:
      return "offsets that are not a multiple of 4";
    case FindingKind::kIqmBlendOrder:
      return "vertices with blend weights not largest first";
    case FindingKind::kIqmMissingArray:
      return "vertex arrays missing that skinning reads";
    case FindingKind::kIqmDegeneratePose:
      return "poses that loaders turn into NaN (a zero scale or rotation)";
    case FindingKind::kNegativeFramerate:
      return "animations with a framerate below 0";
    case FindingKind::kCount:
      break;
  }
  return "findings";
}

void Findings::Add(FindingKind kind, long long line, std::string message) {
  // The count before the increment is compared: with a limit of 3, calls one to three see 0, 1 and
  // 2 and are kept, while the fourth sees 3 and is only counted. The messages kept are thus the
  // first added, not those with the lowest lines.
  if (total[size_t(kind)]++ < kShownPerKind) shown.push_back({kind, line, std::move(message)});
}

void Findings::Sort() {
  // Stable, so that findings on one line stay in the order in which they were added.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
}

size_t Findings::Errors() const {
  size_t n = 0;
  // Relies on the kinds being numbered from 0 up to kCount without gaps, as they also index total.
  for (size_t k = 0; k < size_t(FindingKind::kCount); ++k) {
    if (SeverityOf(FindingKind(k)) == Severity::kError) n += total[k];
  }
  return n;
}

size_t Findings::Warnings() const {
  size_t n = 0;
  for (size_t k = 0; k < size_t(FindingKind::kCount); ++k) {
    // SeverityOf returns one of two severities for each kind, so this sum and that of Errors
    // together cover every finding once.
    if (SeverityOf(FindingKind(k)) == Severity::kWarning) n += total[k];
  }
  return n;
}

}  // namespace iqe_document
