/*
 * Writes a model's meshes as IQE text: a header with the two names, the vertices with their four
 * bone weights, then the faces. WriteMeshSection takes the meshes in order and stops with false at
 * the first one lacking geometry or weights; meshes before it are already in the stream by then.
 * Those refusals have to come first, because WriteVertex reads positions, bone indices and weights
 * without testing them. Missing normals or texture coordinates only cause a warning and zeros.
 */
#include "iqe/meshes.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "iqe/names.h"
#include "iqe/piece_format.h"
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

// A name can be any length, so a long one gets a block from the host.
void LogMissingAttribute(HostExportApi *api, const char *meshName, const char *what) {
  static const char kFormat[] = "WARNING: Mesh \"%s\" has no %s; they are written as zero.\n";
  char local[512];
  // `sizeof kFormat` counts the NUL and both "%s", which the output drops, so this is four bytes
  // more than the text needs.
  const size_t needed = sizeof kFormat + strlen(meshName) + strlen(what);
  char *text = needed <= sizeof local
                   ? local
                   : static_cast<char *>(api->Alloc(static_cast<int32_t>(needed)));
  snprintf(text, needed, kFormat, meshName, what);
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

void WriteVertex(HostStream *out, const HostMesh &mesh, int32_t v) {
  // Widened before multiplying: vertex 600000000 has its weights at element 2400000000, beyond
  // int32_t.
  const size_t i = static_cast<size_t>(v);
  const float *p = mesh.positions + 3 * i;
  const float *t = mesh.texCoords != nullptr ? mesh.texCoords + 2 * i : kZeros;
  const float *n = mesh.normals != nullptr ? mesh.normals + 3 * i : kZeros;
  WritePiece<kVertexFormat>(out, p[0], p[1], p[2], t[0], t[1], n[0], n[1], n[2]);
  WritePiece<kBlendStart>(out);
  const int32_t *bones = mesh.boneIndices + 4 * i;
  const float *weights = mesh.boneWeights + 4 * i;
  // All four pairs go out, those of zero weight too, so each `vb` line has the same length.
  for (int k = 0; k < 4; ++k) WritePiece<kBlendFormat>(out, bones[k], weights[k]);
  WritePiece<kBlankLine>(out);
}

void WriteFaces(HostStream *out, const HostMesh &mesh, const int32_t *triangles) {
  // A model without a triangle array, or a negative count, gives a mesh with vertices and no
  // faces.
  const int32_t count = triangles == nullptr ? 0 : CountOrZero(mesh.triangleCount);
  for (int32_t t = 0; t < count; ++t) {
    // `firstTriangle` counts triples, not numbers: with 2 there, the first face reads elements 6
    // to 8. The sum is made in 64 bits so it cannot overflow.
    const int32_t *f =
        triangles + 3 * (static_cast<int64_t>(mesh.firstTriangle) + static_cast<int64_t>(t));
    WritePiece<kFaceFormat>(out, f[0], f[1], f[2]);
  }
}

// Room on the stack for cleaned copies of a mesh's two names.
constexpr size_t kCleanNamesSize = 8192;

void WriteCleanedNameInParts(HostStream *out, const char *name, size_t length) {
  char part[kCleanNamesSize];
  for (size_t done = 0; done < length;) {
    // One byte of the buffer is kept for the NUL, so a name of 10000 bytes goes out as 8191 and
    // then 1809.
    const size_t count = length - done < sizeof part - 1 ? length - done : sizeof part - 1;
    memcpy(part, name + done, count);
    CleanName(part, count);
    part[count] = '\0';
    StreamPrintf(out, "%s", part);
    done += count;
  }
}

// Names go out from where the host keeps them; only names that hold bytes IQE
// cannot hold are copied, onto the stack, to be cleaned.  Cleaned names too
// long for that copy go out in consecutive pieces, so nothing is allocated.
void WriteMeshHeader(HostStream *out, const HostMesh &mesh, NameCleaning *cleaning) {
  const char *name = NameOrEmpty(mesh.name);
  const char *material = NameOrEmpty(mesh.material);
  const size_t nameLength = strlen(name);
  const size_t materialLength = strlen(material);
  // One name in need of cleaning sends both down the copying path, and the cleaning is noted once
  // for the mesh.
  if (!NameNeedsCleaning(name, nameLength) && !NameNeedsCleaning(material, materialLength)) {
    StreamPrintf(out, "mesh \"%s\"\n\tmaterial \"%s\"\n", name, material);
    return;
  }
  NoteNameCleaned(cleaning);
  // The 2 is for the two NULs: lengths 5000 and 3190 just fit, 5000 and 3191 go out in parts.
  if (nameLength + materialLength + 2 <= kCleanNamesSize) {
    char copies[kCleanNamesSize];
    char *nameCopy = copies;
    // The copies lie back to back: a 4-byte name fills bytes 0 to 4 with its NUL, and the material
    // starts at 5.
    char *materialCopy = copies + nameLength + 1;
    memcpy(nameCopy, name, nameLength + 1);
    memcpy(materialCopy, material, materialLength + 1);
    CleanName(nameCopy, nameLength);
    CleanName(materialCopy, materialLength);
    StreamPrintf(out, "mesh \"%s\"\n\tmaterial \"%s\"\n", nameCopy, materialCopy);
    return;
  }
  // These pieces must join up to the same text as the single header format above, quotes and line
  // ends included.
  StreamPrintf(out, "%s", "mesh \"");
  WriteCleanedNameInParts(out, name, nameLength);
  StreamPrintf(out, "%s", "\"\n\tmaterial \"");
  WriteCleanedNameInParts(out, material, materialLength);
  StreamPrintf(out, "%s", "\"\n");
}

void WriteMesh(HostStream *out, const HostMesh &mesh, const int32_t *triangles,
               NameCleaning *cleaning) {
  WriteMeshHeader(out, mesh, cleaning);
  StreamPrintf(out, "%s", "\n");
  const int32_t vertexCount = CountOrZero(mesh.vertexCount);
  for (int32_t v = 0; v < vertexCount; ++v) WriteVertex(out, mesh, v);
  WritePiece<kBlankLine>(out);
  WriteFaces(out, mesh, triangles);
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
