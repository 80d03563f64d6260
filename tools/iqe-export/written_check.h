// Reading back the document iqe-export has just written, before it takes the
// target's place: checked for --check, drawn for --png.
#pragma once

#include <functional>
#include <string>

#include "tools/iqe_document/document.h"
#include "tools/iqe_document/document_check.h"

namespace iqe_export {

// Reads what was written to `descriptor` (a file open for reading) from its
// start.
iqe_document::FileCheck ReadBackWritten(int descriptor, const iqe_document::CheckOptions& options);

// A further look at the document's geometry: one line for the report, and
// whether it found a fault.
using GeometryComparison = std::function<std::string(const iqe_document::Document&, bool& failed)>;

// Prints the report of the document in `descriptor` on standard output,
// with the comparison's line where there is one.  Answers the exit code: an
// error in the document, or a failed comparison, refuses the export.
int CheckWrittenDocument(int descriptor, const std::string& name,
                         const GeometryComparison& compare);

// The same for the IQM file written to `descriptor`, read as iqe-check
// reads it.
int CheckWrittenIqm(int descriptor, const std::string& name, const GeometryComparison& compare);

// The IQM file written to `descriptor`, read back whole from its start.
iqe_document::FileCheck ReadBackIqm(int descriptor);

// Prints the report of `check` with the comparison's line where there is
// one; answers the exit code.
int ReportCheck(const iqe_document::FileCheck& check, const std::string& name,
                const GeometryComparison& compare);

}  // namespace iqe_export
