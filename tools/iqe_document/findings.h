// What the check says about a document: errors (a reader goes wrong or
// refuses) and warnings (some readers go wrong, or it is likely a mistake).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace iqe_document {

enum class Severity { kError, kWarning };

// One value per kind of finding, so a document with a million bad lines
// lists a few of each and counts the rest.  The kIqm kinds are the binary
// form's own, where its loaders demand more than IQE's readers (or other
// things); an IQM file's remaining faults use the kinds they share with IQE.
enum class FindingKind {
  kUnreadableLine,
  kParentOutOfRange,
  kParentCycle,
  kFramePoseCount,
  kUnequalArrays,
  kFaceIndex,
  kBlendIndex,
  kNotFinite,
  kChildBeforeParent,
  kBlendWeights,
  kSingularPose,
  kLongLine,
  kTooManyJoints,
  kFramerateZero,
  kMeshWithoutTriangles,
  kIqmStructure,
  kIqmBlendWeights,
  kIqmChildBeforeParent,
  kIqmBounds,
  kIqmRotationLength,
  kIqmSignFlip,
  kIqmUnaligned,
  kIqmBlendOrder,
  kIqmMissingArray,
  kIqmDegeneratePose,
  kNegativeFramerate,
  kCount
};

Severity SeverityOf(FindingKind kind);

// Plural phrase for the "N more ..." line of a kind.
const char* KindDescription(FindingKind kind);

struct Finding {
  FindingKind kind;
  long long line = 0;  // 1 is the first line of the file
  std::string message;
};

struct Findings {
  static constexpr size_t kShownPerKind = 10;

  std::vector<Finding> shown;  // in line order once Sort() ran
  size_t total[size_t(FindingKind::kCount)] = {};

  void Add(FindingKind kind, long long line, std::string message);
  void Sort();
  size_t Errors() const;
  size_t Warnings() const;
  size_t Count(FindingKind kind) const { return total[size_t(kind)]; }
};

}  // namespace iqe_document
