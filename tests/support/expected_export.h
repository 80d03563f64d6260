// What the host should see when a FuzzCase is exported: the writers'
// answers, the document piece by piece, every log entry and every table call
// in order, worked out from the case alone with the host's own math and the
// C library's "%f".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "tests/support/fuzz_input.h"
#include "tests/support/test_host.h"

namespace test_support {

ExportResult ExpectedExport(const FuzzCase& input);

// Exports `input` through the plug-in already loaded into `host`.  The host's
// log is cleared first, so one host can run many exports.  Malloc failing
// is the caller's to arrange (see FuzzCase::pluginMallocFails).
ExportResult RunExport(hostsim::Host& host, const FuzzCase& input);

// Empty when both agree; otherwise a short description of the first difference.
std::string DescribeMismatch(const ExportResult& expected, const ExportResult& actual);

}  // namespace test_support
