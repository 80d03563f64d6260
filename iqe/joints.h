// The joint list: one `joint` entry per bone, with its parent-relative pose.
#pragma once

#include "host/host_api.h"
#include "iqe/names.h"

// The number of bones the writers use: a negative count, or a count without
// a bone array, counts as none.
int32_t BoneCountOf(const HostModel *model);

void WriteJointSection(HostStream *out, const HostModel *model, NameCleaning *cleaning);
