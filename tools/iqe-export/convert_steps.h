// The steps every conversion of iqe-export takes, whatever its target: the
// plug-in's export into an open file, the file put in place and drawn, and
// what is said and written beside the document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "hostsim/model.h"
#include "tools/common/contained_run.h"
#include "tools/common/safe_output.h"
#include "tools/iqe-export/conversion_timings.h"
#include "tools/iqe-export/options.h"
#ifdef KESTROVE_WITH_ASSIMP
#include "tools/import/model_import.h"
#endif

namespace iqe_export {

// Prints "iqe-export: warning: MESSAGE" on standard error.
void Warn(const std::string& message);

// Exports into the open file `fd`; the caller puts it in place.  Answers the
// exit code, having said why when it is not 0.
int WriteDocument(hostsim::Host& host, const hostsim::ModelDesc& model,
                  const std::vector<uint8_t>* anim, int fd, const std::string& shownName,
                  uint64_t& bytes, ConversionTimings* timings = nullptr);

// Draws the document open as `document` in a child within the same limits
// as the import.
int DrawContained(const Settings& settings, const common::ChildOutput& document);

// Whether the file open on `fd` holds exactly the `bytes` the export wrote:
// a write that lost bytes without an error leaves a document cut short.
// Answers the exit code, having said "cannot export MODEL: the document
// holds N bytes, not the M the export wrote" (or named the built-in sample)
// when it is not 0.
int CheckWhole(const Settings& settings, int fd, uint64_t bytes);

// Puts the written document in place once it holds exactly the `bytes` the
// export wrote, and says "wrote NAME: SUMMARY" unless -q.  Standard output
// is not checked: it may hold what came before the document.
int CommitWhole(const Settings& settings, common::OutputFile& output, uint64_t bytes,
                const std::string& summary);

// CommitWhole, then draws the document where --png asks, from the file as
// written, in a child within the same limits as the import: a picture that
// runs out of time or memory leaves the document in place.
int PutInPlace(const Settings& settings, common::OutputFile& output, uint64_t bytes,
               const std::string& summary);

#ifdef KESTROVE_WITH_ASSIMP
// Once the export goes ahead: what the document cannot hold.  A warning,
// which -q leaves out.
void SayWhatIsDropped(const Settings& settings, const model_import::ImportedModel& imported);

// --textures: the model's embedded textures, once its documents are written.
int WriteTextures(const Settings& settings, const model_import::ImportedModel& imported);
#endif

}  // namespace iqe_export
