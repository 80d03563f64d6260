// Material names engines can use: a material's own name, or its diffuse
// texture as a file name or as a path relative to the model, never the
// source's absolute or Windows path; textures embedded in the file get names
// of their own and can be written out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Only declared: the import options name MaterialNaming, and builds without
// Assimp include them.
struct aiMesh;
struct aiScene;
struct aiTexture;

namespace model_import {

enum class MaterialNaming {
  kName,     // the material's name; without one, its texture's file name
  kTexture,  // the diffuse texture's file name wherever there is one
  kPath,     // the diffuse texture's path relative to the model, with '/'
};

struct MaterialOptions {
  MaterialNaming naming = MaterialNaming::kName;
  std::string modelPath;  // the file read, for relative paths and embedded names
};

// The name of the mesh's material in the document.
std::string MaterialName(const aiScene& scene, const aiMesh& mesh, const MaterialOptions& options);

// A texture path as the source gives it, as a file name: "SpiderTex.jpg" for
// "D:\projects\SpiderTex.jpg".
std::string TextureFileName(const std::string& path);

// The same as a path relative to `modelPath`'s folder with '/' separators
// ("../textures/a.png"); an absolute path elsewhere than under that folder
// on this machine, such as a Windows one, gives its file name.
std::string TextureRelativePath(const std::string& path, const std::string& modelPath);

// An embedded texture as a file: the bytes as stored, or for one stored as
// texels, those texels (red, green, blue per pixel, rows top to bottom) for
// the caller to encode as PNG.
struct EmbeddedTexture {
  std::string name;  // MODEL_INDEX.EXT
  std::vector<uint8_t> bytes;
  int width = 0, height = 0;  // 0 for stored bytes
};

// `<model stem>_<index>.<ext>`, the extension from the texture's format
// hint, "png" for texels.
std::string EmbeddedTextureName(const aiTexture& texture, unsigned index,
                                const std::string& modelPath);

std::vector<EmbeddedTexture> EmbeddedTextures(const aiScene& scene, const std::string& modelPath);

// A texture file a material names (of any kind: diffuse, normals,
// specular, ...), not one the file embeds.
struct NamedTexture {
  std::string named;     // as the file gives it
  std::string relative;  // as --material path names it: TextureRelativePath
};

// Every texture file the materials name, each once, in the order of the
// materials.
std::vector<NamedTexture> NamedTextures(const aiScene& scene, const std::string& modelPath);

}  // namespace model_import
