#include "iqe/joints.h"

#include <stddef.h>
#include <string.h>

#include "iqe/host_tables.h"
#include "iqe/names.h"
#include "iqe/piece_format.h"
#include "iqe/pm_line.h"
#include "iqe/stream_printf.h"

namespace {

constexpr char kJointFormat[] = "joint \"%s\" %i\n\tpm " IQE_PM_VALUES "\n";

const HostBone *BoneAt(const HostModel *model, int32_t i) { return &model->bones[i]; }

// Bones sit 566 bytes apart, so their matrices are not always 4-byte aligned:
// copy before handing one to the host's math.
Matrix43 AbsoluteOf(const HostBone *bone) {
  Matrix43 absolute;
  memcpy(&absolute, reinterpret_cast<const unsigned char *>(bone) + offsetof(HostBone, absolute),
         sizeof absolute);
  return absolute;
}

// The bone's transform in its parent's frame: applying it and then the
// parent's absolute transform gives the bone's absolute transform.
Matrix43 PoseOf(const HostBone *bone) {
  Matrix43 absolute = AbsoluteOf(bone);
  const HostBone *parent = bone->parent;
  if (parent == nullptr) return absolute;
  Matrix43 parentAbsolute = AbsoluteOf(parent);
  Matrix43 parentInverse;
  mathApi->InvertMatrix(&parentAbsolute, &parentInverse);
  Matrix43 pose;
  mathApi->MultiplyMatrix(&parentInverse, &absolute, &pose);
  return pose;
}

int32_t ParentNumberOf(const HostBone *bone) {
  const HostBone *parent = bone->parent;
  return parent == nullptr ? -1 : parent->index;
}

// The host may fill the whole name field without a terminating NUL, and the
// copy is where the bytes IQE cannot hold are replaced.
void CopyName(const HostBone *bone, char (&name)[VXM_BONE_NAME_SIZE + 1], NameCleaning *cleaning) {
  size_t length = strnlen(bone->name, VXM_BONE_NAME_SIZE);
  memcpy(name, bone->name, length);
  name[length] = '\0';
  if (!NameNeedsCleaning(name, length)) return;
  CleanName(name, length);
  NoteNameCleaned(cleaning);
}

void WriteJoint(HostStream *out, const HostBone *bone, NameCleaning *cleaning) {
  char name[VXM_BONE_NAME_SIZE + 1];
  CopyName(bone, name, cleaning);
  const Matrix43 pose = PoseOf(bone);
  WritePiece<kJointFormat>(out, name, ParentNumberOf(bone), IQE_PM_ARGS(pose.m));
}

}  // namespace

int32_t BoneCountOf(const HostModel *model) {
  if (model->bones == nullptr || model->boneCount < 0) return 0;
  return model->boneCount;
}

void WriteJointSection(HostStream *out, const HostModel *model, NameCleaning *cleaning) {
  const int32_t count = BoneCountOf(model);
  for (int32_t i = 0; i < count; ++i) WriteJoint(out, BoneAt(model, i), cleaning);
}
