// Real model files read by the tool's import and exported through the built
// plug-in, then read back the format's way.
#pragma once

#include <string>
#include <vector>

#include "tests/support/iqe_reader.h"
#include "tools/import/model_import.h"

namespace import_test {

std::string ModelPath(const std::string& relative);

struct Exported {
  model_import::ImportedModel imported;
  iqe_reader::Document document;
  std::vector<std::string> log;
};

// Reads the file and exports it with its first sampled animation, as the
// tool does (a constant uniform joint scale folded, unless the options keep
// it).  Fails the test with the reason where either step fails.
void ExportThroughPlugin(const std::string& file, const model_import::ImportOptions& options,
                         Exported& out);

// The same for a file anywhere.
void ExportFileThroughPlugin(const std::string& path, const model_import::ImportOptions& options,
                             Exported& out);

model_import::ImportOptions AtFps(std::optional<double> fps);

}  // namespace import_test
