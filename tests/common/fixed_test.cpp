// common::Fixed, the digits the tools print for a figure such as misses per
// triangle: rounded half away from zero by the tool itself, so that every C
// library, Windows' included, prints the same.
#include <gtest/gtest.h>

#include <string>

#include "tools/common/text.h"

namespace {

TEST(Fixed, PrintsTheDecimalsAsked) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {2.0, 3, "2.000"},         {1.0 / 3, 3, "0.333"}, {0.9125 * 1.0000001, 3, "0.913"},
      {0.0625, 3, "0.063"},      {1.25, 1, "1.3"},      {-1.25, 1, "-1.3"},
      {-0.0001, 3, "0.000"},     {12.5, 0, "13"},       {3.14159, 5, "3.14159"},
      {1234.5678, 2, "1234.57"}, {0.05, 2, "0.05"},     {0.0, 3, "0.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::Fixed(c.value, c.decimals), c.text) << c.value << ", " << c.decimals;
  }
}

}  // namespace
