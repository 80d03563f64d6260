/*
 * Works out the outcome an export should have, runs the real export through a host, and describes
 * the first difference between the two. The expected side builds its text piece by piece from the
 * model description: joints, then meshes, then frames. Log entries are appended to the same
 * outcome while the text is built, so the order of the checks and calls fixes the order of the
 * expected log. A refusal returns early with a false result but keeps the text and log gathered so
 * far.
 */
#include "fuzz/expected_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kestrove_fuzz {
namespace {

using hostsim::BoneDesc;
using hostsim::MeshDesc;
using hostsim::ModelDesc;

// DescribeMismatch compares log entries as whole strings, so these texts must match the plug-in's
// to the last character, line break included.
constexpr char kNoSkeleton[] = "ERROR: IQE output is only supported for skeletal models!\n";
constexpr char kNoGeometry[] = "ERROR: Encountered a mesh with no geometry in IQM export!\n";
constexpr char kUnweighted[] = "ERROR: Encountered an unweighted mesh in IQM export!\n";
constexpr char kUnreadableAnim[] =
    "WARNING: The pending animation data could not be read; no frames will be written.\n";

// A negative count is treated as zero, so the loops that use it write nothing and a negative bone
// count is refused like an empty skeleton.
int32_t NonNegative(int32_t count) { return std::max(count, 0); }

std::string Fixed(float value) {
  // The largest float prints 39 digits before the point; with sign, point, six decimals and NUL
  // that is 48 bytes, well within the buffer.
  char text[400];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return text;
}

std::string PmValues(const Matrix43& m) {
  // The translation, then the rows of the rotation and scale.
  static const int kOrder[12] = {9, 10, 11, 0, 3, 6, 1, 4, 7, 2, 5, 8};
  std::string text;
  for (int i = 0; i < 12; ++i) {
    // Values fall into groups of three, with two spaces before items 3, 6 and 9 and one elsewhere.
    // The matrix stores whole axes one after another, so a row is gathered from every third
    // element, such as 0, 3, 6.
    if (i > 0) text += (i % 3 == 0) ? "  " : " ";
    text += Fixed(m.m[kOrder[i]]);
  }
  return text;
}

// What the record's 256-byte field holds, read up to its NUL or its end.
std::string FieldName(const BoneDesc& bone) {
  char field[VXM_BONE_NAME_SIZE] = {};
  if (bone.unterminatedName) {
    // The filler leaves no NUL behind a short name: "ab" reads back as "ab" and 254 times X, the
    // full 256 bytes.
    std::memset(field, 'X', sizeof field);
    std::memcpy(field, bone.name.data(), std::min(bone.name.size(), sizeof field));
  } else {
    // One byte less than the field is copied, so the zeroed last byte ends the name: 300 bytes are
    // cut to 255.
    std::memcpy(field, bone.name.data(), std::min(bone.name.size(), sizeof field - 1));
  }
  return std::string(field, strnlen(field, sizeof field));
}

// Any parent number outside the bone array makes the bone a root. Only one step up is taken, so a
// bone that is its own parent, or part of a cycle, causes no endless walk.
const BoneDesc* ParentOf(const ModelDesc& model, const BoneDesc& bone) {
  const bool valid = bone.parent >= 0 && static_cast<size_t>(bone.parent) < model.bones.size();
  return valid ? &model.bones[bone.parent] : nullptr;
}

constexpr char kNamesCleaned[] =
    "WARNING: Some names held double quotes or line breaks, which IQE cannot hold; they are "
    "written with ' and spaces.\n";

// What IQE can hold of a name; the warning goes to the log at the first change.
std::string StorableName(std::string name, ExportOutcome& out) {
  const size_t unstorable = name.find_first_of("\"\n\r");
  if (unstorable == std::string::npos) return name;
  for (size_t i = unstorable; i < name.size(); ++i) {
    if (name[i] == '"') name[i] = '\'';
    if (name[i] == '\n' || name[i] == '\r') name[i] = ' ';
  }
  // The log itself remembers whether the warning was given, so many changed names in one export
  // add a single entry.
  if (std::find(out.log.begin(), out.log.end(), kNamesCleaned) == out.log.end()) {
    out.log.push_back(kNamesCleaned);
  }
  return name;
}

std::string JointText(const ModelDesc& model, const BoneDesc& bone, ExportOutcome& out) {
  const BoneDesc* parent = ParentOf(model, bone);
  Matrix43 pose = bone.absolute;
  if (parent != nullptr) {
    // An absolute matrix is the parent's absolute times the local one, so the parent's inverse on
    // the left yields the local pose. The number printed below is the parent's index field, which
    // may differ from its position in the array.
    pose = hostsim::MultiplyAffine(hostsim::InvertAffine(parent->absolute), bone.absolute);
  }
  return "joint \"" + StorableName(FieldName(bone), out) + "\" " + std::to_string(parent ? parent->index : -1) +
         "\n\tpm " + PmValues(pose) + "\n";
}

// A C string stops at its first NUL.
std::string CText(const std::optional<std::string>& text) {
  return text ? std::string(text->c_str()) : std::string();
}

// The name goes into the log as it stands, quotes and line breaks included, unlike the cleaned
// name in the document.
std::string MissingWarning(const MeshDesc& mesh, const char* what) {
  return "WARNING: Mesh \"" + CText(mesh.name) + "\" has no " + what +
         "; they are written as zero.\n";
}

// A count set explicitly wins over the length of the positions; otherwise 9 floats make 3
// vertices.
int32_t VertexCountOf(const MeshDesc& mesh) {
  return NonNegative(mesh.vertexCount.value_or(
      mesh.positions ? static_cast<int32_t>(mesh.positions->size() / 3) : 0));
}

float At(const std::optional<std::vector<float>>& array, size_t i) {
  return array ? (*array)[i] : 0.0f;
}

// Positions, bone indices and bone weights must be present, which AppendMeshes checks before it
// gets here; texture coordinates and normals may be absent and then read as zero. Vertex 2 uses
// positions 6 to 8, texture coordinates 4 and 5, and weights 8 to 11.
std::string VertexText(const MeshDesc& mesh, size_t v) {
  std::string text = "vp " + Fixed((*mesh.positions)[3 * v]) + " " +
                     Fixed((*mesh.positions)[3 * v + 1]) + " " +
                     Fixed((*mesh.positions)[3 * v + 2]);
  text += "\n\tvt " + Fixed(At(mesh.texCoords, 2 * v)) + " " + Fixed(At(mesh.texCoords, 2 * v + 1));
  text += "\n\tvn " + Fixed(At(mesh.normals, 3 * v)) + " " + Fixed(At(mesh.normals, 3 * v + 1)) +
          " " + Fixed(At(mesh.normals, 3 * v + 2)) + "\n\tvb";
  for (size_t k = 0; k < 4; ++k) {
    text += " " + std::to_string((*mesh.boneIndices)[4 * v + k]) + " " +
            Fixed((*mesh.boneWeights)[4 * v + k]);
  }
  return text + "\n";
}

std::string MeshText(const ModelDesc& model, const MeshDesc& mesh, ExportOutcome& out) {
  const std::string name = StorableName(CText(mesh.name), out);
  const std::string material = StorableName(CText(mesh.material), out);
  std::string text = "mesh \"" + name + "\"\n\tmaterial \"" + material + "\"\n\n";
  const int32_t vertexCount = VertexCountOf(mesh);
  for (int32_t v = 0; v < vertexCount; ++v) text += VertexText(mesh, static_cast<size_t>(v));
  text += "\n";
  for (int32_t t = 0; t < NonNegative(mesh.triangleCount); ++t) {
    // firstTriangle counts triangles, not numbers: with firstTriangle 4, triangle 1 of the mesh
    // starts at element 15. The vertex numbers are written as they are, with no range check.
    const size_t first = 3 * static_cast<size_t>(mesh.firstTriangle + t);
    text += "fm " + std::to_string(model.triangles[first]) + " " +
            std::to_string(model.triangles[first + 1]) + " " +
            std::to_string(model.triangles[first + 2]) + "\n";
  }
  return text;
}

std::string FramesText(const hostsim::AnimDesc& anim) {
  std::string text = "\nanimation\n\tframerate 0\n";
  for (int32_t f = 0; f < anim.frameCount; ++f) {
    text += "\nframe\n#" + std::to_string(f) + "\n";
    for (int32_t b = 0; b < anim.boneCount; ++b) {
      // Poses are written as decoded, without the parent arithmetic that joints need. With 3
      // bones, bone 1 of frame 2 is pose 7.
      text += "pm " + PmValues(anim.poses[static_cast<size_t>(f) * anim.boneCount + b]) + "\n";
    }
  }
  return text;
}

// Writes the meshes in order; false at the first one the plug-in refuses.
bool AppendMeshes(const ModelDesc& model, ExportOutcome& out) {
  const int32_t count =
      NonNegative(model.meshCount.value_or(static_cast<int32_t>(model.meshes.size())));
  for (int32_t m = 0; m < count; ++m) {
    const MeshDesc& mesh = model.meshes[m];
    // Missing geometry is tested before missing weights, so a mesh lacking both logs only the
    // geometry error. Meshes already appended stay in the document.
    if (!mesh.positions || !mesh.hasGeometryA || !mesh.hasGeometryB) {
      out.log.push_back(kNoGeometry);
      return false;
    }
    if (!mesh.boneIndices || !mesh.boneWeights) {
      out.log.push_back(kUnweighted);
      return false;
    }
    // These warnings come before MeshText runs, so they precede a name warning raised by the same
    // mesh.
    if (!mesh.normals) out.log.push_back(MissingWarning(mesh, "normals"));
    if (!mesh.texCoords) out.log.push_back(MissingWarning(mesh, "texture coordinates"));
    out.document += MeshText(model, mesh, out);
  }
  return true;
}

}  // namespace

ExportOutcome ExpectedExport(const FuzzCase& input) {
  ExportOutcome out;
  const ModelDesc& model = input.model;
  std::optional<hostsim::AnimDesc> frames;
  // Animation is settled before the skeleton, so its answer and warning are expected even when the
  // model is then refused for having no bones.
  if (input.anim) {
    // The host keeps pending data only when handed a non-null pointer.
    const bool pending = input.anim->data() != nullptr;
    out.animWriterResult = pending;
    if (pending) {
      frames = hostsim::DecodeAnim(input.anim->data(), input.anim->size());
      if (!frames) out.log.push_back(kUnreadableAnim);
    }
  }
  const int32_t boneCount =
      NonNegative(model.boneCount.value_or(static_cast<int32_t>(model.bones.size())));
  if (boneCount == 0) {
    out.log.push_back(kNoSkeleton);
    return out;
  }
  out.document = "# Inter-Quake Export\n";
  for (int32_t b = 0; b < boneCount; ++b) out.document += JointText(model, model.bones[b], out);
  out.document += "\n";
  if (!AppendMeshes(model, out)) return out;
  // Frames that do not fit the skeleton are left out without a log entry, and the export still
  // succeeds.
  if (frames && frames->boneCount == boneCount && frames->frameCount > 0 &&
      !frames->poses.empty()) {
    out.document += FramesText(*frames);
  }
  out.result = true;
  return out;
}

ExportOutcome RunExport(hostsim::Host& host, const FuzzCase& input) {
  host.log.clear();
  hostsim::MemorySink sink;
  ExportOutcome out;
  // A null pointer stands for absent animation, while present but empty data is still handed over;
  // ExpectedExport draws the same distinction.
  out.result = host.ExportModel(".iqe", input.model, input.anim ? &*input.anim : nullptr, sink);
  out.document = std::move(sink.text);
  out.log = host.log;
  out.animWriterResult = host.lastAnimWriterResult;
  return out;
}

namespace {

std::string Excerpt(const std::string& text, size_t at) {
  // Shows up to 40 bytes before the difference, 120 in all: position 100 gives bytes 60 to 179.
  // Since from never passes at, substr stays in range even when the difference is the end of the
  // text.
  const size_t from = at > 40 ? at - 40 : 0;
  return "\"" + text.substr(from, 120) + "\"";
}

}  // namespace

std::string DescribeMismatch(const ExportOutcome& expected, const ExportOutcome& actual) {
  if (expected.result != actual.result) {
    return std::string("writer answered ") + (actual.result ? "true" : "false");
  }
  if (expected.animWriterResult != actual.animWriterResult)
    return "animation writer answer differs";
  if (expected.log != actual.log) {
    std::string text = "log differs; got:";
    // Mesh names can be very long, so each entry is cut to 200 bytes in the report; the comparison
    // above used the full text.
    for (const std::string& line : actual.log) text += "\n  " + line.substr(0, 200);
    text += "\nexpected:";
    for (const std::string& line : expected.log) text += "\n  " + line.substr(0, 200);
    return text;
  }
  if (expected.document != actual.document) {
    // Both ends are passed because the lengths may differ. If a 480-byte document is a prefix of a
    // 500-byte one, the difference is reported at byte 480.
    const auto diff = std::mismatch(expected.document.begin(), expected.document.end(),
                                    actual.document.begin(), actual.document.end());
    const size_t at = static_cast<size_t>(diff.first - expected.document.begin());
    return "document differs at byte " + std::to_string(at) + " (expected " +
           std::to_string(expected.document.size()) + " bytes, got " +
           std::to_string(actual.document.size()) + ")\nexpected " +
           Excerpt(expected.document, at) + "\ngot      " + Excerpt(actual.document, at);
  }
  return std::string();
}

}  // namespace kestrove_fuzz
