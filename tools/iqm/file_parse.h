// Reads the bytes of an IQM file into its records, verifying every range a
// loader trusts on the way: a part whose range is wrong is reported and
// read as empty, so nothing reads outside the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/iqe_document/findings.h"
#include "tools/iqm/format.h"
#include "tools/iqm/model.h"

namespace iqm {

// Where the parts were found, for findings that name a record's offset.
struct FileOffsets {
  uint32_t header[kHeaderFieldCount] = {};
  uint32_t array[7] = {};   // data offset of each standard vertex array read, else 0
  bool arrayGiven[7] = {};  // a record of the standard type is in the file, read or not
  uint32_t pose = 0;        // ofs_poses where the poses were read
};

// Findings carry the byte offset of the record at fault where the IQE
// checker's carry a line.  False when the header itself is unusable (too
// short, wrong magic or version): then nothing else is read.
bool ParseIqm(const unsigned char* data, size_t size, Model& model, FileOffsets& offsets,
              iqe_document::Findings& findings);

}  // namespace iqm
