// The order an IQM file puts a document's joints in: every parent before
// its children, since loaders compose each joint's pose onto its parent's
// as they go.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/iqe_document/document.h"

namespace iqm {

// Parents before children, in the joints' own order where it allows; false
// with "cannot write IQM: reason" for a parent out of range or a cycle.
bool JointOrder(const std::vector<iqe_document::Joint>& joints, std::vector<size_t>& order,
                std::string& error);

}  // namespace iqm
