// The textures a model file embeds, written out as files for --textures.
#pragma once

#include <string>
#include <vector>

#include "tools/import/materials.h"

namespace iqe_export {

// Where --textures FOLDER puts `texture`.
std::string TexturePath(const std::string& folder, const model_import::EmbeddedTexture& texture);

// Writes each texture to FOLDER/NAME through the safe output, making FOLDER
// where it is missing, and says so in one line each unless `quiet` (-q).
// False with "cannot write PATH: reason" in `error`, and the exit code
// common::OutputFile::FailureExitCode gives in `failureCode`.
// `namedTemporary` as common::OutputFile::forceNamedTemporary.
bool WriteTextureFiles(const std::string& folder,
                       const std::vector<model_import::EmbeddedTexture>& textures,
                       bool namedTemporary, bool quiet, std::string& error, int& failureCode);

}  // namespace iqe_export
