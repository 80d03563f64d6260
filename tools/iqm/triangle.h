// A triangle as IQM stores it, three vertex numbers into its file's
// vertex arrays: the records, the tangents and the adjacency share it.
#pragma once

#include <array>
#include <cstdint>

namespace iqm {

using Triangle = std::array<uint32_t, 3>;

}  // namespace iqm
