/*
 * Finds and replaces name bytes one for one, so a cleaned name keeps its length, and limits the
 * warning to one per NameCleaning.
 */
#include "iqe/names.h"

namespace {

// Must match exactly the bytes StorableOf changes, or NameNeedsCleaning and CleanName disagree.
bool IsUnstorable(char c) { return c == '"' || c == '\n' || c == '\r'; }

char StorableOf(char c) {
  if (c == '"') return '\'';
  if (c == '\n' || c == '\r') return ' ';
  return c;
}

}  // namespace

bool NameNeedsCleaning(const char *name, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (IsUnstorable(name[i])) return true;
  }
  return false;
}

void CleanName(char *name, size_t length) {
  // A CR LF pair becomes two spaces, not one.
  for (size_t i = 0; i < length; ++i) name[i] = StorableOf(name[i]);
}

void NoteNameCleaned(NameCleaning *cleaning) {
  if (cleaning->warned) return;
  cleaning->warned = true;
  cleaning->api->PrintLog(
      "WARNING: Some names held double quotes or line breaks, which IQE cannot hold; they are "
      "written with ' and spaces.\n");
}
