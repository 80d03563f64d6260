// libFuzzer target: every input is an IQE document for iqe-check's reader.
// Besides the sanitizers' own reports, a finding is a reader whose answer
// depends on how it is fed (the whole text, or streamed from a file in
// blocks; with the geometry kept for drawing or not), a report that would
// put a control byte on the terminal, or a drawing of the geometry read that
// fails.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/check/document_check.h"
#include "tools/check/report.h"
#include "tools/picture/contact_sheet.h"

namespace {

[[noreturn]] void Mismatch(const char* what, const std::string& expected,
                           const std::string& actual) {
  std::fprintf(stderr, "check mismatch: %s\n--- expected\n%s--- actual\n%s", what,
               expected.c_str(), actual.c_str());
  std::abort();
}

// The report with its counts: what a user sees of a reading.
std::string Reading(const check::CheckResult& result) {
  return check::FormatReport(result, "fuzz.iqe") + "errors " +
         std::to_string(result.findings.Errors()) + "\n";
}

std::string Streamed(std::string_view text, const check::CheckOptions& options) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return "no temporary file\n";
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  const check::FileCheck check = check::CheckStream(file, options);
  std::fclose(file);
  return check.readable ? Reading(check.result) : "unreadable: " + check.readError + "\n";
}

void ExpectNoControlBytes(const std::string& report) {
  for (const char c : report) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n') || byte == 0x7F) Mismatch("a raw control byte", "", report);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const check::CheckResult plain = check::CheckText(text);
  const std::string expected = Reading(plain);
  ExpectNoControlBytes(expected);

  check::CheckOptions keepGeometry;
  keepGeometry.keepGeometry = true;
  const check::CheckResult kept = check::CheckText(text, keepGeometry);
  const std::string withGeometry = Reading(kept);
  if (withGeometry != expected) Mismatch("with the geometry kept", expected, withGeometry);
  const std::string streamed = Streamed(text, {});
  if (streamed != expected) Mismatch("streamed from a file", expected, streamed);

  // As iqe-check --png draws it, at the smallest size.
  picture::SheetOptions sheet;
  sheet.frames = 2;
  sheet.size = 16;
  const picture::Image image = picture::DrawContactSheet(kept.document, sheet);
  if (image.width <= 0 || image.height != sheet.size)
    Mismatch("the sheet's size", "16 high", std::to_string(image.height) + " high\n");
  return 0;
}
