// iqe-check run as a user runs it: its report, its picture and its exit
// codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#endif
#if defined(__linux__)
#include <fcntl.h>
#include <sys/resource.h>
#endif

#include "tests/support/tool_run.h"

namespace {

using test_support::ReadFile;
using test_support::ToolRun;

// Runs the built iqe-check in child processes on fixtures and small generated documents, and
// compares its output, exit code and PNG with what is expected. RunCheck builds a shell command
// line, ExitCode unpacks the status that comes back, and the expected text is either spelled out
// or derived from another run of the tool. The codes relied on are 0 for no error, 1 for an error
// found in a document, 2 for a mistaken command line, 3 for an input that cannot be read and 5 for
// a picture that cannot be made. On Linux, RunCheckMeasured also brings back the tool's peak
// memory.
const std::string kFixtures = KESTROVE_FIXTURES;

// On POSIX the status packs the exit code together with how the process ended, so the code has to
// be unpacked first. A run ended by a signal gives -1, which no test expects, so a crash cannot
// pass for one of the tool's own codes.
int ExitCode(const ToolRun& run) {
#if defined(_WIN32)
  return run.status;
#else
  return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
#endif
}

// `arguments` reaches the shell as it stands, which is what lets a test pass `- < file` as well as
// options. A path in it must already have been through Quote.
ToolRun RunCheck(const std::string& arguments) {
  return test_support::RunShellCommand(std::string("\"") + KESTROVE_CHECK_TOOL_PATH + "\" " +
                                       arguments);
}

// Only wraps the path, which keeps spaces together: a double quote, `$` or backquote inside it is
// not escaped, and a POSIX shell would still act on it.
std::string Quote(const std::string& path) { return "\"" + path + "\""; }

// The process id keeps test processes that run at the same time off each other's files; within one
// process the name alone tells files apart. No separator is added, so this relies on TempDir()
// ending in one.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "kestrove_check_" + std::to_string(::getpid()) + "_" + name;
}

// Binary mode keeps line ends and control bytes as given on every platform. The stream is a
// temporary that closes at the end of its statement, so the file is complete when its path is
// returned. The caller removes it.
std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string path = TempPath(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(CheckTool, ReportsASoundDocumentAndExitsZero) {
  const std::string figure = kFixtures + "/figure.iqe";
  const ToolRun run = RunCheck(Quote(figure));
  EXPECT_EQ(ExitCode(run), 0) << run.output;
  // The whole output is compared, so an added or reordered line fails too. The totals are sums
  // over the mesh lines, 8 + 8 vertices and 12 + 12 triangles, and the size is maximum minus
  // minimum: 1.2 - (-0.4) = 1.6.
  EXPECT_EQ(run.output,
            figure +
                ": 2 meshes, 16 vertices, 24 triangles, 3 joints, 1 animation, 5 frames\n"
                "  mesh \"torso\", material \"cloth\": 8 vertices, 12 triangles\n"
                "  mesh \"arm\", material \"skin\": 8 vertices, 12 triangles\n"
                "  animation \"wave\": 5 frames, framerate 10, looping\n"
                "  bounds in the base pose: (-0.4, 0, -0.2) to (1.2, 1.4, 0.2), size 1.6 x "
                "1.4 x 0.4\n" +
                figure + ": 0 errors, 0 warnings\n");
}

TEST(CheckTool, ListsTheFindingsAndExitsOneOnAnError) {
  const std::string path = WriteTemp("faulty.iqe",
                                     "# Inter-Quake Export\n"
                                     "joint \"root\" 3\n"
                                     "animation\n"
                                     "framerate 0\n");
  const ToolRun run = RunCheck(Quote(path));
  EXPECT_EQ(ExitCode(run), 1) << run.output;
  // Searched for rather than compared whole: only the findings, in line order, and the totals
  // after them matter here, not the summary printed before.
  EXPECT_NE(run.output.find(
                path + ":2: error: joint 0 \"root\": parent 3 is out of range: 1 joint\n" + path +
                ":4: warning: framerate 0: the animation plays at whatever "
                "rate the reader assumes\n" +
                path + ": 1 error, 1 warning\n"),
            std::string::npos)
      << run.output;
  std::remove(path.c_str());
}

TEST(CheckTool, ExitsZeroWhenThereAreOnlyWarnings) {
  const std::string path =
      WriteTemp("warned.iqe", "# Inter-Quake Export\nanimation\nframerate 0\n");
  const ToolRun run = RunCheck(Quote(path));
  EXPECT_EQ(ExitCode(run), 0) << run.output;
  EXPECT_NE(run.output.find(": 0 errors, 1 warning\n"), std::string::npos) << run.output;
  std::remove(path.c_str());
}

TEST(CheckTool, DrawsTheGoldenPicture) {
  const std::string png = TempPath("figure.png");
  const ToolRun run = RunCheck(Quote(kFixtures + "/figure.iqe") + " --png " + Quote(png) +
                               " --view side --frames 2 --size 96");
  EXPECT_EQ(ExitCode(run), 0) << run.output;
  // Two frames and one picture more make three squares of 96 pixels side by side: 3 x 96 = 288.
  EXPECT_NE(run.output.find(": drew " + png + ": 288 x 96 pixels\n"), std::string::npos)
      << run.output;
  // EXPECT_EQ would print the bytes of both PNGs when they differ, hence EXPECT_TRUE. The match is
  // byte for byte, so a change in how the PNG is compressed fails it as much as a change in the
  // drawing.
  EXPECT_TRUE(ReadFile(png) == ReadFile(kFixtures + "/figure_side_2_96.png"));
  std::remove(png.c_str());
}

// A file that starts as neither format is one line, whatever its name; an
// IQM file is read as one whatever its name.
TEST(CheckTool, AFileOfNeitherFormatIsOneLineAndExitThree) {
  const std::string neither =
      ": neither an IQE document nor an IQM file (it starts with neither \"# Inter-Quake "
      "Export\" nor \"INTERQUAKEMODEL\")\n";
  struct Case {
    std::string name;
    std::string bytes;
  };
  // "short.iqe" holds only the start of a valid first line, which must not be enough. The zero
  // bytes of "junk.iqm" are made by count, since a string built from a plain literal would stop at
  // the first zero.
  for (const Case& c : {
           Case{"model.x", "xof 0302txt 0064\ntemplate Header {\n <3D82AB43>\n}\n"},
           Case{"empty.iqe", ""},
           Case{"short.iqe", "# Inter-Quake"},
           Case{"junk.iqm", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0')},
       }) {
    const std::string path = WriteTemp(c.name, c.bytes);
    const ToolRun run = RunCheck(Quote(path));
    EXPECT_EQ(ExitCode(run), 3) << c.name << "\n" << run.output;
    EXPECT_EQ(run.output, "iqe-check: cannot read " + path + neither) << c.name;
    std::remove(path.c_str());
  }
  const std::string renamed = WriteTemp("figure_iqm.iqe", ReadFile(kFixtures + "/figure.iqm"));
  const ToolRun run = RunCheck(Quote(renamed));
  EXPECT_EQ(ExitCode(run), 0) << run.output;
  // The expected text is the fixture's own report with its path swapped for the copy's, so this
  // checks that the name changes nothing else, not what the report says.
  std::string expected = RunCheck(Quote(kFixtures + "/figure.iqm")).output;
  const std::string fixture = kFixtures + "/figure.iqm";
  // Each search starts again from the beginning; the loop ends because the copy's path does not
  // contain the fixture's.
  for (size_t at; (at = expected.find(fixture)) != std::string::npos;)
    expected.replace(at, fixture.size(), renamed);
  EXPECT_EQ(run.output, expected);
  std::remove(renamed.c_str());
}

// A document of one joint and `count` animations "a0", "a1", ... of two
// frames each, the square turned a little further in each.
std::string Animations(size_t count) {
  // One joint without a parent, and a unit square of four vertices bound to it with weight 1,
  // drawn as two triangles. With a `count` of 0 the document is still whole but has nothing to
  // play.
  std::string text =
      "# Inter-Quake Export\njoint \"j\" -1\n\tpq 0 0 0  0 0 0 1\nmesh \"m\"\n"
      "vp 0 0 0\n\tvb 0 1\nvp 1 0 0\n\tvb 0 1\nvp 1 1 0\n\tvb 0 1\nvp 0 1 0\n\tvb 0 1\n"
      "fm 0 1 2\nfm 0 2 3\n";
  for (size_t a = 0; a < count; ++a) {
    text += "animation \"a" + std::to_string(a) + "\"\n\tframerate 10\n";
    // The second frame changes only the x of the joint's position, and the number is put after
    // "0." as text: a0 moves to 0.1 and a2 to 0.3. The first nine animations differ in this; a9
    // gives 0.10, the same place as a0.
    text +=
        "frame\n\tpq 0 0 0  0 0 0 1\nframe\n\tpq 0." + std::to_string(a + 1) + " 0 0  0 0 0 1\n";
  }
  return text;
}

// --anim draws the animation it names, by name or index, or a row per
// animation with all; a name the file lacks is a usage error naming its
// animations.
TEST(CheckTool, DrawsTheAnimationAskedFor) {
  const std::string three = WriteTemp("three.iqe", Animations(3));
  const std::string png = TempPath("anim.png");
  // The picture is removed before each run, so what is read back can only come from this run and a
  // refused run cannot be credited with the picture before it.
  const auto draw = [&](const std::string& options) {
    std::remove(png.c_str());
    const ToolRun run = RunCheck(Quote(three) + " --png " + Quote(png) + " --size 64 " + options);
    return std::make_pair(run, ReadFile(png));
  };
  struct Case {
    std::string options;
    int exitCode;
    std::string said;  // the last line
  };
  // With squares of 64 pixels, the default is three pictures in a row, 192 wide, and --frames 0
  // leaves one, 64 wide. Three animations make three rows, 192 high.
  for (const Case& c : {
           Case{"", 0, three + ": drew " + png + ": 192 x 64 pixels\n"},
           Case{"--anim a1", 0, three + ": drew " + png + ": 192 x 64 pixels\n"},
           Case{"--anim=2", 0, three + ": drew " + png + ": 192 x 64 pixels\n"},
           Case{"--anim all", 0, three + ": drew " + png + ": 192 x 192 pixels\n"},
           Case{"--anim all --frames 0", 0, three + ": drew " + png + ": 64 x 192 pixels\n"},
           Case{"--anim a3", 2,
                "iqe-check: no animation \"a3\" in " + three +
                    "; its 3 animations: \"a0\", \"a1\", \"a2\"; --anim takes a name, an index "
                    "from 0 to 2 or all\n"},
       }) {
    const auto [run, picture] = draw(c.options);
    EXPECT_EQ(ExitCode(run), c.exitCode) << c.options << "\n" << run.output;
    // Must stop the test here: with an output shorter than `said`, the unsigned subtraction below
    // would wrap round and substr would throw.
    ASSERT_GE(run.output.size(), c.said.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - c.said.size()), c.said) << c.options;
    if (c.exitCode == 0) {
      // The report comes out before the drawing's line, whichever animation is drawn.
      EXPECT_NE(run.output.find(three + ": 0 errors, 0 warnings\n"), std::string::npos);
    } else {
      EXPECT_EQ(run.output, c.said) << "a usage error is its one line";
      EXPECT_EQ(picture, "");
    }
  }
  // Name and index must choose the same animation, and no option must mean the first one. The last
  // comparison gives these two their worth: it shows that different animations do give different
  // pictures.
  EXPECT_TRUE(draw("--anim a1").second == draw("--anim 1").second);
  EXPECT_TRUE(draw("").second == draw("--anim 0").second);
  EXPECT_FALSE(draw("--anim a1").second == draw("--anim a2").second);

  const std::string none = WriteTemp("none.iqe", Animations(0));
  ToolRun run = RunCheck(Quote(none) + " --png " + Quote(png) + " --anim 0");
  EXPECT_EQ(ExitCode(run), 2);
  EXPECT_EQ(run.output, "iqe-check: --anim 0: " + none + " holds no animation\n");
  // 17 rows of 2048 pixels are 34816, over the limit of 32768, while 16 rows would meet it
  // exactly. --frames 0 keeps the sheet one picture wide, so only its height can be the reason for
  // the refusal.
  const std::string many = WriteTemp("many.iqe", Animations(17));
  run = RunCheck(Quote(many) + " --png " + Quote(png) + " --anim all --size 2048 --frames 0");
  EXPECT_EQ(ExitCode(run), 2);
  EXPECT_EQ(run.output,
            "iqe-check: --anim all: 17 animations at --size 2048 make a sheet taller than 32768 "
            "pixels\n");
  for (const std::string& path : {three, none, many, png}) std::remove(path.c_str());
}

// The shell's words that print the file to standard output.
std::string PrintFile(const std::string& path) {
#if defined(_WIN32)
  std::string shown = path;
  // cmd can take a forward slash for the start of a switch, so the path is given with backslashes.
  std::replace(shown.begin(), shown.end(), '/', '\\');
  return "type " + Quote(shown);
#else
  return "cat " + Quote(path);
#endif
}

// Where the drawing's child is started anew, it reads the document again
// from standard input, which the report has read to its end.
TEST(CheckTool, DrawsStandardInputAsItDrawsAFile) {
  const std::string figure = kFixtures + "/figure.iqe";
  const std::string png = TempPath("input.png");
  const std::string draw = " - --png " + Quote(png) + " --view side --frames 2 --size 96";
  const std::string tool = Quote(KESTROVE_CHECK_TOOL_PATH);
  // The two commands differ in what standard input is: a redirected file can be read again from
  // its start, a pipe cannot. In the pipeline the tool comes last, so the shell's exit status is
  // the tool's and not that of the printing command.
  for (const std::string& command :
       {tool + draw + " < " + Quote(figure), PrintFile(figure) + " | " + tool + draw}) {
    const ToolRun run = test_support::RunShellCommand(command);
    EXPECT_EQ(ExitCode(run), 0) << command << "\n" << run.output;
    EXPECT_NE(run.output.find("standard input: 0 errors, 0 warnings\nstandard input: drew " + png +
                              ": 288 x 96 pixels\n"),
              std::string::npos)
        << command << "\n"
        << run.output;
    EXPECT_TRUE(ReadFile(png) == ReadFile(kFixtures + "/figure_side_2_96.png")) << command;
    std::remove(png.c_str());
  }
}

TEST(CheckTool, ShowsControlBytesEscapedAndNeverRaw) {
  // The escape bytes sit once in a mesh's name and once in a command the reader does not know,
  // because the two are echoed by different messages. The unknown command is the error that makes
  // the exit code 1.
  const std::string path = WriteTemp("control.iqe",
                                     "# Inter-Quake Export\n"
                                     "mesh \"\x1b[2J\x1b[31mred\"\n"
                                     "\x1b]0;owned\x07\n");
  const ToolRun run = RunCheck(Quote(path));
  EXPECT_EQ(ExitCode(run), 1) << run.output;
  EXPECT_EQ(run.output, path +
                            ": 1 mesh, 0 vertices, 0 triangles, 0 joints, 0 animations, 0 frames\n"
                            "  mesh \"\\x1B[2J\\x1B[31mred\", material \"\": 0 vertices, 0 "
                            "triangles\n"
                            "  bounds in the base pose: none (no vertices)\n" +
                            path + ":2: warning: mesh \"\\x1B[2J\\x1B[31mred\" has no triangles\n" +
                            path + ":3: error: unknown command \"\\x1B]0;owned\\x07\"\n" + path +
                            ": 1 error, 1 warning\n");
  // States the rule by itself, so that it still holds if someone later edits the expected text
  // above.
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  std::remove(path.c_str());
}

#if defined(__linux__)
struct MeasuredRun {
  // Stays -1 when the run could not be measured or the tool did not exit by itself, so it matches
  // no code a test expects.
  int exitCode = -1;
  long peakKiB = -1;  // the tool's peak resident memory
  std::string output;
};

// Runs iqe-check on `path` from a process of its own, so that that
// process's RUSAGE_CHILDREN is the tool's alone and not that of every tool
// this test program ran before.
MeasuredRun RunCheckMeasured(const std::string& path) {
  const std::string outputPath = TempPath("measured.txt");
  // Carries the two figures from the process in the middle back to the test, which cannot see that
  // process's variables.
  int report[2];
  if (::pipe(report) != 0) return {};
  const pid_t middle = ::fork();
  if (middle == 0) {
    ::close(report[0]);
    // The process in the middle starts this one child and no other. The tool is run without a
    // shell, so `path` needs no quotes and no shell's memory is counted.
    const pid_t tool = ::fork();
    if (tool == 0) {
      // Both output streams share one open file and so one position in it, which keeps their text
      // from overwriting each other.
      const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execl(KESTROVE_CHECK_TOOL_PATH, "iqe-check", path.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(tool, &status, 0);
    // Filled in after the waitpid above because RUSAGE_CHILDREN counts only children that have
    // ended and been waited for. Linux gives ru_maxrss in KiB.
    struct rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const long figures[2] = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
    // Two longs are far below PIPE_BUF, so they go through the pipe in one piece, and a single
    // read on the other side is enough.
    const bool sent = ::write(report[1], figures, sizeof figures) == sizeof figures;
    ::_exit(sent ? 0 : 1);
  }
  ::close(report[1]);
  long figures[2] = {-1, -1};
  // The test has closed its own writing end by now. If the process in the middle dies without a
  // word, the read therefore sees the end of the pipe and returns 0 instead of waiting for ever.
  const bool received = ::read(report[0], figures, sizeof figures) == sizeof figures;
  ::close(report[0]);
  int status = 0;
  ::waitpid(middle, &status, 0);
  MeasuredRun run;
  if (received) run.exitCode = int(figures[0]), run.peakKiB = figures[1];
  // The tool has ended by this point, since the process in the middle waited for it, so the file
  // holds all of its output.
  run.output = ReadFile(outputPath);
  std::remove(outputPath.c_str());
  return run;
}
#endif

TEST(CheckTool, HoldsAFewMegabytesWhateverTheLine) {
#if !defined(__linux__)
  GTEST_SKIP() << "a child's peak memory is read with getrusage(RUSAGE_CHILDREN), on Linux only";
#else
  // 64 MiB, or 67108864 bytes: the length that the expected error names.
  constexpr size_t kLineBytes = size_t(64) << 20;
  const std::string path = TempPath("huge_line.iqe");
  {
    // The braces around this stream close the file before the tool is run, so that nothing is left
    // in the stream's buffer.
    std::ofstream file(path, std::ios::binary);
    file << "# Inter-Quake Export\n# ";
    const std::string block(1 << 20, 'x');
    // The "# " already written belongs to the line and counts towards its length. That makes the
    // last block two bytes short: 1048574 instead of 1048576.
    size_t written = 2;
    while (written < kLineBytes) {
      const size_t size = std::min(block.size(), kLineBytes - written);
      file.write(block.data(), std::streamsize(size));
      written += size;
    }
    file << "\njoint \"root\" 3\n";
    ASSERT_TRUE(file.good());
  }
  const MeasuredRun run = RunCheckMeasured(path);
  std::remove(path.c_str());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  // The excerpt is 60 bytes, "# " and 58 of the x's. The line counts as an error even though it
  // begins like a comment, which makes two errors with the joint's.
  EXPECT_EQ(run.output,
            path + ": 0 meshes, 0 vertices, 0 triangles, 1 joint, 0 animations, 0 frames\n" +
                "  bounds in the base pose: none (no vertices)\n" + path +
                ":2: error: line of 67108864 bytes (\"# " + std::string(58, 'x') +
                "...\"): longer than the 1048576 bytes this check reads, so it is not checked\n" +
                path + ":3: error: joint 0 \"root\": parent 3 is out of range: 1 joint\n" + path +
                ": 2 errors, 0 warnings\n");
  // A failed measurement leaves -1, which would pass the upper limit below without having shown
  // anything.
  EXPECT_GT(run.peakKiB, 0);
  // 32 MiB is half the line, so a reader that held the whole line in memory would go over it.
  EXPECT_LT(run.peakKiB, 32 * 1024) << "peak resident memory in KiB";
#endif
}

// A sound IQM file of 120 MB that is almost all a hole on disk: one mesh of
// 5,000,000 vertices at the origin and as many triangles of vertex 0.
std::string WriteSparseIqm(const std::string& name) {
  constexpr uint32_t kCount = 5000000;
  // The header's 16 + 27 x 4 = 124 bytes, 4 of text, a mesh record of 24 and a vertex array record
  // of 20 end at 172, where the positions begin. A position and a triangle take 12 bytes each, so
  // the file is 172 + 2 x 60000000 = 120000172 bytes.
  constexpr uint32_t kVertexData = 172;
  constexpr uint32_t kTriangles = kVertexData + kCount * 12;
  constexpr uint32_t kSize = kTriangles + kCount * 12;
  // The header after its magic, in IQM's order: version 2, the file's size, then counts and
  // offsets. The offsets 124, 128 and 152 follow from the record sizes, so a record added below
  // has to move those after it.
  const uint32_t fields[27] = {2,   kSize,  0,          4, 124, 1, 128, 1, kCount,
                               152, kCount, kTriangles, 0, 0,   0, 0,   0, 0,
                               0,   0,      0,          0, 0,   0, 0,   0, 0};
  // Six words of mesh, then five of vertex array: positions, format 7 (float), three to a vertex.
  // Text offset 0 serves as both the mesh's name and its material.
  const uint32_t records[11] = {0, 0, 0, kCount, 0, kCount, 0, 0, 7, 3, kVertexData};
  // The length 16 takes in the literal's closing zero, which is part of IQM's magic.
  std::string bytes("INTERQUAKEMODEL", 16);
  // Writes the lowest byte first whatever the machine's own order, as IQM is little-endian: 172
  // becomes AC 00 00 00.
  const auto put = [&](const uint32_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i)
      for (int b = 0; b < 4; ++b) bytes.push_back(char(words[i] >> (8 * b) & 0xff));
  };
  put(fields, 27);
  bytes.append(4, '\0');  // the text: the empty name
  put(records, 11);       // the mesh, then the vertex array of positions
  const std::string path = WriteTemp(name, bytes);
  // The grown part reads as zeros, which are valid data here: each position is the origin and each
  // triangle is 0 0 0.
  std::filesystem::resize_file(path, kSize);
  return path;
}

// The file's bytes are held at its size and released once its records are
// read, and the document keeps the geometry only for a picture, so the
// check costs about twice the file (and a picture a few times it) and never
// what its header could declare; --max-memory refuses what would take more.
TEST(CheckTool, ReadsAnIqmFileWithinMemoryProportionalToItsSize) {
  const std::string path = WriteSparseIqm("sparse.iqm");
  const std::string report =
      path + ": 1 mesh, 5000000 vertices, 5000000 triangles, 0 joints, 0 animations, 0 frames\n" +
      "  mesh \"\", material \"\": 5000000 vertices, 5000000 triangles (5000000 use one vertex "
      "twice), 0.000 vertex cache misses per triangle\n" +
      "  bounds in the base pose: (0, 0, 0) to (0, 0, 0), size 0 x 0 x 0\n" + path +
      ": 0 errors, 0 warnings\n";
  struct Case {
    std::string limit;
    int exitCode;
    std::string output;
  };
  // The limits step over one threshold after another. 120000172 bytes are 114.4 MB of 1048576
  // bytes, shown as 115, so 100 fails on the file's size alone; 200 holds the file but not the 287
  // for checking it; 300 is enough. 400 would do for the report too, and is refused only because a
  // picture needs more, by an amount that depends on the width of size_t.
  const Case cases[] = {
      {"--max-memory 100", 3,
       "iqe-check: cannot read " + path + ": its 115 MB do not fit in --max-memory (100 MB)\n"},
      {"--max-memory 200", 3,
       "iqe-check: cannot read " + path +
           ": checking it takes about 287 MB, more than --max-memory (200 MB)\n"},
      {"--max-memory 300", 0, report},
      {"--max-memory 400 --png " + Quote(TempPath("sparse.png")), 3,
       "iqe-check: cannot read " + path + ": checking it takes about " +
           std::string(sizeof(size_t) == 8 ? "535" : "515") +
           " MB, more than --max-memory (400 MB)\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunCheck(c.limit + " " + Quote(path));
    EXPECT_EQ(ExitCode(run), c.exitCode) << c.limit;
    EXPECT_EQ(run.output, c.output) << c.limit;
  }
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
  // Not measured under AddressSanitizer, whose own bookkeeping adds to the resident memory.
  const MeasuredRun run = RunCheckMeasured(path);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, report);
  // Two and a half times the file: 117187 KiB x 5 / 2 = 292967 KiB.
  EXPECT_LT(run.peakKiB, 120 * 1000 * 1000 / 1024 * 5 / 2) << "peak resident memory in KiB";
#endif
  std::remove(path.c_str());
}

// Several files: each report in turn, and exit 1 when any has an error.
TEST(CheckTool, ChecksEveryFileGivenAndStandardInput) {
  const std::string figure = kFixtures + "/figure.iqe";
  const std::string broken = WriteTemp("broken.iqe", "# Inter-Quake Export\nbogus 1\n");
  const ToolRun one = RunCheck(Quote(figure));
  const ToolRun other = RunCheck(Quote(broken));
  ASSERT_EQ(ExitCode(one), 0) << one.output;
  ASSERT_EQ(ExitCode(other), 1) << other.output;

  // The file without errors comes last, so a tool that returned only its last file's result would
  // give 0 here. The same file given twice must be reported twice.
  const ToolRun both = RunCheck(Quote(figure) + " " + Quote(broken) + " " + Quote(figure));
  EXPECT_EQ(ExitCode(both), 1);
  EXPECT_EQ(both.output, one.output + other.output + one.output);

  // The broken file alone would give exit 1; with an unreadable file on the same command line the
  // code must be 3.
  const ToolRun missing = RunCheck(Quote(figure) + " no-such-file.iqe " + Quote(broken));
  EXPECT_EQ(ExitCode(missing), 3);
  EXPECT_NE(missing.output.find("iqe-check: cannot read no-such-file.iqe: "), std::string::npos);
  // rfind from position 0 can match only at the very start, so this says that the output begins
  // with the first file's report.
  EXPECT_EQ(missing.output.rfind(one.output, 0), 0u) << missing.output;

  std::string fromInput = one.output;
  for (size_t at; (at = fromInput.find(figure)) != std::string::npos;) {
    fromInput.replace(at, figure.size(), "standard input");
  }
  const ToolRun piped = RunCheck("- < " + Quote(figure));
  EXPECT_EQ(ExitCode(piped), 0);
  EXPECT_EQ(piped.output, fromInput);
  std::remove(broken.c_str());
}

// The widest sheet there is takes far longer than a millisecond to draw.
TEST(CheckTool, ADrawingOutOfTimeEndsAfterTheReport) {
  const std::string figure = kFixtures + "/figure.iqe";
  const std::string png = TempPath("slow.png");
  // 2048 x (15 + 1) = 32768 pixels, exactly the widest sheet allowed, so the run gets as far as
  // drawing instead of being refused as a usage error.
  const ToolRun run =
      RunCheck(Quote(figure) + " --png " + Quote(png) + " --size 2048 --frames 15 --timeout 0.001");
  EXPECT_EQ(ExitCode(run), 5) << run.output;
  const ToolRun report = RunCheck(Quote(figure));
  // Running out of time must cost the user nothing but the picture: the report is the same as from
  // a run without --png.
  EXPECT_EQ(run.output, report.output + "iqe-check: cannot draw " + png +
                            ": it ran out of time (0.001 s; see --timeout)\n");
  // No half-written PNG may be left under the name asked for.
  EXPECT_FALSE(std::ifstream(png).good());
}

// The picture never takes the place of the document it draws: by name,
// through a symbolic link or a hard link, the run is refused before the
// document is read, and the document stays as it was.
TEST(CheckTool, APictureThatIsTheDocumentIsRefusedBeforeAnyWork) {
  const std::string figure = ReadFile(kFixtures + "/figure.iqe");
  const std::string document = WriteTemp("drawn.iqe", figure);
  // An IQE document under a .png name: --png refuses other extensions, so only such a name can be
  // given as both input and picture.
  const std::string sameName = WriteTemp("drawn.png", figure);
  const std::string link = TempPath("link.png");
  const std::string hard = TempPath("hard.png");
  // Leftovers of an earlier run under the same names would make symlink and link fail, as neither
  // replaces an existing file.
  std::remove(link.c_str());
  std::remove(hard.c_str());
#if !defined(_WIN32)
  ASSERT_EQ(symlink(document.c_str(), link.c_str()), 0);
  ASSERT_EQ(::link(document.c_str(), hard.c_str()), 0);
#endif
  struct Case {
    std::string input;
    std::string png;
    bool throughLink;
  };
  const Case cases[] = {
      {sameName, sameName, false},
      {document, link, true},
      {document, hard, true},
  };
  for (const Case& c : cases) {
#if defined(_WIN32)
    if (c.throughLink) continue;  // Windows makes no link without a privilege for it
#endif
    const ToolRun run = RunCheck(Quote(c.input) + " --png " + Quote(c.png));
    EXPECT_EQ(ExitCode(run), 2) << run.output;
    // The message shows both paths as they were typed, not the file that a link leads to.
    EXPECT_EQ(run.output, "iqe-check: --png " + c.png + " would write over FILE " + c.input + "\n");
    EXPECT_TRUE(ReadFile(c.input) == figure) << c.png;
  }
  for (const std::string& path : {document, sameName, link, hard}) std::remove(path.c_str());
}

// `text` with every `from` made `to`.
[[maybe_unused]] std::string Replaced(std::string text, const std::string& from,
                                      const std::string& to) {
  // The search goes on after the inserted text, so `to` may contain `from` without being replaced
  // again. `from` must not be empty: an empty string is found at every position and the loop would
  // not end.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// A file's name is shown as the names inside it are, its control bytes as
// \xNN, in every line: each run prints what it prints for a plain name.
TEST(CheckTool, ShowsControlBytesInFileNamesEscaped) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows file names cannot hold control bytes";
#else
  const std::string plain = TempPath("plain");
  const std::string hostile = TempPath("\x1b]0;owned\x07\x1b[31m");
  // What `hostile` must look like in print. Here the backslashes are real characters of the text,
  // not escapes of the compiler.
  const std::string shown = TempPath("\\x1B]0;owned\\x07\\x1B[31m");
  const std::string figure = ReadFile(kFixtures + "/figure.iqe");
  for (const std::string& name : {plain, hostile}) {
    std::ofstream(name + ".iqe", std::ios::binary) << figure;
    std::ofstream(name + "_faulty.iqe", std::ios::binary) << "# Inter-Quake Export\nbogus\n";
  }
  // NAME stands for the quoted path, and the shell joins the ending to it: "path"_faulty.iqe is
  // one word. The cases cover a report, a finding, a drawing, a missing file, a refused extension
  // and a picture that is its own document.
  for (const char* arguments :
       {"NAME.iqe", "NAME_faulty.iqe", "NAME.iqe --png NAME.png", "NAME_missing.iqe",
        "NAME.iqe --png NAME.jpg", "NAME.png --png NAME.png"}) {
    const ToolRun expected = RunCheck(Replaced(arguments, "NAME", Quote(plain)));
    const ToolRun run = RunCheck(Replaced(arguments, "NAME", Quote(hostile)));
    // Without the name in the output, the replacement below would change nothing and the
    // comparison would not test the escaping.
    ASSERT_NE(expected.output.find(plain), std::string::npos) << expected.output;
    EXPECT_EQ(ExitCode(run), ExitCode(expected)) << arguments;
    EXPECT_EQ(run.output, Replaced(expected.output, plain, shown)) << arguments;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << arguments;
  }
  for (const std::string& name : {plain, hostile}) {
    for (const char* end : {".iqe", "_faulty.iqe", ".png"}) std::remove((name + end).c_str());
  }
#endif
}

// What is not a regular file is refused unread, as iqe-export refuses it: a
// device would feed the reader for ever, a FIFO block it.
TEST(CheckTool, ADeviceAFifoOrAFolderIsRefusedUnread) {
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases;
#if defined(_WIN32)
  cases.push_back({"NUL", "not a regular file (a device)"});
#else
  cases.push_back({"/dev/zero", "not a regular file (a device)"});
  // Under both extensions, so that neither name leads the tool to open the FIFO, where it would
  // wait for a writer that never comes.
  for (const char* name : {"pipe.iqe", "pipe.iqm"}) {
    const std::string fifo = TempPath(name);
    // mkfifo fails on a name that already exists, such as one left by an interrupted run.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({fifo, "not a regular file (a FIFO)"});
  }
#endif
  const std::string folder = TempPath("folder.iqm");
  std::filesystem::create_directories(folder);
  // The system's own wording, which differs between platforms and so cannot be spelled out here.
  cases.push_back({folder, std::strerror(EISDIR)});
  for (const Case& c : cases) {
    const ToolRun run = RunCheck(Quote(c.path));
    EXPECT_EQ(ExitCode(run), 3) << run.output;
    EXPECT_EQ(run.output, "iqe-check: cannot read " + c.path + ": " + c.reason + "\n");
    // The devices belong to the system and must stay. std::filesystem::remove takes away the FIFOs
    // and the empty folder alike.
    if (c.path != "NUL" && c.path != "/dev/zero") std::filesystem::remove(c.path);
  }
}

struct UsageCase {
  // Becomes part of the test's name, so it has to be unique and made of characters that GoogleTest
  // accepts there.
  const char* name;
  // FIGURE and FOLDER stand for quoted fixture paths; the rest goes to the shell as written.
  const char* arguments;
  int exitCode;
  // For exit 2 this is the whole message between "iqe-check: " and " (see --help)". For other
  // codes it is a part to be found anywhere in the output.
  const char* says;
};

class Usage : public testing::TestWithParam<UsageCase> {};

TEST_P(Usage, ExitsWithItsCode) {
  const UsageCase& c = GetParam();
  std::string arguments = c.arguments;
  const std::string figure = Quote(kFixtures + "/figure.iqe");
  // Starts over after each replacement, so the loop ends only if the fixtures' path does not
  // itself contain the word in capitals. The same goes for FOLDER below.
  for (size_t at; (at = arguments.find("FIGURE")) != std::string::npos;) {
    arguments.replace(at, 6, figure);
  }
  for (size_t at; (at = arguments.find("FOLDER")) != std::string::npos;) {
    arguments.replace(at, 6, Quote(kFixtures));
  }
  const ToolRun run = RunCheck(arguments);
  EXPECT_EQ(ExitCode(run), c.exitCode) << run.output;
  // A command line's mistake is one line, as iqe-export words it.
  if (c.exitCode == 2) {
    EXPECT_EQ(run.output, std::string("iqe-check: ") + c.says + " (see --help)\n");
  } else {
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

// Some values sit right at a limit: 65 frames against 64, and 2048 x (16 + 1) = 34816 pixels
// against 32768. The cases that name a bare x.png all expect exit 2, so none should leave a
// picture in the working directory. The version is spelled out and has to change with the tool's.
const UsageCase kUsage[] = {
    {"Help", "--help", 0, "usage: iqe-check [options] FILE.iqe...\n"},
    {"NoFile", "", 2, "no FILE given"},
    {"UnknownOption", "FIGURE --fast", 2, "unknown option: --fast"},
    {"UnknownOptionFirst", "--fast FIGURE", 2, "unknown option: --fast"},
    {"MistypedOption", "FIGURE --png x.png --frame 2", 2,
     "unknown option: --frame; did you mean --frames?"},
    {"MissingValue", "FIGURE --png", 2, "option --png needs a value"},
    {"ValueThatIsAnOption", "FIGURE --png --view top", 2,
     "option --png needs a value, and --view looks like an option; write --png=--view "
     "if it is the value"},
    {"PictureOfTwoFiles", "FIGURE FIGURE --png x.png", 2, "--png draws one FILE, and 2 are given"},
    {"Version", "--version", 0, "iqe-check 1.0.0\n"},
    {"BadView", "FIGURE --png x.png --view back", 2, "--view takes auto, front, side or top"},
    {"BadFrames", "FIGURE --png x.png --frames 65", 2,
     "--frames takes a whole number from 0 to 64"},
    {"BadSize", "FIGURE --png x.png --size 8", 2, "--size takes a whole number from 16 to 2048"},
    {"SheetTooWide", "FIGURE --png x.png --size 2048 --frames 16", 2,
     "--size times the pictures (--frames + 1) is wider than 32768 pixels"},
    {"PictureOptionWithoutPicture", "FIGURE --view top", 2,
     "--anim, --frames, --view, --size, --up and --timeout apply to the picture: give --png too"},
    {"AnimationWithoutPicture", "FIGURE --anim all", 2,
     "--anim, --frames, --view, --size, --up and --timeout apply to the picture: give --png too"},
    {"BadUpAxis", "FIGURE --png x.png --up x", 2, "--up takes y or z, not x"},
    {"UpAxisWithoutPicture", "FIGURE --up z", 2,
     "--anim, --frames, --view, --size, --up and --timeout apply to the picture: give --png too"},
    {"PictureOfAnotherFormat", "FIGURE --png sheet.jpg", 2,
     "--png sheet.jpg: the picture is a PNG (name it sheet.png)"},
    {"TimeoutWithoutPicture", "FIGURE --timeout 5", 2,
     "--anim, --frames, --view, --size, --up and --timeout apply to the picture: give --png too"},
    {"TimeoutPastAYear", "FIGURE --png x.png --timeout 1e10", 2,
     "--timeout takes seconds from 0.001 to 31536000 (a year), not 1e10"},
    {"TimeoutOfNothing", "FIGURE --png x.png --timeout 0", 2,
     "--timeout takes seconds from 0.001 to 31536000 (a year), not 0"},
    {"MissingFile", "no-such-file.iqe", 3, "iqe-check: cannot read no-such-file.iqe: "},
    {"Folder", "FOLDER", 3, "iqe-check: cannot read "},
    {"UnwritablePicture", "FIGURE --png no-such-folder/x.png", 5,
     "iqe-check: cannot write no-such-folder/x.png: "},
};

INSTANTIATE_TEST_SUITE_P(CheckTool, Usage, testing::ValuesIn(kUsage),
                         [](const testing::TestParamInfo<UsageCase>& info) {
                           // Names each test after its case, so a failure reads as BadView and not
                           // as a number.
                           return info.param.name;
                         });

}  // namespace
