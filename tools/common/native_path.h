// Paths and command lines as UTF-8 in every program, handed to the system in
// its own form: on Windows the wide (UTF-16) calls, since the narrow ones
// read bytes in the ANSI code page, which holds few of the names Windows
// allows (a CJK name, in a Western one, not at all).
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace common {

// On Windows, replaces argc and argv with the command line read as Unicode
// and held as UTF-8, each word's unquoted * and ? expanded as a Unix shell
// expands them (cmd.exe leaves that to the program), and has the console
// show the UTF-8 the program prints.  Elsewhere the shell has done it all,
// and nothing changes.  The first thing main does.
void TakeUnicodeCommandLine(int& argc, char**& argv);

// One word of a Windows command line.
struct CommandWord {
  std::string text;
  bool wildcard = false;  // holds a * or ? outside quotes
};

// Splits a command line as the C runtime splits it (the program's name up to
// its first blank or within its quotes; then blanks part words, 2N
// backslashes before a quote give N and the quote opens or closes a quoted
// stretch, 2N+1 give N and a quote, "" within quotes a quote).
std::vector<CommandWord> SplitWindowsCommandLine(const std::string& line);

// Whether `name` matches the shell pattern `pattern` (* any run, ? one
// character, UTF-8 aware), letters compared without case as Windows names
// are; a name starting with a dot matches only a pattern that does.
bool MatchesWildcard(const std::string& pattern, const std::string& name);

// The names a pattern's last component matches in its folder, sorted, each
// as the folder was written with the name after it; the word itself where
// it holds no wildcard, its folder does, or nothing matches (so that the
// error names what was typed).
std::vector<std::string> ExpandWildcard(const std::string& word);

// A path from its UTF-8 text, and back.
std::filesystem::path PathOf(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);

// fopen, open, stat and unlink of a UTF-8 path.
std::FILE* OpenStream(const std::string& path, const char* mode);
int OpenDescriptor(const std::string& path, int flags, int mode = 0);
// On Windows the mode, size and times of _wstat64; elsewhere stat itself.
int StatPath(const std::string& path, struct stat& info);
int RemovePath(const std::string& path);

#if defined(_WIN32)
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
#endif

}  // namespace common
