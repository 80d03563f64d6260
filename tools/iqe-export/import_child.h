// The import and the export of iqe-export run in a contained child
// (tools/common/contained_run.h); what is the importer's own: which files it
// may be given, and how its failures read.
#pragma once

#include <string>

#include "tools/common/contained_run.h"

namespace iqe_export {

using common::ChildLimits;
using common::ChildOutcome;
using common::ChildOutput;
using common::ChildReport;
using common::ChildWork;
using common::HalfOfPhysicalMemory;
using common::RunInChild;
using common::TakeChildArguments;

// The task of the import's child, by which a child started anew (Windows)
// knows what it is for.
constexpr char kImportTask[] = "import";

// True in a child started anew for the import, which writes into its
// parent's temporary file rather than open one of its own.
bool IsImportChild();

// "the importer crashed (signal 11)" and the like, for an outcome that is not
// an exit; "the export ..." once the export had begun.
std::string DescribeFailure(const ChildOutcome& outcome, const ChildLimits& limits);

}  // namespace iqe_export
