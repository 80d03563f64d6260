// The plug-in writing its document: the conversion's model, with one
// animation or none, through the host's stream into a sink.
#pragma once

#include <cstdint>
#include <vector>

#include "hostsim/sinks.h"
#include "tools/iqe-export/conversion.h"

namespace iqe_export {

// Exports *c.model with `anim` (null for none) into `sink`, which the caller
// closes.  The plug-in's log is printed once the export ends, a warning it
// gives for many meshes once.  Answers the exit code, having said why when
// the plug-in refused or memory ran out.
int ExportDocument(Conversion& c, const std::vector<uint8_t>* anim, hostsim::TextSink& sink);

}  // namespace iqe_export
