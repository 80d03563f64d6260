#include "tools/iqe-export/output_format.h"

#include <cctype>

namespace iqe_export {
namespace {

// The extension after the last component's last dot, in lower case; empty
// for none (a leading dot alone, as in ".iqe", makes a hidden file, no
// extension).
std::string LowerExtension(const std::string& path) {
  const size_t start =
      path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1;
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= start) return "";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

OutputFormat OutputFormatOf(const std::string& path) {
  if (path == "-") return OutputFormat::kIqe;
  const std::string extension = LowerExtension(path);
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

bool CanWriteFormat(OutputFormat format, std::string& error) {
  if (format == OutputFormat::kIqm) error = "IQM output is not built in this version";
  if (format == OutputFormat::kUnknown) error = "the format is neither IQE nor IQM";
  return error.empty();
}

bool IsPngPath(const std::string& path) { return LowerExtension(path) == "png"; }

}  // namespace iqe_export
