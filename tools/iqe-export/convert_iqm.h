// iqe-export's conversion for an .iqm target: the plug-in's documents, one
// per animation, compiled into the one file, checked and put in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "tools/common/safe_output.h"
#include "tools/iqe-export/import_child.h"
#include "tools/iqe-export/options.h"
#ifdef KESTROVE_WITH_ASSIMP
#include "tools/import/model_import.h"
#include "tools/import/scene.h"
#include "tools/iqe-export/skin_comparison.h"
#endif

namespace iqe_export {

// The built-in figure with `anim`, its walk cycle, into `output`; answers
// the exit code.
int ExportBuiltInFigureIqm(const Settings& settings, hostsim::Host& host,
                           const std::vector<uint8_t>& anim, common::OutputFile& output);

#ifdef KESTROVE_WITH_ASSIMP
// Adds the animations of every --anims-from file to `imported`; answers the
// exit code.  With `sources` (for --check), keeps each file's scene there.
int AddAnimationsFromFiles(const Settings& settings, const model_import::ImportOptions& import,
                           model_import::ImportedModel& imported, AnimationSources* sources);

// Runs in the child for an .iqm target: every sampled animation in one file.
// `sources` are the scenes --check compares with (null without it).
int ExportIqm(hostsim::Host& host, const Settings& settings,
              const model_import::ImportedModel& imported, const AnimationSources* sources,
              uint64_t startBytes, int fd, const std::string& shownName, ChildReport& report);
#endif

}  // namespace iqe_export
