// StreamPrintf on its own, linked from the writer's sources with a stream
// that keeps every WriteText call: any printf format gives the C library's
// bytes, and a piece longer than the stack buffer reaches the stream whole,
// also when malloc answers null; a piece the caller lays out itself
// (SendComposedPiece) goes the same way.
//
// This executable replaces malloc (on Linux builds without a sanitizer), so
// that a test can make the writer's own malloc answer null.
#include "iqe/stream_printf.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "iqe/host_tables.h"

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define KESTROVE_REPLACES_MALLOC 1
#endif

namespace {

thread_local bool t_mallocFails = false;

}  // namespace

#ifdef KESTROVE_REPLACES_MALLOC
extern "C" {
void* __libc_malloc(size_t);

void* malloc(size_t size) {
  if (t_mallocFails) return nullptr;
  return __libc_malloc(size);
}
}  // extern "C"
#endif

namespace {

struct Written {
  std::vector<std::string> pieces;
  std::vector<int32_t> flags;
  std::string Joined() const {
    std::string joined;
    for (const std::string& piece : pieces) joined += piece;
    return joined;
  }
};

// The stream's own work allocates; only the writer's malloc is made to fail.
int32_t VXM_CALL KeepPiece(void* stream, const char* text, int32_t flag) {
  const bool failing = t_mallocFails;
  t_mallocFails = false;
  Written* written = static_cast<Written*>(stream);
  written->pieces.emplace_back(text);
  written->flags.push_back(flag);
  t_mallocFails = failing;
  return 1;
}

class StreamPrintfTest : public testing::Test {
 protected:
  void SetUp() override {
    table_.WriteText = &KeepPiece;
    savedApi_ = pluginApi;
    pluginApi = &table_;
    stream_.handle = &written_;
    std::setlocale(LC_ALL, "C");
  }
  void TearDown() override { pluginApi = savedApi_; }

  HostPluginApi table_{};
  HostPluginApi* savedApi_ = nullptr;
  Written written_;
  HostStream stream_{};
};

std::string CLibrary(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(static_cast<size_t>(length), '\0');
  va_start(args, format);
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

// Each case formats once through StreamPrintf and once through the C library.
#define EXPECT_SAME_AS_C_LIBRARY(...)                     \
  do {                                                    \
    written_ = Written{};                                 \
    EXPECT_TRUE(StreamPrintf(&stream_, __VA_ARGS__));     \
    ASSERT_EQ(written_.pieces.size(), 1u);                \
    EXPECT_EQ(written_.pieces[0], CLibrary(__VA_ARGS__)); \
    EXPECT_EQ(written_.flags[0], 1);                      \
  } while (false)

TEST_F(StreamPrintfTest, OwnConversionsWriteWhatTheCLibraryWrites) {
  EXPECT_SAME_AS_C_LIBRARY("joint \"%s\" %i\n", "hip", 7);
  EXPECT_SAME_AS_C_LIBRARY("%i %i %i", INT_MIN, INT_MAX, 0);
  // A volatile null, which the compiler's format check cannot see through.
  static const char* volatile noText = nullptr;
  EXPECT_SAME_AS_C_LIBRARY("%s|%s|", "", noText);
  EXPECT_SAME_AS_C_LIBRARY("100%% %f%%", 0.5);
  // Doubles that no float holds, and doubles far outside a float's range.
  EXPECT_SAME_AS_C_LIBRARY("%f %f %f", 0.1, -2.0000005, 1e300);
  EXPECT_SAME_AS_C_LIBRARY("%f %f", DBL_MAX, -DBL_MIN);
  EXPECT_SAME_AS_C_LIBRARY("%f %f %f %f", 0.0, -0.0, HUGE_VAL, -HUGE_VAL);
  EXPECT_SAME_AS_C_LIBRARY("%f %f", 16777216.5, 1.0e-7);
}

TEST_F(StreamPrintfTest, OtherConversionsGoToTheCLibrary) {
  EXPECT_SAME_AS_C_LIBRARY("%d %u %x %X %o", -5, 5u, 255u, 255u, 8u);
  EXPECT_SAME_AS_C_LIBRARY("%5i|%-5s|%05.1f", 42, "ab", 2.25);
  EXPECT_SAME_AS_C_LIBRARY("%.3f %e %g %c", 1.0005, 12345.678, 0.0001, 'q');
  EXPECT_SAME_AS_C_LIBRARY("%s %ld %hi", "mixed", 1234567L, static_cast<short>(-3));
}

struct LongPiece {
  const char* label;
  size_t nameLength;
};

class StreamPrintfLongPiece : public StreamPrintfTest,
                              public testing::WithParamInterface<LongPiece> {};

std::string NameOf(size_t length) {
  std::string name(length, 'n');
  for (size_t i = 0; i < length; i += 97) name[i] = static_cast<char>('a' + i % 26);
  return name;
}

constexpr char kLongFormat[] = "mesh \"%s\" %i %f\n";

std::string LongPieceText(const std::string& name) { return "mesh \"" + name + "\" 12 0.250000\n"; }

// The stack buffer holds 16,383 bytes and the NUL; the piece is 20 bytes
// longer than its name.
const LongPiece kLongPieces[] = {
    {"just_fits", 16383 - 20}, {"one_byte_over", 16384 - 20},
    {"two_parts", 20000},      {"exactly_three_parts", 3 * 16383 - 20},
    {"many_parts", 200000},
};

INSTANTIATE_TEST_SUITE_P(Lengths, StreamPrintfLongPiece, testing::ValuesIn(kLongPieces),
                         [](const testing::TestParamInfo<LongPiece>& info) {
                           return std::string(info.param.label);
                         });

TEST_P(StreamPrintfLongPiece, GoesOutWholeInOneCall) {
  const std::string name = NameOf(GetParam().nameLength);
  EXPECT_TRUE(StreamPrintf(&stream_, kLongFormat, name.c_str(), 12, 0.25));
  ASSERT_EQ(written_.pieces.size(), 1u);
  EXPECT_EQ(written_.pieces[0], LongPieceText(name));
}

TEST_P(StreamPrintfLongPiece, GoesOutWholeInPartsWhenMallocFails) {
#ifndef KESTROVE_REPLACES_MALLOC
  GTEST_SKIP() << "malloc is replaced only on Linux builds without a sanitizer";
#endif
  const std::string name = NameOf(GetParam().nameLength);
  const std::string expected = LongPieceText(name);
  t_mallocFails = true;
  const bool sent = StreamPrintf(&stream_, kLongFormat, name.c_str(), 12, 0.25);
  t_mallocFails = false;
  EXPECT_TRUE(sent);
  EXPECT_EQ(written_.Joined(), expected);
  const size_t parts = (expected.size() + 16382) / 16383;
  EXPECT_EQ(written_.pieces.size(), parts);
  for (const int32_t flag : written_.flags) EXPECT_EQ(flag, 1);
}

void ComposeFromString(const void* source, char* window, size_t first, size_t count) {
  static_cast<const std::string*>(source)->copy(window, count, first);
}

// A piece the caller lays out goes out exactly as the same text formatted:
// one call, or, with malloc failing, the same parts.
TEST_P(StreamPrintfLongPiece, ComposedGoesOutAsTheSameTextFormatted) {
  const std::string name = NameOf(GetParam().nameLength);
  const std::string text = LongPieceText(name);
  for (const bool mallocFails : {false, true}) {
#ifndef KESTROVE_REPLACES_MALLOC
    if (mallocFails) continue;
#endif
    SCOPED_TRACE(mallocFails ? "malloc failing" : "malloc working");
    written_ = Written{};
    t_mallocFails = mallocFails;
    StreamPrintf(&stream_, kLongFormat, name.c_str(), 12, 0.25);
    t_mallocFails = false;
    const Written formatted = written_;
    written_ = Written{};
    t_mallocFails = mallocFails;
    SendComposedPiece(&stream_, text.size(), ComposeFromString, &text);
    t_mallocFails = false;
    EXPECT_EQ(written_.pieces.size(), mallocFails ? (text.size() + 16382) / 16383 : 1u);
    EXPECT_TRUE(written_.pieces == formatted.pieces);
    EXPECT_EQ(written_.flags, formatted.flags);
  }
}

// A conversion left to the C library cannot be formatted in parts: without a
// block the piece is not sent, and StreamPrintf says so.
TEST_F(StreamPrintfTest, LongPieceOfTheCLibraryIsReportedWhenMallocFails) {
#ifndef KESTROVE_REPLACES_MALLOC
  GTEST_SKIP() << "malloc is replaced only on Linux builds without a sanitizer";
#endif
  const std::string name = NameOf(20000);
  t_mallocFails = true;
  const bool sent = StreamPrintf(&stream_, "mesh %5s\n", name.c_str());
  t_mallocFails = false;
  EXPECT_FALSE(sent);
  EXPECT_TRUE(written_.pieces.empty());

  EXPECT_TRUE(StreamPrintf(&stream_, "mesh %5s\n", name.c_str()));
  ASSERT_EQ(written_.pieces.size(), 1u);
  EXPECT_EQ(written_.pieces[0], "mesh " + name + "\n");
}

}  // namespace
