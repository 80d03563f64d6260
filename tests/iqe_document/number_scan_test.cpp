// The number scan against the C library's strtod, which glibc rounds
// correctly: every value must come out with the same bits, and a token is
// read whole or refused as strtod reads it whole or not.
#include "tools/iqe_document/number_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

namespace {

uint64_t BitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Empty when the scan agrees with strtod on the token, else what differs.
std::string Disagreement(const std::string& token) {
  char* end = nullptr;
  const double expected = std::strtod(token.c_str(), &end);
  const bool whole = !token.empty() && *end == '\0';
  double value = 0;
  const bool read = iqe_document::ScanDouble(token, value);
  if (read != whole) return token + ": read " + std::to_string(read);
  if (read && BitsOf(value) != BitsOf(expected)) {
    char text[96];
    std::snprintf(text, sizeof text, ": %.17g, strtod %.17g", value, expected);
    return token + text;
  }
  return {};
}

TEST(NumberScan, ReadsTokensAsStrtodDoes) {
  const char* const tokens[] = {"0.000000",
                                "-0.000000",
                                "1.000000",
                                "-0.808500",
                                "17.804899",
                                "340282346638528859811704183484516925440.000000",
                                "0.5",
                                ".5",
                                "5.",
                                "1e5",
                                "1E5",
                                "1.5e-3",
                                "2.5e+2",
                                "4.16442e+26",
                                "1.17549e-38",
                                "1.4013e-45",
                                "3.40282e+38",
                                "1e400",
                                "-1e400",
                                "1e-400",
                                "2.2250738585072011e-308",
                                "4.9406564584124654e-324",
                                "123456789012345678901234567890",
                                "0.000000000000000000000000000001",
                                "9007199254740993",
                                "9007199254740993.000000",
                                "1.00000000000000011102230246251565404236316680908203125",
                                "",
                                "-",
                                "+",
                                ".",
                                "e5",
                                "1e",
                                "1e+",
                                "1.5.5",
                                "--1",
                                "+-1",
                                "1-",
                                "1 ",
                                "1e5x"};
  for (const char* token : tokens) EXPECT_EQ(Disagreement(token), "") << token;
  // What strtod takes and a document's number is not: hexadecimal, and the
  // blanks that end a word.
  double value = 0;
  for (const char* token : {"0x10", "0x1p3", " 1", "\t1"}) {
    EXPECT_FALSE(iqe_document::ScanDouble(token, value)) << token;
  }
}

TEST(NumberScan, ReadsSpecialWords) {
  struct Case {
    const char* token;
    double value;
  };
  const double inf = HUGE_VAL;
  const Case cases[] = {{"inf", inf}, {"-inf", -inf}, {"Infinity", inf}, {"+INF", inf}};
  for (const Case& c : cases) {
    double value = 0;
    ASSERT_TRUE(iqe_document::ScanDouble(c.token, value)) << c.token;
    EXPECT_EQ(value, c.value) << c.token;
  }
  double value = 0;
  for (const char* token : {"nan", "-NaN", "nan(123)"}) {
    ASSERT_TRUE(iqe_document::ScanDouble(token, value)) << token;
    EXPECT_TRUE(std::isnan(value)) << token;
  }
  for (const char* token : {"in", "infinit", "nan(", "nanx"}) {
    EXPECT_FALSE(iqe_document::ScanDouble(token, value)) << token;
  }
}

// What the writers print: %f and %g of floats, across the whole range of bit
// patterns (every 4099th, which meets every exponent and sign).
TEST(NumberScan, ReadsPrintedFloatsAsStrtodDoes) {
  constexpr uint64_t kStep = 4099;
  int shown = 0;
  uint64_t disagreements = 0;
  for (uint64_t pattern = 0; pattern < (uint64_t(1) << 32); pattern += kStep) {
    const uint32_t bits = static_cast<uint32_t>(pattern);
    float number;
    std::memcpy(&number, &bits, sizeof number);
    if (std::isnan(number)) continue;
    for (const char* format : {"%f", "%g"}) {
      char text[64];
      std::snprintf(text, sizeof text, format, double(number));
      const std::string difference = Disagreement(text);
      if (difference.empty()) continue;
      ++disagreements;
      if (shown++ < 10) ADD_FAILURE() << difference;
    }
  }
  EXPECT_EQ(disagreements, 0u);
}

// A million strings of digits, points, signs and exponent letters: most are
// no number at all, the rest every shape of one.
TEST(NumberScan, ReadsRandomStringsAsStrtodDoes) {
  constexpr int kStrings = 1000000;
  constexpr char kAlphabet[] = "0123456789012345678901234567890123456789..eE-+";
  std::mt19937_64 random(27);
  int shown = 0, disagreements = 0, numbers = 0;
  std::string token;
  for (int i = 0; i < kStrings; ++i) {
    token.resize(1 + random() % 30);
    for (char& c : token) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
    double value;
    if (iqe_document::ScanDouble(token, value)) ++numbers;
    const std::string difference = Disagreement(token);
    if (difference.empty()) continue;
    ++disagreements;
    if (shown++ < 10) ADD_FAILURE() << difference;
  }
  EXPECT_EQ(disagreements, 0);
  // The alphabet is meant to give numbers often enough to mean something.
  EXPECT_GT(numbers, kStrings / 20);
}

// A line of "%f" numbers is read in one pass: each value as strtod reads
// its word, whatever blanks stand between the words.
TEST(NumberScan, ReadsLinesOfFixedSixAsStrtodDoes) {
  std::mt19937_64 random(41);
  const char* const blanks[] = {" ", "  ", "\t", " \r", "\v\f "};
  int shown = 0, disagreements = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string line, words[3];
    for (std::string& word : words) {
      const uint32_t bits = uint32_t(random());
      float number;
      std::memcpy(&number, &bits, sizeof number);
      if (!(std::fabs(number) < 1e9f)) number = 0.5f;
      char text[64];
      std::snprintf(text, sizeof text, "%f", double(number));
      word = text;
      line += blanks[random() % std::size(blanks)] + word;
    }
    double values[3];
    size_t count = 0;
    if (!iqe_document::ScanFixedSixWords(line, values, 3, count) || count != 3) {
      if (shown++ < 10) ADD_FAILURE() << "not read in one pass: " << line;
      ++disagreements;
      continue;
    }
    for (size_t w = 0; w < 3; ++w) {
      if (BitsOf(values[w]) == BitsOf(std::strtod(words[w].c_str(), nullptr))) continue;
      if (shown++ < 10) ADD_FAILURE() << words[w] << ": " << values[w];
      ++disagreements;
    }
  }
  EXPECT_EQ(disagreements, 0);
}

// Any other word sends the line to the word-by-word reading.
TEST(NumberScan, LeavesOtherLinesToTheWordByWordReading) {
  const struct {
    const char* line;
    size_t most;
    bool read;
    size_t count;
  } cases[] = {
      {"", 3, true, 0},
      {" 1.000000 -2.500000\t3.250000 ", 3, true, 3},
      {"123456789.000000 -0.000000", 3, true, 2},
      {"1.000000 2.000000 3.000000", 2, false, 2},
      {"1234567890.000000", 3, false, 0},
      {"1.00000", 3, false, 0},
      {"1.0000000", 3, false, 0},
      {"+1.000000", 3, false, 0},
      {"-.000000", 3, false, 0},
      {".000000", 3, false, 0},
      {"1.000000e5", 3, false, 0},
      {"1.000000x", 3, false, 0},
      {"1.000000,2.000000", 3, false, 0},
      {"1.0000a0", 3, false, 0},
      {"1.000000 2.5", 3, false, 1},
      {"1.000000 nan", 3, false, 1},
      {"1.000000 -", 3, false, 1},
  };
  for (const auto& c : cases) {
    double values[3];
    size_t count = 99;
    EXPECT_EQ(iqe_document::ScanFixedSixWords(c.line, values, c.most, count), c.read) << c.line;
    EXPECT_EQ(count, c.count) << c.line;
  }
  double values[2];
  size_t count = 0;
  ASSERT_TRUE(iqe_document::ScanFixedSixWords("123456789.000000 -0.000000", values, 2, count));
  EXPECT_EQ(values[0], 123456789.0);
  EXPECT_TRUE(std::signbit(values[1]));
}

}  // namespace
