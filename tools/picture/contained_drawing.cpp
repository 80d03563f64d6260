#include "tools/picture/contained_drawing.h"

#include "tools/common/exit_codes.h"

namespace picture {

int DrawInChild(const common::ChildLimits& limits, const std::string& png,
                const std::function<int()>& draw, std::string& error) {
  const common::ChildOutcome outcome = common::RunInChild(limits, [&](common::ChildReport& report) {
    const int code = draw();
    if (code == common::kExitSuccess) report.Finished(0);
    return code;
  });
  if (outcome.ending == common::ChildOutcome::Ending::kExited) {
    if (outcome.exitCode != common::kExitSuccess || outcome.finished) return outcome.exitCode;
    error = "cannot draw " + png + ": it ended without drawing";
  } else {
    error = "cannot draw " + png + ": " + common::DescribeEnding(outcome, limits, "it");
  }
  return common::kExitUnwritable;
}

}  // namespace picture
