#include "tools/iqe-export/iqm_output.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/common/exit_codes.h"
#include "tools/compile/animations.h"
#include "tools/iqe-export/convert.h"
#include "tools/iqe-export/written_check.h"
#include "tools/iqm/writer.h"

namespace iqe_export {
namespace {

// The plug-in's document for one animation, read with its geometry from a
// scratch file that vanishes when closed.
int ExportedDocument(const IqeExport& exportIqe, const IqmAnimation* animation,
                     check::Document& document) {
  std::FILE* scratch = std::tmpfile();
  if (scratch == nullptr)
    return Fail(std::string("cannot open a scratch file: ") + std::strerror(errno),
                common::kExitFailure);
  int code = exportIqe(animation != nullptr ? animation->raw : nullptr, fileno(scratch));
  if (code == common::kExitSuccess) {
    check::CheckOptions keepGeometry;
    keepGeometry.keepGeometry = true;
    check::FileCheck read = ReadBackWritten(fileno(scratch), keepGeometry);
    if (!read.readable || read.result.findings.Errors() > 0) {
      code = Fail("the plug-in's document cannot be compiled: " +
                      (read.readable ? std::string("it fails its check") : read.readError),
                  common::kExitCheckFailed);
    }
    document = std::move(read.result.document);
  }
  std::fclose(scratch);
  if (code != common::kExitSuccess || animation == nullptr) return code;
  compile::InputOptions options;
  options.name = animation->name;
  options.fps = animation->fps;
  options.loop = animation->loop;
  std::string error;
  if (!compile::ApplyInputOptions(document, options, error))
    return Fail(error, common::kExitFailure);
  return common::kExitSuccess;
}

bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += size_t(wrote);
  }
  return true;
}

}  // namespace

int WriteIqmOutput(const IqeExport& exportIqe, const std::vector<IqmAnimation>& animations,
                   const std::string& shownName, const char* toolVersion, int fd, uint64_t& bytes,
                   const std::function<void(const std::string&)>& warn) {
  check::Document model;
  int code = ExportedDocument(exportIqe, animations.empty() ? nullptr : &animations[0], model);
  for (size_t i = 1; i < animations.size() && code == common::kExitSuccess; ++i) {
    check::Document next;
    code = ExportedDocument(exportIqe, &animations[i], next);
    std::vector<std::string> warnings;
    std::string error;
    if (code == common::kExitSuccess &&
        !compile::AddAnimations(model, next, shownName, animations[i].stem, warnings, error))
      code = Fail(error, common::kExitFailure);
    for (const std::string& warning : warnings) warn(warning);
  }
  if (code != common::kExitSuccess) return code;
  std::vector<unsigned char> file;
  std::vector<std::string> warnings;
  std::string error;
  const bool compiled = iqm::WriteIqm(model, {"iqe-export", toolVersion}, file, warnings, error);
  for (const std::string& warning : warnings) warn(warning);
  if (!compiled) return Fail(shownName + ": " + error, common::kExitRefused);
  if (!WriteAll(fd, file)) {
    return Fail("cannot write " + shownName + ": " + std::strerror(errno), common::kExitUnwritable);
  }
  bytes = file.size();
  return common::kExitSuccess;
}

bool IsIqmPath(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".iqm";
}

}  // namespace iqe_export
