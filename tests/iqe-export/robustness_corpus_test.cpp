// The tool on damaged models: truncated and bit-flipped copies of Assimp's
// test models, written at test time by make_robustness_corpus.py.  Each run
// ends in a readable document or a clean error, never by a signal, and
// leaves no file behind when it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/iqe_reader.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::ToolRun;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The reason after the file name of the tool's last line ("the importer
// crashed (signal 11)"), without its details in brackets.
std::string KindOfFailure(const std::string& output) {
  std::string last = output.substr(0, output.find_last_not_of('\n') + 1);
  last = last.substr(last.find_last_of('\n') + 1);
  for (const char* kind : {"the importer crashed", "the importer ran out of time",
                           "the importer ran out of memory", "the plug-in refused the export"}) {
    if (last.find(kind) != std::string::npos) return kind;
  }
  return "Assimp's reason";
}

class RobustnessCorpus : public test_support::ToolFolder {};

TEST_F(RobustnessCorpus, EveryDamagedModelEndsInADocumentOrACleanError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "some of these models need more memory than the sanitizer's allocator gives, "
                  "and the memory limit does not apply under AddressSanitizer";
#endif
#if defined(_WIN32)
  GTEST_SKIP() << "the corpus is made by a Python script, which the Windows build cannot start "
                  "under Wine";
#endif
  const fs::path corpus = folder_ / "corpus";
  const fs::path out = folder_ / "out";
  fs::create_directories(out);
  const ToolRun made =
      test_support::RunShellCommand("python3 " + Quoted(KESTROVE_CORPUS_SCRIPT) + " " +
                                    Quoted(KESTROVE_TEST_MODELS) + " " + Quoted(corpus.string()));
  ASSERT_EQ(made.exitCode(), 0) << made.output;
  const std::vector<fs::path> models = FilesIn(corpus);
  ASSERT_EQ(std::to_string(models.size()) + "\n", made.output);

  std::map<std::string, int> endings;
  for (const fs::path& model : models) {
    const fs::path target = out / "model.iqe";
    const ToolRun run = RunTool("--timeout 3 --max-memory 1024 " + Quoted(model.string()) + " -o " +
                                Quoted(target.string()));
    const std::string name = model.filename().string();
    ASSERT_FALSE(run.endedBySignal()) << name << ": " << run.output;
    if (run.exitCode() == 0) {
      iqe_reader::Document document;
      std::string error;
      EXPECT_TRUE(iqe_reader::Parse(test_support::ReadFile(target.string()), document, error))
          << name << ": " << error;
      ++endings["a document"];
      fs::remove(target);
    } else {
      EXPECT_TRUE(run.exitCode() == 3 || run.exitCode() == 4) << name << ": " << run.output;
      ++endings[KindOfFailure(run.output)];
    }
    EXPECT_TRUE(fs::is_empty(out)) << name;
  }
  std::cout << models.size() << " damaged models:";
  for (const auto& [ending, count] : endings) std::cout << "\n  " << count << " " << ending;
  std::cout << "\n";
}

}  // namespace
