/*
 * Turns a finished check into the text shown to the user, without changing the result. The text
 * runs from totals through meshes, animations and base-pose bounds to the findings, and closes
 * with the error and warning counts. Findings come out in the order they are stored, so they must
 * be sorted beforehand if line order is wanted. Names taken from the document go through Quoted.
 */
#include "tools/iqe_document/report.h"

#include <cstdio>

#include "tools/common/terminal_text.h"
#include "tools/common/text.h"
#include "tools/iqe_document/excerpt.h"

namespace iqe_document {
namespace {

using common::Count;
using common::Number;

std::string Point(const Vec3& p) {
  return "(" + Number(p.x) + ", " + Number(p.y) + ", " + Number(p.z) + ")";
}

}  // namespace

std::string FormatReport(const CheckResult& result, const std::string& fileName) {
  // A file's name may hold escape sequences, as the names inside it may.
  const std::string name = common::TerminalText(fileName);
  const Document& doc = result.document;
  std::string text = name + ": " + Count(doc.meshes.size(), "mesh", "meshes") + ", " +
                     Count(doc.vertexCount, "vertex", "vertices") + ", " +
                     Count(doc.triangleCount, "triangle", "triangles") + ", " +
                     Count(doc.joints.size(), "joint", "joints") + ", " +
                     Count(doc.animations.size(), "animation", "animations") + ", " +
                     Count(doc.frameCount, "frame", "frames") + "\n";
  for (const Mesh& mesh : doc.meshes) {
    text += "  mesh " + Quoted(mesh.name) + ", material " + Quoted(mesh.material) + ": " +
            Count(mesh.vertexCount, "vertex", "vertices") + ", " +
            Count(mesh.triangleCount, "triangle", "triangles");
    if (mesh.trianglesWithVertexTwice > 0) {
      text += " (" + std::to_string(mesh.trianglesWithVertexTwice) +
              (mesh.trianglesWithVertexTwice == 1 ? " uses" : " use") + " one vertex twice)";
    }
    // A negative value means there is no figure to show, so the phrase is left out; 0 is a real
    // result and is printed.
    if (mesh.missesPerTriangle >= 0) {
      text += ", " + common::Fixed(mesh.missesPerTriangle, 3) + " vertex cache misses per triangle";
    }
    text += "\n";
  }
  for (const Animation& animation : doc.animations) {
    text += "  animation " + Quoted(animation.name) + ": " +
            Count(animation.frameCount, "frame", "frames");
    if (animation.framerateGiven) text += ", framerate " + Number(animation.framerate);
    if (animation.loop) text += ", looping";
    text += "\n";
  }
  // Without a vertex the corners were never set, so they must not be printed or subtracted.
  if (doc.baseBounds.empty) {
    text += "  bounds in the base pose: none (no vertices)\n";
  } else {
    const Vec3& lo = doc.baseBounds.min;
    const Vec3& hi = doc.baseBounds.max;
    text += "  bounds in the base pose: " + Point(lo) + " to " + Point(hi) + ", size " +
            Number(hi.x - lo.x) + " x " + Number(hi.y - lo.y) + " x " + Number(hi.z - lo.z) + "\n";
  }
  const Findings& findings = result.findings;
  // The name:line: prefix has the shape compilers use for their messages, so editors and terminals
  // can often jump to the place.
  for (const Finding& finding : findings.shown) {
    text += name + ":" + std::to_string(finding.line) + ": " +
            (SeverityOf(finding.kind) == Severity::kError ? "error: " : "warning: ") +
            finding.message + "\n";
  }
  // Goes through the kinds in enum order and reports what the list above left out. With
  // kShownPerKind at 10, a kind found 37 times gets a line saying 27 more, while one found exactly
  // 10 times gets none.
  for (size_t k = 0; k < size_t(FindingKind::kCount); ++k) {
    const FindingKind kind = FindingKind(k);
    if (findings.Count(kind) <= Findings::kShownPerKind) continue;
    text += name + ": " + (SeverityOf(kind) == Severity::kError ? "error: " : "warning: ") +
            std::to_string(findings.Count(kind) - Findings::kShownPerKind) + " more " +
            KindDescription(kind) + " (not listed)\n";
  }
  text += name + ": " + Count(findings.Errors(), "error", "errors") + ", " +
          Count(findings.Warnings(), "warning", "warnings") + "\n";
  return text;
}

}  // namespace iqe_document
