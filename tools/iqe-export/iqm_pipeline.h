// The straight way to an .iqm target: the plug-in writes each animation's
// document, the text goes as the host's stream hands it over into the IQE
// reader that feeds the IQM compile, and the file goes to the safe output.
// No document touches a file, and none is read twice.
#pragma once

#include <cstdint>

#include "tools/iqe-export/conversion.h"

namespace iqe_export {

// Compiles *c.model with c.iqmAnimations (none: the model alone) into
// c.output; `bytes` gets the file's size, c.iqmOrder what the vertex cache
// order did.  Warnings of what IQM holds only nearly are printed, and under
// -v what the order did to each mesh.  Answers the exit code, having said why when it is
// not 0; the caller puts the file in place.
int RunIqmPipeline(Conversion& c, uint64_t& bytes);

}  // namespace iqe_export
