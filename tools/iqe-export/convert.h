// What iqe-export does once its command line is read: export the built-in
// figure or a model file, or print the versions.  Each answers the exit
// code, having said why on standard error when it is not success.
#pragma once

#include <string>

#include "tools/iqe-export/options.h"

namespace iqe_export {

// Prints "iqe-export: MESSAGE" on standard error and answers `code`.
int Fail(const std::string& message, int code);

// The tool's version, then the plug-in's, which it loads to ask.
int PrintVersion(const Settings& settings, const char* toolVersion);

// Exports the built-in figure and its animation.
int ExportBuiltInFigure(const Settings& settings);

// In a child started anew for the drawing (Windows): the document is in
// place and its parent handed it over; the drawing is all that is left.
int DrawForParent(const Settings& settings);

// Reads settings.model and exports it (or lists it, with --list); the
// import and the export run in a child within settings.limits.
int ExportModelFile(const Settings& settings);

}  // namespace iqe_export
