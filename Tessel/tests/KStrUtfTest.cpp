#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "Tessel/KCodePage.h"
#include "Tessel/KStrUtf.h"

namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

// UTF-8 of a UTF-16 text through the converter (empty on failure).
std::string ToUtf8(const std::u16string& text) {
  std::vector<char> out(text.size() * 3 + 1);
  u32 written = 0, read = 0;
  int r = KUtf16ToUtf8(out.data(), static_cast<u32>(out.size()), text.c_str(), KUTF_UNBOUNDED, &written, &read);
  if (r != 0) return "<failed>";
  return std::string(out.data(), written - 1);
}

std::u16string ToUtf16(const std::string& text) {
  std::vector<char16_t> out(text.size() + 1);
  u32 written = 0, read = 0;
  int r = KUtf8ToUtf16(out.data(), static_cast<u32>(out.size()), text.c_str(), KUTF_UNBOUNDED, &written, &read);
  if (r != 0) return u"<failed>";
  return std::u16string(out.data(), written - 1);
}

TEST(KUtf, SurrogatePairsJoinAndSplit) {
  std::u16string text = u"A\U0001F600";
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(ToUtf8(text), Bytes({0x41, 0xF0, 0x9F, 0x98, 0x80}));
  EXPECT_EQ(ToUtf16(Bytes({0x41, 0xF0, 0x9F, 0x98, 0x80})), text);

  u32 read = 0;
  EXPECT_EQ(KUtf16ToUtf8Length(text.c_str(), KUTF_UNBOUNDED, &read), 6);
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(KUtf8ToUtf16Length("A\xF0\x9F\x98\x80", KUTF_UNBOUNDED, &read), 4);
  EXPECT_EQ(read, 6u);

  // A lone surrogate is encoded by itself; a high surrogate as the last unit
  // of the source ends the conversion.
  const char16_t lone[] = {0xDC00, 0};
  EXPECT_EQ(ToUtf8(lone), Bytes({0xED, 0xB0, 0x80}));
  const char16_t high[] = {u'x', 0xD83D};
  char out[16];
  u32 written = 0;
  EXPECT_EQ(KUtf16ToUtf8(out, sizeof(out), high, 2, &written, &read), -1);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(KUtf16ToUtf8Length(high, 2, &read), -1);
}

TEST(KUtf, EveryBasicPlaneValueRoundTrips) {
  for (u32 v = 1; v <= 0xFFFF; ++v) {
    if (v >= 0xD800 && v <= 0xDFFF) continue;
    char16_t unit[2] = {static_cast<char16_t>(v), 0};
    char utf8[8];
    u32 written = 0, read = 0;
    ASSERT_EQ(KUtf16ToUtf8(utf8, sizeof(utf8), unit, KUTF_UNBOUNDED, &written, &read), 0) << v;
    u32 expected = v < 0x80 ? 1 : v < 0x800 ? 2 : 3;
    ASSERT_EQ(written, expected + 1) << v;
    ASSERT_EQ(KUtf16ToUtf8Length(unit, KUTF_UNBOUNDED, nullptr), static_cast<int>(expected + 1)) << v;

    char16_t back[4] = {};
    ASSERT_EQ(KUtf8ToUtf16(back, 4, utf8, KUTF_UNBOUNDED, &written, &read), 0) << v;
    ASSERT_EQ(written, 2u) << v;
    ASSERT_EQ(read, expected + 1) << v;
    ASSERT_EQ(back[0], v) << v;
    ASSERT_EQ(KUtf8ToUtf16Length(utf8, KUTF_UNBOUNDED, nullptr), 2) << v;

    u32 bytes = 0;
    ASSERT_EQ(KUtf8DecodeChar(utf8, &bytes), v) << v;
    ASSERT_EQ(bytes, expected) << v;
    char encoded[8];
    ASSERT_EQ(KUtf8EncodeChar(static_cast<i32>(v), encoded), encoded + expected) << v;
    ASSERT_EQ(std::string(encoded), std::string(utf8)) << v;
  }
  for (u32 v : {0x10000u, 0x1F600u, 0x10FFFFu}) {
    char16_t pair[3] = {static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)),
                        static_cast<char16_t>(0xDC00 + (v & 0x3FF)), 0};
    std::string utf8 = ToUtf8(pair);
    ASSERT_EQ(utf8.size(), 4u);
    EXPECT_EQ(ToUtf16(utf8), std::u16string(pair));
    EXPECT_EQ(KUtf8DecodeChar(utf8.c_str(), nullptr), v);
  }
}

// Ill-formed UTF-8: none of these may decode to the value it spells (an
// overlong zero must not end the text, an overlong slash must not become one).
struct IllFormed {
  const char* name;
  std::string bytes;
  u32 decodeBytes;  // what KUtf8DecodeChar reads
};

TEST(KUtf, IllFormedSequencesAreRefused) {
  const IllFormed cases[] = {
      {"overlong NUL", Bytes({0xC0, 0x80}), 2},
      {"overlong slash", Bytes({0xC0, 0xAF}), 2},
      {"overlong 2-byte max", Bytes({0xC1, 0xBF}), 2},
      {"overlong 3-byte", Bytes({0xE0, 0x80, 0xAF}), 3},
      {"overlong 3-byte max", Bytes({0xE0, 0x9F, 0xBF}), 3},
      {"overlong 4-byte", Bytes({0xF0, 0x80, 0x80, 0xAF}), 4},
      {"overlong 4-byte max", Bytes({0xF0, 0x8F, 0xBF, 0xBF}), 4},
      {"encoded high surrogate", Bytes({0xED, 0xA0, 0x80}), 3},
      {"encoded low surrogate", Bytes({0xED, 0xBF, 0xBF}), 3},
      {"stray continuation", Bytes({0x80}), 1},
      {"continuation missing", Bytes({0xE2, 0x41, 0x42}), 1},
  };
  for (const IllFormed& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "<" + c.bytes + ">";
    std::u16string out = ToUtf16(text);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out.front(), u'<');
    EXPECT_EQ(out.back(), u'>');
    for (std::size_t i = 1; i + 1 < out.size(); ++i) {
      EXPECT_TRUE(out[i] == 0xFFFD || out[i] == u'A' || out[i] == u'B') << std::hex << static_cast<u32>(out[i]);
    }
    int units = KUtf8ToUtf16Length(text.c_str(), KUTF_UNBOUNDED, nullptr);
    EXPECT_EQ(units, static_cast<int>(out.size() + 1));
    u32 bytes = 0;
    EXPECT_EQ(KUtf8DecodeChar(c.bytes.c_str(), &bytes), KUTF_BROKEN);
    EXPECT_EQ(bytes, c.decodeBytes);
  }
  // Above U+10FFFF the converters write the replacement character.
  EXPECT_EQ(ToUtf16(Bytes({0xF4, 0x90, 0x80, 0x80})), u"\uFFFD");
  EXPECT_EQ(ToUtf16(Bytes({0xF8, 0x88, 0x80, 0x80, 0x80})), u"\uFFFD");
}

TEST(KUtf, CutSourcesAndFullDestinations) {
  // A source that ends inside a 3-byte sequence.
  const char* euro = "a\xE2\x82\xAC";
  char16_t out[8];
  u32 written = 0, read = 0;
  EXPECT_EQ(KUtf8ToUtf16(out, 8, euro, 3, &written, &read), -3);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(KUtf8ToUtf16Length(euro, 3, &read), -3);
  // No terminator within the length.
  EXPECT_EQ(KUtf8ToUtf16(out, 8, euro, 4, &written, &read), -1);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(KUtf8ToUtf16Length("abc", 3, nullptr), -1);
  EXPECT_EQ(KUtf8ToUtf16Length(nullptr, 10, nullptr), -1);
  EXPECT_EQ(KUtf8ToUtf16Length("abc", 0, nullptr), -1);

  // Room for one unit stops before a surrogate pair.
  EXPECT_EQ(KUtf8ToUtf16(out, 1, "\xF0\x9F\x98\x80", KUTF_UNBOUNDED, &written, &read), 1);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(read, 0u);
  // Room for the text but not its terminator.
  EXPECT_EQ(KUtf8ToUtf16(out, 2, "ab", KUTF_UNBOUNDED, &written, &read), 1);
  EXPECT_EQ(written, 2u);

  // A UTF-8 destination reports the size of the character that did not fit.
  const char16_t text[] = {u'a', 0x20AC, 0};
  char bytes[8];
  EXPECT_EQ(KUtf16ToUtf8(bytes, 3, text, KUTF_UNBOUNDED, &written, &read), 3);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(KUtf16ToUtf8(bytes, 4, text, KUTF_UNBOUNDED, &written, &read), 1);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(KUtf16ToUtf8(bytes, 5, text, KUTF_UNBOUNDED, &written, &read), 0);
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(KStrWideToUtf8(bytes, 5, text, KUTF_UNBOUNDED, &written, &read), 0);
}

TEST(KUtf, SingleCharacters) {
  u32 bytes = 99;
  EXPECT_EQ(KUtf8DecodeChar(nullptr, &bytes), KUTF_END);
  EXPECT_EQ(bytes, 0u);
  EXPECT_EQ(KUtf8DecodeChar("", &bytes), KUTF_END);
  // A terminator inside a sequence ends the text; the count covers the lead byte.
  EXPECT_EQ(KUtf8DecodeChar("\xE2\x82", &bytes), KUTF_END);
  EXPECT_EQ(bytes, 2u);
  EXPECT_EQ(KUtf8DecodeChar("\xF8\x88\x80\x80\x80", &bytes), 0x200000u);
  EXPECT_EQ(bytes, 5u);

  struct Encoding {
    i32 value;
    const char* bytes;
  };
  const Encoding encodings[] = {
      {0, ""},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
      {0x3FFFFFF, "\xFB\xBF\xBF\xBF\xBF"},
      {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
  };
  for (const Encoding& e : encodings) {
    char out[8];
    std::memset(out, '#', sizeof(out));
    char* end = KUtf8EncodeChar(e.value, out);
    std::size_t size = e.value == 0 ? 1 : std::strlen(e.bytes);
    EXPECT_EQ(end, out + size) << e.value;
    EXPECT_EQ(*end, 0) << e.value;
    EXPECT_EQ(std::memcmp(out, e.bytes, std::strlen(e.bytes)), 0) << e.value;
    if (e.value > 0) {
      EXPECT_EQ(KUtf8DecodeChar(out, &bytes), static_cast<u32>(e.value));
      EXPECT_EQ(bytes, size);
    }
  }
  char out[4] = "xyz";
  EXPECT_EQ(KUtf8EncodeChar(-5, out), out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(KUtf8EncodeChar(65, nullptr), nullptr);

  const char* text = "a\xE2\x82\xAC" "b";
  EXPECT_EQ(KUtf8CharStart(text, text + 3), text + 1);
  EXPECT_EQ(KUtf8CharStart(text, text + 1), text + 1);
  EXPECT_EQ(KUtf8CharStart(text, text), text);
  const char* stray = "\x80\x80";
  EXPECT_EQ(KUtf8CharStart(stray, stray + 1), stray);
  EXPECT_EQ(KUtf8NextChar(text, text), text + 1);
  EXPECT_EQ(KUtf8NextChar(text, text + 1), text + 4);
  EXPECT_EQ(KUtf8NextChar(text, text + 2), text + 4);
  EXPECT_EQ(KUtf8NextChar(text, text + 5), text + 5);
}

TEST(KCodePage, PartCasesAndLimits) {
  const char16_t euro[] = {0x20AC, 0x4E00, 0xFFFF, u'A', 0};
  char out[8];
  std::memset(out, '#', sizeof(out));
  EXPECT_EQ(KCodePageFromUnicode(KCODEPAGE_WINDOWS_1252, out, euro, 8), 5u);
  EXPECT_EQ(std::string(out), "\x80??A");
  // No room for the terminator: the count of bytes, unterminated.
  std::memset(out, '#', sizeof(out));
  EXPECT_EQ(KCodePageFromUnicode(KCODEPAGE_WINDOWS_1252, out, euro, 2), 2u);
  EXPECT_EQ(out[2], '#');
  EXPECT_EQ(KCodePageFromUnicode(KCODEPAGE_WINDOWS_1252, out, euro, 0), 0u);

  char16_t wide[8];
  EXPECT_EQ(KCodePageToUnicode(KCODEPAGE_WINDOWS_1252, wide, "\x81\x80z", 8), 4u);
  EXPECT_EQ(wide[0], 0xFFFF);
  EXPECT_EQ(wide[1], 0x20AC);
  EXPECT_EQ(wide[2], u'z');
  EXPECT_EQ(wide[3], 0);
  EXPECT_EQ(KCodePageToUnicode(KCODEPAGE_MAC_ROMAN, wide, "\xBD\xDB\xF0", 8), 4u);
  EXPECT_EQ(wide[0], 0x2126);
  EXPECT_EQ(wide[1], 0x00A4);
  EXPECT_EQ(wide[2], 0xFFFF);
  EXPECT_EQ(KCodePageToUnicode(KCODEPAGE_IBM437, wide, "\xB0\x01", 1), 1u);
  EXPECT_EQ(wide[0], 0x2591);

  char16_t ansi[8];
  EXPECT_EQ(KStrAnsiToWide(ansi, "\x80\x81\xE9xyz", 5), 5u);
  EXPECT_EQ(std::u16string(ansi), std::u16string(u"\u20AC\u0081\u00E9x"));
}

// The byte (or 0xFFFF when iconv has none) that iconv gives for each byte of a
// code page.
std::vector<u32> IconvTable(const char* name) {
  std::vector<u32> table(256, 0xFFFF);
  iconv_t cd = iconv_open("UTF-16LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  for (u32 b = 0; b < 256; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8];
    char* ip = in;
    char* op = out;
    std::size_t il = 1, ol = sizeof(out);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && ol == sizeof(out) - 2)
      table[b] = static_cast<u8>(out[0]) | (static_cast<u8>(out[1]) << 8);
  }
  iconv_close(cd);
  return table;
}

struct IconvCase {
  KCodePage page;
  const char* iconvName;
  // Bytes where the table knowingly differs from iconv's mapping.
  std::vector<u32> documentedDifferences;
};

TEST(KCodePage, TablesAgreeWithIconv) {
  const IconvCase cases[] = {
      // iconv has no character for the five unassigned bytes either.
      {KCODEPAGE_WINDOWS_1252, "CP1252", {}},
      // The older Mac OS Roman: Ohm sign for Omega, currency sign for the euro,
      // no character for the Apple logo; and 0xC6 is the increment sign of
      // Apple's table where glibc has the Greek capital delta.
      {KCODEPAGE_MAC_ROMAN, "MACINTOSH", {0xBD, 0xC6, 0xDB, 0xF0}},
      {KCODEPAGE_IBM437, "IBM437", {}},
  };
  for (const IconvCase& c : cases) {
    SCOPED_TRACE(c.iconvName);
    std::vector<u32> reference = IconvTable(c.iconvName);
    ASSERT_EQ(reference.size(), 256u) << "iconv lacks " << c.iconvName;
    const u16* table = KCodePageTable(c.page);
    for (u32 b = 0; b < 256; ++b) {
      bool documented = false;
      for (u32 d : c.documentedDifferences) documented |= d == b;
      if (documented) {
        EXPECT_NE(table[b], reference[b]) << "byte " << b << " no longer differs";
        continue;
      }
      EXPECT_EQ(table[b], reference[b]) << "byte " << b;
    }
    // Back again: every assigned character returns to its byte.
    for (u32 b = 1; b < 256; ++b) {
      if (table[b] == KCODEPAGE_UNASSIGNED) continue;
      char16_t text[2] = {static_cast<char16_t>(table[b]), 0};
      char out[2];
      ASSERT_EQ(KCodePageFromUnicode(c.page, out, text, 2), 2u);
      EXPECT_EQ(static_cast<u8>(out[0]), b);
    }
  }
}

}  // namespace
