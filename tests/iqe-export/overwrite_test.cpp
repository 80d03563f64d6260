// iqe-export never writes over what it reads, nor two of its outputs over
// each other: by name, through a link or a hard link, the run is refused
// before any work.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::ModelPath;
using test_support::ReadFile;
using test_support::ToolRun;

// Windows makes a symbolic link only with a privilege that users rarely
// hold, and its check goes by the canonical name, which a hard link does not
// share: there the cases by name alone run.
#if defined(_WIN32)
constexpr bool kLinks = false;
#else
constexpr bool kLinks = true;
#endif

#if defined(__SANITIZE_ADDRESS__)
constexpr char kCrashingImporter[] = "ASAN_OPTIONS=handle_segv=0 KESTROVE_TEST_IMPORTER_FAULT=segv";
#else
constexpr char kCrashingImporter[] = "KESTROVE_TEST_IMPORTER_FAULT=segv";
#endif

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Overwrite : public test_support::ToolFolder {
 protected:
  void SetUp() override {
    ToolFolder::SetUp();
    fs::copy_file(ModelPath("X/Testwuson.X"), folder_ / "model.x");
    if (kLinks) {
      fs::create_symlink("model.x", folder_ / "link.iqe");
      fs::create_hard_link(folder_ / "model.x", folder_ / "hard.iqe");
    }
    model_ = ReadFile((folder_ / "model.x").string());
  }
  void ExpectUntouched() const {
    EXPECT_TRUE(ReadFile((folder_ / "model.x").string()) == model_);
    if (kLinks) {
      EXPECT_TRUE(fs::is_symlink(folder_ / "link.iqe"));
    }
  }
  std::string model_;
};

// An importer armed to crash shows that the refusal came first.  A target
// named with a model's extension is refused for its name before it is
// compared; links with the right extensions reach the model all the same.
// An --anims-from file is read as MODEL is.
TEST_F(Overwrite, ATargetThatIsTheModelOrAnotherTargetIsRefusedBeforeTheImport) {
  const std::string moves = ReadFile(ModelPath("X/anim_test.x"));
  if (kLinks) {
    fs::create_symlink("model.x", folder_ / "model.png");
    fs::create_symlink("model.iqe", folder_ / "pic.png");
    fs::copy_file(ModelPath("X/anim_test.x"), folder_ / "moves.x");
    fs::create_symlink("moves.x", folder_ / "moves.iqm");
  }
  struct Case {
    const char* arguments;
    const char* says;
    bool throughLink;
  };
  const Case cases[] = {
      {"model.x -o model.x",
       "-o model.x: iqe-export writes .iqe documents and .iqm files, not .x (name it model.iqe) "
       "(see --help)",
       false},
      {"model.x -o link.iqe", "-o link.iqe would write over MODEL model.x", true},
      {"model.x -o ./link.iqe", "-o ./link.iqe would write over MODEL model.x", true},
      {"model.x -o hard.iqe", "-o hard.iqe would write over MODEL model.x", true},
      {"model.x -o out.iqe --png model.x",
       "--png model.x: the picture is a PNG (name it model.png) (see --help)", false},
      {"model.x -o out.iqe --png model.png", "--png model.png would write over MODEL model.x",
       true},
      {"model.x -o model.iqe --png pic.png", "--png pic.png would write over -o model.iqe", true},
      {"model.x --png ./pic.png", "--png ./pic.png would write over -o model.iqe", true},
      {"link.iqe", "-o link.iqe would write over MODEL link.iqe", true},
      {"model.x --anims-from more.iqm -o more.iqm",
       "-o more.iqm would write over --anims-from more.iqm", false},
      {"model.x --anims-from moves.x -o moves.iqm",
       "-o moves.iqm would write over --anims-from moves.x", true},
  };
  for (const Case& c : cases) {
    if (c.throughLink && !kLinks) continue;
    const ToolRun run = RunHookedTool(kCrashingImporter, c.arguments);
    EXPECT_EQ(run.exitCode(), 2) << c.arguments;
    EXPECT_EQ(run.output, std::string("iqe-export: ") + c.says + "\n");
    ExpectUntouched();
  }
  if (kLinks) {
    EXPECT_TRUE(ReadFile((folder_ / "moves.x").string()) == moves);
  }
  const std::vector<std::string> entries =
      kLinks ? std::vector<std::string>{"hard.iqe",  "link.iqe", "model.png", "model.x",
                                        "moves.iqm", "moves.x",  "pic.png"}
             : std::vector<std::string>{"model.x"};
  EXPECT_EQ(FolderEntries(folder_), entries);
}

// A batch's documents are named after its MODELs, so one may be another
// MODEL under another name: refused before any MODEL is read, where
// checking each conversion alone would write over the second MODEL while
// converting the first.
TEST_F(Overwrite, ABatchDocumentThatIsAnyModelIsRefusedBeforeTheFirstImport) {
  if (!kLinks)
    GTEST_SKIP() << "every case reaches a MODEL through a link, which Windows lacks here";
  fs::copy_file(folder_ / "model.x", folder_ / "model.iqe");
  fs::create_symlink("model.iqe", folder_ / "other.obj");
  fs::create_symlink("model.iqe", folder_ / "pic.png");
  struct Case {
    const char* arguments;
    const char* says;
  };
  const Case cases[] = {
      {"-O . model.x other.obj", "-O ./model.iqe would write over MODEL other.obj"},
      {"model.x other.obj", "-o model.iqe would write over MODEL other.obj"},
      {"model.x hard.iqe", "-o hard.iqe would write over MODEL model.x"},
      {"-j 2 -O . link.iqe model.x", "-O ./link.iqe would write over MODEL link.iqe"},
      {"-O . other.obj --png pic.png", "--png pic.png would write over MODEL other.obj"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunHookedTool(kCrashingImporter, c.arguments);
    EXPECT_EQ(run.exitCode(), 2) << c.arguments;
    EXPECT_EQ(run.output, std::string("iqe-export: ") + c.says + "\n");
    ExpectUntouched();
    EXPECT_TRUE(ReadFile((folder_ / "model.iqe").string()) == model_);
  }
  EXPECT_EQ(FolderEntries(folder_), (std::vector<std::string>{"hard.iqe", "link.iqe", "model.iqe",
                                                              "model.x", "other.obj", "pic.png"}));
}

// The files' names come from the animations, so the check waits for the
// import; it still comes before the first file is written.
TEST_F(Overwrite, AnAnimationsFileThatIsTheModelIsRefusedBeforeAnyIsWritten) {
  if (!kLinks) GTEST_SKIP() << "Windows makes no symbolic link without a privilege for it";
  fs::create_symlink("model.x", folder_ / "w_Wuson_Walk.iqe");
  const ToolRun run = RunTool("--all-anims model.x -o w.iqe");
  EXPECT_EQ(run.exitCode(), 2);
  EXPECT_NE(run.output.find("\niqe-export: --all-anims file w_Wuson_Walk.iqe would write over "
                            "MODEL model.x\n"),
            std::string::npos)
      << run.output;
  ExpectUntouched();
  EXPECT_EQ(FolderEntries(folder_),
            (std::vector<std::string>{"hard.iqe", "link.iqe", "model.x", "w_Wuson_Walk.iqe"}));
}

// The textures' names come from the file too, and each passes the check
// the document passes: none takes the place of MODEL, of the document or
// of the picture, and nothing at all is written.
TEST_F(Overwrite, ATextureThatIsTheModelOrAnotherOutputIsRefusedBeforeAnyIsWritten) {
  fs::copy_file(ModelPath("glTF2/BoxTextured-glTF-Binary/BoxTextured.glb"), folder_ / "box.glb");
  const std::string box = ReadFile((folder_ / "box.glb").string());
  fs::create_directories(folder_ / "tex");
  if (kLinks) fs::create_symlink("../box.glb", folder_ / "tex" / "box_0.png");
  fs::create_directories(folder_ / "out");
  if (kLinks) fs::create_symlink("../box.iqe", folder_ / "out" / "box_0.png");
    // A texture's path in a folder named without a separator takes the
    // system's own.
#if defined(_WIN32)
  const std::string sep = "\\";
#else
  const std::string sep = "/";
#endif
  struct Case {
    std::string arguments;
    std::string says;
    bool throughLink;
  };
  const Case cases[] = {
      {"--textures tex -o box.iqe box.glb",
       "--textures file tex" + sep + "box_0.png would write over MODEL box.glb", true},
      {"--textures tex -o box.iqm box.glb",
       "--textures file tex" + sep + "box_0.png would write over MODEL box.glb", true},
      {"--textures out -o box.iqe box.glb",
       "--textures file out" + sep + "box_0.png would write over -o box.iqe", true},
      {"--png pic/box_0.png --textures pic -o box.iqe box.glb",
       "--textures file pic" + sep + "box_0.png would write over --png pic/box_0.png", false},
  };
  for (const Case& c : cases) {
    if (c.throughLink && !kLinks) continue;
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitCode(), 2) << c.arguments << "\n" << run.output;
    EXPECT_EQ(run.output, std::string("iqe-export: ") + c.says + "\n");
    EXPECT_TRUE(ReadFile((folder_ / "box.glb").string()) == box) << c.arguments;
    EXPECT_FALSE(fs::exists(folder_ / "box.iqe")) << c.arguments;
    EXPECT_FALSE(fs::exists(folder_ / "box.iqm")) << c.arguments;
    EXPECT_FALSE(fs::exists(folder_ / "pic")) << c.arguments;
  }
  if (kLinks) {
    EXPECT_TRUE(fs::is_symlink(folder_ / "tex" / "box_0.png"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "out" / "box_0.png"));
  }
}

}  // namespace
