#include "tests/support/expected_export.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "hostsim/flat_model.h"
#include "tests/support/document_text.h"

namespace test_support {
namespace {

int32_t NonNegative(int32_t count) { return std::max(count, 0); }

std::string Fixed(float value) {
  char text[400];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return text;
}

std::string PmValues(const Matrix43& m) {
  // The translation, then the rows of the rotation and scale.
  static const int kOrder[12] = {9, 10, 11, 0, 3, 6, 1, 4, 7, 2, 5, 8};
  std::string text;
  for (int i = 0; i < 12; ++i) {
    if (i > 0) text += (i % 3 == 0) ? "  " : " ";
    text += Fixed(m.m[kOrder[i]]);
  }
  return text;
}

// Bones sit 566 bytes apart, so a record's matrix may be misaligned.
Matrix43 AbsoluteOf(const HostBone& bone) {
  Matrix43 absolute;
  std::memcpy(&absolute,
              reinterpret_cast<const unsigned char*>(&bone) + offsetof(HostBone, absolute),
              sizeof absolute);
  return absolute;
}

// What IQE can hold of a name; the warning goes to the log at the first change.
std::string StorableName(std::string name, ExportResult& out) {
  const size_t unstorable = name.find_first_of("\"\n\r");
  if (unstorable == std::string::npos) return name;
  for (size_t i = unstorable; i < name.size(); ++i) {
    if (name[i] == '"') name[i] = '\'';
    if (name[i] == '\n' || name[i] == '\r') name[i] = ' ';
  }
  if (std::find(out.log.begin(), out.log.end(), kNamesCleanedMessage) == out.log.end()) {
    out.log.push_back(kNamesCleanedMessage);
  }
  return name;
}

std::string JointText(const HostBone& bone, ExportResult& out) {
  const HostBone* parent = bone.parent;
  Matrix43 pose = AbsoluteOf(bone);
  if (parent != nullptr) {
    pose = hostsim::MultiplyAffine(hostsim::InvertAffine(AbsoluteOf(*parent)), pose);
  }
  return JointLines(StorableName(hostsim::BoneNameOf(bone), out),
                    parent != nullptr ? parent->index : -1, PmValues(pose));
}

std::string TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

float At(const float* array, size_t i) { return array != nullptr ? array[i] : 0.0f; }

std::string VertexText(const HostMesh& mesh, size_t v) {
  std::string text = "vp " + Fixed(mesh.positions[3 * v]) + " " + Fixed(mesh.positions[3 * v + 1]) +
                     " " + Fixed(mesh.positions[3 * v + 2]);
  text += "\n\tvt " + Fixed(At(mesh.texCoords, 2 * v)) + " " + Fixed(At(mesh.texCoords, 2 * v + 1));
  text += "\n\tvn " + Fixed(At(mesh.normals, 3 * v)) + " " + Fixed(At(mesh.normals, 3 * v + 1)) +
          " " + Fixed(At(mesh.normals, 3 * v + 2)) + "\n\tvb";
  for (size_t k = 0; k < 4; ++k) {
    text += " " + std::to_string(mesh.boneIndices[4 * v + k]) + " " +
            Fixed(mesh.boneWeights[4 * v + k]);
  }
  return text + "\n";
}

std::string MeshText(const HostModel& model, const HostMesh& mesh, ExportResult& out) {
  const std::string name = StorableName(TextOrEmpty(mesh.name), out);
  const std::string material = StorableName(TextOrEmpty(mesh.material), out);
  std::string text = "mesh \"" + name + "\"\n\tmaterial \"" + material + "\"\n\n";
  const int32_t vertexCount = NonNegative(mesh.vertexCount);
  for (int32_t v = 0; v < vertexCount; ++v) text += VertexText(mesh, static_cast<size_t>(v));
  text += "\n";
  for (int32_t t = 0; t < NonNegative(mesh.triangleCount); ++t) {
    const int32_t* f = model.triangles + 3 * (static_cast<size_t>(mesh.firstTriangle) + t);
    text += "fm " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) +
            "\n";
  }
  return text;
}

std::string FramesText(const hostsim::AnimDesc& anim) {
  std::string text = "\nanimation\n\tframerate 0\n";
  for (int32_t f = 0; f < anim.frameCount; ++f) {
    text += "\nframe\n#" + std::to_string(f) + "\n";
    for (int32_t b = 0; b < anim.boneCount; ++b) {
      text += "pm " + PmValues(anim.poses[static_cast<size_t>(f) * anim.boneCount + b]) + "\n";
    }
  }
  return text;
}

// Writes the meshes in order; false at the first one the plug-in refuses.
bool AppendMeshes(const HostModel& model, ExportResult& out) {
  const int32_t count = model.meshes != nullptr ? NonNegative(model.meshCount) : 0;
  for (int32_t m = 0; m < count; ++m) {
    const HostMesh& mesh = model.meshes[m];
    if (mesh.positions == nullptr || mesh.geometryA == nullptr || mesh.geometryB == nullptr) {
      out.log.push_back(kNoGeometryMessage);
      return false;
    }
    if (mesh.boneIndices == nullptr || mesh.boneWeights == nullptr) {
      out.log.push_back(kUnweightedMessage);
      return false;
    }
    const std::string name = TextOrEmpty(mesh.name);
    if (mesh.normals == nullptr) out.log.push_back(MissingAttributeMessage(name, "normals"));
    if (mesh.texCoords == nullptr) {
      out.log.push_back(MissingAttributeMessage(name, "texture coordinates"));
    }
    out.document += MeshText(model, mesh, out);
  }
  return true;
}

}  // namespace

ExportResult ExpectedExport(const FuzzCase& input) {
  ExportResult out;
  std::optional<hostsim::AnimDesc> frames;
  if (input.anim) {
    // The host keeps pending data only when handed a non-null pointer.
    const bool pending = input.anim->data() != nullptr;
    out.animWriterResult = pending;
    if (pending) {
      frames = hostsim::DecodeAnim(input.anim->data(), input.anim->size());
      if (!frames) out.log.push_back(kUnreadableAnimMessage);
    }
  }
  const hostsim::FlatModel flat = hostsim::BuildFlatModel(input.model);
  const HostModel& model = flat.records;
  const int32_t boneCount = model.bones != nullptr ? NonNegative(model.boneCount) : 0;
  if (boneCount == 0) {
    out.log.push_back(kNoSkeletonMessage);
    return out;
  }
  out.document = kHeaderLine;
  for (int32_t b = 0; b < boneCount; ++b) out.document += JointText(model.bones[b], out);
  out.document += "\n";
  if (!AppendMeshes(model, out)) return out;
  if (frames && frames->boneCount == boneCount && frames->frameCount > 0 &&
      !frames->poses.empty()) {
    out.document += FramesText(*frames);
  }
  out.result = true;
  return out;
}

ExportResult RunExport(hostsim::Host& host, const FuzzCase& input) {
  host.log.clear();
  hostsim::MemorySink sink;
  ExportResult out;
  out.result = host.ExportModel(".iqe", input.model, input.anim ? &*input.anim : nullptr, sink);
  out.document = std::move(sink.text);
  out.log = host.log;
  out.animWriterResult = host.lastAnimWriterResult;
  out.calls = host.calls;
  return out;
}

namespace {

std::string Excerpt(const std::string& text, size_t at) {
  const size_t from = at > 40 ? at - 40 : 0;
  return "\"" + text.substr(from, 120) + "\"";
}

}  // namespace

std::string DescribeMismatch(const ExportResult& expected, const ExportResult& actual) {
  if (expected.result != actual.result) {
    return std::string("writer answered ") + (actual.result ? "true" : "false");
  }
  if (expected.animWriterResult != actual.animWriterResult)
    return "animation writer answer differs";
  if (expected.log != actual.log) {
    std::string text = "log differs; got:";
    for (const std::string& line : actual.log) text += "\n  " + line.substr(0, 200);
    text += "\nexpected:";
    for (const std::string& line : expected.log) text += "\n  " + line.substr(0, 200);
    return text;
  }
  if (expected.document != actual.document) {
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

}  // namespace test_support
