/*
 * Turns counts, names and numbers into text with functions that share no state. The number writers
 * differ in who rounds: Number and Exponential leave it to snprintf, Fixed rounds in integers, and
 * FloatNumber raises Number's precision until the text reads back as the wanted float.
 */
#include "tools/common/text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace common {

std::string Count(size_t n, const char* singular, const char* plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Listed(const std::vector<std::string>& items, size_t most) {
  std::string listed;
  for (size_t i = 0; i < items.size() && i < most; ++i) listed += (i > 0 ? ", " : "") + items[i];
  if (items.size() > most) listed += " and " + std::to_string(items.size() - most) + " more";
  return listed;
}

std::string Number(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

std::string Fixed(double value, int decimals) {
  long long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // The magnitude becomes an integer, which must fit a long long. 0.0625 with 3 decimals is 62.5,
  // rounded to 63; the fraction "63" is then padded to "063", giving "0.063".
  const long long scaled = std::llround(std::fabs(value) * double(scale));
  std::string text = std::to_string(scaled / scale);
  if (decimals > 0) {
    std::string fraction = std::to_string(scaled % scale);
    text += "." + std::string(size_t(decimals) - fraction.size(), '0') + fraction;
  }
  // The sign is dropped when everything rounds away: -0.0004 with 3 decimals is "0.000".
  return (value < 0 && scaled != 0 ? "-" : "") + text;
}

std::string FloatNumber(double value) {
  const float wanted = static_cast<float>(value);
  std::string text;
  // The float's own value: nine significant digits of it always read back
  // as it, where the double's might round to its neighbour.
  for (int digits = 6; digits <= 9; ++digits) {
    text = Number(static_cast<double>(wanted), digits);
    if (static_cast<float>(std::strtod(text.c_str(), nullptr)) == wanted) break;
  }
  return text;
}

std::string Exponential(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0e", value);
  std::string written = text;
  // printf writes at least two exponent digits: "1e-04".
  const size_t exponent = written.find_first_of("+-", written.find('e'));
  // The search began at the 'e', so a leading minus is not taken for the exponent's sign. One
  // digit always stays: "1e+00" ends as "1e0". Infinity and NaN have no 'e' and pass unchanged.
  while (exponent != std::string::npos && written.size() > exponent + 2 &&
         written[exponent + 1] == '0') {
    written.erase(exponent + 1, 1);
  }
  if (exponent != std::string::npos && written[exponent] == '+') written.erase(exponent, 1);
  return written;
}

std::string WindowsArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"&|<>^()") == std::string::npos) {
    return argument;
  }
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    // Backslashes are held back until the next character shows whether they stand before a quote,
    // where alone they are special.
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // The odd one escapes the quote itself: one backslash and a quote become three backslashes and
    // a quote.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  // Trailing backslashes stand before the closing quote, which they would otherwise escape.
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

}  // namespace common
