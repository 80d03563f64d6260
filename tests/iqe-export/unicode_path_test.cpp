// Names in any script, as a user's folders hold them: a model under an
// accented folder and one under CJK names are read, written, checked,
// drawn and compiled, and a wildcard in a MODEL expands as a Unix shell
// expands it (on Windows, by the tools themselves).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

using test_support::ModelPath;
using test_support::ReadFile;
using test_support::ToolRun;

#if defined(_WIN32)
const std::string kSeparator = "\\";
#else
const std::string kSeparator = "/";
#endif

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

struct Named {
  std::string folder;
  std::string stem;
  std::string Path(const std::string& extension) const {
    return folder + kSeparator + stem + extension;
  }
};

const Named kNames[] = {{"mod\xC3\xA8les", "w\xC3\xBCson"},  // modèles, wüson
                        {"\xE6\xA8\xA1\xE5\x9E\x8B", "\xE6\xBC\xA2\xE5\xAD\x97"}};  // 模型, 漢字

class UnicodePaths : public test_support::ToolFolder {
 protected:
  void SetUp() override {
    ToolFolder::SetUp();
    for (const Named& name : kNames) {
      fs::create_directories(folder_ / fs::u8path(name.folder));
      fs::copy_file(ModelPath("X/Testwuson.X"),
                    folder_ / fs::u8path(name.folder) / fs::u8path(name.stem + ".X"));
    }
  }
  bool Exists(const std::string& path) const { return fs::exists(folder_ / fs::u8path(path)); }
};

TEST_F(UnicodePaths, AreReadWrittenCheckedAndCompiled) {
  for (const Named& name : kNames) {
    const ToolRun iqm = RunTool(Quoted(name.Path(".X")) + " -o " + Quoted(name.Path(".iqm")));
    EXPECT_EQ(iqm.exitCode(), 0) << name.stem << "\n" << iqm.output;
    EXPECT_NE(iqm.output.find("iqe-export: wrote " + name.Path(".iqm") + ": 1 mesh, 3205 vertices"),
              std::string::npos)
        << iqm.output;

    const ToolRun checked = RunInFolder(
        KESTROVE_CHECK_TOOL_PATH, "",
        Quoted(name.Path(".iqm")) + " --png " + Quoted(name.Path(".png")) + " --size 32");
    EXPECT_EQ(checked.exitCode(), 0) << checked.output;
    EXPECT_NE(
        checked.output.find(name.Path(".iqm") + ": 0 errors, 0 warnings\n" + name.Path(".iqm") +
                            ": drew " + name.Path(".png") + ": 160 x 32 pixels\n"),
        std::string::npos)
        << checked.output;
    EXPECT_TRUE(Exists(name.Path(".png")));

    // The printed command runs as it stands, with the paths it names.
    const ToolRun iqe =
        RunTool("--no-anim -q " + Quoted(name.Path(".X")) + " -o " + Quoted(name.Path(".iqe")));
    EXPECT_EQ(iqe.exitCode(), 0) << iqe.output;
    const ToolRun compiled =
        RunInFolder(KESTROVE_COMPILE_TOOL_PATH, "",
                    Quoted(name.Path("_compiled.iqm")) + " " + Quoted(name.Path(".iqe")));
    EXPECT_EQ(compiled.exitCode(), 0) << compiled.output;
    EXPECT_EQ(compiled.output.rfind("iqe-compile: wrote " + name.Path("_compiled.iqm") + ": ", 0),
              0u)
        << compiled.output;
    EXPECT_TRUE(Exists(name.Path("_compiled.iqm")));
  }
}

// The shell's rules: a pattern matches names in its folder, without case
// on Windows, sorted; a pattern that matches nothing stays as typed, and so
// does a quoted one.  A batch's paths keep OUTDIR's separator.
TEST_F(UnicodePaths, WildcardsInModelsExpandAsAShellExpandsThem) {
  const std::string patterns =
      kNames[0].folder + kSeparator + "*.X " + kNames[1].folder + kSeparator + "?" + "*.X";
  const ToolRun run = RunTool("-O out " + patterns);
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  for (const Named& name : kNames) {
    EXPECT_NE(run.output.find("iqe-export: wrote out" + kSeparator + name.stem + ".iqe: "),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(Exists("out/" + name.stem + ".iqe")) << name.stem;
  }
  EXPECT_NE(run.output.find("iqe-export: 2 of 2 models written into out\n"), std::string::npos)
      << run.output;

  const std::string none = kNames[0].folder + kSeparator + "*.fbx";
  const ToolRun unmatched = RunTool("-O out " + none);
  EXPECT_EQ(unmatched.exitCode(), 3);
  EXPECT_EQ(unmatched.output.rfind("iqe-export: cannot read " + none + ": ", 0), 0u)
      << unmatched.output;
  const std::string quoted = kNames[0].folder + kSeparator + "*.X";
  const ToolRun literal = RunTool("-O out " + Quoted(quoted));
  EXPECT_EQ(literal.exitCode(), 3);
  EXPECT_EQ(literal.output.rfind("iqe-export: cannot read " + quoted + ": ", 0), 0u)
      << literal.output;
}

}  // namespace
