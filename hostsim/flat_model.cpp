/*
 * Turns a model description into the plain records a plug-in reads, and measures them.
 * BuildFlatModel fills one mesh record and one bone record per described item, then ties them
 * together under the top-level record. Array and text pointers lead straight into the
 * description's own storage, so nothing but the records and bone names is copied, and changing or
 * freeing the description leaves them dangling. Null, empty and mismatched inputs are kept apart
 * on purpose, so the result can hold counts that disagree with its arrays.
 */
#include "hostsim/flat_model.h"

#include <algorithm>
#include <cstring>

namespace hostsim {
namespace {

// What a present but empty array points at: the records want a non-null
// pointer there, and nothing is ever read through it.
float g_noFloat[1];
int32_t g_noInt[1];

// The records' array fields are not const, though a plug-in only reads them.
template <typename T>
T* DataOf(const std::optional<std::vector<T>>& array, T* none) {
  if (!array) return nullptr;
  return array->empty() ? none : const_cast<T*>(array->data());
}

const char* TextOf(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

int32_t ClampedCount(size_t n) { return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)); }

// Present-but-unread geometry blocks.
unsigned char g_geometryA[16];
unsigned char g_geometryB[16];

HostMesh MeshRecord(const host_model::MeshDesc& source) {
  HostMesh mesh{};
  // An explicit count wins even when it disagrees with the positions. Otherwise three floats make
  // a vertex and a remainder is dropped: 7 floats give 2 vertices.
  mesh.vertexCount = source.vertexCount.value_or(
      source.positions ? ClampedCount(source.positions->size() / 3) : 0);
  mesh.positions = DataOf(source.positions, g_noFloat);
  mesh.normals = DataOf(source.normals, g_noFloat);
  mesh.texCoords = DataOf(source.texCoords, g_noFloat);
  mesh.boneIndices = DataOf(source.boneIndices, g_noInt);
  mesh.boneWeights = DataOf(source.boneWeights, g_noFloat);
  mesh.triangleCount = source.triangleCount;
  mesh.firstTriangle = source.firstTriangle;
  mesh.geometryA = source.hasGeometryA ? g_geometryA : nullptr;
  mesh.geometryB = source.hasGeometryB ? g_geometryB : nullptr;
  mesh.name = TextOf(source.name);
  mesh.material = TextOf(source.material);
  return mesh;
}

// An unterminated name fills the whole field, its own bytes first.
void FillName(HostBone& bone, const host_model::BoneDesc& source) {
  // A terminated name is cut to one byte less than the field, so the last byte keeps the zero that
  // HostBone{} put there.
  const size_t room = source.unterminatedName ? VXM_BONE_NAME_SIZE : VXM_BONE_NAME_SIZE - 1;
  if (source.unterminatedName) std::memset(bone.name, 'X', VXM_BONE_NAME_SIZE);
  std::memcpy(bone.name, source.name.data(), std::min(source.name.size(), room));
}

}  // namespace

FlatModel BuildFlatModel(const host_model::ModelDesc& desc) {
  FlatModel flat;
  // At least one record each, so that an empty array still has a pointer.
  flat.meshes.assign(std::max<size_t>(desc.meshes.size(), 1), HostMesh{});
  for (size_t i = 0; i < desc.meshes.size(); ++i) flat.meshes[i] = MeshRecord(desc.meshes[i]);

  const size_t boneTotal = desc.bones.size();
  // Sized in full before the loop, because parent pointers aim into this vector and growing it
  // would invalidate them. A bone may therefore name a parent that comes later.
  flat.bones.assign(std::max<size_t>(boneTotal, 1), HostBone{});
  for (size_t i = 0; i < boneTotal; ++i) {
    const host_model::BoneDesc& source = desc.bones[i];
    HostBone& bone = flat.bones[i];
    bone.index = source.index;
    FillName(bone, source);
    bone.absolute = source.absolute;
    // With 3 bones, parents 0 to 2 give a pointer, while -1 and 3 give null.
    const bool parentValid = source.parent >= 0 && static_cast<size_t>(source.parent) < boneTotal;
    bone.parent = parentValid ? &flat.bones[source.parent] : nullptr;
  }

  flat.records.meshes = desc.nullMeshes ? nullptr : flat.meshes.data();
  // The count ignores nullMeshes, so a null pointer can come with a nonzero count.
  flat.records.meshCount = desc.meshCount.value_or(ClampedCount(desc.meshes.size()));
  flat.records.bones = desc.nullBones ? nullptr : flat.bones.data();
  flat.records.boneCount = desc.boneCount.value_or(ClampedCount(boneTotal));
  if (!desc.nullTriangles) {
    flat.records.triangles =
        desc.triangles.empty() ? g_noInt : const_cast<int32_t*>(desc.triangles.data());
  }
  return flat;
}

std::string BoneNameOf(const HostBone& bone) {
  return std::string(bone.name, strnlen(bone.name, VXM_BONE_NAME_SIZE));
}

template <typename T>
size_t BytesOf(const std::optional<std::vector<T>>& array) {
  return array ? array->size() * sizeof(T) : 0;
}

size_t FlatModelBytes(const host_model::ModelDesc& desc) {
  // Counts described items only: the placeholder record kept for an empty list adds nothing.
  size_t bytes = sizeof(HostModel) + desc.bones.size() * sizeof(HostBone) +
                 desc.triangles.size() * sizeof(int32_t);
  for (const host_model::MeshDesc& mesh : desc.meshes) {
    bytes += sizeof(HostMesh) + BytesOf(mesh.positions) + BytesOf(mesh.normals) +
             BytesOf(mesh.texCoords) + BytesOf(mesh.boneIndices) + BytesOf(mesh.boneWeights);
    bytes +=
        (mesh.name ? mesh.name->size() + 1 : 0) + (mesh.material ? mesh.material->size() + 1 : 0);
  }
  return bytes;
}

}  // namespace hostsim
