// Faults and choices that only the tests ask for, read from the environment
// by iqe-export-test-hooks, the tool as the tests build it; in iqe-export
// itself these do nothing, so no user can come upon them.
#pragma once

#include <cstddef>

#include "host_model/model.h"

namespace iqe_export {

// KESTROVE_TEST_IMPORTER_FAULT=segv raises SIGSEGV where the import starts,
// =null writes through a null pointer there (an access violation on
// Windows), =hang stops there for ever.
void RunImporterTestHook();

// KESTROVE_TEST_NAMED_TEMPORARY=1: the temporary file gets its name from the
// start, as on systems without unnamed files.
bool TestWantsNamedTemporary();

// KESTROVE_TEST_MOVE_FIRST_VERTEX=D moves the first vertex of the model
// handed to the plug-in D along X: an export that is off by D there.
void RunExportFaultTestHook(host_model::ModelDesc& model);

// KESTROVE_TEST_EXIT_ZERO_IN=STEP ends the process with exit code 0 where
// STEP ("export", "drawing") starts, as a plug-in or a library calling
// exit(0) would: a child that ends so has not finished.
void RunExitZeroTestHook(const char* step);

// KESTROVE_TEST_STREAM_LOSES_BYTES=1: each block of 4 KB or more that the
// plug-in's stream hands to the IQE reader arrives a byte short, as a write
// that loses bytes without an error would leave a file.  Answers the bytes
// that arrive of `length`.
size_t RunStreamLossTestHook(size_t length);

}  // namespace iqe_export
