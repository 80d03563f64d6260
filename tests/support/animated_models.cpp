/*
 * Walks a folder of test models, sorts their relative paths and imports each in turn, keeping
 * those that hold an animation and setting aside, before the importer sees them, those whose
 * import would not return.
 */
#include "tests/support/animated_models.h"

#include <algorithm>
#include <filesystem>

#include "tools/import/model_import.h"

namespace test_support {

namespace fs = std::filesystem;

namespace {

bool LoopsForEverInThisBuild(const fs::path& relative) {
  return sizeof(void*) == 4 && relative.extension() == ".ter";
}

}  // namespace

AnimatedModels ListAnimatedModels(const std::string& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const fs::path relative = fs::relative(entry.path(), folder);
    // Only the first path component is compared, so a folder called invalid further down is still
    // listed.
    if (entry.is_regular_file() && *relative.begin() != "invalid") files.push_back(relative);
  }
  // Directory iteration has no specified order; sorting makes the list repeatable.
  std::sort(files.begin(), files.end());
  AnimatedModels listed;
  for (const fs::path& relative : files) {
    if (LoopsForEverInThisBuild(relative)) {
      listed.neverEnding.push_back(relative.generic_string());
      continue;
    }
    model_import::ImportOptions listing;
    listing.sampleAnimation = false;
    model_import::ImportedModel imported;
    std::string error;
    const std::string path = folder + "/" + relative.generic_string();
    if (!model_import::ImportModelFile(path, listing, imported, error)) continue;
    if (!imported.animations.empty()) listed.files.push_back(relative.generic_string());
  }
  return listed;
}

}  // namespace test_support
