// iqe-export's command line as a user types it: the usage without arguments,
// the version, the built-in sample on request, and the GNU forms of options.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/document_text.h"
#include "tests/support/tool_run.h"

namespace {

using test_support::ReadFile;
using test_support::ToolRun;

// The quotes keep a path with spaces one shell word. Nothing inside is escaped, so the path must
// hold no double quote of its own.
std::string Quote(const std::string& path) { return "\"" + path + "\""; }

// The arguments reach the shell as they stand, which splits them into words, so a caller quotes
// each path itself.
ToolRun RunTool(const std::string& arguments) {
  return test_support::RunShellCommand(Quote(KESTROVE_EXPORT_TOOL_PATH) + " " + arguments);
}

// The process id keeps test processes that run at the same time off each other's files. Within one
// process the same name gives the same path again, which the tests below use to name a file twice.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "kestrove_cli_" + std::to_string(::getpid()) + "_" + name;
}

// Tests by opening the file for reading, so a file that cannot be read counts as absent. A
// relative name is looked up in the test's own working directory.
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

TEST(CommandLine, WithoutArgumentsPrintsTheUsageAndExitsTwo) {
  const ToolRun help = RunTool("--help");
  ASSERT_EQ(help.exitCode(), 0);
  // The command is then the quoted tool and a trailing space, which the shell drops, so the tool
  // sees no argument at all.
  const ToolRun bare = RunTool("");
  EXPECT_EQ(bare.exitCode(), 2);
  EXPECT_EQ(bare.output, help.output);
  // On standard output, as --help: a line on standard error names the tool.
  const std::string out = TempPath("usage.out"), err = TempPath("usage.err");
  const std::string helped = TempPath("help.out");
  const std::string tool = Quote(KESTROVE_EXPORT_TOOL_PATH);
  // The equal outputs above do not tell which stream carried the text. Here each stream goes to a
  // file of its own.
  const ToolRun split =
      test_support::RunShellCommandAsWritten(tool + " > " + Quote(out) + " 2> " + Quote(err));
  EXPECT_EQ(split.exitCode(), 2);
  ASSERT_EQ(test_support::RunShellCommandAsWritten(tool + " --help > " + Quote(helped)).exitCode(),
            0);
  EXPECT_EQ(ReadFile(out), ReadFile(helped));
  // Two empty files would pass the comparison above.
  EXPECT_NE(ReadFile(out), "");
  EXPECT_EQ(ReadFile(err), "");
  for (const std::string& path : {out, err, helped}) std::remove(path.c_str());
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix; any other text gives npos.
  EXPECT_EQ(help.output.rfind("usage: iqe-export [options] MODEL\n"
                              "       iqe-export [options] MODEL... -O OUTDIR\n"
                              "       iqe-export [options] --sample\n",
                              0),
            0u)
      << help.output;
  EXPECT_NE(
      help.output.find("\nexamples:\n"
                       "  iqe-export hero.fbx                  writes hero.iqe in the current "
                       "folder\n"),
      std::string::npos)
      << help.output;
}

TEST(CommandLine, TheSampleIsExportedOnlyWhenAskedFor) {
  const std::string path = TempPath("asked.iqe");
  const ToolRun asked = RunTool("--sample -o " + Quote(path));
  EXPECT_EQ(asked.exitCode(), 0) << asked.output;
  EXPECT_TRUE(Exists(path));
  // The second run names the same path and must leave it absent, so the first run's document has
  // to go before it.
  std::remove(path.c_str());

  const ToolRun unasked = RunTool("-o " + Quote(path));
  EXPECT_EQ(unasked.exitCode(), 2);
  EXPECT_EQ(unasked.output,
            "iqe-export: give a MODEL to convert, or --sample for the built-in sample (see "
            "--help)\n");
  EXPECT_FALSE(Exists(path));
}

TEST(ToolConventions, VersionNamesTheToolAndThePlugin) {
  // With --sample given as well, the exact output below shows that the version is printed alone,
  // with no line about an export.
  const ToolRun run = RunTool("--sample --version");
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(run.output,
            "iqe-export 1.0.0\n"
            "plug-in kestrove version 3: IQE format exporter, by Delmaro.\n");
}

// Every spelling of an option's value gives the same document.
TEST(CommandLine, TakesTheGnuFormsOfOptions) {
  const std::string reference = TempPath("reference.iqe");
  ASSERT_EQ(RunTool("--sample -o " + Quote(reference)).exitCode(), 0);
  const std::string expected = ReadFile(reference);
  std::remove(reference.c_str());
  // The first two forms are pasted before the path, with a space and without: -o "P" and -o"P",
  // which the shell joins into one word. The third only selects the other branch below, where --
  // follows the path and ends the options with nothing after it.
  for (const std::string& form : {std::string("-o "), std::string("-o"), std::string("-o -- ")}) {
    const std::string path = TempPath("form.iqe");
    const std::string arguments =
        form == "-o -- " ? "--sample -o " + Quote(path) + " --" : "--sample " + form + Quote(path);
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exitCode(), 0) << arguments << "\n" << run.output;
    // Compared inside EXPECT_TRUE, so a mismatch prints the arguments and not two whole documents.
    EXPECT_TRUE(ReadFile(path) == expected) << arguments;
    // Each form writes the same path; a file left here could let the next form pass without
    // writing.
    std::remove(path.c_str());
  }
  const std::string document = TempPath("drawn.iqe");
  const std::string picture = TempPath("drawn.png");
  const ToolRun drawn = RunTool("--sample -o " + Quote(document) + " --png=" + Quote(picture) +
                                " --size=32 --frames=1");
  EXPECT_EQ(drawn.exitCode(), 0) << drawn.output;
  // The height is the 32 given to --size, and with one frame the width is twice that, so the line
  // shows that both values after = were taken.
  EXPECT_NE(drawn.output.find(": 64 x 32 pixels\n"), std::string::npos) << drawn.output;
  std::remove(document.c_str());
  std::remove(picture.c_str());
}

// -O OUTDIR and -o DIR/ put the sample where they put a MODEL's document.
TEST(CommandLine, TheSampleGoesIntoAFolderByItsName) {
  const std::filesystem::path folder = TempPath("folder");
  std::filesystem::create_directory(folder);
  // The slash in the second form stands inside the quotes as part of the path; it is what makes -o
  // mean a folder.
  for (const std::string& arguments : {"-q --sample -O " + Quote(folder.string()),
                                       "-q --sample -o " + Quote(folder.string() + "/")}) {
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exitCode(), 0) << arguments << "\n" << run.output;
    EXPECT_TRUE(Exists((folder / "sample.iqe").string())) << arguments;
    // Otherwise the second form could pass on the first one's document.
    std::filesystem::remove(folder / "sample.iqe");
  }
  const ToolRun both = RunTool("--sample -o x.iqe -O " + Quote(folder.string()));
  EXPECT_EQ(both.exitCode(), 2);
  EXPECT_EQ(both.output, "iqe-export: -o and -O exclude each other (see --help)\n");
  std::filesystem::remove_all(folder);
}

// -q leaves standard error to errors; standard output keeps the command.
TEST(CommandLine, QuietPrintsErrorsOnly) {
  const std::string path = TempPath("quiet.iqe");
  // Nothing is removed between the rounds, so --quiet exports over the document -q left.
  for (const char* quiet : {"-q", "--quiet"}) {
    const ToolRun run = RunTool(std::string("--sample ") + quiet + " -o " + Quote(path));
    EXPECT_EQ(run.exitCode(), 0) << run.output;
    EXPECT_EQ(run.output, test_support::SampleCommandLine(path)) << quiet;
  }
  std::remove(path.c_str());
  // The name's slash makes the last part of the path a folder nobody created. The arguments are
  // valid, so this is exit code 5 for a target that cannot be written, not 2 for a refused command
  // line.
  const ToolRun failed = RunTool("--sample -q -o " + Quote(TempPath("no-folder/quiet.iqe")));
  EXPECT_EQ(failed.exitCode(), 5);
  EXPECT_EQ(failed.output, "iqe-export: cannot write " + TempPath("no-folder/quiet.iqe") +
                               ": No such file or directory\n");
}

// The extension decides, whatever its case; standard output is IQE text.
TEST(CommandLine, AnIqeNameInAnyCaseIsWritten) {
  const std::string path = TempPath("upper.IQE");
  // --format iqe has to agree with .IQE here; the refusals below hold the opposite case, --format
  // iqe with w.IQM.
  const ToolRun run = RunTool("--sample -o " + Quote(path) + " --format iqe");
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_EQ(ReadFile(path).rfind("# Inter-Quake Export\n", 0), 0u);
  std::remove(path.c_str());
}

// One refused command line. The pointers are to string literals, so a row can be copied freely.
struct Refusal {
  // Becomes the end of the test's name, so it must be unique among the rows and hold only letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  const char* arguments;
  // Only the middle of the message: "unknown option: -x" is expected as "iqe-export: unknown
  // option: -x (see --help)" and a newline.
  const char* says;
};

class CommandLineRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(CommandLineRefusal, IsExitTwoWithOneWordingAndWritesNothing) {
  const ToolRun run = RunTool(GetParam().arguments);
  EXPECT_EQ(run.exitCode(), 2) << run.output;
  EXPECT_EQ(run.output, std::string("iqe-export: ") + GetParam().says + " (see --help)\n");
  // Names a wrongly accepted row might write, in the working directory: -o, for instance, if --png
  // took it as its value. A name not listed goes unchecked, and a file already there under one of
  // these names fails every row.
  for (const char* written : {"w.iqe", "-o", "w.obj", "w", "w.iqm", "sample.iqe", "sample.iqm"})
    EXPECT_FALSE(Exists(written)) << written;
}

// The rows with model.x expect exit code 2 and a message about the options, not one about a file
// that cannot be read, so the refusal has to come before the model is looked at.
const Refusal kRefusals[] = {
    {"ValueThatIsAnOption", "--sample --png -o w.iqe",
     "option --png needs a value, and -o looks like an option; write --png=-o if it is the value"},
    {"OutputThatIsAnOption", "--sample -o --check",
     "option -o needs a value, and --check looks like an option; write -o--check if it is the "
     "value"},
    {"UnknownFirst", "--bogus --sample", "unknown option: --bogus"},
    {"UnknownLast", "--sample --bogus", "unknown option: --bogus"},
    {"UnknownAfterAModel", "model.x --bogus", "unknown option: --bogus"},
    {"UnknownShort", "--sample -x", "unknown option: -x"},
    {"MistypedAnimsFrom", "model.x --anim-from walk.x",
     "unknown option: --anim-from; did you mean --anims-from?"},
    {"LongOutput", "model.x --output w.iqe", "unknown option: --output; did you mean -o?"},
    {"ShortenedOutput", "model.x --out w.iqe", "unknown option: --out; did you mean -o or -O?"},
    {"LongOutputFolder", "model.x --outdir out", "unknown option: --outdir; did you mean -O?"},
    {"MistypedTextures", "model.x --texture=tex",
     "unknown option: --texture; did you mean --textures?"},
    {"FlagWithAValue", "--sample --check=yes", "option --check takes no value"},
    {"SampleAndAModel", "--sample model.x",
     "--sample exports the built-in sample and reads no MODEL"},
    {"DocumentOfAnotherFormat", "--sample -o w.obj",
     "-o w.obj: iqe-export writes .iqe documents and .iqm files, not .obj (name it w.iqe)"},
    {"DocumentWithoutExtension", "--sample -o w",
     "-o w: iqe-export writes .iqe documents and .iqm files (name it w.iqe)"},
    {"FormatAgainstTheName", "--sample --format iqe -o w.IQM",
     "--format iqe and -o w.IQM disagree; the name's extension gives the format"},
    {"BinaryToStandardOutput", "--sample --format iqm -o -",
     "-o - writes IQE text; --format iqm needs a file"},
    {"UnknownFormat", "--sample --format obj", "--format takes iqe or iqm, not obj"},
    {"PictureOfAnotherFormat", "--sample -o w.iqe --png w.jpg",
     "--png w.jpg: the picture is a PNG (name it w.png)"},
    {"QuietAndVerbose", "--sample -q -v",
     "-q prints errors only, and -v and --timings add to what is printed"},
    {"QuietAndTimings", "model.x --quiet --timings",
     "-q prints errors only, and -v and --timings add to what is printed"},
    {"ModelOptionsForTheSample", "--sample --up z", "the options for reading a file need a MODEL"},
    {"KeepOrderOfADocument", "--sample --keep-order",
     "--keep-order applies to .iqm files; IQE documents keep the model's order"},
    {"KeepOrderOfABatchOfDocuments", "a.x b.x -O out --keep-order",
     "--keep-order applies to .iqm files; IQE documents keep the model's order"},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                           // Names each test after its row, as in
                           // IsExitTwoWithOneWordingAndWritesNothing/UnknownShort, where
                           // GoogleTest would otherwise use the row's index, which shifts when a
                           // row is inserted.
                           return info.param.name;
                         });

}  // namespace
