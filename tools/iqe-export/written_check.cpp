/*
 * Reads a file back through its still open descriptor, checks it and turns the findings into a
 * report and an exit code. ReadBackWritten does the reading for IQE text and ReadBackIqm for IQM
 * bytes; both rewind first and give a FileCheck. ReportCheck takes either one, adds the geometry
 * comparison if there is one, and decides between success, an unreadable file and a failed check.
 */
#include "tools/iqe-export/written_check.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/common/exit_codes.h"
#include "tools/common/terminal_text.h"
#include "tools/iqe_document/report.h"
#include "tools/iqm/reader.h"

namespace iqe_export {

iqe_document::FileCheck ReadBackWritten(int descriptor, const iqe_document::CheckOptions& options) {
  iqe_document::FileCheck check;
  // The copy shares the file position, which only reading moves now.
  const int copy = dup(descriptor);
  // fclose also closes the descriptor under the stream, so the stream gets the copy and the
  // caller's descriptor stays open.
  std::FILE* stream = copy >= 0 ? fdopen(copy, "rb") : nullptr;
  if (stream == nullptr || lseek(copy, 0, SEEK_SET) != 0) {
    // errno is taken before the closing below, which may change it.
    check.readError = std::strerror(errno);
    if (stream != nullptr) {
      std::fclose(stream);
    } else if (copy >= 0) {
      // Reached only where fdopen failed: then no stream owns the copy.
      close(copy);
    }
    return check;
  }
  check = iqe_document::CheckStream(stream, options);
  std::fclose(stream);
  return check;
}

int CheckWrittenDocument(int descriptor, const std::string& name,
                         const GeometryComparison& compare) {
  iqe_document::CheckOptions options;
  // An empty comparison converts to false, so the geometry is kept only when something will look
  // at it.
  options.keepGeometry = static_cast<bool>(compare);
  return ReportCheck(ReadBackWritten(descriptor, options), name, compare);
}

int CheckWrittenIqm(int descriptor, const std::string& name, const GeometryComparison& compare) {
  return ReportCheck(ReadBackIqm(descriptor), name, compare);
}

iqe_document::FileCheck ReadBackIqm(int descriptor) {
  iqe_document::FileCheck check;
  std::vector<unsigned char> bytes;
  unsigned char block[1 << 16];
  ssize_t got = 0;
  if (lseek(descriptor, 0, SEEK_SET) != 0) {
    check.readError = std::strerror(errno);
    return check;
  }
  while ((got = read(descriptor, block, sizeof block)) != 0) {
    // An interrupted read is tried again; 0 means the end of the file and ends the loop.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      check.readError = std::strerror(errno);
      return check;
    }
    bytes.insert(bytes.end(), block, block + got);
  }
  // Says only that the bytes could be read; what is wrong in them is told by the result's
  // findings.
  check.readable = true;
  check.result = iqm::ReadIqm(bytes.data(), bytes.size()).result;
  return check;
}

int ReportCheck(const iqe_document::FileCheck& check, const std::string& name,
                const GeometryComparison& compare) {
  if (!check.readable) {
    std::fprintf(stderr, "iqe-export: cannot read back %s to check it: %s\n",
                 common::TerminalText(name).c_str(), check.readError.c_str());
    return common::kExitFailure;
  }
  std::string report = iqe_document::FormatReport(check.result, name);
  bool failed = check.result.findings.Errors() > 0;
  if (compare) {
    bool off = false;
    report += compare(check.result.document, off) + "\n";
    // Either one is enough: a comparison that sets `off` fails a document without errors.
    failed = failed || off;
  }
  std::fputs(report.c_str(), stdout);
  // Flushed so that the report comes before the message on standard error where both go to the
  // same place.
  std::fflush(stdout);
  if (!failed) return common::kExitSuccess;
  // Our own document failing its check is a refused export: the target
  // keeps what it held.
  std::fprintf(stderr, "iqe-export: the written document fails its check; %s is left as it was\n",
               common::TerminalText(name).c_str());
  return common::kExitCheckFailed;
}

}  // namespace iqe_export
