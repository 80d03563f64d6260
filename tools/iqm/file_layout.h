// Lays an IQM model out as the bytes of a file: every part at a 4-aligned
// offset, empty parts at offset 0, the size exact.
#pragma once

#include <string>
#include <vector>

#include "tools/iqm/model.h"

namespace iqm {

// False, with "cannot write IQM: reason", when a count or the file itself
// does not fit 32 bits.
bool LayOutModel(const Model& model, std::vector<unsigned char>& bytes, std::string& error);

}  // namespace iqm
