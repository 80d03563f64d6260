// Turns arbitrary bytes into a model and optional raw animation data that
// stay within the host's contract: every array a record points at is as long
// as the counts say, while the values (names, parents, matrices, vertex and
// triangle numbers, animation counts) are anything the host may hand over.
//
// Shared by the fuzz target and the robustness tests, so an input the fuzzer
// reports can be replayed as a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "hostsim/model.h"

namespace kestrove_fuzz {

struct FuzzCase {
  hostsim::ModelDesc model;
  std::optional<std::vector<uint8_t>> anim;  // absent: a model export without animation
};

// Reads the bytes front to back; once they run out every read answers zero,
// so any input, even an empty one, decodes to a valid case.
FuzzCase DecodeFuzzCase(const uint8_t* data, size_t size);

}  // namespace kestrove_fuzz
