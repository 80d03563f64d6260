/*
 * Finishes a conversion. PutInPlace calls CommitWhole, which has CheckWhole compare the written
 * file's size with the bytes the export counted before it commits; only then is the picture drawn.
 * The steps answer exit codes, and the first that is not success ends the sequence.
 */
#include "tools/iqe-export/put_in_place.h"

#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/common/exit_codes.h"
#include "tools/common/native_path.h"
#include "tools/common/terminal_text.h"
#include "tools/iqe-export/convert.h"
#include "tools/iqe-export/convert_steps.h"

namespace iqe_export {
namespace {

// The size of the file open on `fd`.
bool FileSize(int fd, uint64_t& size, std::string& error) {
  struct stat info;
  if (fstat(fd, &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

}  // namespace

int RefuseCutShort(const Settings& settings, uint64_t held, uint64_t wrote) {
  return Fail("cannot export " + settings.model.value_or("the built-in sample") +
                  ": the document holds " + std::to_string(held) + " bytes, not the " +
                  std::to_string(wrote) + " the export wrote",
              common::kExitRefused);
}

int CheckWhole(const Settings& settings, int fd, uint64_t bytes) {
  std::string error;
  uint64_t held = 0;
  if (!FileSize(fd, held, error))
    return Fail("cannot export " + settings.model.value_or("the built-in sample") + ": " + error,
                common::kExitRefused);
  // The sizes must be equal: with 4096 bytes exported, a file of 4000 is refused, and so is one of
  // 5000.
  return held == bytes ? common::kExitSuccess : RefuseCutShort(settings, held, bytes);
}

int CommitWhole(const Settings& settings, common::OutputFile& output, uint64_t bytes,
                const std::string& summary) {
  if (!output.writesStandardOutput()) {
    // Checked before Commit, so that a document cut short is refused without being put in place.
    const int code = CheckWhole(settings, output.descriptor(), bytes);
    if (code != common::kExitSuccess) return code;
  }
  std::string error;
  if (!output.Commit(error)) return Fail(error, output.FailureExitCode());
  // Goes to stderr, since stdout may be carrying the document itself.
  if (!settings.quiet) {
    std::fprintf(
        stderr, "iqe-export: wrote %s\n",
        common::TerminalText(output.shownName() + (summary.empty() ? "" : ": " + summary)).c_str());
  }
  return common::kExitSuccess;
}

int PutInPlace(const Settings& settings, common::OutputFile& output, uint64_t bytes,
               const std::string& summary) {
#if defined(_WIN32)
  // Windows renames no file that is still open: the drawing reads it back by
  // name once it is in place.
  int written = -1;
#else
  // Still the written file after the rename, whatever is done to its name.
  const int written = settings.png ? dup(output.descriptor()) : -1;
  // Failing here returns before the commit, so a document that could not be read back for its
  // picture is not put in place either.
  if (settings.png && written < 0) {
    return Fail("cannot read back " + output.shownName() + " to draw it: " + std::strerror(errno),
                common::kExitFailure);
  }
#endif
  int code = CommitWhole(settings, output, bytes, summary);
  if (code == common::kExitSuccess) {
#if defined(_WIN32)
    if (settings.png) written = common::OpenDescriptor(output.shownName(), _O_RDONLY | _O_BINARY);
#endif
    // The drawing's exit code becomes the answer, so a run can fail on its picture after its
    // document was committed.
    if (settings.png) code = DrawContained(settings, {written, output.shownName()});
  }
  // Reached after a refused commit as well, so the descriptor is closed on that path too; it is -1
  // when no picture was asked for.
  if (written >= 0) close(written);
  return code;
}

}  // namespace iqe_export
