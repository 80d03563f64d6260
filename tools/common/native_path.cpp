/*
 * Carries paths and command lines between UTF-8 and the form the system takes. On Windows,
 * TakeUnicodeCommandLine converts the wide command line, splits it into words, expands those
 * marked as wildcards against their folder and points argc and argv at the result, while the file
 * calls widen a path just before using it. Elsewhere the file calls pass their arguments straight
 * on. Splitting and matching are the same code on every system; only the listing of a folder
 * differs.
 */
#include "tools/common/native_path.h"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#if defined(_WIN32)
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace common {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The program's name: up to the first blank, or within its quotes, with no
// backslash taken as an escape.
size_t SplitProgramName(const std::string& line, std::vector<CommandWord>& words) {
  // Quotes toggle and are dropped: "C:\My Tools\a.exe" x gives C:\My Tools\a.exe and returns the
  // index of the blank before x.
  size_t i = 0;
  CommandWord word;
  bool quoted = false;
  for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else {
      word.text += line[i];
    }
  }
  words.push_back(word);
  return i;
}

// The next code point's bytes of UTF-8 `text` from `at`.
size_t CodePointLength(const std::string& text, size_t at) {
  // The lead byte tells the length: 0xC3 gives 2, 0xE4 gives 3. A stray continuation byte counts
  // as 1, and the cap keeps a sequence cut short from running past the end.
  const unsigned char c = static_cast<unsigned char>(text[at]);
  const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return std::min(length, text.size() - at);
}

// Both strings must hold `length` bytes from their offsets; Matches compares the two lengths
// first. The casts matter because tolower is undefined for negative values.
bool SameCharacter(const std::string& a, size_t i, const std::string& b, size_t j, size_t length) {
  for (size_t k = 0; k < length; ++k) {
    if (std::tolower(static_cast<unsigned char>(a[i + k])) !=
        std::tolower(static_cast<unsigned char>(b[j + k])))
      return false;
  }
  return true;
}

// Walks both strings together and, at a star, tries the rest of the pattern at each later start in
// the name: for *.iqe against a.iqe, start 0 fails on the dot and start 1 matches.
bool Matches(const std::string& pattern, size_t p, const std::string& name, size_t n) {
  while (p < pattern.size()) {
    if (pattern[p] == '*') {
      // The end of the name is tried too, since a star may match nothing. There CodePointLength
      // would return 0 and the loop would never finish, hence the step of 1.
      for (size_t rest = n; rest <= name.size();
           rest += rest < name.size() ? CodePointLength(name, rest) : 1) {
        if (Matches(pattern, p + 1, name, rest)) return true;
      }
      return false;
    }
    if (n >= name.size()) return false;
    const size_t nameLength = CodePointLength(name, n);
    if (pattern[p] == '?') {
      ++p;
    } else {
      const size_t patternLength = CodePointLength(pattern, p);
      if (patternLength != nameLength || !SameCharacter(pattern, p, name, n, nameLength))
        return false;
      p += patternLength;
    }
    n += nameLength;
  }
  return n == name.size();
}

#if defined(_WIN32)
// The names in `folder` (empty: the current one), as FindFirstFileW lists them.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search =
      FindFirstFileW(Wide((folder.empty() ? "." : folder) + "\\*").c_str(), &found);
  // A folder that cannot be listed gives no names, and ExpandWildcard then returns the word as
  // typed.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(Utf8(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// The words of the command line, each expanded where it holds a wildcard.
std::vector<std::string> UnicodeArguments() {
  std::vector<std::string> arguments;
  for (const CommandWord& word : SplitWindowsCommandLine(Utf8(GetCommandLineW()))) {
    // `arguments` is empty only for the program's name, which is never expanded.
    if (!word.wildcard || arguments.empty()) {
      arguments.push_back(word.text);
      continue;
    }
    for (const std::string& expanded : ExpandWildcard(word.text)) arguments.push_back(expanded);
  }
  return arguments;
}
#else
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code failed;
  // With an error code passed in, a missing or unreadable folder ends the loop instead of
  // throwing.
  for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, failed), end;
       !failed && entry != end; entry.increment(failed)) {
    names.push_back(entry->path().filename().string());
  }
  return names;
}
#endif

}  // namespace

std::vector<CommandWord> SplitWindowsCommandLine(const std::string& line) {
  std::vector<CommandWord> words;
  size_t i = SplitProgramName(line, words);
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    CommandWord word;
    bool quoted = false;
    for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
      // Backslashes are counted before they are written, since a quote after them changes their
      // meaning: three and a quote give one backslash and a literal quote, while two before a
      // letter stay two.
      size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        word.text.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          word.text += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          word.text += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        // The loop's own ++i steps past the quote; for a doubled quote, the first of the pair was
        // skipped above.
        continue;
      }
      word.text.append(backslashes, '\\');
      // Counting backslashes may have moved i to the end or to a blank that closes the word, which
      // the loop's condition has not yet seen.
      if (i >= line.size() || (!quoted && IsBlank(line[i]))) break;
      word.wildcard = word.wildcard || (!quoted && (line[i] == '*' || line[i] == '?'));
      word.text += line[i];
    }
    // An empty word is kept, so "" on the command line stays an argument.
    words.push_back(word);
  }
  return words;
}

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  // Tested before matching, because a star would accept the dot: *.iqe refuses .old.iqe, and
  // .*.iqe takes it.
  if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
  return Matches(pattern, 0, name, 0);
}

std::vector<std::string> ExpandWildcard(const std::string& word) {
  const size_t separator = word.find_last_of("/\\");
  const std::string folder = separator == std::string::npos ? "" : word.substr(0, separator + 1);
  const std::string pattern = word.substr(folder.size());
  if (pattern.find_first_of("*?") == std::string::npos ||
      folder.find_first_of("*?") != std::string::npos) {
    return {word};
  }
  std::vector<std::string> matched;
  for (const std::string& name : NamesIn(folder)) {
    if (name != "." && name != ".." && MatchesWildcard(pattern, name))
      matched.push_back(folder + name);
  }
  if (matched.empty()) return {word};
  // Folder listings come in no promised order.
  std::sort(matched.begin(), matched.end());
  return matched;
}

#if defined(_WIN32)

std::wstring Wide(const std::string& utf8) {
  // MultiByteToWideChar treats a length of 0 as an error.
  if (utf8.empty()) return std::wstring();
  // Without a buffer the call only returns the length needed. Passing the size keeps a terminator
  // out of the count, and a failure gives an empty string.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(size_t(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], length);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), &utf8[0], length, nullptr,
                      nullptr);
  return utf8;
}

void TakeUnicodeCommandLine(int& argc, char**& argv) {
  // Kept for the life of the program, as the C runtime keeps its own.
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  arguments = UnicodeArguments();
  pointers.clear();
  // These pointers reach into `arguments`, so they are rebuilt after it is assigned and it must
  // not change afterwards.
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  // C requires argv[argc] to be null; argc does not count this entry.
  pointers.push_back(nullptr);
  argc = int(arguments.size());
  argv = pointers.data();
  // The console's code page outlives the program: the user's own is put
  // back at exit.
  static UINT previousCodePage = 0;
  previousCodePage = GetConsoleOutputCP();
  // A code page of 0 means the call failed, as without a console, so there is nothing to restore.
  // atexit takes no captures, hence the static.
  if (previousCodePage != 0 && previousCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
    std::atexit([] { SetConsoleOutputCP(previousCodePage); });
}

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(Wide(utf8)); }

std::string Utf8Of(const std::filesystem::path& path) { return Utf8(path.wstring()); }

std::FILE* OpenStream(const std::string& path, const char* mode) {
  return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

int OpenDescriptor(const std::string& path, int flags, int mode) {
  return _wopen(Wide(path).c_str(), flags, mode);
}

int StatPath(const std::string& path, struct stat& info) {
  struct _stat64 wide;
  // errno stays as _wstat64 set it, for callers such as IsReadableFile to report.
  if (_wstat64(Wide(path).c_str(), &wide) != 0) return -1;
  // Fields not copied below, the inode among them, stay zero.
  info = {};
  info.st_mode = wide.st_mode;
  info.st_size = static_cast<decltype(info.st_size)>(wide.st_size);
  info.st_mtime = static_cast<decltype(info.st_mtime)>(wide.st_mtime);
  info.st_dev = wide.st_dev;
  return 0;
}

int RemovePath(const std::string& path) { return _wunlink(Wide(path).c_str()); }

#else

void TakeUnicodeCommandLine(int&, char**&) {}

// The native form here is plain bytes, so the text passes unchanged.
std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string Utf8Of(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenStream(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

int OpenDescriptor(const std::string& path, int flags, int mode) {
  return open(path.c_str(), flags, mode);
}

int StatPath(const std::string& path, struct stat& info) { return stat(path.c_str(), &info); }

int RemovePath(const std::string& path) { return unlink(path.c_str()); }

#endif

}  // namespace common
