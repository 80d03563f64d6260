#include "iqe/model_writer.h"

#include "iqe/animation.h"
#include "iqe/joints.h"
#include "iqe/meshes.h"
#include "iqe/stream_printf.h"

namespace {

constexpr uint32_t kFlatModelFlags = VXM_FLAT_MODEL_FLAGS;

}  // namespace

bool VXM_CALL WriteIqeModel(void *model, HostStream *out, HostExportApi *api) {
  // Pending animation data belongs to this export, so it is taken even when
  // the model is refused below.
  const AnimFrames *frames = CaptureAnimFrames(api);
  const HostModel *flat = api->GetFlatModel(model, kFlatModelFlags);
  if (BoneCountOf(flat) <= 0) {
    api->PrintLog("ERROR: IQE output is only supported for skeletal models!\n");
    return false;
  }
  NameCleaning cleaning = {api, false};
  StreamPrintf(out, "%s", "# Inter-Quake Export\n");
  WriteJointSection(out, flat, &cleaning);
  StreamPrintf(out, "%s", "\n");
  if (!WriteMeshSection(out, flat, api, &cleaning)) return false;
  WriteFrameSection(out, flat, frames);
  return true;
}
