// How the tools print a rate on a command line: as few digits as read back
// as the float the file would hold; and a figure such as misses per
// triangle to so many decimals, rounded by the tool itself, so that every C
// library, Windows' included, prints the same.
#include "tools/common/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FloatCase {
  double value;
  const char* text;
};

// 152.99115753173825 lies just below the midpoint of two floats: its own
// nine digits, 152.991158, would read back as the float above it.
constexpr FloatCase kFloatCases[] = {
    {30, "30"},
    {12.5, "12.5"},
    {1 / 0.041666666666666664, "24"},
    {120.00047683715820, "120.00047"},
    {1 / 0.008333, "120.0048"},
    {152.99115753173825, "152.99115"},
    {29.97002997002997, "29.97003"},
};

TEST(FloatNumber, ReadsBackAsTheFloatTheFileHolds) {
  for (const FloatCase& c : kFloatCases) {
    EXPECT_EQ(common::FloatNumber(c.value), c.text) << c.value;
    EXPECT_EQ(float(std::stod(common::FloatNumber(c.value))), float(c.value)) << c.value;
  }
}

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
