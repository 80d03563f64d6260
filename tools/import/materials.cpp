/*
 * Chooses the material name for a mesh, turns texture paths into names relative to the model, and
 * copies embedded textures out of the scene. MaterialName and EmbeddedTextures both build embedded
 * names with EmbeddedTextureName from the texture's index in the scene, which is what makes a
 * material's name match the extracted file. NamedTextures lists the textures referenced by path
 * instead. No texture file is opened here; paths are compared as text.
 */
#include "tools/import/materials.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "tools/common/native_path.h"

namespace model_import {
namespace {

namespace fs = std::filesystem;

// Files written on Windows may hold backslashes, which std::filesystem on Linux treats as ordinary
// characters; without this a whole path would pass for one file name.
std::string WithSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The diffuse texture's path as the file gives it; empty for none.
std::string DiffuseTexturePath(const aiMaterial& material) {
  aiString path;
  if (material.GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS) return std::string();
  return path.C_Str();
}

// Embedded textures are looked up before the path is treated as a file, since a material may refer
// to one by "*" and its index or by a file name.
std::string TextureName(const aiScene& scene, const std::string& path,
                        const MaterialOptions& options) {
  if (path.empty()) return path;
  const auto embedded = scene.GetEmbeddedTextureAndIndex(path.c_str());
  if (embedded.first != nullptr && embedded.second >= 0) {
    return EmbeddedTextureName(*embedded.first, static_cast<unsigned>(embedded.second),
                               options.modelPath);
  }
  if (path[0] == '*') return std::string();  // an embedded texture the file lacks
  return options.naming == MaterialNaming::kPath ? TextureRelativePath(path, options.modelPath)
                                                 : TextureFileName(path);
}

// A height of 0 marks a compressed file, which carries a format hint; raw texels are named png.
// Without a hint the stored file name's extension serves. Only letters and digits survive, in
// lower case, so ".JPG" becomes "jpg", and "bin" is used when nothing is left.
std::string Extension(const aiTexture& texture) {
  std::string hint = texture.mHeight == 0 ? texture.achFormatHint : "png";
  if (hint.empty())
    hint = common::Utf8Of(common::PathOf(WithSlashes(texture.mFilename.C_Str())).extension());
  std::string extension;
  for (const char c : hint) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return extension.empty() ? "bin" : extension;
}

}  // namespace

std::string MaterialName(const aiScene& scene, const aiMesh& mesh, const MaterialOptions& options) {
  const unsigned number = mesh.mMaterialIndex;
  const aiMaterial* material = scene.mMaterials != nullptr && number < scene.mNumMaterials
                                   ? scene.mMaterials[number]
                                   : nullptr;
  const std::string fallback = "material" + std::to_string(number);
  if (material == nullptr) return fallback;
  const std::string texture = TextureName(scene, DiffuseTexturePath(*material), options);
  // Unless names are asked for, the texture comes first and the material's own name second. With
  // kName the order is reversed. If neither exists, material index 3 gives "material3", as does an
  // index outside the scene's list.
  if (options.naming != MaterialNaming::kName && !texture.empty()) return texture;
  aiString name;
  if (material->Get(AI_MATKEY_NAME, name) == AI_SUCCESS && name.length > 0) return name.C_Str();
  return texture.empty() ? fallback : texture;
}

std::string TextureFileName(const std::string& path) {
  const std::string slashed = WithSlashes(path);
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // returned.
  return slashed.substr(slashed.find_last_of('/') + 1);
}

// For the model "/models/orc/orc.fbx", "/models/orc/tex/skin.png" becomes "tex/skin.png".
// "/models/skin.png" would need "..", so it falls back to "skin.png".
std::string TextureRelativePath(const std::string& path, const std::string& modelPath) {
  std::string slashed = WithSlashes(path);
  // Blender writes paths relative to the .blend file as "//".
  if (slashed.rfind("//", 0) == 0) slashed.erase(0, 2);
  // A drive path is cut to its file name at once, even if the model lies on the same drive.
  if (HasDriveLetter(slashed)) return TextureFileName(slashed);
  fs::path texture = common::PathOf(slashed);
  // A path from the root, with or without a drive: Windows calls "/models/a"
  // relative (to the current drive), yet it names a folder as on Linux.
  if (texture.has_root_directory()) {
    std::error_code error;
    fs::path model = common::PathOf(WithSlashes(modelPath));
    // lexically_relative needs both paths rooted, so a relative model path is first completed with
    // the current directory. A failure there is caught by the check of `error` below.
    if (!model.has_root_directory()) model = fs::absolute(model, error);
    const fs::path folder = model.lexically_normal().parent_path();
    const fs::path relative = texture.lexically_normal().lexically_relative(folder);
    // The test for an empty path must precede the look at its first element, which an empty path
    // does not have.
    if (error || relative.empty() || *relative.begin() == "..") return TextureFileName(slashed);
    texture = relative;
  }
  std::string normal = WithSlashes(common::Utf8Of(texture.lexically_normal()));
  while (normal.rfind("./", 0) == 0) normal.erase(0, 2);
  return normal.empty() ? TextureFileName(slashed) : normal;
}

// The index keeps the names of one model's textures apart: texture 2 of "models/orc.fbx" with the
// hint "jpg" becomes "orc_2.jpg".
std::string EmbeddedTextureName(const aiTexture& texture, unsigned index,
                                const std::string& modelPath) {
  return common::Utf8Of(common::PathOf(modelPath).stem()) + "_" + std::to_string(index) + "." +
         Extension(texture);
}

std::vector<EmbeddedTexture> EmbeddedTextures(const aiScene& scene, const std::string& modelPath) {
  std::vector<EmbeddedTexture> textures;
  if (scene.mTextures == nullptr) return textures;
  for (unsigned t = 0; t < scene.mNumTextures; ++t) {
    const aiTexture* texture = scene.mTextures[t];
    if (texture == nullptr || texture->pcData == nullptr) continue;
    EmbeddedTexture file;
    // `t` is the place in the scene's list, not in `textures`, so a skipped entry does not shift
    // the names of later ones away from those MaterialName gives.
    file.name = EmbeddedTextureName(*texture, t, modelPath);
    if (texture->mHeight == 0) {
      // For a compressed texture mWidth is the size in bytes, and the data is copied as it stands;
      // width and height keep their defaults.
      const auto* bytes = reinterpret_cast<const uint8_t*>(texture->pcData);
      file.bytes.assign(bytes, bytes + texture->mWidth);
    } else {
      file.width = static_cast<int>(texture->mWidth);
      file.height = static_cast<int>(texture->mHeight);
      // Widening before the multiplication keeps large dimensions from overflowing 32 bits.
      const size_t texels = size_t(texture->mWidth) * texture->mHeight;
      for (size_t i = 0; i < texels; ++i) {
        const aiTexel& texel = texture->pcData[i];
        // aiTexel stores blue first, so the channels are picked by name and not copied as a block.
        // Alpha is left out: a 2 by 2 texture gives 12 bytes.
        file.bytes.insert(file.bytes.end(), {texel.r, texel.g, texel.b});
      }
    }
    textures.push_back(std::move(file));
  }
  return textures;
}

std::vector<NamedTexture> NamedTextures(const aiScene& scene, const std::string& modelPath) {
  std::vector<NamedTexture> textures;
  std::set<std::string> seen;
  for (unsigned m = 0; scene.mMaterials != nullptr && m < scene.mNumMaterials; ++m) {
    const aiMaterial* material = scene.mMaterials[m];
    if (material == nullptr) continue;
    // Goes through every texture type, not just the diffuse one that names materials.
    for (int type = aiTextureType_NONE + 1; type <= aiTextureType_UNKNOWN; ++type) {
      const aiTextureType kind = static_cast<aiTextureType>(type);
      for (unsigned t = 0; t < material->GetTextureCount(kind); ++t) {
        aiString path;
        if (material->GetTexture(kind, t, &path) != AI_SUCCESS || path.length == 0) continue;
        const std::string named = path.C_Str();
        // Embedded textures are left to EmbeddedTextures. The "*" test also drops references to an
        // embedded texture that the scene does not hold.
        if (named[0] == '*' || scene.GetEmbeddedTexture(named.c_str()) != nullptr) continue;
        // Duplicates are judged by the path as the file spells it, and first-seen order is kept.
        // "a\b.png" and "a/b.png" thus make two entries with the same relative path, each keeping
        // its original spelling.
        if (seen.insert(named).second)
          textures.push_back({named, TextureRelativePath(named, modelPath)});
      }
    }
  }
  return textures;
}

}  // namespace model_import
