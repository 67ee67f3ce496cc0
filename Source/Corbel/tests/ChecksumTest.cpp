/*
 * Checks the checksum, the hashes and the counting helpers against fixed results, so a change to
 * any algorithm that alters one of these values shows up here.
 */
#include "Corbel/Src/Checksum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Crc32, MatchesTheStandardVectors) {
  struct Case {
    std::string text;
    u32 crc;
  } cases[] = {
      {"123456789", 0xCBF43926u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) EXPECT_EQ(Crc32(c.text.data(), static_cast<u32>(c.text.size())), c.crc) << c.text;
}

// HashBytes differs: it accepts a length of 0 and gives 0.
TEST(Crc32, ALengthOfZeroIsFatal) {
  const u8 byte = 0;
  EXPECT_EXIT(Crc32(&byte, 0), testing::ExitedWithCode(255), "failed at \\(64\\)");
}

TEST(HashBytes, RotatesThenAddsEachByte) {
  const u8 small[] = {0x01, 0x02};
  // The first byte gives 1; rotating left by one makes 2, and adding the second byte makes 4.
  EXPECT_EQ(HashBytes(small, 2), 4u);
  EXPECT_EQ(HashBytes(small, 0), 0u);
  EXPECT_EQ(HashBytes("123456789", 9), 0x63C5u);
  // Long enough that bits rotate out of the top and back in at the bottom.
  const std::vector<u8> ones(40, 0xFF);
  EXPECT_EQ(HashBytes(ones.data(), 40), 0xFD81u);
  std::vector<u8> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<u8>(i);
  EXPECT_EQ(HashBytes(all.data(), 256), 0xF3FFFEFFu);
}

// The three spellings of Player1 must share one hash, so names that differ only in ASCII case
// cannot be told apart by it.
TEST(NameHash16, IgnoresCaseAndShiftsByTwo) {
  EXPECT_EQ(NameHash16(""), 0xFFFF);
  EXPECT_EQ(NameHash16("a"), 0x5D88);
  EXPECT_EQ(NameHash16("Player1"), 0xD1F0);
  EXPECT_EQ(NameHash16("PLAYER1"), 0xD1F0);
  EXPECT_EQ(NameHash16("pLaYeR1"), 0xD1F0);
  EXPECT_NE(NameHash16("Player2"), 0xD1F0);
  // Only A-Z fold: bytes above 0x7F stay as they are.
  EXPECT_NE(NameHash16("\xC4"), NameHash16("\xE4"));
}

TEST(CountSetBits, SumsTheBitsOfEveryByte) {
  const u8 bytes[] = {0x00, 0xFF, 0x81, 0x10};
  // 0 + 8 + 2 + 1 bits.
  EXPECT_EQ(CountSetBits(bytes, 4), 11u);
  EXPECT_EQ(CountSetBits(bytes, 1), 0u);
  EXPECT_EQ(StringLength("hello"), 5u);
  EXPECT_EQ(StringLength(""), 0u);
}

}  // namespace
