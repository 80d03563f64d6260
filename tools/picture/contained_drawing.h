// Drawing a document in a contained child: a document can ask for a picture
// that takes longer or more memory than the user will give it, and the
// drawing then ends with a message while what was written before it stays.
#pragma once

#include <functional>
#include <string>

#include "tools/common/contained_run.h"

namespace picture {

// The task of the drawing's child, by which a child started anew (Windows)
// knows what it is for.
constexpr char kDrawingTask[] = "drawing";

// True in a child started anew for the drawing: the program reads what it
// draws and calls DrawInChild, and does nothing else.
bool IsDrawingChild();

// Runs `draw` (which reads the document, draws it, writes `png` and answers
// an exit code, having said why when it is not success) in a child within
// `limits`, and answers its exit code.  `document` is the file the drawing
// reads, handed to `draw` as the child has it (-1 where it reads none).  A
// child that did not end by itself answers kExitUnwritable with "cannot
// draw PNG: it ran out of time (5 s; see --timeout)" or the like in `error`.
int DrawInChild(const common::ChildLimits& limits, const std::string& png,
                const common::ChildOutput& document,
                const std::function<int(const common::ChildOutput&)>& draw, std::string& error);

}  // namespace picture
