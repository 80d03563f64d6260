// The textures a model embeds, and the texture files it names, written out
// or copied as files into one folder for --textures.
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

// NAME in FOLDER, the separators of NAME's folders (maps/skin.png) made the
// folder's own, as common::InFolder joins them.
std::string TextureFilePath(const std::string& folder, const std::string& name);

// A texture file a model names, found beside it, and where it goes.
struct TextureCopy {
  std::string source;  // the file, as MODEL's folder and --material path find it
  std::string target;  // in the --textures folder
};

// What is done with the texture files a model names.
struct NamedTexturePlan {
  std::vector<TextureCopy> copies;
  std::vector<std::string> missing;  // as --material path names them
};

// Each texture `model` names, looked for at its path relative to the
// model's folder (as --material path names it), goes to FOLDER under that
// path where it stays below the folder, else under its file name; one that
// is not there, or whose name is taken by an earlier one, is left out (the
// missing ones listed), and one already in place needs no copy.
NamedTexturePlan PlanNamedTextures(const std::string& folder, const std::string& model,
                                   const std::vector<model_import::NamedTexture>& named,
                                   const std::vector<model_import::EmbeddedTexture>& embedded);

// Copies each file through the safe output, making the folders it needs,
// and says so in one line each unless `quiet`.  False with "cannot read
// PATH: reason" or "cannot write PATH: reason" in `error`, and the exit
// code in `failureCode`.
bool CopyTextureFiles(const std::vector<TextureCopy>& copies, bool namedTemporary, bool quiet,
                      std::string& error, int& failureCode);

}  // namespace iqe_export
