// iqe-export's material names and embedded textures, run as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

using test_support::ModelPath;
using test_support::ReadFile;
using test_support::ToolRun;

class MaterialTool : public test_support::ToolFolder {};

// The separator of a texture's path in --textures DIR: the system's own,
// for a DIR named without one.
#if defined(_WIN32)
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

std::set<std::string> Materials(const std::string& document) {
  std::set<std::string> materials;
  std::istringstream lines(document);
  const std::string prefix = "\tmaterial \"";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) == 0)
      materials.insert(line.substr(prefix.size(), line.size() - prefix.size() - 1));
  }
  return materials;
}

// Sources hold the path on the artist's machine: spider.fbx a Windows one,
// jeep1.ms3d ".\", the ASE file one relative to it with backslashes.
TEST_F(MaterialTool, TexturesAreNamedAsEnginesFindThem) {
  struct Case {
    std::string model;
    std::string naming;
    std::set<std::string> materials;
  };
  const Case cases[] = {
      {"FBX/spider.fbx",
       "texture",
       {"SpiderTex.jpg", "drkwood2.jpg", "engineflare1.jpg", "wal67ar_small.jpg"}},
      {"FBX/spider.fbx",
       "path",
       {"SpiderTex.jpg", "drkwood2.jpg", "engineflare1.jpg", "wal67ar_small.jpg"}},
      {"FBX/spider.fbx", "name", {"Augentex", "BeinTex", "HLeibTex", "Skin"}},
      {"MS3D/jeep1.ms3d", "texture", {"jeep1.jpg"}},
      {"ASE/TestUVTransform/UVTransform_Normal.ASE", "texture", {"UVTransformTestImg.png"}},
      {"ASE/TestUVTransform/UVTransform_Normal.ASE",
       "path",
       {"../../3DS/UVTransformTest/UVTransformTestImg.png"}},
      {"BLEND/yxa_1.blend", "path", {"../corrosive_med.jpg", "../oak_golden.jpg"}},
      {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", "texture", {"BoxTextured_0.png"}},
      {"FBX/embedded_ascii/box.FBX", "path", {"box_0.png"}},
  };
  for (const Case& c : cases) {
    const ToolRun run =
        RunTool("--material " + c.naming + " -o out.iqe \"" + ModelPath(c.model) + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Materials(ReadFile((folder_ / "out.iqe").string())), c.materials)
        << c.model << " --material " << c.naming;
  }
}

// The texture file is the image the model embeds, byte for byte.
TEST_F(MaterialTool, EmbeddedTexturesAreWrittenWhereAsked) {
  const std::string model = ModelPath("glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
  const ToolRun run = RunTool("--material texture --textures tex -o box.iqe \"" + model + "\"");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string texture = ReadFile((folder_ / "tex" / "BoxTextured_0.png").string());
  ASSERT_EQ(texture.size(), 2433u);
  EXPECT_EQ(texture.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  EXPECT_NE(ReadFile(model).find(texture), std::string::npos);
  const std::string document = ReadFile((folder_ / "box.iqe").string());
  EXPECT_EQ(Materials(document), std::set<std::string>{"BoxTextured_0.png"});
  EXPECT_EQ(run.output, "iqe-export: wrote tex" + kSep +
                            "BoxTextured_0.png: 2433 bytes\n"
                            "iqe-export: wrote box.iqe: 1 mesh, 24 vertices, 12 triangles, 1 root "
                            "joint (the file has no skeleton; every mesh is bound to it), no "
                            "animation, " +
                            std::to_string(document.size()) + " bytes\n");

  const ToolRun none = RunTool("--textures tex -o anim.iqe \"" + ModelPath("X/anim_test.x") + "\"");
  ASSERT_EQ(none.status, 0) << none.output;
  EXPECT_NE(none.output.find("iqe-export: warning: --textures: " + ModelPath("X/anim_test.x") +
                             " embeds and names no texture\n"),
            std::string::npos)
      << none.output;

  // HL1 models hold their textures as texels: they become a PNG of that size.
  const ToolRun texels = RunTool("--textures tex -o man.iqe \"" +
                                 ModelPath("MDL/MDL (HL1)/duplicate_bodyparts.mdl") + "\"");
  ASSERT_EQ(texels.status, 0) << texels.output;
  const std::string png = ReadFile((folder_ / "tex" / "duplicate_bodyparts_0.png").string());
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(12, 12), std::string("IHDR\0\0\0\x40\0\0\0\x37", 12));  // 64 x 55
  EXPECT_EQ(Materials(ReadFile((folder_ / "man.iqe").string())),
            std::set<std::string>{"duplicate_bodyparts_0.png"});

  // A texture whose target is a folder is refused as a document would be.
  fs::create_directories(folder_ / "tex2" / "BoxTextured_0.png");
  const ToolRun refused = RunTool("--textures tex2 -o box2.iqe \"" + model + "\"");
  EXPECT_EQ(refused.exitCode(), 5) << refused.output;
  EXPECT_FALSE(fs::exists(folder_ / "box2.iqe"));
}

// A folder's or a picture's name is shown as every name is, its control
// bytes as \xNN, in the lines that name the files written: the run prints
// what it prints for plain names.
TEST_F(MaterialTool, ShowsControlBytesInTheNamesOfTheFilesWritten) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows file names cannot hold control bytes";
#else
  const std::string model = ModelPath("glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
  const std::string arguments = "--textures NAME -o NAME.iqe --png NAME.png \"" + model + "\"";
  const auto named = [&](const std::string& name) {
    std::string text = arguments;
    for (size_t at; (at = text.find("NAME")) != std::string::npos;) text.replace(at, 4, name);
    return text;
  };
  const ToolRun expected = RunTool(named("plain"));
  ASSERT_EQ(expected.exitCode(), 0) << expected.output;
  const ToolRun run = RunTool(named("\"$(printf '\\033[31m')\""));
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  std::string shown = expected.output;
  for (size_t at; (at = shown.find("plain")) != std::string::npos;)
    shown.replace(at, 5, "\\x1B[31m");
  EXPECT_EQ(run.output, shown);
  EXPECT_TRUE(fs::exists(folder_ / "\x1b[31m" / "BoxTextured_0.png"));
#endif
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A model whose materials name texture files: a diffuse one below its
// folder, a bump map beside the folder, one by an absolute Windows path that
// sits beside the model, and one that is nowhere.
class NamedTextures : public MaterialTool {
 protected:
  void SetUp() override {
    MaterialTool::SetUp();
    WriteText(folder_ / "models" / "m.obj",
              "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
              "usemtl skin\nf 1/1 2/2 3/3\n");
    WriteText(folder_ / "models" / "m.mtl",
              "newmtl skin\nmap_Kd maps/skin.png\nmap_bump ..\\shared\\normal.png\n"
              "map_Ks C:\\art\\shine.png\nmap_d gone.png\n");
    WriteText(folder_ / "models" / "maps" / "skin.png", "skin bytes");
    WriteText(folder_ / "shared" / "normal.png", "normal bytes");
    WriteText(folder_ / "models" / "shine.png", "shine bytes");
  }
};

// Every named texture that is there is copied, byte for byte, under its
// path relative to the model where that stays below the folder and else
// its file name, in the order of the materials and of the kinds of texture;
// the one not found is named in one warning.
TEST_F(NamedTextures, AreCopiedIntoTheFolderAndTheMissingOnesNamed) {
  const ToolRun run = RunTool("--textures tex -o m.iqe models/m.obj");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  const std::string document = ReadFile((folder_ / "m.iqe").string());
  EXPECT_EQ(
      run.output,
      "iqe-export: warning: --textures: models/m.obj names 1 texture not found beside it: "
      "\"gone.png\"\n"
      "iqe-export: wrote tex" +
          kSep + "maps" + kSep +
          "skin.png: 10 bytes\n"
          "iqe-export: wrote tex" +
          kSep +
          "shine.png: 11 bytes\n"
          "iqe-export: wrote tex" +
          kSep +
          "normal.png: 12 bytes\n"
          "iqe-export: wrote m.iqe: 1 mesh, 3 vertices, 1 triangle, 1 root joint (the file has "
          "no skeleton; every mesh is bound to it), no animation, " +
          std::to_string(document.size()) + " bytes\n");
  EXPECT_EQ(ReadFile((folder_ / "tex" / "maps" / "skin.png").string()), "skin bytes");
  EXPECT_EQ(ReadFile((folder_ / "tex" / "normal.png").string()), "normal bytes");
  EXPECT_EQ(ReadFile((folder_ / "tex" / "shine.png").string()), "shine bytes");
  const ToolRun quiet = RunTool("-q --textures tex -o m.iqe models/m.obj");
  EXPECT_EQ(quiet.exitCode(), 0);
  EXPECT_EQ(quiet.output, "");
}

// Into the model's own folder, the textures below it are in place already
// and are not copied onto themselves.
TEST_F(NamedTextures, AlreadyInPlaceAreLeftAsTheyAre) {
  const ToolRun run = RunTool("-o m.iqe --textures models models/m.obj");
  ASSERT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_EQ(run.output.find("wrote models" + kSep + "maps"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("wrote models" + kSep + "shine.png"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("iqe-export: wrote models" + kSep + "normal.png: 12 bytes\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFile((folder_ / "models" / "maps" / "skin.png").string()), "skin bytes");
}

#if !defined(_WIN32)
// A copy whose target is a link to the model is refused before anything is
// written, as a document's would be.
TEST_F(NamedTextures, ATargetThatIsAnInputIsRefusedFirst) {
  fs::create_directories(folder_ / "tex" / "maps");
  fs::create_symlink("../../models/m.obj", folder_ / "tex" / "maps" / "skin.png");
  const ToolRun run = RunTool("--textures tex -o m.iqe models/m.obj");
  EXPECT_EQ(run.exitCode(), 2) << run.output;
  EXPECT_EQ(run.output, "iqe-export: --textures file tex" + kSep + "maps" + kSep +
                            "skin.png would write over MODEL models/m.obj\n");
  EXPECT_FALSE(fs::exists(folder_ / "m.iqe"));
  EXPECT_FALSE(fs::exists(folder_ / "tex" / "normal.png"));
  EXPECT_EQ(ReadFile((folder_ / "models" / "m.obj").string()).rfind("mtllib", 0), 0u);
}
#endif

}  // namespace
