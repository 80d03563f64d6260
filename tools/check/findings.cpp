/*
 * Counts findings by kind and keeps the first kShownPerKind of each kind to show. Add feeds both
 * the totals and the shown list, and Sort puts that list in line order. Errors and Warnings sum
 * the totals, so they also count findings that were not kept.
 */
#include "tools/check/findings.h"

#include <algorithm>
#include <string>

#include "tools/common/reader_limits.h"

namespace check {

namespace {

const char* LongLines() {
  // Built once and static, so that the pointer handed out stays good after the return.
  static const std::string text =
      "lines longer than " + std::to_string(common::kLongestLine) + " bytes";
  return text.c_str();
}

}  // namespace

Severity SeverityOf(FindingKind kind) {
  // The order of the enumerators decides: a kind declared before kChildBeforeParent is an error,
  // the others are warnings. A new kind's place in the enum therefore sets its severity.
  return kind < FindingKind::kChildBeforeParent ? Severity::kError : Severity::kWarning;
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
    case FindingKind::kCount:
      break;
  }
  return "findings";
}

void Findings::Add(FindingKind kind, long long line, std::string message) {
  // The old count is compared, so exactly kShownPerKind are kept, while the total goes on rising.
  if (total[size_t(kind)]++ < kShownPerKind) shown.push_back({kind, line, std::move(message)});
}

void Findings::Sort() {
  // Stable, so that findings on one line stay in the order they were added.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
}

size_t Findings::Errors() const {
  size_t n = 0;
  for (size_t k = 0; k < size_t(FindingKind::kCount); ++k) {
    if (SeverityOf(FindingKind(k)) == Severity::kError) n += total[k];
  }
  return n;
}

size_t Findings::Warnings() const {
  size_t n = 0;
  for (size_t k = 0; k < size_t(FindingKind::kCount); ++k) {
    if (SeverityOf(FindingKind(k)) == Severity::kWarning) n += total[k];
  }
  return n;
}

}  // namespace check
