/*
 * Runs one fuzz input through the IQM or the IQE readers and answers with an empty string or the
 * first thing that went wrong. Each reading is turned into report text, and readings count as
 * equal when these texts are. IQE text is read three times: whole, with the geometry kept, and
 * streamed from a scratch file. The reading that kept the geometry then feeds the drawing and,
 * when it has no errors, the round trip through an IQM file.
 */
#include "tests/support/check_fuzz.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "tests/support/held_frames_iqm.h"
#include "tools/common/scratch_file.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqe_document/report.h"
#include "tools/iqm/format.h"
#include "tools/iqm/reader.h"
#include "tools/iqm/writer.h"
#include "tools/picture/contact_sheet.h"

namespace test_support {
namespace {

std::string Mismatch(const char* what, const std::string& expected, const std::string& actual) {
  return std::string(what) + "\n--- expected\n" + expected + "--- actual\n" + actual;
}

// The report with its counts: what a user sees of a reading.
std::string Reading(const iqe_document::CheckResult& result) {
  // The file name is fixed so that the same findings give the same text however the input was
  // read.
  return iqe_document::FormatReport(result, "fuzz.iqe") + "errors " +
         std::to_string(result.findings.Errors()) + "\n";
}

std::string Streamed(std::string_view text, const iqe_document::CheckOptions& options) {
  std::string error;
  std::FILE* file = common::ScratchFile(error);
  if (file == nullptr) return error + "\n";
  std::fwrite(text.data(), 1, text.size(), file);
  // C requires a reposition between writing and reading one stream; this one also puts the reader
  // at the first byte.
  std::rewind(file);
  const iqe_document::FileCheck check = iqe_document::CheckStream(file, options);
  std::fclose(file);
  return check.readable ? Reading(check.result) : "unreadable: " + check.readError + "\n";
}

std::string RawControlBytes(const std::string& report) {
  for (const char c : report) {
    // Where plain char is signed, bytes from 0x80 up are negative and would pass for control bytes
    // below 0x20.
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n') || byte == 0x7F)
      return Mismatch("a raw control byte in the report", "", report);
  }
  return "";
}

// As iqe-check --png draws it, at the smallest size.
std::string Draw(const iqe_document::Document& document) {
  picture::SheetOptions sheet;
  sheet.frames = 2;
  sheet.size = 16;
  const picture::Image image = picture::DrawContactSheet(document, sheet);
  if (image.width > 0 && image.height == sheet.size) return "";
  return Mismatch("the sheet's size", "16 high\n", std::to_string(image.height) + " high\n");
}

bool IsIqm(const uint8_t* data, size_t size) {
  // The size is tested first, so memcmp does not read past an input shorter than the magic.
  return size >= sizeof iqm::kMagic && std::memcmp(data, iqm::kMagic, sizeof iqm::kMagic) == 0;
}

std::string ReadIqm(const uint8_t* data, size_t size) {
  const iqm::ReadResult read = iqm::ReadIqm(data, size);
  const std::string shown = RawControlBytes(Reading(read.result));
  // Without a readable header there is no drawing to try, but the report has been checked by then.
  if (!shown.empty() || !read.headerReadable) return shown;
  return Draw(read.result.document);
}

// What the writer makes of a document the checker finds sound must read
// back without an error.
std::string WriteAndReadBack(const iqe_document::CheckResult& sound) {
  std::vector<unsigned char> bytes;
  std::vector<std::string> warnings;
  std::string error;
  // A document the writer refuses is no finding; only a file it did write has to read back.
  if (!test_support::WriteIqmOfHeldFrames(sound.document, {"check_fuzzer", "1"}, bytes, warnings,
                                          error))
    return "";
  const iqm::ReadResult read = iqm::ReadIqm(bytes.data(), bytes.size());
  if (read.headerReadable && read.result.findings.Errors() == 0) return "";
  return Mismatch("the IQM file written read back", "no error\n", Reading(read.result));
}

std::string ReadIqe(std::string_view text) {
  const std::string expected = Reading(iqe_document::CheckText(text));
  std::string finding = RawControlBytes(expected);
  if (!finding.empty()) return finding;
  iqe_document::CheckOptions keepGeometry;
  keepGeometry.keepGeometry = true;
  const iqe_document::CheckResult kept = iqe_document::CheckText(text, keepGeometry);
  const std::string withGeometry = Reading(kept);
  if (withGeometry != expected) return Mismatch("with the geometry kept", expected, withGeometry);
  const std::string streamed = Streamed(text, {});
  if (streamed != expected) return Mismatch("streamed from a file", expected, streamed);
  finding = Draw(kept.document);
  if (finding.empty() && kept.findings.Errors() == 0) finding = WriteAndReadBack(kept);
  return finding;
}

}  // namespace

std::string CheckFuzzFinding(const uint8_t* data, size_t size) {
  if (IsIqm(data, size)) return ReadIqm(data, size);
  return ReadIqe(std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace test_support
