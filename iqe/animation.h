// Animation: the pass-through of raw data from the animation writer to the
// model writer, and the frame list at the end of the document.
#pragma once

#include "host/host_api.h"

// The animation writer the plug-in attaches to its format.  Hands the raw
// data back to the host as pending for the model export under way in this
// format, answering the host's result; otherwise warns and answers false.
bool VXM_CALL WriteIqeAnim(HostAnim *anim, HostExportApi *api);

// Takes the data pending for this export and gets all frame poses.  Null when
// nothing is pending or the data could not be read.
const AnimFrames *CaptureAnimFrames(HostExportApi *api);

// Writes the frames when they fit the model's skeleton; otherwise nothing.
void WriteFrameSection(HostStream *out, const HostModel *model, const AnimFrames *frames);
