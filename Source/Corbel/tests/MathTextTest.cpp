/*
 * Checks table lookups, ramp building and text helpers against exact results at the edges of their
 * input ranges. Writes outside the permitted size are found by filling the surrounding bytes with
 * a known value and comparing them afterwards. Calls with forbidden arguments run as death tests
 * in a child process, which must exit with code 255 and print the number of the expected check.
 * The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "Corbel/Src/MathText.h"

namespace {

// A full turn is 512 steps and a quarter turn 128. Indices wrap in both directions: -1 reads the
// same value as 511, and cosine 384 is sine 512, which is sine 0.
TEST(MathText, SineTable) {
  EXPECT_EQ(MathGetCos(0), 1.0f);
  EXPECT_EQ(MathGetSin(128), 1.0f);
  EXPECT_EQ(MathGetSin(0), 0.0f);
  EXPECT_EQ(MathGetSin(512), MathGetSin(0));
  EXPECT_EQ(MathGetSin(-1), MathGetSin(511));
  EXPECT_EQ(MathGetCos(384), MathGetSin(0));
  // From i = 384 on, i + 128 passes 511, so the loop covers wrapped indices too.
  for (int i = 0; i < 512; i += 7) {
    EXPECT_FLOAT_EQ(MathGetSin(i), static_cast<float>(std::sin(2 * std::numbers::pi * i / 512))) << i;
    EXPECT_EQ(MathGetCos(i), MathGetSin(i + 128)) << i;
  }
}

// A ramp written into a buffer with guard bytes on both sides.
std::vector<u32> Ramp(i32 gamma, double contrast, i32 elementSize, i32 count, u32 maximum, bool* guardsKept) {
  constexpr u8 kGuard = 0xA5;
  // A zero or negative count gives no payload, so the two guards meet and a write of even one
  // entry damages them.
  const size_t bytes = static_cast<size_t>(count > 0 ? count : 0) * static_cast<size_t>(elementSize);
  std::vector<u8> buffer(bytes + 64, kGuard);
  GammaRampBuild(gamma, buffer.data() + 32, contrast, elementSize, count, maximum);
  *guardsKept = true;
  for (size_t i = 0; i < 32; ++i)
    *guardsKept = *guardsKept && buffer[i] == kGuard && buffer[32 + bytes + i] == kGuard;
  std::vector<u32> entries;
  for (i32 x = 0; x < count; ++x) {
    // Cleared first because memcpy fills just elementSize bytes; on a little-endian machine the
    // rest then reads as zero.
    u32 v = 0;
    std::memcpy(&v, buffer.data() + 32 + static_cast<size_t>(x) * elementSize, static_cast<size_t>(elementSize));
    entries.push_back(v);
  }
  return entries;
}

TEST(MathText, GammaRamps) {
  bool kept = false;
  const std::vector<u32> identity = Ramp(100, 0, 1, 256, 255, &kept);
  EXPECT_TRUE(kept);
  for (u32 x = 0; x < 256; ++x) EXPECT_EQ(identity[x], x);

  const std::vector<u32> wide = Ramp(100, 0, 2, 256, 65535, &kept);
  EXPECT_TRUE(kept);
  EXPECT_EQ(wide[0], 0u);
  EXPECT_EQ(wide[255], 65535u);
  // 65535 / 255 is 257, so entry 128 is exactly 32896.
  EXPECT_EQ(wide[128], 128u * 257u);

  // Darker below 100: the curve stays under the line and meets it at the top.
  const std::vector<u32> dark = Ramp(50, 0, 4, 256, 1023, &kept);
  EXPECT_TRUE(kept);
  EXPECT_EQ(dark[255], 1023u);
  // Gamma 50 gives the exponent 100 / 50 = 2. The product is about 257.8, and the cast cuts it to
  // 257.
  EXPECT_EQ(dark[128], static_cast<u32>(std::pow(128.0 / 255.0, 2.0) * 1023.0));

  // Full contrast is the straight line scaled by gamma, cut at the maximum.
  const std::vector<u32> line = Ramp(200, 100, 1, 256, 255, &kept);
  // Gamma 200 doubles the index: 100 becomes 200, while 200 would become 400 and stops at 255.
  EXPECT_EQ(line[100], 200u);
  EXPECT_EQ(line[200], 255u);

  // Gamma 0 and a single entry have nothing to divide by: still within bounds.
  const std::vector<u32> flat = Ramp(0, 50, 2, 16, 1000, &kept);
  EXPECT_TRUE(kept);
  EXPECT_EQ(flat[0], 0u);
  EXPECT_EQ(flat[14], 0u);
  EXPECT_EQ(flat[15], 500u);
  const std::vector<u32> single = Ramp(100, 0, 4, 1, 255, &kept);
  EXPECT_TRUE(kept);
  EXPECT_EQ(single[0], 0u);
  Ramp(100, 0, 4, 0, 255, &kept);
  EXPECT_TRUE(kept);
  Ramp(100, 0, 4, -3, 255, &kept);
  EXPECT_TRUE(kept);
}

// Each call breaks one rule, so the number in the message shows which check stopped it: element
// size 3, a negative gamma, or a contrast outside 0 to 100.
TEST(MathTextDeathTest, GammaRampArguments) {
  u8 out[4];
  EXPECT_EXIT(GammaRampBuild(100, out, 0, 3, 4, 255), testing::ExitedWithCode(255), "failed at \\(14\\)");
  EXPECT_EXIT(GammaRampBuild(-1, out, 0, 1, 4, 255), testing::ExitedWithCode(255), "failed at \\(15\\)");
  EXPECT_EXIT(GammaRampBuild(100, out, -0.5, 1, 4, 255), testing::ExitedWithCode(255), "failed at \\(16\\)");
  EXPECT_EXIT(GammaRampBuild(100, out, 100.5, 1, 4, 255), testing::ExitedWithCode(255), "failed at \\(16\\)");
}

// Just a space starts a new word. The hyphen does not, and in 9lives the digit takes the first
// place, so the l stays small.
TEST(MathText, CapitalizeWords) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"hELLO wORLD", "Hello World"},
      {"  two  spaces", "  Two  Spaces"},
      {"x", "X"},
      {"", ""},
      {"mIXED-case 9lives", "Mixed-case 9lives"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    StringCapitalizeWords(text.data());
    EXPECT_EQ(text, c.out);
  }
  StringCapitalizeWords(nullptr);
  // 1023 characters is the longest accepted text; one more is fatal, as the next test shows.
  std::string longest(1023, 'a');
  StringCapitalizeWords(longest.data());
  EXPECT_EQ(longest[0], 'A');
}

TEST(MathTextDeathTest, CapitalizeTooLong) {
  std::string text(1024, 'a');
  EXPECT_EXIT(StringCapitalizeWords(text.data()), testing::ExitedWithCode(255), "failed at \\(120\\)");
}

// The count is an upper limit: 100 stops at the terminator, and 3 leaves DEF alone. The byte C4
// shows that just ASCII letters change.
TEST(MathText, LowerCase) {
  char text[] = "ABC def \xC4Z";
  CorbelStringLower(text, 100);
  EXPECT_STREQ(text, "abc def \xC4z");
  char part[] = "ABCDEF";
  CorbelStringLower(part, 3);
  EXPECT_STREQ(part, "abcDEF");
  CorbelStringLower(nullptr, 5);
}

// The size includes the terminator, and an escape is written whole or not at all. For a and byte
// 01, size 5 leaves three characters after the a, too few for the four of the escape; size 6 fits
// them. Byte 7F passes unescaped, and a null text gets no quotes.
TEST(MathText, EscapeControls) {
  struct Case {
    const char* text;
    u32 size;
    char quote;
    std::string out;
  } cases[] = {
      {"a\tb\x9B", 64, '\'', "'a\\tb\\x9B'"},
      {"\r\n\x01\x7F\x80", 64, 0, "\\r\\n\\x01\x7F\\x80"},
      {"abc", 4, 0, "abc"},
      {"abc", 3, 0, "ab"},
      {"abc", 5, '"', "\"abc"},   // no room for the closing quote
      {"a\x01", 5, 0, "a"},       // the escape needs all four characters
      {"a\x01z", 6, 0, "a\\x01"},
      {"a\tz", 3, 0, "a"},
      {"abc", 1, '\'', ""},
      {nullptr, 64, '\'', "<NULL>"},
      {nullptr, 4, 0, "<NU"},
  };
  for (const Case& c : cases) {
    char out[80];
    std::memset(out, 0x55, sizeof(out));
    EXPECT_EQ(StringEscapeControls(out, c.text, c.size, c.quote), out);
    EXPECT_EQ(std::string(out), c.out) << c.size;
    for (size_t i = c.size; i < sizeof(out); ++i) ASSERT_EQ(out[i], 0x55) << "written past size " << c.size;
  }
  char untouched = 'k';
  // Size 0 leaves no room even for a terminator, so nothing may be written.
  StringEscapeControls(&untouched, "abc", 0, '\'');
  EXPECT_EQ(untouched, 'k');
}

TEST(MathTextDeathTest, EscapeIntoNothing) {
  EXPECT_EXIT(StringEscapeControls(nullptr, "a", 4, 0), testing::ExitedWithCode(255), "failed at \\(192\\)");
}

// The grouped 1,234,567 takes nine characters plus the terminator, so size 10 holds it and size 9
// gives eight asterisks instead of a shortened number. Zero gives an empty text.
TEST(MathText, FormatThousands) {
  struct Case {
    u64 value;
    u32 size;
    std::string out;
  } cases[] = {
      {1234567, 32, "1,234,567"},
      {999, 32, "999"},
      {1000, 32, "1,000"},
      {0, 32, ""},
      {1234567, 6, "*****"},
      {1234567, 10, "1,234,567"},
      {1234567, 9, "********"},
      {7, 1, ""},
      {18446744073709551615ull, 64, "18,446,744,073,709,551,615"},
  };
  for (const Case& c : cases) {
    char out[80];
    std::memset(out, 0x55, sizeof(out));
    EXPECT_EQ(FormatThousands(out, c.size, c.value), out);
    EXPECT_EQ(std::string(out), c.out) << c.value << " in " << c.size;
    // The limit of 32 also binds the case with size 64: its 20 digits, 6 commas and terminator
    // need 27 bytes.
    for (size_t i = std::min<u32>(c.size, 32); i < sizeof(out); ++i) ASSERT_EQ(out[i], 0x55);
  }
  char untouched = 'k';
  FormatThousands(&untouched, 0, 5);
  EXPECT_EQ(untouched, 'k');
}

}  // namespace
