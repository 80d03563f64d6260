/*
 * Recognises the import's child process by its task name, and words a failed child's ending by
 * whether the export had begun.
 */
#include "tools/iqe-export/import_child.h"

#include <string>

namespace iqe_export {

bool IsImportChild() { return common::ContainedChildTask() == kImportTask; }

std::string DescribeFailure(const ChildOutcome& outcome, const ChildLimits& limits) {
  if (outcome.ending == ChildOutcome::Ending::kNotStarted)
    return "cannot start the import: " + outcome.error;
  return common::DescribeEnding(outcome, limits, outcome.exporting ? "the export" : "the importer");
}

}  // namespace iqe_export
