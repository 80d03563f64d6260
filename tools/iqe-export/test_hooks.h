// The one seam through which the tool as the tests build it,
// iqe-export-test-hooks, steers a conversion into the faults and choices the
// tests ask for in the environment; iqe-export itself leaves every hook
// empty, so no user can come upon them.
#pragma once

#include <cstddef>

#include "host_model/model.h"

namespace iqe_export {

// Each hook does nothing unless the tests' build fills it; the conversion
// calls them where the named step happens.
struct TestHooks {
  // KESTROVE_TEST_NAMED_TEMPORARY=1: every temporary file gets its name
  // from the start, as on systems without unnamed files.
  bool namedTemporaries = false;
  // Where the import starts.  KESTROVE_TEST_IMPORTER_FAULT=segv raises
  // SIGSEGV there, =null writes through a null pointer (an access violation
  // on Windows), =hang stops there for ever.
  void (*importStarting)() = [] {};
  // The model as it is handed to the plug-in.
  // KESTROVE_TEST_MOVE_FIRST_VERTEX=D moves its first vertex D along X: an
  // export that is off by D there.
  void (*modelImported)(host_model::ModelDesc& model) = [](host_model::ModelDesc&) {};
  // Where STEP ("export", "drawing") starts.  KESTROVE_TEST_EXIT_ZERO_IN=STEP
  // ends the process there with exit code 0, as a plug-in or a library
  // calling exit(0) would: a child that ends so has not finished.
  void (*stepStarting)(const char* step) = [](const char*) {};
  // The bytes that arrive at the IQE reader of a block of `length` that the
  // plug-in's stream hands over.  KESTROVE_TEST_STREAM_LOSES_BYTES=1: a block
  // of 4 KB or more arrives a byte short, as a write that loses bytes without
  // an error would leave a file.
  size_t (*streamBlockArrives)(size_t length) = [](size_t length) { return length; };
};

// The hooks of this build, read from the environment once: empty in
// iqe-export.
TestHooks TestHooksOfThisBuild();

}  // namespace iqe_export
