// Drawing a document in a contained child: a document can ask for a picture
// that takes longer or more memory than the user will give it, and the
// drawing then ends with a message while what was written before it stays.
#pragma once

#include <functional>
#include <string>

#include "tools/common/contained_run.h"

namespace picture {

// Runs `draw` (which reads the document, draws it, writes `png` and answers
// an exit code, having said why when it is not success) in a child within
// `limits`, and answers its exit code.  A child that did not end by itself
// answers kExitUnwritable with "cannot draw PNG: it ran out of time (5 s;
// see --timeout)" or the like in `error`.
int DrawInChild(const common::ChildLimits& limits, const std::string& png,
                const std::function<int()>& draw, std::string& error);

}  // namespace picture
