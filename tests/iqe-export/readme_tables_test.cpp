// The README's tables of iqe-export's options and of both tools' exit codes
// list what --help lists, so that neither drifts from the other.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/tool_run.h"

namespace {

using test_support::ToolRun;

std::string ReadmeSection(const std::string& heading) {
  const std::string readme = test_support::ReadFile(KESTROVE_README);
  const size_t start = readme.find("\n## " + heading + "\n");
  if (start == std::string::npos) return "";
  return readme.substr(start, readme.find("\n## ", start + 1) - start);
}

// The rows of the first table under `header` in `section`, as lines.
std::vector<std::string> TableRows(const std::string& section, const std::string& header) {
  std::vector<std::string> rows;
  std::istringstream lines(section.substr(std::min(section.find(header), section.size())));
  std::string line;
  std::getline(lines, line);  // the header
  std::getline(lines, line);  // the rule
  while (std::getline(lines, line) && line.rfind("|", 0) == 0) rows.push_back(line);
  return rows;
}

// Every word that starts with - and names something ("-o", "--fps").
std::set<std::string> OptionWords(const std::string& text) {
  std::set<std::string> words;
  const std::regex word("(^|[\\s`,(])(--?[A-Za-z][A-Za-z-]*)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator();
       ++it) {
    words.insert((*it)[2]);
  }
  return words;
}

std::set<std::string> ReadmeOptions() {
  std::set<std::string> options;
  for (const std::string& row : TableRows(ReadmeSection("iqe-export"), "| option | meaning |")) {
    const std::string first = row.substr(1, row.find(" | ") - 1);
    for (const std::string& option : OptionWords(first)) options.insert(option);
  }
  return options;
}

// The option part of each line of the help's list: up to the two spaces
// before its description.
std::set<std::string> HelpOptions(const std::string& help) {
  std::set<std::string> options;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0) continue;
    const std::string names = line.substr(2, line.find("  ", 2) - 2);
    for (const std::string& option : OptionWords(names)) options.insert(option);
  }
  return options;
}

std::set<int> ReadmeExitCodes(const std::string& tool) {
  std::set<int> codes;
  for (const std::string& row : TableRows(ReadmeSection(tool), "| exit code | meaning |")) {
    codes.insert(std::stoi(row.substr(1)));
  }
  return codes;
}

// "exit codes: 0 done, 1 other failure, ..." and the like.
std::set<int> HelpExitCodes(const std::string& help) {
  std::set<int> codes;
  const std::string list = help.substr(std::min(help.find("\nexit "), help.size()));
  const std::regex code("(: |, |\\n)([0-9]+) ");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), code); it != std::sregex_iterator();
       ++it) {
    codes.insert(std::stoi((*it)[2]));
  }
  return codes;
}

ToolRun Help(const char* tool) {
  return test_support::RunShellCommand("\"" + std::string(tool) + "\" --help");
}

TEST(ReadmeTables, ListIqeExportsOptionsAsItsHelpDoes) {
  const ToolRun help = Help(KESTROVE_EXPORT_TOOL_PATH);
  ASSERT_EQ(help.exitCode(), 0);
  const std::set<std::string> options = HelpOptions(help.output);
  EXPECT_GT(options.size(), 20u);
  EXPECT_EQ(ReadmeOptions(), options);
}

TEST(ReadmeTables, ListEachToolsExitCodesAsItsHelpDoes) {
  for (const auto& [tool, heading] :
       {std::pair<const char*, const char*>{KESTROVE_EXPORT_TOOL_PATH, "iqe-export"},
        {KESTROVE_CHECK_TOOL_PATH, "iqe-check"}}) {
    const ToolRun help = Help(tool);
    ASSERT_EQ(help.exitCode(), 0);
    const std::set<int> codes = HelpExitCodes(help.output);
    EXPECT_GE(codes.size(), 5u) << heading;
    EXPECT_EQ(ReadmeExitCodes(heading), codes) << heading;
  }
}

}  // namespace
