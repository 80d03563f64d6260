/*
 * Carries animation through a model export and prints it as the document's last section.
 * WriteIqeAnim only leaves the raw bytes pending with the host. The model writer then calls
 * CaptureAnimFrames, which loads those bytes and asks for every frame's matrices, and passes the
 * result to WriteFrameSection once joints and meshes are out. Between the two writers the host
 * holds the data; nothing is stored here.
 */
#include "iqe/animation.h"

#include <stdint.h>

#include "iqe/host_tables.h"
#include "iqe/joints.h"
#include "iqe/piece_format.h"
#include "iqe/piece_queue.h"
#include "iqe/pm_line.h"
#include "iqe/stream_printf.h"

namespace {

constexpr int32_t kAllFramesFlag = 1;
constexpr char kPoseFormat[] = "pm " IQE_PM_VALUES "\n";
constexpr char kFrameFormat[] = "frame\n#%i\n";
constexpr char kBlankLine[] = "\n";

// Poses are matched to bones by position alone, so the two counts must agree. A null record, null
// matrices or zero frames also leaves the section out.
bool FitsSkeleton(const AnimFrames *frames, const HostModel *model) {
  return frames != nullptr && frames->matrices != nullptr &&
         frames->boneCount == BoneCountOf(model) && frames->frameCount > 0;
}

}  // namespace

bool VXM_CALL WriteIqeAnim(HostAnim *anim, HostExportApi *api) {
  if (api->IsExportingModel() && api->ModelExportFormat() == formatHandle) {
    return api->SetPendingAnimData(anim->rawData, anim->rawByteCount);
  }
  api->PrintLog(
      "WARNING: Stand-alone animations cannot be converted to IQE.\nNothing will be written.\n");
  return false;
}

const AnimFrames *CaptureAnimFrames(HostExportApi *api) {
  int32_t byteCount = 0;
  const void *data = api->GetPendingAnimData(&byteCount);
  if (data == nullptr) return nullptr;
  HostAnim *anim = api->LoadAnimFromData("animout", data, byteCount);
  if (anim == nullptr) {
    api->PrintLog(
        "WARNING: The pending animation data could not be read; no frames will be written.\n");
    return nullptr;
  }
  AnimFrames *frames = static_cast<AnimFrames *>(api->Alloc(sizeof(AnimFrames)));
  frames->matrices = nullptr;
  frames->frameCount = 0;
  frames->spare = 0;
  frames->boneCount = 0;
  frames->matrices = api->GetAnimMatrices(anim, &frames->frameCount, &frames->spare,
                                          &frames->boneCount, kAllFramesFlag);
  return frames;
}

void WriteFrameSection(HostStream *out, const HostModel *model, const AnimFrames *frames) {
  if (!FitsSkeleton(frames, model)) return;
  StreamPrintf(out, "\n");
  StreamPrintf(out, "animation\n\tframerate 0\n");
  // Read once: the record would be read again after every piece otherwise,
  // since the compiler cannot tell that WriteText leaves it be.
  const int64_t boneCount = frames->boneCount;
  const int32_t frameCount = frames->frameCount;
  const Matrix43 *matrices = frames->matrices;
  PieceQueueBuffers buffers;
  PieceQueue queue;
  StartPieceQueue(&queue, out, &buffers);
  for (int32_t f = 0; f < frameCount; ++f) {
    QueuePiece<kBlankLine>(&queue);
    QueuePiece<kFrameFormat>(&queue, f);
    // Matrices lie frame after frame: with 3 bones, frame 2 starts at matrix 6. The 64-bit
    // boneCount makes the product 64-bit too, so long animations don't overflow it.
    const Matrix43 *poses = matrices + f * boneCount;
    for (int64_t b = 0; b < boneCount; ++b)
      QueuePiece<kPoseFormat>(&queue, IQE_PM_ARGS(poses[b].m));
  }
  // The queue and its buffers are locals, so whatever is still queued must go out before
  // returning.
  SendQueuedPiece(&queue);
}
