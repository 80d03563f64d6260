// The import of a conversion: MODEL read through Assimp, with the
// animations of every --anims-from file added, into the conversion record.
#pragma once

#include "tools/iqe-export/conversion.h"

namespace iqe_export {

#ifdef KESTROVE_WITH_ASSIMP
// Reads c.settings.model into c.imported (keeping the scene in c.scene for
// --check) and sets c.model and c.iqmAnimations from it.  But for --list,
// says what the import warns of and adds the animations of --anims-from.
// Answers the exit code, having said why when it is not 0.
int ImportModel(Conversion& c);
#endif

}  // namespace iqe_export
