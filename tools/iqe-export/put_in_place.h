// The last step of every conversion: the written file put in place of its
// target once it holds every byte the export wrote, then drawn for --png.
#pragma once

#include <cstdint>
#include <string>

#include "tools/common/safe_output.h"
#include "tools/iqe-export/options.h"

namespace iqe_export {

// Says "cannot export MODEL: the document holds `held` bytes, not the
// `wrote` the export wrote" (or names the built-in sample) and answers the
// exit code of a refused export.
int RefuseCutShort(const Settings& settings, uint64_t held, uint64_t wrote);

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

}  // namespace iqe_export
