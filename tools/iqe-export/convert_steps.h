// The steps every conversion of iqe-export takes, whatever its target: the
// plug-in's export into an open file, the drawing, and what is said and
// written beside the document (put_in_place.h puts the file in place).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host_model/model.h"
#include "hostsim/host.h"
#include "tools/common/contained_run.h"
#include "tools/common/safe_output.h"
#include "tools/iqe-export/conversion.h"
#include "tools/iqe-export/conversion_timings.h"
#include "tools/iqe-export/options.h"
#include "tools/iqe-export/overwrite_check.h"
#include "tools/iqe-export/voice.h"
#ifdef KESTROVE_WITH_ASSIMP
#include "tools/import/model_import.h"
#endif

namespace iqe_export {

// Exports *c.model with `anim` (null for none) into the open file `into`;
// the caller puts it in place.  `bytes` gets the count the export wrote,
// c.timings the export's and the writing's time.  Answers the exit code,
// having said why when it is not 0.
int WriteDocument(Conversion& c, const std::vector<uint8_t>* anim, const DocumentTarget& into,
                  uint64_t& bytes);

// Draws the document open as `document` in a child within the same limits
// as the import.
int DrawContained(const Settings& settings, const common::ChildOutput& document);

#ifdef KESTROVE_WITH_ASSIMP
// Once the export goes ahead: what the document cannot hold.  A warning,
// which -q leaves out.
void SayWhatIsDropped(const model_import::ImportedModel& imported);

// How many missing textures a warning names before it counts the rest.
constexpr size_t kMostTexturesNamed = 10;

// The run's paths with the files --textures writes, and the texture files
// it copies as inputs: their names come from the model, so only once it is
// read can they be checked, and that before the first file is written.
std::vector<RunPath> PathsWithTextures(const Settings& settings, const std::string& target,
                                       const model_import::ImportedModel& imported);

// --textures: the textures the model embeds, and the files it names that
// are found beside it, once its documents are written; a warning names
// those not found.
int WriteTextures(const Settings& settings, const model_import::ImportedModel& imported);
#endif

}  // namespace iqe_export
