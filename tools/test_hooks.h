// Faults and choices that only the tests ask for, read from the environment
// in a build with test hooks (KESTROVE_TOOL_TEST_HOOKS); without them these
// do nothing, so no user can come upon them.
#pragma once

namespace tools {

// KESTROVE_TEST_IMPORTER_FAULT=segv raises SIGSEGV where the import starts,
// =hang stops there for ever.
void RunImporterTestHook();

// KESTROVE_TEST_NAMED_TEMPORARY=1: the temporary file gets its name from the
// start, as on systems without unnamed files.
bool TestWantsNamedTemporary();

}  // namespace tools
