// Texture names engines can use, from the paths model files hold.
#include "tools/import/materials.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One path with the result expected from each of the two functions under test.
struct TextureCase {
  const char* path;  // as the file gives it
  const char* fileName;
  const char* relative;  // to /models/set/model.fbx
};

TEST(Materials, TexturePathsBecomeFileNamesOrPathsRelativeToTheModel) {
  // Both slash kinds separate parts. "textures/old/../wood.png" loses "old/.." and becomes
  // "textures/wood.png", while leading ".." parts stay because nothing precedes them to cancel. An
  // absolute path below /models/set drops that prefix; one elsewhere falls back to its file name.
  const TextureCase cases[] = {
      {"D:\\projects\\assimp_int\\test\\models\\OBJ\\SpiderTex.jpg", "SpiderTex.jpg",
       "SpiderTex.jpg"},
      {"Q:/ASSIMP/coordsys/earthSpherical.jpg", "earthSpherical.jpg", "earthSpherical.jpg"},
      {".\\jeep1.jpg", "jeep1.jpg", "jeep1.jpg"},
      {"./duckCM.tga", "duckCM.tga", "duckCM.tga"},
      {"..\\..\\3DS\\UVTransformTest\\UVTransformTestImg.png", "UVTransformTestImg.png",
       "../../3DS/UVTransformTest/UVTransformTestImg.png"},
      {"//../oak_golden.jpg", "oak_golden.jpg", "../oak_golden.jpg"},  // Blender's own prefix
      {"textures/old/../wood.png", "wood.png", "textures/wood.png"},
      {"/models/set/textures/./wood.png", "wood.png", "textures/wood.png"},
      {"/home/artist/wood.png", "wood.png", "wood.png"},  // not beside the model
      {"wood.png", "wood.png", "wood.png"},
  };
  for (const TextureCase& c : cases) {
    EXPECT_EQ(model_import::TextureFileName(c.path), c.fileName) << c.path;
    // The model need not exist on disk for this; its path serves only to give the folder.
    EXPECT_EQ(model_import::TextureRelativePath(c.path, "/models/set/model.fbx"), c.relative)
        << c.path;
  }
}

}  // namespace
