/*
 * Names the animations of an imported model and the documents that hold them, then prints the
 * iqe-compile command that merges those documents. Each animation gets two names: one for --name,
 * unique by exact spelling, and one for its file, cut down to plain bytes and unique without
 * regard to case. Both are worked out over imported.sampled in the same order, which is what lets
 * AnimFilesFor pair them by position. MergeCommand writes the options in the order the compiler's
 * parser expects.
 */
#include "tools/iqe-export/anim_files.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

#include "tools/common/native_path.h"
#include "tools/common/paths.h"
#include "tools/common/text.h"

namespace iqe_export {
namespace {

namespace fs = std::filesystem;

bool IsFileNameByte(char c) {
  // The ranges are spelled out so that the locale plays no part. Each byte of a multi-byte UTF-8
  // character fails the test, so a two-byte letter becomes two underscores in FileNamePart.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// A word of the printed command as the user's shell reads it: a POSIX
// shell's quotes, or on Windows the C runtime's, which cmd.exe passes on.
std::string ShellWord(const std::string& word) {
#if defined(_WIN32)
  return common::WindowsArgument(word);
#else
  // An empty word is not plain: it has to be printed as a pair of quotes, or the shell would drop
  // the argument.
  bool plain = !word.empty();
  for (char c : word) plain = plain && (IsFileNameByte(c) || c == '/');
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

std::string Folded(const std::string& name, bool foldCase) {
  std::string folded = name;
  if (!foldCase) return folded;
  // tolower is undefined for negative values, which a plain char above 127 may be, hence the cast
  // to unsigned char first.
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// `wanted`, or wanted_N for the first N from `index` up that is free; the
// name is then taken.
std::string UniqueName(const std::string& wanted, size_t index, bool foldCase,
                       std::set<std::string>& taken) {
  std::string name = wanted;
  // With "run" and "run_3" taken, index 3 tries run, then run_3, and settles on run_4. The folded
  // form is only compared and stored in `taken`; the name returned keeps its case.
  for (size_t n = index; taken.count(Folded(name, foldCase)) > 0; ++n) {
    name = wanted + "_" + std::to_string(n);
  }
  taken.insert(Folded(name, foldCase));
  return name;
}

}  // namespace

std::string FileNamePart(const std::string& name, size_t index) {
  if (name.empty()) return std::to_string(index);
  std::string part = name;
  for (char& c : part) {
    if (!IsFileNameByte(c)) c = '_';
  }
  // A name of dots alone would make the file hidden or climb a folder.
  if (part.find_first_not_of('.') == std::string::npos) part = std::to_string(index);
  return part;
}

std::vector<std::string> AnimationNamesFor(const model_import::ImportedModel& imported) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const model_import::SampledAnimation& sampled : imported.sampled) {
    const std::string& name = imported.animations[sampled.index].name;
    // An animation without a name takes its index as text. That can meet a real name: if an
    // earlier animation is called "4", the unnamed one at index 4 becomes 4_4.
    names.push_back(UniqueName(name.empty() ? FileNamePart(name, sampled.index) : name,
                               sampled.index, false, taken));
  }
  return names;
}

std::vector<AnimFile> AnimFilesFor(const std::string& target,
                                   const model_import::ImportedModel& imported) {
  const std::string stem = common::Utf8Of(common::PathOf(target).stem());
  const std::vector<std::string> names = AnimationNamesFor(imported);
  std::vector<AnimFile> files;
  std::set<std::string> takenParts;
  for (size_t i = 0; i < imported.sampled.size(); ++i) {
    const model_import::SampledAnimation& sampled = imported.sampled[i];
    const std::string& name = imported.animations[sampled.index].name;
    // Animations "Walk" at index 0 and "walk" at index 1 get the file parts Walk and walk_1, yet
    // keep their own names for --name, where case tells them apart.
    const std::string part =
        UniqueName(FileNamePart(name, sampled.index), sampled.index, true, takenParts);
    // Beside the target, with the folder as the user wrote it.
    files.push_back({common::Beside(target, stem + "_" + part + ".iqe"), sampled.index, names[i]});
  }
  return files;
}

std::string MergeCommand(const std::string& target, const std::vector<MergedAnimation>& documents) {
  std::string command = "iqe-compile " + ShellWord(common::WithExtension(target, ".iqm"));
  for (const MergedAnimation& document : documents) {
    // The options come before the path because iqe-compile gives them to the input that follows.
    command +=
        " --name " + ShellWord(document.name) + " --fps " + common::FloatNumber(document.fps);
    if (document.loops) command += " --loop";
    command += " " + ShellWord(document.path);
  }
  return command;
}

std::string CompilerCommand(const std::string& target, const std::vector<AnimFile>& files,
                            const model_import::ImportedModel& imported) {
  std::vector<MergedAnimation> documents;
  for (const AnimFile& file : files) {
    const model_import::AnimationSummary& animation = imported.animations[file.animation];
    // Files from AnimFilesFor carry a name already; the other two cases serve an AnimFile built
    // without one, and do not make the name unique.
    const std::string name = !file.name.empty()       ? file.name
                             : animation.name.empty() ? FileNamePart(animation.name, file.animation)
                                                      : animation.name;
    documents.push_back({file.path, name, animation.fps, animation.loops});
  }
  return MergeCommand(target, documents);
}

}  // namespace iqe_export
