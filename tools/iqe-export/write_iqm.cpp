/*
 * Writes the finished IQM bytes to the conversion's output and answers with an exit code.
 * WriteIqmFile goes through c.file where it is set, otherwise to the bare descriptor by way of
 * WriteAll; a failure on either path goes to Fail with its reason.
 */
#include "tools/iqe-export/write_iqm.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/common/exit_codes.h"
#include "tools/iqe-export/convert.h"

namespace iqe_export {
namespace {

// The import's child writes into its parent's temporary file, whose
// descriptor is all it has of it.
bool WriteAll(int fd, const std::vector<unsigned char>& bytes, std::string& error) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so each turn continues from `done`.
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so EIO is reported, and the loop cannot spin on it.
    if (wrote <= 0) {
      error = std::strerror(wrote < 0 ? errno : EIO);
      return false;
    }
    done += size_t(wrote);
  }
  return true;
}

}  // namespace

int WriteIqmFile(Conversion& c, const std::vector<unsigned char>& file) {
  std::string error;
  if (c.file != nullptr) {
    if (!c.file->Write(file.data(), file.size(), error))
      return Fail(error, common::kExitUnwritable);
    return common::kExitSuccess;
  }
  if (!WriteAll(c.output.fd, file, error))
    return Fail("cannot write " + c.output.shownName + ": " + error, common::kExitUnwritable);
  return common::kExitSuccess;
}

}  // namespace iqe_export
