#include "iqe/meshes.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "iqe/names.h"
#include "iqe/piece_format.h"
#include "iqe/piece_queue.h"
#include "iqe/stream_printf.h"

namespace {

// Long enough for both uses: a `vt` line reads two of these, a `vn` line three.
constexpr float kZeros[3] = {0.0f, 0.0f, 0.0f};
constexpr char kVertexFormat[] = "vp %f %f %f\n\tvt %f %f\n\tvn %f %f %f\n";
constexpr char kBlendStart[] = "\tvb";
constexpr char kBlendFormat[] = " %i %f";
constexpr char kFaceFormat[] = "fm %i %i %i\n";
constexpr char kBlankLine[] = "\n";

int32_t CountOrZero(int32_t count) { return count < 0 ? 0 : count; }

int32_t MeshCountOf(const HostModel *model) {
  return model->meshes == nullptr ? 0 : CountOrZero(model->meshCount);
}

const char *NameOrEmpty(const char *name) { return name == nullptr ? "" : name; }

// `geometryA` and `geometryB` are only tested for null here; the vertex data comes from the other
// arrays.
bool HasGeometry(const HostMesh &mesh) {
  return mesh.positions != nullptr && mesh.geometryA != nullptr && mesh.geometryB != nullptr;
}

bool HasWeights(const HostMesh &mesh) {
  return mesh.boneIndices != nullptr && mesh.boneWeights != nullptr;
}

// The warning quotes at most this many bytes of a mesh name, so that it fits
// a buffer on the stack however long the name.
constexpr size_t kLoggedNameMax = 256;
constexpr char kCutMark[] = "...";

bool ContinuesACharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// How much of the name the warning quotes: all of it up to the bound; past it,
// the bound less the start of a UTF-8 character the cut would split (at most
// three bytes, the longest such start).
size_t LoggedNameLength(const char *name, size_t length) {
  if (length <= kLoggedNameMax) return length;
  size_t cut = kLoggedNameMax;
  while (cut > kLoggedNameMax - 3 && ContinuesACharacter(name[cut])) --cut;
  return cut;
}

void LogMissingAttribute(HostExportApi *api, const char *meshName, const char *what) {
  static const char kFormat[] = "WARNING: Mesh \"%.*s%s\" has no %s; they are written as zero.\n";
  static const char kLongestWhat[] = "texture coordinates";
  char text[sizeof kFormat + kLoggedNameMax + sizeof kCutMark + sizeof kLongestWhat];
  const size_t length = strnlen(meshName, kLoggedNameMax + 1);
  const size_t shown = LoggedNameLength(meshName, length);
  snprintf(text, sizeof text, kFormat, static_cast<int>(shown), meshName,
           shown < length ? kCutMark : "", what);
  api->PrintLog(text);
}

// Normals and texture coordinates are not checked by the refusals above; a
// mesh without them still gets a `vt` and a `vn` line for every vertex, since
// IQE readers expect vertex arrays of equal length.
void WarnAboutMissingAttributes(const HostMesh &mesh, HostExportApi *api) {
  const char *name = NameOrEmpty(mesh.name);
  if (mesh.normals == nullptr) LogMissingAttribute(api, name, "normals");
  if (mesh.texCoords == nullptr) LogMissingAttribute(api, name, "texture coordinates");
}

// The mesh's arrays, read once: the host's record is read again after every
// piece otherwise, since the compiler cannot tell that WriteText leaves it be.
struct VertexArrays {
  const float *positions;
  const float *texCoords;  // null when the mesh has none
  const float *normals;    // null when the mesh has none
  const int32_t *boneIndices;
  const float *boneWeights;
};

VertexArrays VertexArraysOf(const HostMesh &mesh) {
  return {mesh.positions, mesh.texCoords, mesh.normals, mesh.boneIndices, mesh.boneWeights};
}

IQE_ALWAYS_INLINE void QueueVertex(PieceQueue *queue, const VertexArrays &arrays, int32_t v) {
  const size_t i = static_cast<size_t>(v);
  const float *p = arrays.positions + 3 * i;
  const float *t = arrays.texCoords != nullptr ? arrays.texCoords + 2 * i : kZeros;
  const float *n = arrays.normals != nullptr ? arrays.normals + 3 * i : kZeros;
  QueuePiece<kVertexFormat>(queue, p[0], p[1], p[2], t[0], t[1], n[0], n[1], n[2]);
  QueuePiece<kBlendStart>(queue);
  const int32_t *bones = arrays.boneIndices + 4 * i;
  const float *weights = arrays.boneWeights + 4 * i;
  for (int k = 0; k < 4; ++k) QueuePiece<kBlendFormat>(queue, bones[k], weights[k]);
  QueuePiece<kBlankLine>(queue);
}

void QueueFaces(PieceQueue *queue, const HostMesh &mesh, const int32_t *triangles) {
  const int32_t count = triangles == nullptr ? 0 : CountOrZero(mesh.triangleCount);
  if (count == 0) return;
  const int32_t *first = triangles + 3 * static_cast<int64_t>(mesh.firstTriangle);
  for (int32_t t = 0; t < count; ++t) {
    const int32_t *f = first + 3 * static_cast<int64_t>(t);
    QueuePiece<kFaceFormat>(queue, f[0], f[1], f[2]);
  }
}

// A mesh header as the stretches of its text: the fixed parts, and the two
// names as the host keeps them, cleaned as they are copied out.
struct HeaderStretch {
  const char *bytes;
  size_t length;
  bool isName;
};

struct MeshHeaderText {
  HeaderStretch stretches[5];
};

constexpr char kHeaderStart[] = "mesh \"";
constexpr char kHeaderBetween[] = "\"\n\tmaterial \"";
constexpr char kHeaderEnd[] = "\"\n";

size_t LengthOf(const MeshHeaderText &header) {
  size_t length = 0;
  for (const HeaderStretch &stretch : header.stretches) length += stretch.length;
  return length;
}

void ComposeMeshHeader(const void *source, char *window, size_t first, size_t count) {
  const MeshHeaderText &header = *static_cast<const MeshHeaderText *>(source);
  const size_t last = first + count;
  size_t start = 0;
  for (const HeaderStretch &stretch : header.stretches) {
    const size_t end = start + stretch.length;
    if (end > first && start < last) {
      const size_t from = first > start ? first - start : 0;
      const size_t to = end < last ? stretch.length : last - start;
      char *at = window + (start + from - first);
      memcpy(at, stretch.bytes + from, to - from);
      if (stretch.isName) CleanName(at, to - from);
    }
    start = end;
  }
}

// One piece whatever the names hold or how long they are; names that need no
// cleaning come out of the copy unchanged.
void WriteMeshHeader(HostStream *out, const HostMesh &mesh, NameCleaning *cleaning) {
  const char *name = NameOrEmpty(mesh.name);
  const char *material = NameOrEmpty(mesh.material);
  const size_t nameLength = strlen(name);
  const size_t materialLength = strlen(material);
  if (NameNeedsCleaning(name, nameLength) || NameNeedsCleaning(material, materialLength)) {
    NoteNameCleaned(cleaning);
  }
  const MeshHeaderText header = {{{kHeaderStart, sizeof kHeaderStart - 1, false},
                                  {name, nameLength, true},
                                  {kHeaderBetween, sizeof kHeaderBetween - 1, false},
                                  {material, materialLength, true},
                                  {kHeaderEnd, sizeof kHeaderEnd - 1, false}}};
  SendComposedPiece(out, LengthOf(header), ComposeMeshHeader, &header);
}

void WriteMesh(HostStream *out, const HostMesh &mesh, const int32_t *triangles,
               NameCleaning *cleaning) {
  WriteMeshHeader(out, mesh, cleaning);
  StreamPrintf(out, "%s", "\n");
  const int32_t vertexCount = CountOrZero(mesh.vertexCount);
  PieceQueueBuffers buffers;
  PieceQueue queue;
  StartPieceQueue(&queue, out, &buffers);
  const VertexArrays arrays = VertexArraysOf(mesh);
  for (int32_t v = 0; v < vertexCount; ++v) QueueVertex(&queue, arrays, v);
  QueuePiece<kBlankLine>(&queue);
  QueueFaces(&queue, mesh, triangles);
  SendQueuedPiece(&queue);
}

}  // namespace

bool WriteMeshSection(HostStream *out, const HostModel *model, HostExportApi *api,
                      NameCleaning *cleaning) {
  const int32_t count = MeshCountOf(model);
  for (int32_t m = 0; m < count; ++m) {
    const HostMesh &mesh = model->meshes[m];
    if (!HasGeometry(mesh)) {
      api->PrintLog("ERROR: Encountered a mesh with no geometry in IQM export!\n");
      return false;
    }
    if (!HasWeights(mesh)) {
      api->PrintLog("ERROR: Encountered an unweighted mesh in IQM export!\n");
      return false;
    }
    // Comes after both refusals, so a refused mesh logs its error alone, and before the mesh's own
    // text is written.
    WarnAboutMissingAttributes(mesh, api);
    WriteMesh(out, mesh, model->triangles, cleaning);
  }
  return true;
}
