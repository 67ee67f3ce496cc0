#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Corbel/Src/Unicode.h"
#include "kit/CodePageMapWriter.h"

namespace {

std::string Hex(const std::u16string& s) {
  std::string out;
  char b[8];
  for (char16_t c : s) {
    std::snprintf(b, sizeof(b), "%04X ", static_cast<unsigned>(c));
    out += b;
  }
  return out;
}

std::u16string Decode(const char* utf8, u32 size = 64) {
  char16_t out[64];
  Unicode::toUnicode(out, utf8, size);
  return out;
}

TEST(Unicode, Utf8Decoding) {
  struct Case {
    const char* utf8;
    u32 size;
    std::u16string expected;
  };
  const Case cases[] = {
      {"\xC3\xA9", 64, u"\u00E9"},
      {"", 64, u""},
      {"a\xE2\x82\xAC" "b", 64, u"a\u20ACb"},
      // Overlong forms and broken sequences end the text before them.
      {"x\xC0\x80y", 64, u"x"},
      {"x\xE0\x80\xAFy", 64, u"x"},
      {"x\x80y", 64, u"x"},
      {"x\xE2\x82", 64, u"x"},
      // A value above 16 bits keeps its low 16 bits.
      {"\xF0\x9F\x98\x80", 64, u"\uF600"},
      // At most size - 1 characters.
      {"abcdef", 4, u"abc"},
      {"\xC3\xA9\xC3\xA9", 2, u"\u00E9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Decode(c.utf8, c.size)), Hex(c.expected)) << c.utf8;

  char16_t out[4] = {u'z', u'z', u'z', u'z'};
  Unicode::toUnicode(out, nullptr, 4);
  EXPECT_EQ(out[0], 0);
}

TEST(Unicode, Utf8Encoding) {
  char out[16];
  Unicode::toUtf(out, u"\u20AC", sizeof(out));
  EXPECT_STREQ(out, "\xE2\x82\xAC");
  // Three bytes leave no room for the terminator as well.
  Unicode::toUtf(out, u"\u20AC", 3);
  EXPECT_STREQ(out, "");
  Unicode::toUtf(out, u"a\u00E9\u20AC", 4);
  EXPECT_STREQ(out, "a\xC3\xA9");
  EXPECT_EQ(Unicode::utfLength(u"a\u00E9\u20AC", 3), 6u);
  EXPECT_EQ(Unicode::utfLength(u"a\u00E9\u20AC", 2), 3u);
  EXPECT_EQ(Unicode::utfLength(u"ab", 10), 2u);

  // Round trip of every 16-bit value that the decoder accepts back.
  for (u32 v = 1; v <= 0xFFFF; ++v) {
    char16_t text[2] = {static_cast<char16_t>(v), 0};
    char utf8[8];
    Unicode::toUtf(utf8, text, sizeof(utf8));
    ASSERT_EQ(Decode(utf8), std::u16string(text)) << v;
    ASSERT_EQ(Unicode::utf8CharCount(utf8, 8), 1) << v;
  }

  EXPECT_EQ(Unicode::utf8CharCount("a\xC3\xA9\x80" "b", 100), 3);
  EXPECT_EQ(Unicode::utf8CharCount("a\xC3\xA9", 2), 1);
  EXPECT_EQ(Unicode::utf8CharCount("ab\0cd", 5), 2);

  char16_t wide[8];
  Unicode::utf8ToUnicode(wide, "\xF0\x9F\x98\x80z", 8);
  EXPECT_EQ(Hex(wide), Hex(u"\U0001F600z"));
  Unicode::utf8ToUnicode(wide, "abcdefghij", 4);
  EXPECT_EQ(Hex(wide), Hex(u"abc"));
  std::string big(3000, 'q');
  char16_t large[2000];
  Unicode::utf8ToUnicode(large, big.c_str(), 2000);
  EXPECT_EQ(Unicode::strlen(large), 1023);
}

TEST(Unicode, SingleByteText) {
  char16_t wide[8];
  Unicode::win2Unicode(wide, "\xE9\x80z", 8);
  EXPECT_EQ(Hex(wide), Hex(u"\u00E9\u0080z"));
  Unicode::win2Unicode(wide, "abcdef", 3);
  EXPECT_EQ(Hex(wide), Hex(u"ab"));
  char narrow[8];
  Unicode::unicode2Win(narrow, u"\u0141\u00E9z", 8);
  EXPECT_STREQ(narrow, "\x41\xE9z");
  Unicode::unicode2Win(narrow, u"abcdef", 3);
  EXPECT_STREQ(narrow, "ab");
}

TEST(Unicode, ComparisonAndCase) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    u32 n;
    int cmp, ncmp, icmp, nicmp;
  };
  const Case cases[] = {
      {u"abc", u"abc", 5, 0, 0, 0, 0},
      {u"abc", u"ab", 5, 1, 0, 1, 0},
      {u"ab", u"abc", 5, -1, 0, -1, 0},
      {u"abc", u"abd", 5, -1, -1, -1, -1},
      {u"abc", u"abd", 2, -1, 0, -1, 0},
      {u"ABC", u"abc", 5, -1, -1, 0, 0},
      {u"\u00E9", u"\u00C9", 5, 1, 1, 0, 0},
      {u"\u0101", u"\u0100", 5, 1, 1, 1, 1},
      {u"\u00FF", u"\u009F", 5, 1, 1, 0, 0},
      {u"\u00F7", u"\u00D7", 5, 1, 1, 1, 1},
      {u"", u"a", 5, -1, 0, -1, 0},
      {u"", u"", 5, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.a) + "| " + Hex(c.b));
    EXPECT_EQ(Unicode::strcmp(c.a, c.b), c.cmp);
    EXPECT_EQ(Unicode::strncmp(c.a, c.b, c.n), c.ncmp);
    EXPECT_EQ(Unicode::stricmp(c.a, c.b), c.icmp);
    EXPECT_EQ(Unicode::strnicmp(c.a, c.b, c.n), c.nicmp);
  }
  EXPECT_TRUE(Unicode::compareCharNoCase(u'q', u'Q'));
  EXPECT_TRUE(Unicode::compareCharNoCase(0x9A, 0x8A));
  EXPECT_FALSE(Unicode::compareCharNoCase(0x0101, 0x0100));
  EXPECT_EQ(Unicode::strlen(nullptr), 0);
  EXPECT_EQ(Unicode::strlen(u"abc"), 3);
}

TEST(Unicode, Search) {
  const char16_t* text = u"Hello World";
  EXPECT_EQ(Unicode::strchr(text, u'o'), text + 4);
  EXPECT_EQ(Unicode::strchr(text, u'z'), nullptr);
  EXPECT_EQ(Unicode::strchr(text, 0), nullptr);
  EXPECT_EQ(Unicode::strstr(text, u"World"), text + 6);
  EXPECT_EQ(Unicode::strstr(text, u"world"), nullptr);
  EXPECT_EQ(Unicode::strstr(text, u""), nullptr);
  EXPECT_EQ(Unicode::strstr(nullptr, u"a"), nullptr);
  EXPECT_EQ(Unicode::strstr(u"ab", u"abc"), nullptr);
  EXPECT_EQ(Unicode::strstr(u"aab", u"ab"), static_cast<const char16_t*>(u"aab") + 1);
  EXPECT_EQ(Unicode::stristr(text, u"WORLD"), text + 6);
  EXPECT_EQ(Unicode::stristr(text, u"worlds"), nullptr);
  EXPECT_EQ(Unicode::stristr(text, u""), nullptr);
}

TEST(Unicode, Copying) {
  char16_t buf[16];
  Unicode::strcpy(buf, u"ab");
  Unicode::strcat(buf, u"cd");
  EXPECT_EQ(Hex(buf), Hex(u"abcd"));
  Unicode::strncat(buf, u"efgh", 2);
  EXPECT_EQ(Hex(buf), Hex(u"abcdef"));

  char16_t fill[6];
  for (char16_t& c : fill) c = u'#';
  Unicode::strncpy(fill, u"ab", 5);
  EXPECT_EQ(fill[0], u'a');
  EXPECT_EQ(fill[2], 0);
  EXPECT_EQ(fill[4], 0);
  EXPECT_EQ(fill[5], u'#');
  Unicode::strncpy(fill, u"abcdefgh", 5);
  EXPECT_EQ(fill[4], u'e');
  EXPECT_EQ(fill[5], u'#');  // no terminator when the source is as long as n
}

TEST(Unicode, Sprintf) {
  struct Case {
    u32 size;
    const char16_t* format;
    std::u16string expected;
  };
  char16_t out[32];
  const char16_t* name = u"Ann";
  // Each row formats (string, number, unsigned) by its own format.
  auto run = [&](u32 size, const char16_t* format, const char16_t* s, int d) {
    for (char16_t& c : out) c = u'#';
    Unicode::sprintf(size, out, format, s, d);
    return std::u16string(out);
  };
  EXPECT_EQ(run(32, u"%s%d", u"", 7), u"7");
  EXPECT_EQ(run(32, u"%s has %d", name, -12), u"Ann has -12");
  EXPECT_EQ(run(32, u"%s%u", nullptr, -1), u"4294967295");
  // The output is cut at size - 1 characters.
  EXPECT_EQ(run(6, u"abcdefgh", nullptr, 0), u"abcde");
  // A string that does not fit is cut and ends the output.
  EXPECT_EQ(run(6, u"%s!%d", u"abcdefg", 1), u"abcde");
  // A number that does not fit in full ends the output before it.
  EXPECT_EQ(run(6, u"%sab%d", u"", 12345), u"ab");
  // A '%' at the very end writes itself.
  EXPECT_EQ(run(32, u"%s 100%", u"x", 0), u"x 100%");
  // "%%" writes a percent sign and takes an argument like every conversion.
  for (char16_t& c : out) c = u'#';
  Unicode::sprintf(32, out, u"%%%d", 0, 5);
  EXPECT_EQ(std::u16string(out), u"%5");

  // A null format leaves the destination alone.
  out[0] = u'k';
  Unicode::sprintf(32, out, nullptr);
  EXPECT_EQ(out[0], u'k');
}

TEST(Unicode, CheckedFormatsFromData) {
  struct Case {
    const char16_t* format;
    const char* expected;
    bool matches;
  };
  const Case cases[] = {
      {u"%s killed %d", "sd", true},
      {u"%d%%", "d%", true},
      {u"no conversions", "", true},
      {u"trailing %", "", true},
      {u"%d killed %s", "sd", false},  // swapped
      {u"%s", "sd", false},            // too few
      {u"%s %d %d", "sd", false},      // too many
      {u"%x", "d", false},             // not a conversion of ours
      {u"%n", "", false},
      {u"%.1000000s", "s", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Unicode::formatMatches(c.format, c.expected), c.matches) << Hex(c.format);
    if (c.matches) continue;
    // A refused format takes no argument and is shown as plain text.
    char16_t out[64];
    EXPECT_FALSE(Unicode::sprintfChecked(64, out, c.format, c.expected));
    EXPECT_EQ(std::u16string(out), std::u16string(c.format));
  }
  char16_t out[64];
  EXPECT_TRUE(Unicode::sprintfChecked(64, out, u"%s killed %d", "sd", u"Ann", 3));
  EXPECT_EQ(std::u16string(out), u"Ann killed 3");
  EXPECT_TRUE(Unicode::sprintfChecked(64, out, u"%d%%", "d%", 40, 0));
  EXPECT_EQ(std::u16string(out), u"40%");
  // Plain text is cut to the destination like any text.
  EXPECT_FALSE(Unicode::sprintfChecked(4, out, u"%x%x%x", "", 1));
  EXPECT_EQ(std::u16string(out), u"%x%");
}

TEST(UnicodeDeathTest, AnUnknownConversionInCodeIsABrokenInvariant) {
  char16_t out[16];
  EXPECT_EXIT(Unicode::sprintf(16, out, u"%x", 1), testing::ExitedWithCode(255), "");
}

TEST(Unicode, LineBreaks) {
  struct Case {
    const char16_t* text;
    u32 position;
    int language;
    bool breaks;
  };
  const Case cases[] = {
      {u"ab cd", 0, 0, true},
      {u"ab cd", 3, 0, true},    // first letter after a blank
      {u"ab cd", 1, 0, false},   // inside a word
      {u"ab cd", 2, 0, false},   // the blank itself
      {u"ab\tcd", 3, 2, true},
      {u"a\u3000b", 2, 0, false},  // a wide blank is no white space below 256
      {u"\u65E5\u672C", 1, 6, true},
      {u"\u65E5\u3002", 1, 6, false},
      {u"\u65E5a", 1, 8, false},
      {u"\u65E57", 1, 9, false},
      {u"\u65E5\uFF21", 1, 6, false},
      {u"\u65E5\uFF11", 1, 6, false},
      {u"\u65E5\u2026", 1, 9, false},
      {u"a \u65E5", 1, 6, true},   // the blank rule is not used there
      {u"\u65E5\u672C", 1, 7, false},  // Korean follows the blank rule
  };
  for (const Case& c : cases)
    EXPECT_EQ(Unicode::isLineBreak(c.text, c.position, c.language) != 0, c.breaks)
        << Hex(c.text) << " at " << c.position << " language " << c.language;
}

TEST(Unicode, Direction) {
  struct Case {
    char16_t c;
    int dirClass;
    bool ltr;
  };
  const Case cases[] = {
      {u'A', 240, true},      {u'7', 240, true},      {u'&', 240, true},     {u'@', 240, true},
      {u' ', 242, true},      {u'!', 242, true},      {u'[', 242, true},     {u'~', 242, true},
      {0x00C0, 240, true},    {0x00D7, 242, true},    {0x00F7, 242, true},   {0x05D0, 241, false},
      {0x0627, 241, false},   {0x0700, 241, true},    {0x0900, 240, true},   {0x3042, 240, true},
      {0x2160, 240, true},    {0x20D0, 240, true},    {0x200E, 240, true},   {0x200F, 241, true},
      {0x2010, 242, true},    {0xFF21, 242, true},    {0x9000, 242, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Unicode::directionClass(c.c), c.dirClass) << std::hex << static_cast<u32>(c.c);
    EXPECT_EQ(Unicode::isLeftToRight(c.c) != 0, c.ltr) << std::hex << static_cast<u32>(c.c);
  }
}

TEST(Unicode, Possessives) {
  struct Case {
    int language;
    const char16_t* owner;
    std::u16string expected;
  };
  const Case cases[] = {
      {0, u"Charles", u"Charles' sword"},
      {0, u"Bob", u"Bob's sword"},
      {12, u"Bob", u"Bob's sword"},
      {0, u"CHARLES", u"CHARLES's sword"},
      {1, u"Bob", u"sword de Bob"},
      {2, u"Hans", u"Hans' sword"},
      {2, u"Fritz", u"Fritz' sword"},
      {2, u"Bob", u"Bobs sword"},
      {3, u"anna", u"sword d'anna"},
      {3, u"Anna", u"sword de Anna"},
      {5, u"Bob", u"sword di Bob"},
      {10, u"Bob", u"sword(Bob) "},
      {4, u"Bob", u"(Bob) sword"},
      {11, u"Bob", u"(Bob) sword"},
  };
  for (const Case& c : cases) {
    char16_t out[32];
    Unicode::composePossessive(out, c.owner, u"sword", 32, c.language);
    EXPECT_EQ(std::u16string(out), c.expected) << c.language;
  }
  // Too small for owner, thing and the joiner: the thing alone when it fits.
  char16_t out[32];
  Unicode::composePossessive(out, u"Bob", u"sword", 12, 0);
  EXPECT_EQ(std::u16string(out), u"sword");
  out[0] = u'k';
  Unicode::composePossessive(out, u"Bob", u"sword", 5, 0);
  EXPECT_EQ(out[0], u'k');
  // The longest joiner with its terminator fits exactly.
  Unicode::composePossessive(out, u"Bob", u"sword", 13, 1);
  EXPECT_EQ(std::u16string(out), u"sword de Bob");

  EXPECT_TRUE(Unicode::startsWithOneOf("xyz", u"zebra"));
  EXPECT_FALSE(Unicode::startsWithOneOf("xyz", u""));
  EXPECT_TRUE(Unicode::endsWithOneOf("xyz", u"fox"));
  EXPECT_FALSE(Unicode::endsWithOneOf("xyz", u"foxes"));
  // Only the first 20 bytes of a set count.
  EXPECT_FALSE(Unicode::endsWithOneOf("abcdefghijklmnopqrstuvwxyz", u"buzz"));
}

// A map of the shape the double-byte fonts use: ASCII single, everything else
// a lead byte and a second byte.
std::vector<u8> SampleMap(const char* source) {
  vqdata::CodePageMapSource map;
  std::string error;
  EXPECT_TRUE(vqdata::ParseCodePageMapSource(source, &map, &error)) << error;
  std::vector<u8> bytes;
  EXPECT_TRUE(vqdata::BuildCodePageMap(map, &bytes, &error)) << error;
  return bytes;
}

class CodePageMapTest : public testing::Test {
 protected:
  void TearDown() override { Unicode::freeCodePageMap(); }
};

TEST_F(CodePageMapTest, WithoutAMapTextIsSingleByte) {
  char16_t wide[8];
  Unicode::codePageToUnicode(wide, "a\xE9", 8);
  EXPECT_EQ(Hex(wide), Hex(u"a\u00E9"));
  char narrow[8];
  Unicode::unicodeToCodePage(narrow, u"a\u00E9", 8);
  EXPECT_STREQ(narrow, "a\xE9");
  EXPECT_EQ(Unicode::codePageLength(u"abc", 2), 2);
  EXPECT_EQ(Unicode::codePageCharCount("a\xE9\xE9", 10), 3);
  EXPECT_EQ(Unicode::codeToChar(65), -1);
  EXPECT_EQ(Unicode::codeToChar(10), 10);
}

TEST_F(CodePageMapTest, CodesAndCharactersThroughAMap) {
  // Bytes 0x20..0x7E are single; codes 0x41.. stand for other characters.
  std::vector<u8> file = SampleMap(
      "name TEST\r\n"
      "single 20 7E\r\n"
      "entry 41 61\r\n"  // 'A' shows 'a'
      "entry 42 62\r\n"
      "entry 80 E9\r\n"  // a code above the single range
      "same 30 39\r\n");
  ASSERT_TRUE(Unicode::loadCodePageMapFromMemory(file.data(), static_cast<u32>(file.size()), "test"));
  EXPECT_STREQ(Unicode::codePageMapName(), "TEST");
  EXPECT_EQ(Unicode::codeToChar(0x41), 0x61);
  EXPECT_EQ(Unicode::charToCode(0x62), 0x42);
  EXPECT_EQ(Unicode::codeToChar(0x43), -1);
  EXPECT_EQ(Unicode::charToCode(0x4E00), -1);
  EXPECT_EQ(Unicode::codeToChar(5), 5);

  char16_t wide[16];
  // "AB9", then a code the map lacks (dropped), then a lead byte with its second byte.
  Unicode::codePageToUnicode(wide, "AB9C", 16);
  EXPECT_EQ(Hex(wide), Hex(u"ab9"));
  char narrow[16];
  // 'z' has no code; 0xE9 has code 0x80, which is no single-byte code and
  // whose two-byte form would start with a NUL: both are left out.
  Unicode::unicodeToCodePage(narrow, u"ab\u00E9z9", 16);
  EXPECT_STREQ(narrow, "AB9");
  EXPECT_EQ(Unicode::codePageLength(u"ab\u00E9z9", 10), 3);
  // Two-byte codes count as one character.
  EXPECT_EQ(Unicode::codePageCharCount("A\x81\x82" "B", 10), 3);
  EXPECT_EQ(Unicode::codePageCharCount("A\x81", 2), 2);
}

TEST_F(CodePageMapTest, DamagedFilesFailAndKeepThePreviousMap) {
  std::vector<u8> good = SampleMap("name KEEP\nsingle 20 FF\nsame 20 FF\n");
  ASSERT_TRUE(Unicode::loadCodePageMapFromMemory(good.data(), static_cast<u32>(good.size()), "good"));
  std::vector<u8> base = SampleMap("name X\nsingle 20 7F\nentry 41 61\nentry 42 62\n");
  // name "X": magic 0..5, name 6, 0x1A 7, unread 8..11, E 12..13, R 14, ranges 15..16,
  // entries 17..24, index 25..28.
  struct Damage {
    const char* what;
    std::vector<u8> bytes;
  };
  auto with = [&](std::size_t at, u8 value) {
    std::vector<u8> b = base;
    b[at] = value;
    return b;
  };
  auto cut = [&](std::size_t size) { return std::vector<u8>(base.begin(), base.begin() + size); };
  std::vector<u8> longName(6, 0);
  std::memcpy(longName.data(), "KAMAP\n", 6);
  longName.insert(longName.end(), 41, 'n');
  longName.push_back(0x1A);
  longName.insert(longName.end(), 7, 0);
  const Damage cases[] = {
      {"bad magic", with(0, 'X')},
      {"no name end", cut(7)},
      {"counts cut", cut(12)},
      {"entries beyond the end", with(12, 3)},
      {"ranges beyond the end", with(14, 200)},
      {"index names no entry", with(25, 7)},
      {"entries out of character order", with(19, 0x70)},
      {"index out of code order", with(21, 0x10)},
      {"range backwards", with(15, 0x90)},
      {"index cut", cut(base.size() - 1)},
      {"name of 41 bytes", longName},
  };
  for (const Damage& d : cases) {
    EXPECT_FALSE(Unicode::loadCodePageMapFromMemory(d.bytes.data(), static_cast<u32>(d.bytes.size()), d.what))
        << d.what;
    EXPECT_STREQ(Unicode::codePageMapName(), "KEEP") << d.what;
  }
  ASSERT_TRUE(Unicode::loadCodePageMapFromMemory(base.data(), static_cast<u32>(base.size()), "base"));
}

}  // namespace
