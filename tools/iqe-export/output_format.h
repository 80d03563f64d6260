// Which kind of document a path asks for, decided by its extension alone, so
// that no file is written in one format under another format's name.
#pragma once

#include <string>

namespace iqe_export {

enum class OutputFormat { kIqe, kIqm, kUnknown };

// By the extension, whatever its case: ".iqe", ".iqm", or anything else
// (none included).  "-", standard output, is IQE text.
OutputFormat OutputFormatOf(const std::string& path);

// "iqe" or "iqm", as --format takes it and as the extension reads.
std::string FormatName(OutputFormat format);

// Whether this build writes `format`; false with the reason in `error`.
bool CanWriteFormat(OutputFormat format, std::string& error);

}  // namespace iqe_export
