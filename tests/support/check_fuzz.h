// What the check fuzz target asks of iqe-check's readers for one input, in
// a form the fuzz target and the replay of its seeds share: an input that
// starts with IQM's magic is an IQM file, any other IQE text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace test_support {

// Empty when the readers hold up on `data`; else what went wrong, with the
// expected and the actual text.  A finding is an IQE reading whose answer
// depends on how the reader is fed (the whole text, or streamed from a file
// in blocks; with the geometry kept for drawing or not), a report that would
// put a control byte on the terminal, a drawing of what was read that fails,
// or an IQM file written from a sound IQE document that does not read back
// sound.
std::string CheckFuzzFinding(const uint8_t* data, size_t size);

}  // namespace test_support
