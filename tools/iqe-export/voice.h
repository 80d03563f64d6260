// How iqe-export speaks on standard error: every line begins with the tool's
// name, a batch's conversion names its MODEL in what it warns of, and -q
// leaves out everything but errors.
#pragma once

#include <string>

namespace iqe_export {

// Who speaks from now on in this process: with `quiet`, warnings and notes
// are left out; `batchModel`, where not empty, is named in each of them.
void SpeakFor(bool quiet, const std::string& batchModel);

// Whether -q holds for this process.
bool Quiet();

// "iqe-export: LINE" on standard error, whatever -q says: the lines the user
// asked for (-v) and the errors.
void Say(const std::string& line);

// "iqe-export: [MODEL: ]warning: MESSAGE", unless -q.
void Warn(const std::string& message);

// "iqe-export: [MODEL: ]LABEL: MESSAGE", unless -q: what the document
// leaves out ("dropped") and the like.
void Note(const std::string& label, const std::string& message);

// The plug-in's log text as the tool shows it: each line begins
// "iqe-export: [MODEL: ]", its "WARNING: " and "ERROR: " as "warning: " and
// "error: " (a line that goes on from a warning or error keeps its kind).
// Control bytes show as \xNN.  Empty for what -q leaves out.
std::string PluginLogLines(const std::string& text, bool quiet, const std::string& batchModel);

// PluginLogLines for this process's speaker, on standard error.
void ShowPluginLog(const std::string& text);

}  // namespace iqe_export
