// The few ways every program prints counts, lists and numbers, so that
// the same value reads the same in every report and summary.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace common {

// "1 mesh", "3 meshes".
std::string Count(size_t n, const char* singular, const char* plural);

// `text` in double quotes, as messages quote names; what prints the message
// shows their control bytes escaped.
std::string Quoted(const std::string& text);

// The first `most` of `items` parted by commas, then a count of the rest:
// "a, b, c and 2 more".  A message names a few and counts the others.
std::string Listed(const std::vector<std::string>& items, size_t most);

// `value` as printf's %g prints it, with `digits` significant digits.
std::string Number(double value, int digits = 6);

// `value` with `decimals` digits after the point (at most 9), rounded half
// away from zero: "0.913".  Unlike printf's, the same digits from every C
// library, Windows' included.
std::string Fixed(double value, int decimals);

// `value` with the fewest significant digits (at least 6, as Number) that
// read back as the same 32-bit float: a rate on a command line that gives
// the file the float it would hold without the command.
std::string FloatNumber(double value);

// `value` to one significant digit in exponent form, "1e-4" for 0.0001.
std::string Exponential(double value);

// One argument of a Windows command line as the C runtime splits it again:
// as it is where it holds no blank, quote or character cmd.exe takes as an
// operator (& | < > ^ ( )), else quoted, with the backslashes before a quote
// doubled.  The printed iqe-compile command is pasted into cmd.exe, where an
// animation named "Armature|Action" unquoted would be a pipe.
std::string WindowsArgument(const std::string& argument);

}  // namespace common
