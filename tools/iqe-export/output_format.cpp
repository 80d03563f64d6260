/*
 * Maps a path's extension to a format, gives a format its name and says whether it can be written.
 * A path of neither extension becomes kUnknown, which CanWriteFormat turns down with a reason.
 */
#include "tools/iqe-export/output_format.h"

#include "tools/common/paths.h"

namespace iqe_export {

OutputFormat OutputFormatOf(const std::string& path) {
  // Tested first: "-" has no extension and would otherwise come out as kUnknown.
  if (path == "-") return OutputFormat::kIqe;
  const std::string extension = common::LowerExtension(path);
  if (extension == "iqe") return OutputFormat::kIqe;
  if (extension == "iqm") return OutputFormat::kIqm;
  return OutputFormat::kUnknown;
}

std::string FormatName(OutputFormat format) {
  switch (format) {
    case OutputFormat::kIqe:
      return "iqe";
    case OutputFormat::kIqm:
      return "iqm";
    case OutputFormat::kUnknown:
      break;
  }
  return "unknown";
}

// Success is read from `error` itself, so it must come in empty: text left from an earlier failure
// would refuse even kIqe.
bool CanWriteFormat(OutputFormat format, std::string& error) {
  if (format == OutputFormat::kIqm) error = "IQM output is not built in this version";
  if (format == OutputFormat::kUnknown) error = "the format is neither IQE nor IQM";
  return error.empty();
}

bool IsPngPath(const std::string& path) { return common::LowerExtension(path) == "png"; }

}  // namespace iqe_export
