// One document per animation: the file names, and iqe-compile's command
// that merges them into one .iqm (the format's reference compiler takes the
// same words).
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
  std::string name;      // for the compiler's --name: the animation's, unique in the run
};

// The name each sampled animation takes in the run, for the compiler's
// --name and in an .iqm file: its own (its index where it has none), or
// NAME_N where that is taken, N its index or the first number above it
// that is free.
std::vector<std::string> AnimationNamesFor(const model_import::ImportedModel& imported);

// TARGET_STEM_NAME.iqe beside `target` for each sampled animation.  A name
// taken already in the run (a file's compared without case, as some file
// systems compare them) becomes NAME_N, N the animation's index or the
// first number above it that is free.
std::vector<AnimFile> AnimFilesFor(const std::string& target,
                                   const model_import::ImportedModel& imported);

// One document of a merge: its file and the animation it holds.
struct MergedAnimation {
  std::string path;
  std::string name;
  double fps = 0;
  bool loops = false;
};

// iqe-compile STEM.iqm --name NAME --fps FPS [--loop] FILE ..., each word
// quoted for a POSIX shell where it needs it; STEM is `target`'s.
std::string MergeCommand(const std::string& target, const std::vector<MergedAnimation>& documents);

// The same for the files AnimFilesFor named.
std::string CompilerCommand(const std::string& target, const std::vector<AnimFile>& files,
                            const model_import::ImportedModel& imported);

}  // namespace iqe_export
