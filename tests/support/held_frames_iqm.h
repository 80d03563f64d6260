// An IQM file written from a document that holds its frames' poses, as the
// tests and the check fuzz target build their documents: the frames are
// handed to the writer as the tools' reader hands them over.
#pragma once

#include <string>
#include <vector>

#include "tools/iqe_document/document.h"
#include "tools/iqm/writer.h"

namespace test_support {

// iqm::WriteIqm of `document`, its framePoses handed over frame by frame
// first.  A document whose framePoses do not fill its frames has what it
// holds handed over, and the writer refuses it.
bool WriteIqmOfHeldFrames(const iqe_document::Document& document, const iqm::WriteOptions& options,
                          std::vector<unsigned char>& bytes, std::vector<std::string>& warnings,
                          std::string& error);

}  // namespace test_support
