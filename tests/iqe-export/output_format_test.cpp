// Which format a document's name asks for.
#include "tools/iqe-export/output_format.h"

#include <gtest/gtest.h>

namespace {

using iqe_export::OutputFormat;

// Runs a table of paths through OutputFormatOf and compares each result with the format expected.
TEST(OutputFormat, IsTheExtensionWhateverItsCase) {
  struct Case {
    const char* path;
    OutputFormat format;
  };
  // Only the last extension of the final name counts: "w.iqe.bak" and "out.iqe/w" are unknown, as
  // is ".iqe", a bare extension. "-" has none, yet gives kIqe.
  for (const Case& c :
       {Case{"w.iqe", OutputFormat::kIqe}, Case{"W.IQE", OutputFormat::kIqe},
        Case{"out/w.Iqe", OutputFormat::kIqe}, Case{"-", OutputFormat::kIqe},
        Case{"w.iqm", OutputFormat::kIqm}, Case{"C:\\out\\W.IQM", OutputFormat::kIqm},
        Case{"w.obj", OutputFormat::kUnknown}, Case{"w", OutputFormat::kUnknown},
        Case{".iqe", OutputFormat::kUnknown}, Case{"out.iqe/w", OutputFormat::kUnknown},
        Case{"w.iqe.bak", OutputFormat::kUnknown}, Case{"out/", OutputFormat::kUnknown},
        Case{"", OutputFormat::kUnknown}}) {
    EXPECT_EQ(iqe_export::OutputFormatOf(c.path), c.format) << c.path;
  }
}

}  // namespace
