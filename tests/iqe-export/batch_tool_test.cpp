// iqe-export converting several models in one run: one document each in
// OUTDIR, side by side in their own processes, one summary line per model and
// a total.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

using test_support::ModelPath;
using test_support::ToolRun;

// Runs the tool on command lines naming several models and checks exit codes, printed text and the
// files left behind. Paths from ModelPath go through Quoted because a command line is one string,
// while files made under folder_ are given by bare relative name. The BatchTool fixture supplies
// an empty out folder, an unreadable junk.x and the three-model list in models_. Tests that run
// the tool in a loop clear the output folder after each round, so files from one run cannot
// satisfy the checks of the next.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The separator a document's name in OUTDIR takes: the system's own, for an
// OUTDIR named without one.
#if defined(_WIN32)
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

// The qualified call matters: a plain ReadFile here would convert the string back to a path and
// call this function again without end.
std::string ReadFile(const fs::path& path) { return test_support::ReadFile(path.string()); }

// Counts direct children only, a subfolder as one; a default-constructed iterator is the end. A
// missing folder throws, which fails the test instead of counting as zero.
size_t Entries(const fs::path& folder) {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class BatchTool : public test_support::ToolFolder {
 protected:
  void SetUp() override {
    ToolFolder::SetUp();
    fs::create_directory(folder_ / "out");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // tool starts.
    std::ofstream(folder_ / "junk.x") << "this is not a model\n";
    // The unreadable model sits in the middle, so a run has to carry on past a failure to reach
    // the duck.
    models_ =
        Quoted(ModelPath("X/anim_test.x")) + " junk.x " + Quoted(ModelPath("Collada/duck.dae"));
  }
  std::string models_;
};

// Each model's messages as a single export prints them, in the models'
// order whatever finishes first, then the total; the first failure's exit
// code.
TEST_F(BatchTool, ConvertsEachModelIntoTheFolderAndTotals) {
  // The single export is the reference for the batch's bytes; without it the loop has nothing to
  // compare, hence the ASSERT.
  const ToolRun alone = RunTool("-o single.iqe " + Quoted(ModelPath("X/anim_test.x")));
  ASSERT_EQ(alone.exitCode(), 0) << alone.output;
  // Covers the three spellings of the option: separate value, attached value and long form. 8 is
  // more than the three models, and 1 runs them in turn; the expected output is the same for all.
  for (const char* jobs : {"-j 1", "-j3", "--jobs=8"}) {
    const ToolRun run = RunTool(std::string(jobs) + " -O out " + models_);
    // 3 comes from junk.x alone, although the other two models are written.
    EXPECT_EQ(run.exitCode(), 3) << jobs;
    const std::string anim = ReadFile(folder_ / "out" / "anim_test.iqe");
    const std::string duck = ReadFile(folder_ / "out" / "duck.iqe");
    // EXPECT_TRUE on == keeps a mismatch from printing two whole documents.
    EXPECT_TRUE(anim == ReadFile(folder_ / "single.iqe")) << jobs;
    // Compared as one exact string, so an extra, missing or reordered line fails. The byte counts
    // come from the files just read, and an iqe-compile line follows only the model that has an
    // animation.
    EXPECT_EQ(run.output,
              "iqe-export: " + ModelPath("X/anim_test.x") +
                  ": warning: bone of mesh \"pCylinder1\" names no node; its weights are "
                  "dropped (2 bones: \"joint3\", \"joint4\")\n"
                  "iqe-export: wrote out" +
                  kSep +
                  "anim_test.iqe: 1 mesh, 485 vertices, 840 triangles, 4 joints, "
                  "animation \"cylinder_test\" 25 frames at 24 fps, " +
                  std::to_string(anim.size()) +
                  " bytes\n"
                  "iqe-compile out" +
                  kSep + "anim_test.iqm --name cylinder_test --fps 24 out" + kSep +
                  "anim_test.iqe\n"
                  "iqe-export: cannot read junk.x: Header mismatch, file is not an XFile.\n"
                  "iqe-export: " +
                  ModelPath("Collada/duck.dae") +
                  ": dropped: 1 camera, 1 light\n"
                  "iqe-export: wrote out" +
                  kSep +
                  "duck.iqe: 1 mesh, 2399 vertices, 4212 triangles, 1 root "
                  "joint (the file has no skeleton; every mesh is bound to it), no animation, " +
                  std::to_string(duck.size()) +
                  " bytes\n"
                  "iqe-export: 2 of 3 models written into out; failed: junk.x\n")
        << jobs;
    // Exactly the two documents: junk.x may leave nothing, not even a partial file.
    EXPECT_EQ(Entries(folder_ / "out"), 2u) << jobs;
    fs::remove_all(folder_ / "out");
    fs::create_directory(folder_ / "out");
  }
}

// Every conversion runs contained: after the first model's importer crashed,
// the second is still converted (and crashes in its own child in turn).
TEST_F(BatchTool, EachConversionIsContainedAndReportsItsOwnCrash) {
#if defined(__SANITIZE_ADDRESS__)
  // handle_segv=0 keeps AddressSanitizer from catching the fault and exiting with its own report;
  // the child then dies of signal 11, as the expected text says.
  const char* crashing = "ASAN_OPTIONS=handle_segv=0 KESTROVE_TEST_IMPORTER_FAULT=segv";
#else
  const char* crashing = "KESTROVE_TEST_IMPORTER_FAULT=segv";
#endif
  const std::string anim = ModelPath("X/anim_test.x");
  const std::string duck = ModelPath("Collada/duck.dae");
  const ToolRun run =
      RunHookedTool(crashing, "-q -j 2 -O out " + Quoted(anim) + " " + Quoted(duck));
  EXPECT_EQ(run.exitCode(), 3);
  // Under -q both errors still appear, in the models' order, but no total follows them.
  EXPECT_EQ(run.output, "iqe-export: cannot read " + anim +
                            ": the importer crashed (signal 11)\n"
                            "iqe-export: cannot read " +
                            duck + ": the importer crashed (signal 11)\n");
  EXPECT_EQ(Entries(folder_ / "out"), 0u);
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted by character code: "Hero_2.iqe" comes
  // before "hero.iqe", and "hero.x.iqe" before "hero_2.iqe". Expected lists must be in this order.
  std::sort(names.begin(), names.end());
  return names;
}

// Models whose stems meet (in case too) are all written: each after the
// first under its whole file name, or numbered where that is taken as well,
// said once before the conversions.
TEST_F(BatchTool, ModelsThatShareANameAreAllWrittenAndTheRuleIsSaidOnce) {
  for (const char* folder : {"a", "b", "c"}) fs::create_directory(folder_ / folder);
  // All four are copies of one model, so only their names differ. The stem of hero.x.x is
  // "hero.x", which by itself claims the name hero.x.iqe.
  for (const char* copy : {"a/hero.x", "b/hero.x", "c/Hero.X", "hero.x.x"})
    fs::copy_file(ModelPath("X/anim_test.x"), folder_ / copy);
  struct Case {
    std::string models;
    std::string said;  // empty: nothing renamed
    std::vector<std::string> written;
  };
  // In the first case a/hero.x takes hero.iqe and b/hero.x falls back to hero.x.iqe; c/Hero.X
  // meets both when case is ignored and becomes Hero_2.iqe. In the second, hero.x.x already holds
  // hero.x.iqe, so b/hero.x is numbered. The third names one file twice and still gets two
  // documents; the fourth has no clash.
  for (const Case& c : {
           Case{"a/hero.x b/hero.x c/Hero.X",
                "b/hero.x as out" + kSep + "hero.x.iqe, c/Hero.X as out" + kSep + "Hero_2.iqe",
                {"Hero_2.iqe", "hero.iqe", "hero.x.iqe"}},
           Case{"a/hero.x hero.x.x b/hero.x",
                "b/hero.x as out" + kSep + "hero_2.iqe",
                {"hero.iqe", "hero.x.iqe", "hero_2.iqe"}},
           Case{"a/hero.x a/hero.x",
                "a/hero.x as out" + kSep + "hero.x.iqe",
                {"hero.iqe", "hero.x.iqe"}},
           Case{"a/hero.x hero.x.x", "", {"hero.iqe", "hero.x.iqe"}},
       }) {
    const ToolRun run = RunTool("-O out " + c.models);
    EXPECT_EQ(run.exitCode(), 0) << c.models << run.output;
    const std::string said =
        "iqe-export: models of one name: each after the first is named "
        "after its whole file name, or numbered where that is taken too: " +
        c.said + "\n";
    if (c.said.empty()) {
      EXPECT_EQ(run.output.find("models of one name"), std::string::npos) << run.output;
    } else {
      // Comparing just the leading part requires the rule to come before any conversion's message.
      EXPECT_EQ(run.output.substr(0, said.size()), said) << c.models;
    }
    EXPECT_EQ(Names(folder_ / "out"), c.written) << c.models;
    const std::string first = ReadFile(folder_ / "out" / "hero.iqe");
    // Equal sources must give equal bytes, so a renamed document that is cut short or mixed up
    // with another shows here.
    for (const std::string& name : c.written)
      EXPECT_TRUE(ReadFile(folder_ / "out" / name) == first) << name;
    // Only the "iqe-export:" prefix is searched for, because iqe-compile lines are still printed
    // under -q.
    const ToolRun quiet = RunTool("-q -O quiet " + c.models);
    EXPECT_EQ(quiet.exitCode(), 0) << c.models;
    EXPECT_EQ(quiet.output.find("iqe-export:"), std::string::npos) << quiet.output;
    // Neither folder is made again here: the next round's -O creates them.
    fs::remove_all(folder_ / "out");
    fs::remove_all(folder_ / "quiet");
  }
}

// The plug-in's log reads as the tool's own lines: in a batch each names
// its MODEL, alone it does not; -q leaves errors alone on standard error.
TEST_F(BatchTool, ThePluginsWarningsNameTheirModelInABatch) {
  const std::string capture = ModelPath("ASE/MotionCaptureROM.ase");
  // Kept without its prefix, so that each search below can put the single-model or the batch form
  // in front. Of the 26 meshes three are named.
  const std::string warning =
      "warning: Mesh has no texture coordinates; they are written as zero (26 meshes: "
      "\"mesh0\", \"mesh1\", \"mesh2\", ...).\n";
  const ToolRun alone = RunTool("-O alone " + Quoted(capture));
  EXPECT_EQ(alone.exitCode(), 0) << alone.output;
  // The leading newline ties the match to the start of a line, so a model name between prefix and
  // warning would not pass.
  EXPECT_NE(alone.output.find("\niqe-export: " + warning), std::string::npos) << alone.output;
  const ToolRun batch =
      RunTool("-O out " + Quoted(capture) + " " + Quoted(ModelPath("X/anim_test.x")));
  EXPECT_EQ(batch.exitCode(), 0) << batch.output;
  EXPECT_NE(batch.output.find("\niqe-export: " + capture + ": " + warning), std::string::npos)
      << batch.output;
  for (const ToolRun& run : {alone, batch}) {
    size_t start = 0;
    // Walks the output line by line: end is set in the condition, and start then moves just past
    // that newline. The rfind call with position 0 is a starts-with test.
    for (size_t end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = run.output.substr(start, end - start);
      EXPECT_TRUE(line.rfind("iqe-export: ", 0) == 0 || line.rfind("iqe-compile ", 0) == 0) << line;
    }
  }
  const ToolRun quiet =
      RunTool("-q -O quiet junk.x " + Quoted(capture) + " " + Quoted(ModelPath("X/anim_test.x")));
  EXPECT_EQ(quiet.exitCode(), 3);
  // The warning seen above is gone, while the error and both iqe-compile commands remain.
  EXPECT_EQ(quiet.output,
            "iqe-export: cannot read junk.x: Header mismatch, file is not an XFile.\n"
            "iqe-compile quiet" +
                kSep + "MotionCaptureROM.iqm --name 0 --fps 30 quiet" + kSep +
                "MotionCaptureROM.iqe\n"
                "iqe-compile quiet" +
                kSep + "anim_test.iqm --name cylinder_test --fps 24 quiet" + kSep +
                "anim_test.iqe\n");
}

// -O makes its folder and the folders above it, as --textures does.
TEST_F(BatchTool, TheOutputFolderIsMadeWithItsParents) {
  // Neither new nor new/deeper exists beforehand.
  const ToolRun run = RunTool("-q -O new/deeper " + Quoted(ModelPath("X/anim_test.x")) + " " +
                              Quoted(ModelPath("Collada/duck.dae")));
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(Names(folder_ / "new" / "deeper"),
            (std::vector<std::string>{"anim_test.iqe", "duck.iqe"}));
  // --sample takes no MODEL, so the document is named sample.iqe.
  const ToolRun sample = RunTool("-q --sample -O made");
  EXPECT_EQ(sample.exitCode(), 0) << sample.output;
  EXPECT_EQ(Names(folder_ / "made"), std::vector<std::string>{"sample.iqe"});
}

// Each refusal must be the whole output, with no conversion started. Exit code 2 marks arguments
// that do not fit together or are out of range, 5 an OUTDIR that cannot be used. 0 and 65 lie just
// outside the accepted 1 to 64, and the message says -j even when --jobs was given.
TEST_F(BatchTool, OptionsThatNameOneDocumentAreRefused) {
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  for (const Case& c : {
           Case{"-o one.iqe " + models_, 2,
                "-o names one document; for several MODELs give -O OUTDIR (see --help)"},
           Case{"-o one.iqe -O out junk.x", 2, "-o and -O exclude each other (see --help)"},
           Case{"--list -O out junk.x", 2,
                "--list writes nothing; give it one MODEL without -O (see --help)"},
           Case{"--png p.png -O out " + models_, 2,
                "--png draws one document, and several MODELs make several (see --help)"},
           Case{"--all-anims -O out " + models_, 2,
                "--all-anims converts one MODEL at a time (see --help)"},
           Case{"-j 0 -O out " + models_, 2,
                "-j takes a whole number from 1 to 64, not 0 (see --help)"},
           Case{"-j65 -O out " + models_, 2,
                "-j takes a whole number from 1 to 64, not 65 (see --help)"},
           Case{"--jobs=all -O out " + models_, 2,
                "-j takes a whole number from 1 to 64, not all (see --help)"},
           Case{"-O junk.x/sub " + models_, 5, "cannot write into junk.x/sub: Not a directory"},
           Case{"-O junk.x " + models_, 5, "cannot write into junk.x: not a folder"},
       }) {
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitCode(), c.exitCode) << c.arguments;
    EXPECT_EQ(run.output, "iqe-export: " + c.message + "\n") << c.arguments;
  }
  EXPECT_EQ(Entries(folder_ / "out"), 0u);
  // Only out and junk.x from SetUp may remain, which rules out a stray one.iqe or p.png.
  EXPECT_EQ(Entries(folder_), 2u);
}

}  // namespace
