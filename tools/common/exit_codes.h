// The exit codes of every program in tools/, one per kind of failure, so that
// scripts can tell a bad command line from a bad model and from a full disk.
// Where two names share a number, the programs' usage texts say so.
#pragma once

namespace common {

enum ExitCode : int {
  kExitSuccess = 0,
  kExitFailure = 1,        // iqe-export, iqe-compile: anything else (no plug-in, no memory)
  kExitDocumentError = 1,  // iqe-check: the document has an error
  kExitUsage = 2,          // a bad command line
  kExitUnreadable = 3,     // the input cannot be read, or its importer failed
  kExitRefused = 4,        // iqe-export: the plug-in refused the export, or IQM cannot hold it;
                           // iqe-compile: an input has an error, or IQM cannot hold it
  kExitCheckFailed = 4,    // iqe-export: the written document fails --check; also a refusal
  kExitOutOfMemory = 4,    // iqe-export: the host ran out of memory for the plug-in; a refusal
  kExitUnwritable = 5,     // the document or the picture cannot be written
  kExitNotDurable = 6,     // a file was written and is in place, but its folder's sync failed:
                           // a crash of the system may yet lose it
};

}  // namespace common
