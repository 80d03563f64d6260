// Refusing, before any work, a run that would write over one of its own
// inputs or write two of its outputs to one file: a document, a picture or a
// texture written to its model's name, or through a link or a hard link to
// it, would destroy the model.
#pragma once

#include <string>
#include <vector>

namespace common {

// A file the run reads or writes, as the user named it.
struct RunPath {
  std::string path;
  std::string role;  // "MODEL", "-o", "--png", "--textures file", ...
  bool output = false;
};

// False with "ROLE PATH would write over ROLE PATH" in `error` when an
// output is the same file as an input or as an earlier output: the same
// device and inode after following links, or, for a file not there yet, the
// same name in the same folder.
bool WritesOverNothingItReads(const std::vector<RunPath>& paths, std::string& error);

// Whether `a` and `b` name one file, as WritesOverNothingItReads compares
// them.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace common
