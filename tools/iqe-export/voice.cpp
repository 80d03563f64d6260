/*
 * Writes the tool's messages to standard error, with one Speaker per process holding the quiet
 * flag and the batch's model. SpeakFor replaces both at once; until it is called, nothing is left
 * out and no model is named. Note and ShowPluginLog read that state, Say ignores it, and
 * PluginLogLines takes it as arguments, so its result depends on its input alone.
 */
#include "tools/iqe-export/voice.h"

#include <cstdio>

#include "tools/common/terminal_text.h"

namespace iqe_export {
namespace {

// The one speaker of this process: a batch's conversion runs in a process
// of its own, or, where it cannot (Windows), names itself before it starts.
struct Speaker {
  bool quiet = false;
  std::string batchModel;
};

Speaker& ThisSpeaker() {
  static Speaker speaker;
  return speaker;
}

std::string Prefix(const std::string& batchModel) {
  return "iqe-export: " + (batchModel.empty() ? std::string() : batchModel + ": ");
}

}  // namespace

void SpeakFor(bool quiet, const std::string& batchModel) { ThisSpeaker() = {quiet, batchModel}; }

bool Quiet() { return ThisSpeaker().quiet; }

void Say(const std::string& line) {
  std::fprintf(stderr, "iqe-export: %s\n", common::TerminalText(line).c_str());
}

void Warn(const std::string& message) { Note("warning", message); }

void Note(const std::string& label, const std::string& message) {
  const Speaker& speaker = ThisSpeaker();
  if (speaker.quiet) return;
  const std::string line = Prefix(speaker.batchModel) + label + ": " + message;
  std::fprintf(stderr, "%s\n", common::TerminalText(line).c_str());
}

std::string PluginLogLines(const std::string& text, bool quiet, const std::string& batchModel) {
  static const std::string kWarning = "WARNING: ", kError = "ERROR: ";
  std::string shown, kind;
  size_t start = 0;
  // A newline at the very end of the text adds no empty line, since start then equals the size.
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (line.compare(0, kWarning.size(), kWarning) == 0) {
      kind = "warning: ";
      line.erase(0, kWarning.size());
    } else if (line.compare(0, kError.size(), kError) == 0) {
      kind = "error: ";
      line.erase(0, kError.size());
    }
    // Asked after kind is updated, which outlives the line: with quiet, "ERROR: a", "b", "WARNING:
    // c" shows a and b as errors and drops c.
    if (quiet && kind != "error: ") continue;
    shown += common::TerminalText(Prefix(batchModel) + kind + line) + "\n";
  }
  return shown;
}

void ShowPluginLog(const std::string& text) {
  const Speaker& speaker = ThisSpeaker();
  std::fputs(PluginLogLines(text, speaker.quiet, speaker.batchModel).c_str(), stderr);
}

}  // namespace iqe_export
