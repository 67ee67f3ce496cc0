// The string packer against packed strings and alphabets made by the sample
// kit's own writer, the hash against a CRC table built here bit by bit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/BitManip/StringPack.h"
#include "kit/LegacyWriter.h"

namespace {

namespace legacy = vqdata::legacy;

const char* kGuild = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

TEST(StringPack, WidthIsTheSmallestThatHoldsEveryCodeAndTheEnd) {
  struct Case {
    std::string alphabet;
    i32 bits;
  };
  const Case cases[] = {
      {"A", 1}, {"AB", 2}, {"AAB", 2}, {"ABC", 2}, {"ABCD", 3}, {"ABCDEFG", 3}, {"ABCDEFGH", 4},
      {std::string(kGuild), 6}, {std::string(kGuild) + "+-", 7},
  };
  for (const Case& c : cases) {
    StrPack p;
    EXPECT_EQ(StringPackCreate(&p, 8, c.alphabet.c_str()), c.bits) << c.alphabet;
    EXPECT_EQ(p.nPackedBits, c.bits);
  }
  // A repeat keeps its first code.
  StrPack p;
  StringPackCreate(&p, 8, "AAB");
  EXPECT_EQ(p.encode[static_cast<u8>('A')], 1);
  EXPECT_EQ(p.encode[static_cast<u8>('B')], 2);
  EXPECT_EQ(p.decode[2], 'B');
}

TEST(StringPack, EncodeWritesWhatTheKitWriterWrites) {
  StrPack p;
  StringPackCreate(&p, 6, kGuild);
  const legacy::Alphabet a = legacy::MakeAlphabet(kGuild);
  struct Case {
    std::string text;
    i32 bytes;
    i32 reserveEnd;
    i32 chars;  // characters packed
    bool end;   // end code written
  };
  const Case cases[] = {
      {"Dorin", 12, 0, 5, true},           // 36 bits
      {"Abcdefghijkl", 12, 0, 8, false},  // cut to 8, no end code
      {"Abcdefgh", 12, 0, 8, true},
      {"Abcdefghijkl", 12, 1, 7, true},   // reserveEnd keeps room for the end
      {"", 12, 0, 0, true},
      {"Ab", 2, 0, 1, false},  // limit (6*2+7)/8 = 2: one character
  };
  for (const Case& c : cases) {
    std::vector<u8> got(static_cast<size_t>(c.bytes), 0);
    StringPackEncode(&p, c.text.c_str(), got.data(), c.bytes, c.reserveEnd);
    EXPECT_EQ(got, legacy::PackText(a, c.text, c.bytes, c.chars, c.end)) << c.text << " in " << c.bytes;
  }
}

TEST(StringPack, DecodeReadsUpToTheEndCodeTheLimitOrTheBuffer) {
  StrPack p;
  StringPackCreate(&p, 6, kGuild);
  const legacy::Alphabet a = legacy::MakeAlphabet(kGuild);
  struct Case {
    std::vector<u8> bytes;
    i32 maxChars;
    std::string want;
  };
  const Case cases[] = {
      {legacy::PackText(a, "Dorin", 12, 5, true), 16, "Dorin"},
      // Eight characters and no end code: the zeroed bits behind end it.
      {legacy::PackText(a, "Abcdefghijkl", 12, 8, false), 16, "Abcdefgh"},
      {legacy::PackText(a, "Abcdefgh", 12, 8, true), 4, "Abc"},
      // Every bit set: code 63 is outside the alphabet and reads as the
      // terminator's character, and the call stops after the whole codes the
      // two bytes hold.
      {{0xFF, 0xFF}, 16, ""},
      // Sixteen characters fill 12 bytes exactly; no seventeenth is read.
      {legacy::PackText(a, "ABCDEFGHIJKLMNOP", 12, 16, false), 32, "ABCDEFGHIJKLMNOP"},
  };
  for (const Case& c : cases) {
    char out[64];
    std::memset(out, 'x', sizeof(out));
    StringPackDecode(&p, out, c.bytes.data(), static_cast<i32>(c.bytes.size()), c.maxChars);
    EXPECT_EQ(std::string(out), c.want);
  }
}

TEST(StringPack, ACharacterOutsideTheAlphabetEndsTheString) {
  StrPack p;
  StringPackCreate(&p, 6, kGuild);
  u8 buf[12] = {};
  StringPackEncode(&p, "Ab-cd", buf, 12, 0);
  char out[16];
  StringPackDecode(&p, out, buf, 12, 16);
  EXPECT_STREQ(out, "Ab");
}

TEST(StringPack, BrokenPreconditionsHalt) {
  StrPack p;
  EXPECT_EXIT(StringPackCreate(nullptr, 6, kGuild), testing::ExitedWithCode(255), "pStrPack");
  EXPECT_EXIT(StringPackCreate(&p, 6, ""), testing::ExitedWithCode(255), "with no characters");
  EXPECT_EXIT(StringPackCreate(&p, 2, "ABCD"), testing::ExitedWithCode(255), "illegal size");
  std::memset(&p, 0, sizeof(p));
  u8 buf[4] = {};
  EXPECT_EXIT(StringPackEncode(&p, "A", buf, 4, 0), testing::ExitedWithCode(255), "nPackedBits");
}

u16 Crc16Step(u32 i) {
  u32 c = i << 8;
  for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
  return static_cast<u16>(c);
}

TEST(StringPack, Hash16FoldsEachByteThroughTheCrcTable) {
  EXPECT_EQ(Crc16Step(1), 0x1021);
  EXPECT_EQ(Crc16Step(2), 0x2042);
  EXPECT_EQ(Crc16Step(8), 0x8108);
  const char* texts[] = {"", "A", "Dorin", "guild post", "\xFF\x80"};
  for (const char* t : texts) {
    u32 h = 0xFFFF;
    for (const u8* b = reinterpret_cast<const u8*>(t); *b; ++b) h = (h >> 2) ^ Crc16Step((h & 0xFF) ^ *b);
    EXPECT_EQ(StringHash16(t), h) << t;
  }
  EXPECT_EQ(StringHash16(""), 0xFFFF);
  // The first step by hand: (0xFFFF >> 2) ^ T[0xFF ^ 'A'].
  EXPECT_EQ(StringHash16("A"), static_cast<u16>(0x3FFF ^ Crc16Step(0xFF ^ 'A')));
}

}  // namespace
