// One document per animation: the file names, and the reference compiler's
// command that merges them into one .iqm.
#pragma once

#include <string>
#include <vector>

#include "tools/import/model_import.h"

namespace iqe_export {

// NAME with every byte outside [A-Za-z0-9._-] as '_'; the animation's index
// where it has no name.
std::string FileNamePart(const std::string& name, size_t index);

struct AnimFile {
  std::string path;
  size_t animation = 0;  // into ImportedModel::animations
};

// TARGET_STEM_NAME.iqe beside `target` for each sampled animation, a clash
// between two names settled with the index.
std::vector<AnimFile> AnimFilesFor(const std::string& target,
                                   const model_import::ImportedModel& imported);

// iqm STEM.iqm --name NAME --fps FPS [--loop] FILE ..., each word quoted for
// a POSIX shell where it needs it.
std::string CompilerCommand(const std::string& target, const std::vector<AnimFile>& files,
                            const model_import::ImportedModel& imported);

}  // namespace iqe_export
