#include "tests/support/document_text.h"

#include <cstdio>

namespace test_support {

std::string JointLines(const std::string& name, int32_t parent, const std::string& pmValues) {
  return "joint \"" + name + "\" " + std::to_string(parent) + "\n\tpm " + pmValues + "\n";
}

std::string TranslatedPmValues(float x, float y, float z) {
  char text[128];
  std::snprintf(text, sizeof text, "%f %f %f  ", static_cast<double>(x), static_cast<double>(y),
                static_cast<double>(z));
  return text + std::string(kUnturnedAxes);
}

std::string MissingAttributeMessage(const std::string& quotedName, const std::string& what) {
  return "WARNING: Mesh \"" + quotedName + "\" has no " + what + "; they are written as zero.\n";
}

namespace {

// A word as the user's shell reads it.  A POSIX shell: quoted unless it is
// letters, digits and ._-/ alone.  Windows, where the C runtime splits what
// cmd.exe passes on: quoted where it holds a blank (no test's path holds a
// quote).
std::string ShellWord(const std::string& word) {
#if defined(_WIN32)
  if (!word.empty() && word.find_first_of(" \t") == std::string::npos) return word;
  return "\"" + word + "\"";
#endif
  if (!word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789._-/") == std::string::npos) {
    return word;
  }
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string SampleWroteLine(const std::string& shown, size_t bytes) {
  return "iqe-export: wrote " + shown +
         ": 2 meshes, 11 vertices, 7 triangles, 5 joints, animation \"sway\" 12 frames at 12 "
         "fps, " +
         std::to_string(bytes) + " bytes\n";
}

std::string SampleCommandLine(const std::string& path) {
  const size_t dot = path.rfind('.');
  return "iqe-compile " + ShellWord(path.substr(0, dot) + ".iqm") +
         " --name sway --fps 12 --loop " + ShellWord(path) + "\n";
}

}  // namespace test_support
