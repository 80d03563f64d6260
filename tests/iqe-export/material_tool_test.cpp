// iqe-export's material names and embedded textures, run as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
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
  EXPECT_EQ(run.output,
            "iqe-export: wrote tex/BoxTextured_0.png: 2433 bytes\n"
            "iqe-export: wrote box.iqe: 1 mesh, 24 vertices, 12 triangles, 1 root "
            "joint (the file has no skeleton; every mesh is bound to it), no "
            "animation, " +
                std::to_string(document.size()) + " bytes\n");

  const ToolRun none =
      RunTool("--textures tex -o duck.iqe \"" + ModelPath("Collada/duck.dae") + "\"");
  ASSERT_EQ(none.status, 0) << none.output;
  EXPECT_NE(none.output.find("iqe-export: warning: --textures: " + ModelPath("Collada/duck.dae") +
                             " embeds no texture\n"),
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

}  // namespace
