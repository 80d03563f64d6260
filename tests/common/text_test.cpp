// How the tools print a rate on a command line: as few digits as read back
// as the float the file would hold.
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

}  // namespace
