/*
 * Runs a drawing callback in a child process under limits and turns the way the child ended into
 * an exit code, adding a message when it was stopped or exited without finishing.
 */
#include "tools/picture/contained_drawing.h"

#include "tools/common/exit_codes.h"

namespace picture {

bool IsDrawingChild() { return common::ContainedChildTask() == kDrawingTask; }

int DrawInChild(const common::ChildLimits& limits, const std::string& png,
                const common::ChildOutput& document,
                const std::function<int(const common::ChildOutput&)>& draw, std::string& error) {
  const common::ChildOutcome outcome =
      common::RunInChild(kDrawingTask, limits, document,
                         [&](common::ChildReport& report, const common::ChildOutput& read) {
                           const int code = draw(read);
                           // Reported only on success, so the parent can tell a complete drawing
                           // from a process that merely exited.
                           if (code == common::kExitSuccess) report.Finished(0);
                           return code;
                         });
  if (outcome.ending == common::ChildOutcome::Ending::kExited) {
    // A success code without the finished report falls through to an error; a failing code is
    // returned with `error` untouched.
    if (outcome.exitCode != common::kExitSuccess || outcome.finished) return outcome.exitCode;
    error = "cannot draw " + png + ": it ended without drawing";
  } else {
    error = "cannot draw " + png + ": " + common::DescribeEnding(outcome, limits, "it");
  }
  return common::kExitUnwritable;
}

}  // namespace picture
