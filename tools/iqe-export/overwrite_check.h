// Refusing, before any work, a run that would write over one of its own
// inputs or write two of its outputs to one file: an export of model.x to
// model.x, or through a link or a hard link to it, would destroy the model.
#pragma once

#include <string>
#include <vector>

namespace iqe_export {

struct Settings;

// A file the run reads or writes, as the user named it.
struct RunPath {
  std::string path;
  std::string role;  // "MODEL", "-o", "--png", "--all-anims file", ...
  bool output = false;
};

// The files a run names on its command line: MODEL (and any other input the
// settings list) and the targets, -o with its default and --png.  -o -
// writes no file and is left out.
std::vector<RunPath> PathsOfRun(const Settings& settings, const std::string& target);

// The files of a batch (several MODELs, or -O): every MODEL, then every
// document it writes into OUTDIR, then --png; so that no conversion writes
// over another's MODEL before that one is read.
std::vector<RunPath> PathsOfBatch(const Settings& batch);

// False with "ROLE PATH would write over ROLE PATH" in `error` when an
// output is the same file as an input or as an earlier output: the same
// device and inode after following links, or, for a file not there yet, the
// same name in the same folder.
bool WritesOverNothingItReads(const std::vector<RunPath>& paths, std::string& error);

// Whether `a` and `b` name one file, as WritesOverNothingItReads compares
// them.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace iqe_export
