// Hostile IQM files through the reader as iqe-check reads them, report and
// picture included: every input must give findings, never a read outside
// its bytes, a sanitizer report or a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/check/report.h"
#include "tools/iqm/reader.h"
#include "tools/picture/contact_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const iqm::ReadResult read = iqm::ReadIqm(data, size);
  const std::string report = check::FormatReport(read.result, "fuzz.iqm");
  if (report.empty()) __builtin_trap();
  // A small picture: the drawing walks every triangle and frame it is given.
  picture::SheetOptions sheet;
  sheet.size = 32;
  sheet.frames = 1;
  const picture::Image image = picture::DrawContactSheet(read.result.document, sheet);
  if (image.width <= 0) __builtin_trap();
  return 0;
}
