// What the host should see when a FuzzCase is exported: the writer's answer,
// the whole document and every log entry, worked out from the model
// description alone with the host's own math and the C library's "%f".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "hostsim/host.h"

namespace kestrove_fuzz {

struct ExportOutcome {
  bool result = false;
  std::string document;
  std::vector<std::string> log;
  std::optional<bool> animWriterResult;  // absent when no animation was handed over
};

ExportOutcome ExpectedExport(const FuzzCase& input);

// Exports `input` through the plug-in already loaded into `host`.  The host's
// log is cleared first, so one host can run many exports.
ExportOutcome RunExport(hostsim::Host& host, const FuzzCase& input);

// Empty when both agree; otherwise a short description of the first difference.
std::string DescribeMismatch(const ExportOutcome& expected, const ExportOutcome& actual);

}  // namespace kestrove_fuzz
