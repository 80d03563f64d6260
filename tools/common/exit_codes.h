// The tool's exit codes, one per kind of failure, so that scripts can tell
// a bad command line from a bad model and from a full disk.
#pragma once

namespace common {

enum ExitCode : int {
  kExitSuccess = 0,
  kExitFailure = 1,     // anything else: the plug-in cannot be loaded, say
  kExitUsage = 2,       // a bad command line
  kExitUnreadable = 3,  // MODEL cannot be read, or its importer failed
  kExitRefused = 4,     // the plug-in refused the export
  kExitUnwritable = 5,  // the document cannot be written
};

}  // namespace common
