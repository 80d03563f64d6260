// The lines a contained child sends its parent, shared by the forked child
// (contained_run.cpp) and the one started anew on Windows
// (contained_run_win32.cpp).
#pragma once

#include <string>

#include "tools/common/contained_run.h"

namespace common {

// The child's exit status for memory that ran out; no exit code of a tool.
constexpr int kOutOfMemoryStatus = 99;

// The line a child started anew sends before it ends on a crash, with the
// C runtime's signal or, where none stands for it, the exception's code.
extern const char kCrashedSignalPrefix[];
extern const char kCrashedExceptionPrefix[];
// The line a child started anew sends as it ends, with its peak working set.
extern const char kPeakPrefix[];

// Records each whole line of `received` in `outcome`.
void RecordLines(ChildOutcome& outcome, const std::string& received);

// Writes all of `text` to `fd`, as a child's report goes to its parent.
void WriteAll(int fd, const std::string& text);

// Called by operator new when the limit is reached: the child ends here
// rather than unwind through loaders that catch every exception and carry on.
void EndOutOfMemory();

}  // namespace common
