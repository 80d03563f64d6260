/*
 * Streams each animation's document from the plug-in straight into an IQM compile, then finishes
 * the compile and writes the file. CompileDocuments drives the loop: the compile supplies the
 * reading for the next document, the stream fills a result, and Add takes that result over before
 * the next one starts. Warnings are printed as they come, and the first failure ends the run with
 * its exit code.
 */
#include "tools/iqe-export/iqm_pipeline.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/common/exit_codes.h"
#include "tools/iqe-export/compile_iqm.h"
#include "tools/iqe-export/convert.h"
#include "tools/iqe-export/convert_steps.h"
#include "tools/iqe-export/document_stream.h"
#include "tools/iqe-export/voice.h"
#include "tools/iqe-export/write_iqm.h"

namespace iqe_export {
namespace {

// The plug-in logs the same warnings about the model for each animation's
// document: each is shown once.
void ShowEachLogTextOnce(hostsim::Host& host) {
  // std::function copies what it holds, so the set is shared through a pointer; copies of the
  // handler then agree on what was shown. The earlier handler is captured and may be empty.
  auto shown = std::make_shared<std::set<std::string>>();
  host.onLog = [shown, log = host.onLog](const std::string& text) {
    if (shown->insert(text).second && log) log(text);
  };
}

void WarnOfEach(std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) Warn(warning);
  // Emptied so that the next document's round does not print them again.
  warnings.clear();
}

// Each animation's document streamed into the compile, in order.
int CompileDocuments(Conversion& c, IqmCompile& compile) {
  // A model without animations still needs one document, exported with a null animation.
  const size_t documents = c.iqmAnimations.empty() ? 1 : c.iqmAnimations.size();
  std::vector<std::string> warnings;
  std::string error;
  for (size_t i = 0; i < documents; ++i) {
    const IqmAnimation* animation = c.iqmAnimations.empty() ? nullptr : &c.iqmAnimations[i];
    iqe_document::CheckResult read;
    int code = StreamDocument(c, animation, compile.NextReading(), read);
    if (code != common::kExitSuccess) return code;
    code = compile.Add(std::move(read), animation, warnings, error);
    WarnOfEach(warnings);
    if (code != common::kExitSuccess) return Fail(error, code);
  }
  return common::kExitSuccess;
}

}  // namespace

int RunIqmPipeline(Conversion& c, uint64_t& bytes) {
  ShowEachLogTextOnce(c.host);
  IqmCompile compile(c.output.shownName);
  int code = CompileDocuments(c, compile);
  if (code != common::kExitSuccess) return code;
  std::vector<unsigned char> file;
  std::vector<std::string> warnings;
  std::string error;
  code = compile.Finish(KESTROVE_VERSION, c.settings.keepOrder, c.iqmOrder, file, warnings, error);
  // Warnings and order notes come before the code is tested, so they also appear ahead of a
  // failure.
  WarnOfEach(warnings);
  if (c.settings.verbose) {
    for (const std::string& note : iqm::DescribeOrder(c.iqmOrder)) Say(note);
  }
  if (code != common::kExitSuccess) return Fail(error, code);
  code = WriteIqmFile(c, file);
  if (code == common::kExitSuccess) bytes = file.size();
  return code;
}

}  // namespace iqe_export
