// iqe-export reads models in a child process: a loader that crashes, hangs or
// exhausts memory ends with a message, and the user's files stay whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::ModelPath;
using test_support::ReadFile;
using test_support::RunShellCommand;
using test_support::ToolRun;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryLimitApplies = false;  // the sanitizer reserves terabytes of address space
// The sanitizer would catch the fault itself and exit with its report.
constexpr char kCrashingImporter[] = "ASAN_OPTIONS=handle_segv=0 KESTROVE_TEST_IMPORTER_FAULT=segv";
// UndefinedBehaviorSanitizer reports the null write itself: the signal alone.
const std::vector<const char*> kCrashingImporters{kCrashingImporter};
#else
constexpr bool kMemoryLimitApplies = true;
constexpr char kCrashingImporter[] = "KESTROVE_TEST_IMPORTER_FAULT=segv";
const std::vector<const char*> kCrashingImporters{kCrashingImporter,
                                                  "KESTROVE_TEST_IMPORTER_FAULT=null"};
#endif

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ContainedImport : public test_support::ToolFolder {};

// A raised SIGSEGV and a write through a null pointer (on Windows an access
// violation, which reaches the tool as the same signal).
TEST_F(ContainedImport, ALoaderThatCrashesIsReportedAndTheOldTargetKept) {
  for (const char* fault : kCrashingImporters) {
    WriteFile(folder_ / "anim_test.iqe", "the user's earlier export\n");
    const std::string model = ModelPath("X/anim_test.x");
    const ToolRun run = RunHookedTool(fault, Quoted(model));
    EXPECT_EQ(run.exitCode(), 3) << fault;
    EXPECT_EQ(run.output,
              "iqe-export: cannot read " + model + ": the importer crashed (signal 11)\n");
    EXPECT_EQ(ReadFile((folder_ / "anim_test.iqe").string()), "the user's earlier export\n");
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"anim_test.iqe"});
  }
}

// Success is a report the child sends once the document is whole, not an
// exit code: a library may end the process with 0 wherever it likes.
TEST_F(ContainedImport, AnImporterThatExitsZeroMidImportIsAFailure) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows preloads no library into a program (LD_PRELOAD)";
#else
  WriteFile(folder_ / "anim_test.iqe", "the user's earlier export\n");
  const std::string model = ModelPath("X/anim_test.x");
  for (const char* options : {"", "--all-anims ", "--list "}) {
    const ToolRun run = RunShellCommand(
        "cd " + Quoted(folder_.string()) +
        " && ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + Quoted(KESTROVE_EXIT_IN_IMPORT) +
        " " + Quoted(KESTROVE_TOOL_PATH) + " " + options + Quoted(model));
    EXPECT_EQ(run.exitCode(), 3) << options;
    EXPECT_EQ(run.output,
              "iqe-export: cannot read " + model + ": the importer ended without exporting\n")
        << options;
  }
  EXPECT_EQ(ReadFile((folder_ / "anim_test.iqe").string()), "the user's earlier export\n");
  EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"anim_test.iqe"});
#endif
}

// The byte count the export reports against the file: a write that lost
// bytes without an error leaves a document cut short, which never takes the
// target's place, whichever way the document is written.  Testwuson.X's
// first document (641126 bytes in blocks of 64 KB) is ten blocks, each a
// byte short; the sample's (9299 bytes) one.
TEST_F(ContainedImport, ADocumentShorterThanTheExportWroteIsRefused) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows preloads no library into a program (LD_PRELOAD)";
#else
  const std::string model = ModelPath("X/Testwuson.X");
  const std::string cutModel = "iqe-export: cannot export " + model +
                               ": the document holds 641116 bytes, not the 641126 the export "
                               "wrote\n";
  const std::string cutSample =
      "iqe-export: cannot export the built-in sample: the document holds 9298 bytes, not the "
      "9299 the export wrote\n";
  struct Case {
    std::string arguments;
    std::string target;  // the file that is refused, there already
    std::string endsWith;
  };
  const Case cases[] = {
      {Quoted(model) + " -o wuson.iqe", "wuson.iqe", cutModel},
      {"-O . " + Quoted(model), "Testwuson.iqe",
       cutModel + "iqe-export: 0 of 1 models written into .; failed: " + model + "\n"},
      {"--all-anims " + Quoted(model) + " -o w.iqe", "w_Wuson_Run.iqe", cutModel},
      {Quoted(model) + " --anims-from " + Quoted(model) + " -o w.iqe", "w_Wuson_Run.iqe", cutModel},
      {"--sample -o sample.iqe", "sample.iqe", cutSample},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    WriteFile(folder_ / c.target, "the user's earlier export\n");
    const ToolRun run = RunShellCommand("cd " + Quoted(folder_.string()) +
                                        " && ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" +
                                        Quoted(KESTROVE_SHORT_WRITE_LIBRARY) + " " +
                                        Quoted(KESTROVE_TOOL_PATH) + " " + c.arguments);
    EXPECT_EQ(run.exitCode(), 4) << c.arguments;
    // Any warning before it is the file's rate.
    ASSERT_GE(run.output.size(), c.endsWith.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - c.endsWith.size()), c.endsWith) << c.arguments;
    EXPECT_EQ(run.output.find(": wrote "), std::string::npos) << run.output;
    EXPECT_TRUE(ReadFile((folder_ / c.target).string()) == "the user's earlier export\n")
        << c.arguments;
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{c.target}) << c.arguments;
  }
#endif
}

// An .iqm file is compiled from the plug-in's document as the host's stream
// hands it over, and the IQE reader must take every byte the plug-in wrote:
// a stream that lost some, each block of 64 KB a byte short as above, gives
// it a document cut short, which is refused as a file cut short is.  The
// first document's size is the one -o NAME.iqe writes (on Windows, Assimp's
// floats make it a byte longer); it is ten blocks.
TEST_F(ContainedImport, ADocumentCutShortInTheStreamIsRefused) {
  const std::string model = ModelPath("X/Testwuson.X");
  ASSERT_EQ(RunTool(Quoted(model) + " -o first.iqe").exitCode(), 0);
  const size_t bytes = ReadFile((folder_ / "first.iqe").string()).size();
  const std::string cutModel = "iqe-export: cannot export " + model + ": the document holds " +
                               std::to_string(bytes - 10) + " bytes, not the " +
                               std::to_string(bytes) + " the export wrote\n";
  const std::string cutSample =
      "iqe-export: cannot export the built-in sample: the document holds 9298 bytes, not the "
      "9299 the export wrote\n";
  struct Case {
    std::string arguments;
    std::string endsWith;
  };
  const Case cases[] = {
      {Quoted(model) + " -o w.iqm", cutModel},
      {"--all-anims " + Quoted(model) + " -o w.iqm", cutModel},
      {Quoted(model) + " --anims-from " + Quoted(ModelPath("X/anim_test.x")) + " -o w.iqm",
       cutModel},
      {"--sample -o w.iqm", cutSample},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    WriteFile(folder_ / "w.iqm", "the user's earlier export\n");
    const ToolRun run = RunHookedTool("KESTROVE_TEST_STREAM_LOSES_BYTES=1", c.arguments);
    EXPECT_EQ(run.exitCode(), 4) << c.arguments;
    ASSERT_GE(run.output.size(), c.endsWith.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - c.endsWith.size()), c.endsWith) << c.arguments;
    EXPECT_EQ(run.output.find(": wrote "), std::string::npos) << run.output;
    EXPECT_TRUE(ReadFile((folder_ / "w.iqm").string()) == "the user's earlier export\n")
        << c.arguments;
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"w.iqm"}) << c.arguments;
  }
}

// Standard output is no file put in place: what it held before the document
// (a shell's >> appends to a file) is no document cut short.
TEST_F(ContainedImport, ADocumentAppendedToStandardOutputIsWhole) {
#if defined(_WIN32)
  GTEST_SKIP() << "Wine's cmd.exe appends through no redirection the tests can rely on";
#else
  const std::string model = Quoted(ModelPath("X/anim_test.x"));
  for (const std::string& source : {std::string("--sample"), model}) {
    ASSERT_EQ(RunTool(source + " -o alone.iqe").exitCode(), 0) << source;
    WriteFile(folder_ / "log.txt", "what the log held\n");
    const ToolRun run =
        RunShellCommand("cd " + Quoted(folder_.string()) + " && (" + Quoted(KESTROVE_TOOL_PATH) +
                        " " + source + " -o - >> log.txt)");
    EXPECT_EQ(run.exitCode(), 0) << run.output;
    EXPECT_NE(run.output.find("iqe-export: wrote standard output: "), std::string::npos)
        << run.output;
    EXPECT_TRUE(ReadFile((folder_ / "log.txt").string()) ==
                "what the log held\n" + ReadFile((folder_ / "alone.iqe").string()))
        << source;
  }
  EXPECT_EQ(FolderEntries(folder_), (std::vector<std::string>{"alone.iqe", "log.txt"}));
#endif
}

// Once the export or the drawing is under way, an exit code of 0 without the
// report is no success either, as a plug-in or a library that calls exit(0)
// would end it.  The drawing comes after the document is in place.
TEST_F(ContainedImport, AnExportOrADrawingThatExitsZeroIsAFailure) {
  const std::string model = ModelPath("X/anim_test.x");
  const std::string unfinished =
      "iqe-export: cannot export " + model + ": the export ended without finishing the document\n";
  struct Case {
    const char* step;
    std::string arguments;
    int exitCode;
    std::string endsWith;
  };
  const Case cases[] = {
      {"export", Quoted(model), 4, unfinished},
      {"export", "--all-anims " + Quoted(model) + " -o anim_test.iqe", 4, unfinished},
      {"drawing", Quoted(model) + " --png anim_test.png", 5,
       "iqe-export: cannot draw anim_test.png: it ended without drawing\n"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    WriteFile(folder_ / "anim_test.iqe", "the user's earlier export\n");
    const ToolRun run =
        RunHookedTool(std::string("KESTROVE_TEST_EXIT_ZERO_IN=") + c.step, c.arguments);
    EXPECT_EQ(run.exitCode(), c.exitCode) << c.arguments;
    // The warnings before it are the model's.
    ASSERT_GE(run.output.size(), c.endsWith.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - c.endsWith.size()), c.endsWith) << c.arguments;
    const bool inPlace = std::string(c.step) == "drawing";
    EXPECT_EQ(run.output.find("iqe-export: wrote anim_test.iqe: ") != std::string::npos, inPlace)
        << run.output;
    EXPECT_EQ(ReadFile((folder_ / "anim_test.iqe").string()) == "the user's earlier export\n",
              !inPlace)
        << c.arguments;
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"anim_test.iqe"}) << c.arguments;
  }
}

TEST_F(ContainedImport, TheUsersToolReadsNoTestHooks) {
  const ToolRun run =
      RunInFolder(KESTROVE_TOOL_PATH,
                  "KESTROVE_TEST_IMPORTER_FAULT=segv KESTROVE_TEST_NAMED_TEMPORARY=1 "
                  "KESTROVE_TEST_EXIT_ZERO_IN=export",
                  "--no-anim " + Quoted(ModelPath("X/anim_test.x")));
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"anim_test.iqe"});
}

TEST_F(ContainedImport, ALoaderThatHangsRunsOutOfTime) {
  const std::string model = ModelPath("X/anim_test.x");
  const ToolRun run =
      RunHookedTool("KESTROVE_TEST_IMPORTER_FAULT=hang", "--timeout 0.5 " + Quoted(model));
  EXPECT_EQ(run.exitCode(), 3);
  EXPECT_EQ(run.output, "iqe-export: cannot read " + model +
                            ": the importer ran out of time (0.5 s; see --timeout)\n");
  EXPECT_TRUE(FolderIsEmpty());
}

// Assimp's own test file that claims a vertex count it allocates for first.
TEST_F(ContainedImport, ALoaderThatExhaustsMemoryIsStopped) {
  if (!kMemoryLimitApplies) GTEST_SKIP() << "no memory limit under AddressSanitizer";
  if (sizeof(void*) == 4) {
    GTEST_SKIP() << "in a 32-bit build the file's vertex count overflows the array's size, which "
                    "Assimp refuses before it allocates";
  }
  const std::string model = ModelPath("invalid/OutOfMemory.off");
  const ToolRun run = RunTool("--max-memory 256 " + Quoted(model));
  EXPECT_EQ(run.exitCode(), 3);
  EXPECT_EQ(run.output, "iqe-export: cannot read " + model +
                            ": the importer ran out of memory (256 MB; see --max-memory)\n");
  EXPECT_TRUE(FolderIsEmpty());
}

// One key time of anim_test.x (24 ticks a second) moved from 24 to 10,000,000:
// ten million frames of four joints to sample.
TEST_F(ContainedImport, AnAnimationTooLongForMemoryEndsCleanly) {
  if (!kMemoryLimitApplies) GTEST_SKIP() << "no memory limit under AddressSanitizer";
  std::string text = ReadFile(ModelPath("X/anim_test.x"));
  const std::string key = "\n            24;4;-1.000000,0.000000,0.000000,0.000000;;;\n";
  const size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, key.size(),
               "\n            10000000;4;-1.000000,0.000000,0.000000,0.000000;;;\n");
  const fs::path model = folder_ / "long.x";
  WriteFile(model, text);
  // A frame limit above the animation leaves the memory limit to stop it.
  const ToolRun run = RunTool("--max-memory 512 --max-frames 100000000 long.x -o long.iqe");
  EXPECT_EQ(run.exitCode(), 3);
  EXPECT_NE(
      run.output.find("iqe-export: cannot read long.x: the importer ran out of memory (512 MB; "
                      "see --max-memory)\n"),
      std::string::npos)
      << run.output;
  EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"long.x"});
}

#if defined(_WIN32)
// Windows' devices, such as NUL, exist in every folder, with any extension
// (NUL.iqe too), and stat does not see them.
TEST_F(ContainedImport, DevicesAndFoldersAreRefusedBeforeTheImport) {
  fs::create_directory(folder_ / "folder.x");
  fs::create_directory(folder_ / "folder.iqe");
  struct Case {
    std::string model;
    std::string reason;
  };
  for (const Case& c :
       {Case{"NUL", "not a regular file (a device)"}, Case{"folder.x", "Is a directory"}}) {
    const ToolRun run = RunTool("--timeout 20 " + c.model + " -o out.iqe");
    EXPECT_EQ(run.exitCode(), 3) << c.model;
    EXPECT_EQ(run.output, "iqe-export: cannot read " + c.model + ": " + c.reason + "\n");
  }
  struct TargetCase {
    std::string target;
    std::string reason;
  };
  for (const TargetCase& c :
       {TargetCase{"folder.iqe", "Is a directory"}, TargetCase{"NUL.iqe", "not a regular file"},
        TargetCase{"missing/out.iqe", "No such file or directory"}}) {
    const ToolRun run =
        RunHookedTool(kCrashingImporter, Quoted(ModelPath("X/anim_test.x")) + " -o " + c.target);
    EXPECT_EQ(run.exitCode(), 5) << c.target;
    EXPECT_EQ(run.output, "iqe-export: cannot write " + c.target + ": " + c.reason + "\n");
  }
  EXPECT_EQ(FolderEntries(folder_), (std::vector<std::string>{"folder.iqe", "folder.x"}));
}

// The processes whose parent is `parent`.
std::vector<DWORD> ChildrenOf(DWORD parent) {
  std::vector<DWORD> children;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (bool more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID == parent) children.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return children;
}

bool IsRunning(DWORD id) {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return false;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    Sleep(10);
  }
  return false;
}

// Ended from outside, as Task Manager or a closed console ends it, the tool
// takes its child with it: the job that holds the child closes with the tool.
TEST_F(ContainedImport, EndingTheToolEndsTheChild) {
  std::string commandLine =
      Quoted(KESTROVE_HOOKED_TOOL_PATH) + " " + Quoted(ModelPath("X/anim_test.x")) + " -o out.iqe";
  SetEnvironmentVariableA("KESTROVE_TEST_IMPORTER_FAULT", "hang");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION tool{};
  const bool started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                      folder_.string().c_str(), &startup, &tool);
  SetEnvironmentVariableA("KESTROVE_TEST_IMPORTER_FAULT", nullptr);
  ASSERT_TRUE(started);
  CloseHandle(tool.hThread);
  std::vector<DWORD> children;
  EXPECT_TRUE(WaitFor([&] { return (children = ChildrenOf(tool.dwProcessId)).size() == 1; }));
  // Time for the tool to put the child in its job; ended before that, the
  // tool leaves the child without its go-ahead, which ends it as well.
  Sleep(500);
  TerminateProcess(tool.hProcess, 1);
  WaitForSingleObject(tool.hProcess, INFINITE);
  CloseHandle(tool.hProcess);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_TRUE(WaitFor([&] { return !IsRunning(children[0]); }));
}
#else
// Each would block or feed the importer for ever; a time limit in the command
// shows the refusal came first.
TEST_F(ContainedImport, SpecialFilesGivenAsModelAreRefusedBeforeOpening) {
  ASSERT_EQ(mkfifo((folder_ / "pipe.x").c_str(), 0600), 0);
  fs::create_directory(folder_ / "folder.x");
  struct Case {
    std::string model;
    std::string reason;
  };
  for (const Case& c :
       {Case{"pipe.x", "not a regular file (a FIFO)"},
        Case{"/dev/zero", "not a regular file (a device)"}, Case{"folder.x", "Is a directory"}}) {
    const ToolRun run = RunTool("--timeout 20 " + c.model + " -o out.iqe");
    EXPECT_EQ(run.exitCode(), 3) << c.model;
    EXPECT_EQ(run.output, "iqe-export: cannot read " + c.model + ": " + c.reason + "\n");
  }
  EXPECT_EQ(FolderEntries(folder_), (std::vector<std::string>{"folder.x", "pipe.x"}));
}

// With a crashing importer armed, the target's refusal shows it came before
// any import.
TEST_F(ContainedImport, ATargetThatIsNoRegularFileIsRefusedBeforeTheImport) {
  ASSERT_EQ(mkfifo((folder_ / "pipe.iqe").c_str(), 0600), 0);
  fs::create_directory(folder_ / "folder.iqe");
  // A device by a document's name, as the name's extension is checked first.
  fs::create_symlink("/dev/null", folder_ / "null.iqe");
  struct Case {
    std::string target;
    std::string reason;
  };
  for (const Case& c :
       {Case{"folder.iqe", "Is a directory"}, Case{"pipe.iqe", "not a regular file"},
        Case{"null.iqe", "not a regular file"},
        Case{"missing/out.iqe", "No such file or directory"}}) {
    const ToolRun run =
        RunHookedTool(kCrashingImporter, Quoted(ModelPath("X/anim_test.x")) + " -o " + c.target);
    EXPECT_EQ(run.exitCode(), 5) << c.target;
    EXPECT_EQ(run.output, "iqe-export: cannot write " + c.target + ": " + c.reason + "\n");
  }
  struct stat info;
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(FolderEntries(folder_),
            (std::vector<std::string>{"folder.iqe", "null.iqe", "pipe.iqe"}));
}

TEST_F(ContainedImport, TwoExportsToOneTargetLeaveOneWholeDocument) {
  const std::string small = ModelPath("X/anim_test.x");
  const std::string large = ModelPath("X/Testwuson.X");
  ASSERT_EQ(RunTool(Quoted(small) + " -o small.iqe").exitCode(), 0);
  ASSERT_EQ(RunTool(Quoted(large) + " -o large.iqe").exitCode(), 0);
  const std::string smallDocument = ReadFile((folder_ / "small.iqe").string());
  const std::string largeDocument = ReadFile((folder_ / "large.iqe").string());
  const std::string tool = Quoted(KESTROVE_TOOL_PATH);
  for (int round = 0; round < 4; ++round) {
    const ToolRun run = RunTool(Quoted(small) + " -o both.iqe 2>/dev/null & " + tool + " " +
                                Quoted(large) + " -o both.iqe 2>/dev/null & wait");
    ASSERT_EQ(run.exitCode(), 0) << run.output;
    const std::string both = ReadFile((folder_ / "both.iqe").string());
    EXPECT_TRUE(both == smallDocument || both == largeDocument)
        << "round " << round << ": " << both.size() << " bytes";
  }
  EXPECT_EQ(FolderEntries(folder_),
            (std::vector<std::string>{"both.iqe", "large.iqe", "small.iqe"}));
}

// Processes whose environment holds `marker`: the tool and its child.
std::vector<pid_t> ProcessesMarked(const std::string& marker) {
  std::vector<pid_t> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string environment = ReadFile((entry.path() / "environ").string());
    if (environment.find(marker + '\0') != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

// Ends what a failed test left running, so that it cannot hold the test's
// output open.
void KillMarked(const std::string& marker) {
  for (const pid_t pid : ProcessesMarked(marker)) kill(pid, SIGKILL);
}

template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

pid_t StartTool(const fs::path& folder, const std::vector<std::string>& environment,
                const std::vector<std::string>& arguments) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(folder.c_str()) != 0) _exit(127);
  for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
  std::vector<char*> argv{const_cast<char*>(KESTROVE_HOOKED_TOOL_PATH)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(KESTROVE_HOOKED_TOOL_PATH, argv.data());
  _exit(127);
}

struct Ending {
  int signal;
  bool namedTemporary;
};

// The temporary file unnamed, as on Linux, and named, as elsewhere: SIGTERM
// and SIGINT end the tool and its child and leave no file behind.  SIGKILL
// gives the tool no chance to clean up, yet the kernel ends the child, and an
// unnamed file leaves nothing either.
TEST_F(ContainedImport, EndingTheToolWhileTheChildWorksLeavesNothingBehind) {
  for (const Ending ending : {Ending{SIGTERM, false}, Ending{SIGTERM, true}, Ending{SIGINT, true},
                              Ending{SIGKILL, false}}) {
    const std::string label = "signal " + std::to_string(ending.signal) +
                              (ending.namedTemporary ? ", named" : ", unnamed");
    const std::string marker = "KESTROVE_TEST_MARK=" + std::to_string(getpid()) + "_" +
                               std::to_string(ending.signal) + "_" +
                               std::to_string(ending.namedTemporary);
    std::vector<std::string> environment{"KESTROVE_TEST_IMPORTER_FAULT=hang", marker};
    if (ending.namedTemporary) environment.push_back("KESTROVE_TEST_NAMED_TEMPORARY=1");
    const pid_t tool =
        StartTool(folder_, environment, {ModelPath("X/anim_test.x"), "-o", "out.iqe"});
    ASSERT_GT(tool, 0);
    ASSERT_TRUE(WaitFor([&] { return ProcessesMarked(marker).size() == 2; })) << label;
    EXPECT_EQ(FolderEntries(folder_).size(), ending.namedTemporary ? 1u : 0u) << label;

    kill(tool, ending.signal);
    int status = 0;
    ASSERT_EQ(waitpid(tool, &status, 0), tool);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.signal) << label;
    EXPECT_TRUE(WaitFor([&] { return ProcessesMarked(marker).empty(); })) << label;
    KillMarked(marker);
    EXPECT_TRUE(FolderIsEmpty()) << label;
  }
}

#endif  // !_WIN32

}  // namespace
