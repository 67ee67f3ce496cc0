/*
 * Exercises the string and raw memory routines through Google Test, comparing results, stored text
 * and the last-error value. Copy, append and format calls mostly write into a buffer padded with
 * guard bytes, so a write past the permitted size shows up. Many tests walk a table of cases and
 * put the case name or text into the failure trace. Null arguments are checked through the shared
 * last-error value, which must be cleared before the first such check and is cleared again by the
 * helper after each one. The duplicate test also enumerates the heaps to find the one that holds
 * the copy.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Platform/PlatError.h"
#include "Tessel/KErr.h"
#include "Tessel/KMem.h"
#include "Tessel/KStr.h"

namespace {

// The test texts must not contain this character, because a stray write of it would look like an
// untouched guard byte.
constexpr char kSentinel = '#';

// A buffer with guard bytes behind the part the call may use.
struct Guarded {
  // Sizes passed along with this buffer must stay within 64, except for the unbounded format call,
  // whose text is short enough to fit.
  char bytes[64];
  // Copies the text with its terminator and without a bounds check, so initial may hold at most 63
  // characters. The default leaves an empty string in byte 0 and guards from byte 1 on.
  explicit Guarded(const char* initial = "") {
    std::memset(bytes, kSentinel, sizeof(bytes));
    std::memcpy(bytes, initial, std::strlen(initial) + 1);
  }
  // from is the first index the call had no right to write. It must also lie behind the initial
  // text, whose bytes are not guards.
  bool UntouchedFrom(u32 from) const {
    for (u32 i = from; i < sizeof(bytes); ++i)
      if (bytes[i] != kSentinel) return false;
    return true;
  }
};

// Resets the error after checking it, so that a following check passes only if its own call set
// the error again. The first use in a sequence needs an explicit KErrSetLastError(0) before it.
void ExpectInvalidParameter() {
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  KErrSetLastError(0);
}

TEST(KStrHash, KnownVectorsAndFolding) {
  // The literal values pin the exact hash results; the comparisons further down would still hold
  // if the algorithm changed as a whole.
  EXPECT_EQ(KStrHash("abc", 0, 0), 0xE8F7065Au);
  EXPECT_EQ(KStrHash("ABC", 0, 0), 0xE8F7065Au);
  EXPECT_EQ(KStrHash("abc", KSTR_HASH_NO_FOLD, 0), 0x61B2467Au);
  // Default folding unites both letter case and the two slash directions; KSTR_HASH_NO_FOLD keeps
  // both apart.
  EXPECT_EQ(KStrHash("a/b", 0, 0), KStrHash("A\\B", 0, 0));
  EXPECT_NE(KStrHash("a/b", KSTR_HASH_NO_FOLD, 0), KStrHash("A\\B", KSTR_HASH_NO_FOLD, 0));
  // An empty text leaves the seed as it is (the default one for 0).
  EXPECT_EQ(KStrHash("", 0, 0), 0x7FED7FEDu);
  EXPECT_EQ(KStrHash("", 0, 1234), 1234u);
  EXPECT_NE(KStrHash("abc", 0, 1), KStrHash("abc", 0, 2));
  // Folding is ASCII only: bytes above 127 keep their case.
  EXPECT_NE(KStrHash("\xe9", 0, 0), KStrHash("\xc9", 0, 0));

  EXPECT_EQ(KStrHash64("", 0, 0), 0x7FED7FED7FED7FEDull);
  EXPECT_EQ(KStrHash64("data\\global/x.txt", 0, 0), KStrHash64("DATA/GLOBAL\\X.TXT", 0, 0));
  EXPECT_NE(KStrHash64("abc", KSTR_HASH_NO_FOLD, 0), KStrHash64("ABC", KSTR_HASH_NO_FOLD, 0));
  EXPECT_NE(KStrHash64("abc", 0, 0), KStrHash64("abd", 0, 0));

  KErrSetLastError(0);
  // The result for null is 0, while an empty text gives the seed, so the two cases stay
  // distinguishable.
  EXPECT_EQ(KStrHash(nullptr, 0, 0), 0u);
  ExpectInvalidParameter();
  EXPECT_EQ(KStrHash64(nullptr, 0, 0), 0u);
  ExpectInvalidParameter();
}

TEST(KStrHash, FoldedHashIgnoresCaseAndSlashesAndStopsAt1023Bytes) {
  EXPECT_EQ(KStrHashFolded("data/global/ui"), KStrHashFolded("DATA\\GLOBAL\\UI"));
  EXPECT_NE(KStrHashFolded("abc"), KStrHashFolded("abd"));
  EXPECT_NE(KStrHashFolded("abcdefghijkl"), KStrHashFolded("abcdefghijkm"));  // the 12-byte block
  EXPECT_NE(KStrHashFolded(""), KStrHashFolded("a"));
  // Both strings share their first 1023 bytes and differ from index 1023 on, so equal hashes show
  // that the tails are not read.
  std::string a(1023, 'x'), b(1023, 'x');
  a += "tail one";
  b += "other";
  EXPECT_EQ(KStrHashFolded(a.c_str()), KStrHashFolded(b.c_str()));
  // With 1022 equal bytes the differing character sits at index 1022, the last one that still
  // counts. Together with the check above this fixes the limit from both sides.
  std::string c(1022, 'x');
  EXPECT_NE(KStrHashFolded((c + "a").c_str()), KStrHashFolded((c + "b").c_str()));
}

// One row for the copy and append tables. size is the full destination capacity including the
// terminator, and result is the length of the stored text without it.
struct CopyCase {
  const char* name;
  const char* initial;  // destination before the call
  const char* src;
  u32 size;
  const char* expect;
  u32 result;
};

TEST(KStrCopy, TruncatesTerminatesAndNeverWritesPastSize) {
  const CopyCase cases[] = {
      {"fits", "", "abc", 10, "abc", 3},
      {"cut to size minus one", "", "abcdef", 4, "abc", 3},
      {"size one stores empty", "zz", "abcdef", 1, "", 0},
      {"exact fit", "", "abc", 4, "abc", 3},
      {"empty source", "old", "", 8, "", 0},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Guarded g(c.initial);
    EXPECT_EQ(KStrCopy(g.bytes, c.src, c.size), c.result);
    EXPECT_STREQ(g.bytes, c.expect);
    // The check starts behind whichever reaches further, the permitted size or the initial text.
    // With "zz" and size 1 it starts at index 3, since bytes 1 and 2 still hold the old 'z' and
    // its terminator.
    EXPECT_TRUE(g.UntouchedFrom(std::max<u32>(c.size, static_cast<u32>(std::strlen(c.initial) + 1))));
  }
  Guarded g("keep");
  // Size 0 leaves no room even for a terminator, so the old text has to survive.
  EXPECT_EQ(KStrCopy(g.bytes, "abcdef", 0), 0u);
  EXPECT_STREQ(g.bytes, "keep");

  KErrSetLastError(0);
  EXPECT_EQ(KStrCopy(nullptr, "a", 4), 0u);
  ExpectInvalidParameter();
  EXPECT_EQ(KStrCopy(g.bytes, nullptr, 4), 0u);
  ExpectInvalidParameter();
  EXPECT_STREQ(g.bytes, "keep");
}

TEST(KStrAppend, TruncatesTerminatesAndCutsAnUnterminatedDestination) {
  const CopyCase cases[] = {
      {"fits", "abc", "xyz", 10, "abcxyz", 6},
      {"cut at the size", "abc", "xyz", 6, "abcxy", 5},
      {"full already", "abcde", "xyz", 6, "abcde", 5},
      {"destination longer than size is cut first", "abcdefgh", "xyz", 4, "abc", 3},
      {"empty source", "abc", "", 8, "abc", 3},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Guarded g(c.initial);
    EXPECT_EQ(KStrAppend(g.bytes, c.src, c.size), c.result);
    EXPECT_STREQ(g.bytes, c.expect);
    EXPECT_TRUE(g.UntouchedFrom(std::max<u32>(c.size, static_cast<u32>(std::strlen(c.initial) + 1))));
  }
  // Without a terminator inside the size, the last byte becomes one.
  Guarded g;
  // Overwrites the terminator in byte 0. The bytes from 8 on are guards, so there is no zero byte
  // to find, and byte 7 has to become the terminator, leaving seven characters.
  std::memset(g.bytes, 'q', 8);
  EXPECT_EQ(KStrAppend(g.bytes, "xyz", 8), 7u);
  EXPECT_EQ(std::string(g.bytes), "qqqqqqq");
  EXPECT_TRUE(g.UntouchedFrom(8));
  // The result is 0 although the buffer holds seven characters, because with size 0 none of it
  // counts as destination.
  EXPECT_EQ(KStrAppend(g.bytes, "xyz", 0), 0u);

  KErrSetLastError(0);
  EXPECT_EQ(KStrAppend(g.bytes, nullptr, 8), 0u);
  ExpectInvalidParameter();
}

TEST(KStrCopy, OverlappingBuffersCopyTheSourceAsItWas) {
  // Source and destination are offsets into one buffer, so a plain forward copy would read bytes
  // it has already overwritten. For "shift right" it would replace 'c' with 'a' before 'c' was
  // read.
  struct Alias {
    const char* name;
    int destOffset, srcOffset;  // into a buffer holding "abcdef"
    u32 size;
    const char* expect;  // the text at the destination
    bool append;
  };
  const Alias cases[] = {
      {"same buffer", 0, 0, 16, "abcdef", false},
      {"same buffer truncated", 0, 0, 3, "ab", false},
      {"shift left", 0, 2, 16, "cdef", false},
      {"shift right", 2, 0, 16, "abcdef", false},
      {"shift right truncated", 2, 0, 4, "abc", false},
      {"append itself", 0, 0, 16, "abcdefabcdef", true},
      {"append its own tail", 0, 3, 16, "abcdefdef", true},
      {"append itself cut", 0, 0, 9, "abcdefab", true},
  };
  for (const Alias& c : cases) {
    SCOPED_TRACE(c.name);
    char buf[32];
    std::memset(buf, 0, sizeof(buf));
    std::strcpy(buf, "abcdef");
    // When a text is appended to itself, the first character written replaces the terminator that
    // also ends the source. The source length must therefore be settled before writing; with size
    // 9 the result is "abcdef" plus "ab".
    u32 n = c.append ? KStrAppend(buf + c.destOffset, buf + c.srcOffset, c.size)
                     : KStrCopy(buf + c.destOffset, buf + c.srcOffset, c.size);
    EXPECT_STREQ(buf + c.destOffset, c.expect);
    EXPECT_EQ(n, std::strlen(c.expect));
  }
}

TEST(KStrFormat, TruncatesAndReportsWhatWasStored) {
  Guarded g;
  // The result counts the characters stored, 3 here, not the 5 the full text would need as
  // snprintf reports.
  EXPECT_EQ(KStrFormat(g.bytes, 4, "%d", 12345), 3u);
  EXPECT_STREQ(g.bytes, "123");
  // This must come before the next call, which may rightly write bytes 4 and 5.
  EXPECT_TRUE(g.UntouchedFrom(4));
  EXPECT_EQ(KStrFormat(g.bytes, 6, "%d", 12345), 5u);
  EXPECT_STREQ(g.bytes, "12345");
  EXPECT_EQ(KStrFormat(g.bytes, 1, "%s", "abc"), 0u);
  EXPECT_STREQ(g.bytes, "");
  EXPECT_EQ(KStrFormat(g.bytes, KSTR_UNBOUNDED, "%s-%u", "abc", 7u), 5u);
  EXPECT_STREQ(g.bytes, "abc-7");
  Guarded untouched("keep");
  EXPECT_EQ(KStrFormat(untouched.bytes, 0, "%d", 1), 0u);
  EXPECT_STREQ(untouched.bytes, "keep");

  KErrSetLastError(0);
  EXPECT_EQ(KStrFormat(nullptr, 4, "%d", 1), 0u);
  ExpectInvalidParameter();
}

TEST(KStrCompare, BoundedOrdinalAndAsciiCaseless) {
  // The limit of 2 ends the comparison before the differing third character; with 3 the difference
  // counts.
  EXPECT_EQ(KStrCompare("abc", "abd", 2), 0);
  EXPECT_LT(KStrCompare("abc", "abd", 3), 0);
  EXPECT_GT(KStrCompare("b", "a", 5), 0);
  EXPECT_GT(KStrCompare("\xff", "a", 1), 0);  // unsigned bytes
  EXPECT_EQ(KStrCompareNoCase("Data\\X.TXT", "data\\x.txt", KSTR_UNBOUNDED), 0);
  EXPECT_LT(KStrCompareNoCase("abc", "ABD", 3), 0);
  EXPECT_EQ(KStrCompareNoCase("abcX", "ABCy", 3), 0);
  // The shorter text ends inside the limit, and its terminator sorts below 'c'.
  EXPECT_LT(KStrCompareNoCase("ab", "abc", 5), 0);
  EXPECT_NE(KStrCompareNoCase("\xe9", "\xc9", 1), 0);  // no folding above ASCII
  // The two characters differ only in bit 0x20, as upper and lower case letters do, so folding by
  // that bit without a letter check would make them equal.
  EXPECT_LT(KStrCompareNoCase("[", "{", 1), 0);  // '[' is no letter, so it keeps its place

  KErrSetLastError(0);
  // Two null texts compare equal and one null text does not, but the error is set in both cases.
  EXPECT_EQ(KStrCompare(nullptr, nullptr, 5), 0);
  ExpectInvalidParameter();
  EXPECT_NE(KStrCompare("a", nullptr, 5), 0);
  ExpectInvalidParameter();
  EXPECT_NE(KStrCompareNoCase(nullptr, "a", 5), 0);
  ExpectInvalidParameter();
}

TEST(KStrCase, FoldsAsciiOnlyWhateverTheLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // The string returned by setlocale may be overwritten by later calls, so it is copied before the
  // loop changes the locale.
  std::string saved = previous ? previous : "C";
  // A Latin-1 locale would turn 0xE9 into 0xC9 for the C library's toupper.
  for (const char* loc : {"en_US.ISO-8859-1", "de_DE.ISO-8859-1", "C.UTF-8", "C"}) {
    // Locales that are not installed are skipped. "C" exists everywhere, so the body runs at least
    // once.
    if (!std::setlocale(LC_ALL, loc)) continue;
    SCOPED_TRACE(loc);
    char text[] = "Abc\xe9z[9]";
    KStrUpper(text);
    EXPECT_STREQ(text, "ABC\xe9Z[9]");
    KStrLower(text);
    EXPECT_STREQ(text, "abc\xe9z[9]");
  }
  // The locale belongs to the whole process and would otherwise leak into the tests that run
  // afterwards.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(KStrFind, FirstLastAndTerminator) {
  const char* t = "a.b.c";
  EXPECT_EQ(KStrFindChar(t, '.'), t + 1);
  EXPECT_EQ(KStrFindLastChar(t, '.'), t + 3);
  // A nonzero last argument searches for the last occurrence, zero for the first.
  EXPECT_EQ(KStrFindCharEx(t, '.', 1), t + 3);
  EXPECT_EQ(KStrFindCharEx(t, '.', 0), t + 1);
  EXPECT_EQ(KStrFindChar(t, 'x'), nullptr);
  // Unlike strchr, a search for the terminator finds nothing.
  EXPECT_EQ(KStrFindChar(t, 0), nullptr);
  EXPECT_EQ(KStrFindLastChar(t, 0), nullptr);
  EXPECT_EQ(KStrLength(t), 5u);

  KErrSetLastError(0);
  EXPECT_EQ(KStrFindChar(nullptr, 'a'), nullptr);
  ExpectInvalidParameter();
  EXPECT_EQ(KStrLength(nullptr), 0u);
  ExpectInvalidParameter();
}

struct Token {
  std::string text;
  bool quoted;
};

// Calls the tokenizer until the cursor reaches the end of the text and collects each token with
// its quoted flag. outSize must not exceed the 64 bytes of the local buffer.
std::vector<Token> Tokens(const char* text, const char* separators, u32 outSize, std::string* rest = nullptr) {
  std::vector<Token> out;
  const char* cursor = text;
  while (*cursor) {
    char buf[64];
    // 2 is neither of the expected flag values, so the check after the call shows that the
    // tokenizer wrote the flag.
    BOOL quoted = 2;
    const char* before = cursor;
    KStrTokenize(&cursor, buf, outSize, separators, &quoted);
    EXPECT_NE(quoted, 2);
    // With outSize 0 the buffer may never have been written, so its content is not read.
    out.push_back({outSize ? buf : "", quoted != 0});
    // Ends the loop when a call makes no progress, which would otherwise repeat forever. The token
    // is already recorded, so such a call appears as an extra entry.
    if (cursor == before) break;
  }
  if (rest) *rest = cursor;
  return out;
}

TEST(KStrTokenize, SplitsAtSeparatorsAndHonoursQuotes) {
  struct Case {
    const char* name;
    const char* text;
    const char* separators;
    u32 outSize;
    std::vector<Token> expect;
  };
  // A quote is special only if the separators contain it. With size 4, "abcdefgh" gives "abc" and
  // the remaining "defgh" is skipped rather than returned as the next token.
  const Case cases[] = {
      {"quoted phrase", "say \"hello world\" now", " \"", 64, {{"say", false}, {"hello world", true}, {"now", false}}},
      {"two quotes make an empty quoted token", "\"\"next", " \"", 64, {{"", true}, {"next", false}}},
      {"a quote after text ends the token", "ab\"cd\"", " \"", 64, {{"ab", false}, {"cd", true}}},
      {"quotes are plain without a quote separator", "a \"b c\"", " ", 64, {{"a", false}, {"\"b", false}, {"c\"", false}}},
      {"runs of separators are skipped", ",,a,,b", ",", 64, {{"a", false}, {"b", false}}},
      {"long tokens are cut and their rest dropped", "abcdefgh ij", " ", 4, {{"abc", false}, {"ij", false}}},
      {"an open quote runs to the end", "\"a b", " \"", 64, {{"a b", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Token> got = Tokens(c.text, c.separators, c.outSize);
    // Must stop the test on a mismatch, because the loop below indexes both vectors by the size of
    // the first.
    ASSERT_EQ(got.size(), c.expect.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.expect[i].text) << i;
      EXPECT_EQ(got[i].quoted, c.expect[i].quoted) << i;
    }
  }
}

TEST(KStrTokenize, CursorPositionsAndParameterChecks) {
  const char* text = "\"\" rest";
  const char* cursor = text;
  // The old text proves that an empty token really is written to the buffer.
  char buf[8] = "old";
  BOOL quoted = 0;
  KStrTokenize(&cursor, buf, sizeof(buf), " \"", &quoted);
  EXPECT_STREQ(buf, "");
  EXPECT_TRUE(quoted);
  EXPECT_EQ(cursor, text + 2);  // behind the closing quote

  // Without an output buffer the token is skipped.
  cursor = "skip me";
  // A null buffer is accepted only together with size 0; the same call with size 4 is refused
  // below. The separator after the skipped token is consumed as well.
  KStrTokenize(&cursor, nullptr, 0, " ", nullptr);
  EXPECT_STREQ(cursor, "me");

  KErrSetLastError(0);
  const char* start = "a b";
  cursor = start;
  std::strcpy(buf, "old");
  KStrTokenize(&cursor, nullptr, 4, " ", nullptr);
  ExpectInvalidParameter();
  KStrTokenize(&cursor, buf, sizeof(buf), nullptr, nullptr);
  ExpectInvalidParameter();
  KStrTokenize(nullptr, buf, sizeof(buf), " ", nullptr);
  ExpectInvalidParameter();
  // Here the cursor pointer is valid but the text it points to is null.
  const char* none = nullptr;
  KStrTokenize(&none, buf, sizeof(buf), " ", nullptr);
  ExpectInvalidParameter();
  // The refused calls must leave both the cursor and the output buffer as they were.
  EXPECT_EQ(cursor, start);
  EXPECT_STREQ(buf, "old");
}

TEST(KStrNumbers, IntegersStopAtTheFirstOtherCharacterAndWrap) {
  struct Case {
    const char* text;
    i32 asInt;
    u32 asUInt;
    i64 asInt64;
  };
  // A minus sign is the only prefix accepted; a plus sign or a leading space already ends the
  // number, unlike with strtol. The 32-bit results are the low half of the 64-bit one: 4294967296
  // is 2^32 and gives 0.
  const Case cases[] = {
      {"-12x", -12, 0, -12},
      {"x12", 0, 0, 0},
      {"42", 42, 42, 42},
      {"-", 0, 0, 0},
      {"+5", 0, 0, 0},
      {" 5", 0, 0, 0},
      {"2147483648", -2147483647 - 1, 2147483648u, 2147483648ll},
      {"4294967296", 0, 0, 4294967296ll},
      {"9223372036854775807", -1, 4294967295u, 9223372036854775807ll},
      {"-9223372036854775808", 0, 0, static_cast<i64>(0x8000000000000000ull)},
      {"18446744073709551617", 1, 1, 1},  // 2^64 + 1 wraps to 1
      {"123456789012", -1097262572, 3197704724u, 123456789012ll},
      // Long runs of zeros keep the accumulator from flushing; the total still wraps exactly.
      {"4294967290000000000000000", 593035264, 593035264u, -6579425868612304896ll},
      {"1000000000000000000000000000000", 1073741824, 1073741824u, 5076944270305263616ll},
      {"0000000000000000000000000000000000000012", 12, 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KStrToInt(c.text), c.asInt);
    // Texts with a minus sign are not passed to the unsigned parser, so asUInt has no effect in
    // those rows.
    if (c.text[0] != '-') {
      EXPECT_EQ(KStrToUInt(c.text), c.asUInt);
    }
    EXPECT_EQ(KStrToInt64(c.text), c.asInt64);
  }
  KErrSetLastError(0);
  EXPECT_EQ(KStrToInt(nullptr), 0);
  ExpectInvalidParameter();
  EXPECT_EQ(KStrToUInt(nullptr), 0u);
  ExpectInvalidParameter();
  EXPECT_EQ(KStrToInt64(nullptr), 0);
  ExpectInvalidParameter();
}

TEST(KStrNumbers, FloatingForms) {
  struct Case {
    const char* text;
    double expect;
  };
  const Case cases[] = {
      {"1.5", 1.5},
      {"-0.25", -0.25},
      {"2e3", 2000.0},
      {"1.5E+2", 150.0},
      {"12.5e-1", 1.25},
      {"3.", 3.0},
      {".5", 0.5},
      {"7x", 7.0},
      {"abc", 0.0},
      {"0.123456789012345678901234", 0.123456789012345678901234},
      {"4294967296.5", 4294967296.5},
      {"1e", 1.0},
      {"0e999", 0.0},
      {"-0.0", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double d = KStrToDouble(c.text);
    // The tolerance is relative, so an expected 0 allows no deviation at all. A NaN from "0e999"
    // would fail here, while the sign of a zero is not checked.
    EXPECT_NEAR(d, c.expect, std::fabs(c.expect) * 1e-14);
    EXPECT_EQ(KStrToFloat(c.text), static_cast<float>(d));  // one rounding, from the double
  }
  // Leading zeros never turn into zero times infinity.
  std::string zeros(400, '0');
  EXPECT_EQ(KStrToDouble((zeros + "1.5").c_str()), 1.5);
  // The value is about 4e409, beyond the range of a double, and has to become infinity rather than
  // NaN.
  EXPECT_EQ(KStrToDouble((std::string("4294967299") + zeros + ".5").c_str()), std::numeric_limits<double>::infinity());
  KErrSetLastError(0);
  EXPECT_EQ(KStrToDouble(nullptr), 0.0);
  ExpectInvalidParameter();
  EXPECT_EQ(KStrToFloat(nullptr), 0.0f);
  ExpectInvalidParameter();
}

TEST(KStrDuplicate, CopiesIntoTheStringModulesHeap) {
  char* copy = KStrDuplicate("hello");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "hello");
  // Five characters plus the terminator.
  EXPECT_EQ(KMemGetSize(copy, __FILE__, __LINE__), 6);
  u32 heap = KMemGetHeapByPtr(copy);
  HEAPINFO info;
  info.size = sizeof(info);
  u32 id = 0;
  bool found = false;
  // The same variable passes in the previous id and receives the next one, starting from 0.
  while (KMemFindNextHeap(id, &id, &info)) {
    if (id != heap) continue;
    found = true;
    std::string name = info.name;
    // Only the last eight characters are compared, so a directory in front of the file name does
    // not matter.
    EXPECT_EQ(name.substr(name.size() - 8), "KStr.cpp");
    // The line number is fixed, so an edit in KStr.cpp that moves the recorded line requires a new
    // value here.
    EXPECT_EQ(info.line, 498);
  }
  // Without this the test would pass even if the enumeration never reached the heap and the checks
  // in the loop never ran.
  EXPECT_TRUE(found);
  EXPECT_TRUE(KMemFree(copy, __FILE__, __LINE__, 0));

  KErrSetLastError(0);
  EXPECT_EQ(KStrDuplicate(nullptr), nullptr);
  ExpectInvalidParameter();
}

TEST(KMemRoutines, CompareFillAndMove) {
  struct Case {
    const char* name;
    std::vector<u8> a, b;
    // The result is compared as exactly -1, 0 or 1, not just by its sign as with memcmp.
    int expect;
  };
  // The first differing byte decides. In "inside the first word" 0x90 beats 0x10 although later
  // bytes are larger in b; comparing whole little-endian words would give the opposite answer.
  const Case cases[] = {
      {"equal", {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}, 0},
      {"last byte greater, read unsigned", {1, 2, 3, 4, 5, 6, 0xFF}, {1, 2, 3, 4, 5, 6, 0x01}, 1},
      {"last byte smaller", {1, 2, 3, 4, 5, 6, 0x01}, {1, 2, 3, 4, 5, 6, 0x80}, -1},
      {"inside the first word", {0, 0x90, 0, 0, 0}, {0, 0x10, 0xFF, 0xFF, 0xFF}, 1},
      {"empty", {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KMemCompare(c.a.data(), c.b.data(), static_cast<u32>(c.a.size())), c.expect);
  }
  u8 buf[8] = {};
  KMemFill(buf + 1, 3, 0xAB);  // count before value
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[3], 0xAB);
  EXPECT_EQ(buf[4], 0);
  // Source bytes 1 to 4 overlap target bytes 2 to 5. A forward bytewise copy would carry 0xAB on
  // into byte 5, which must receive the 0 from byte 4.
  KMemMove(buf + 2, buf + 1, 4);
  EXPECT_EQ(buf[2], 0xAB);
  EXPECT_EQ(buf[5], 0);
  KMemZero(buf, sizeof(buf));
  for (u8 b : buf) EXPECT_EQ(b, 0);
}

}  // namespace
