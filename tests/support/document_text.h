// Deliberately written apart from the plug-in's own copies: the fixed texts a
// user sees in a document and in the host's log, each written once for every
// test, so a changed text in the plug-in fails the tests.
#pragma once

#include <cstdint>
#include <string>

namespace test_support {

inline constexpr char kHeaderLine[] = "# Inter-Quake Export\n";

// The last nine numbers of a `pm` line, the axes, for a pose that does not
// turn; the first three are its translation.
inline constexpr char kUnturnedAxes[] =
    "1.000000 0.000000 0.000000  0.000000 1.000000 0.000000  0.000000 0.000000 1.000000";
// The twelve numbers for a pose that neither moves nor turns.
inline const std::string kIdentityPmValues =
    std::string("0.000000 0.000000 0.000000  ") + kUnturnedAxes;

inline constexpr char kNoSkeletonMessage[] =
    "ERROR: IQE output is only supported for skeletal models!\n";
inline constexpr char kNoGeometryMessage[] =
    "ERROR: Encountered a mesh with no geometry in IQM export!\n";
inline constexpr char kUnweightedMessage[] =
    "ERROR: Encountered an unweighted mesh in IQM export!\n";
inline constexpr char kUnreadableAnimMessage[] =
    "WARNING: The pending animation data could not be read; no frames will be written.\n";
inline constexpr char kStandAloneAnimMessage[] =
    "WARNING: Stand-alone animations cannot be converted to IQE.\nNothing will be written.\n";
inline constexpr char kNamesCleanedMessage[] =
    "WARNING: Some names held double quotes or line breaks, which IQE cannot hold; they are "
    "written with ' and spaces.\n";

// A joint's two lines: its name and parent number, then its pose.
std::string JointLines(const std::string& name, int32_t parent,
                       const std::string& pmValues = kIdentityPmValues);

// The twelve numbers for a pose that moves by (x, y, z) and does not turn.
std::string TranslatedPmValues(float x, float y, float z);

// The warning for a mesh without normals or texture coordinates (`what`),
// with the mesh name as the warning quotes it.
std::string MissingAttributeMessage(const std::string& quotedName, const std::string& what);

// iqe-export's line on standard error for the built-in sample written to
// `shown` (a path, or "standard output") in `bytes` bytes.
std::string SampleWroteLine(const std::string& shown, size_t bytes);

// Its line on standard output for the sample written to `path`: the
// compiler command that keeps the animation's name and rate.
std::string SampleCommandLine(const std::string& path);

}  // namespace test_support
