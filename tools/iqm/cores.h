// How many processors this process may run on, for the parts that share
// their work out over threads.
#pragma once

#include <cstddef>

namespace iqm {

// The processors of the process's affinity mask (what taskset or a
// container's CPU set leaves it), at least 1; where the system does not say,
// the machine's count.
size_t AvailableCores();

}  // namespace iqm
