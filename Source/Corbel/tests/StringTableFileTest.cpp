// One compiled string table: the kit writes it, the game's reader decodes it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "kit/StringTableWriter.h"

namespace {

// EXPECT rather than ASSERT, because ASSERT macros return without a value and do not compile in a
// function that returns one. A refused source therefore still returns whatever bytes exist, and
// the failure shows up with the kit's error text.
std::vector<u8> Build(const std::string& source) {
  std::vector<vqdata::StringEntry> entries;
  std::string error;
  EXPECT_TRUE(vqdata::ParseStringSource(source, &entries, &error)) << error;
  std::vector<u8> bytes;
  EXPECT_TRUE(vqdata::BuildStringTable(entries, &bytes, &error)) << error;
  return bytes;
}

// Copies the bytes into a block from the game's own allocator, at least 1 byte long so that an
// empty file still has an image, while the decoder is told the true size. The image is not freed
// here; the tests release just the returned handle.
StringTableHandle* Decode(const std::vector<u8>& bytes) {
  void* image = MEM_ALLOC(static_cast<u32>(bytes.size() ? bytes.size() : 1));
  // An empty vector may give a null data pointer, which memcpy must not get even for a length of
  // 0.
  if (!bytes.empty()) std::memcpy(image, bytes.data(), bytes.size());
  return StringTableDecode(image, static_cast<u32>(bytes.size()), "test");
}

std::string Narrow(const char16_t* s) {
  std::string out;
  // A null pointer gives an empty result, and units from 128 up become '?', so a failed comparison
  // stays printable.
  for (; s && *s; ++s) out += *s < 128 ? static_cast<char>(*s) : '?';
  return out;
}

TEST(StringTableFile, KnownChecksum) {
  // 0x29B1 is the published check value of the CRC-16 with polynomial 0x1021 and start value
  // 0xFFFF. With length 0 no byte is read and the start value comes back.
  EXPECT_EQ(StringTableCrc16("123456789", 9), 0x29B1);
  EXPECT_EQ(StringTableCrc16("", 0), 0xFFFF);
  // The hash folds the top four bits back in and takes bytes as signed.
  EXPECT_EQ(StringTableHashKey(""), 0u);
  EXPECT_EQ(StringTableHashKey("a"), 0x61u);
  // 'a' is 0x61; shifted left by 4 it is 0x610, and adding 'b' (0x62) gives 0x672.
  EXPECT_EQ(StringTableHashKey("ab"), 0x672u);
  // As a signed byte 0xFF is -1, so the sum is 0xFFFFFFFF. Its top four bits, moved down 24
  // places, are 0xF0; the exclusive or gives 0xFFFFFF0F, and clearing the top four bits leaves
  // 0x0FFFFF0F. An unsigned byte would give 0xFF.
  EXPECT_EQ(StringTableHashKey("\xFF"), 0x0FFFFF0Fu);
}

TEST(StringTableFile, IdsKeysAndTheFallback) {
  std::string source = "0\tzero\tZero\r\n1\tone\tOne\r\n2\t\tunkeyed\r\n3\taccent\tcaf\xC3\xA9 \xE2\x82\xAC\r\n";
  source += "500\tfallback\tFallback\r\n";
  // The doubled backslashes reach the parser as two-character escapes, so the kit, not the C++
  // compiler, turns them into a newline, a tab and one backslash.
  source += "600\tlines\tfirst\\nsecond\\ttab\\\\\r\n";
  StringTableHandle* t = Decode(Build(source));
  ASSERT_NE(t, nullptr);
  // The count is the highest id plus one, not the six rows given: ids 4 to 499 and 501 to 599 are
  // gaps.
  EXPECT_EQ(StringTableCount(t), 601u);
  struct IdCase {
    u16 id;
    std::u16string text;
  };
  // Two kinds of missing id differ: 4 is a gap below the count and reads as empty, while 601 and
  // 65535 lie beyond the count and read string 500.
  const IdCase ids[] = {
      {0, u"Zero"},      {1, u"One"},         {2, u"unkeyed"}, {3, u"caf\u00E9 \u20AC"},
      {4, u""},          {500, u"Fallback"},  {601, u"Fallback"}, {65535, u"Fallback"},
      {600, u"first\nsecond\ttab\\"},
  };
  for (const IdCase& c : ids) EXPECT_EQ(std::u16string(StringTableLookupId(t, c.id)), c.text) << c.id;

  struct KeyCase {
    const char* key;
    u16 id;
    std::u16string text;
  };
  // "ONE" finds nothing although "one" exists, so keys are case-sensitive. The empty text beside
  // "lines" means that its text is not compared here; the id cases above cover it.
  const KeyCase keys[] = {
      {"zero", 0, u"Zero"}, {"one", 1, u"One"}, {"accent", 3, u"caf\u00E9 \u20AC"}, {"lines", 600, u""},
      {"ONE", STRING_TABLE_NO_ID, u""}, {"missing", STRING_TABLE_NO_ID, u""}, {"", STRING_TABLE_NO_ID, u""},
  };
  for (const KeyCase& c : keys) {
    // Starts as null and is read back just for keys that are found, so a miss makes no demand on
    // what the lookup stores.
    const char16_t* text = nullptr;
    EXPECT_EQ(StringTableLookupKey(t, c.key, &text), c.id) << c.key;
    if (c.id != STRING_TABLE_NO_ID && !c.text.empty()) {
      EXPECT_EQ(std::u16string(text), c.text) << c.key;
    }
  }
  StringTableFree(t);

  // A table too small for string 500 gives the empty string beyond its count.
  t = Decode(Build("0\ta\tA\n1\tb\tB\n"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Narrow(StringTableLookupId(t, 1)), "B");
  EXPECT_EQ(Narrow(StringTableLookupId(t, 2)), "");
  StringTableFree(t);
}

TEST(StringTableFile, ManyKeysCollideAndStillResolve) {
  std::string source;
  for (int i = 0; i < 2000; ++i) source += std::to_string(i) + "\tkey" + std::to_string(i) + "\tv" + std::to_string(i) + "\n";
  StringTableHandle* t = Decode(Build(source));
  ASSERT_NE(t, nullptr);
  // Every seventh key is a sample of 286 spread over the whole table. ASSERT stops at the first
  // miss instead of printing hundreds.
  for (int i = 0; i < 2000; i += 7) {
    const char16_t* text = nullptr;
    ASSERT_EQ(StringTableLookupKey(t, ("key" + std::to_string(i)).c_str(), &text), i);
    ASSERT_EQ(Narrow(text), "v" + std::to_string(i));
  }
  // One past the last key, so it resembles the stored ones but must end as a miss. The text
  // pointer may be null.
  EXPECT_EQ(StringTableLookupKey(t, "key2000", nullptr), STRING_TABLE_NO_ID);
  StringTableFree(t);
}

TEST(StringTableFile, KitRefusesBadSources) {
  const char* bad[] = {
      "x\tkey\ttext\n",          // id not a number
      "1\tkey\n",                // too few cells
      "1\tkey\ttext\textra\n",   // a tab inside the text
      "1\ta\tone\n1\tb\ttwo\n",  // id twice
      "1\tk\tone\n2\tk\ttwo\n",  // key twice
      "1\tk\tbad \\q escape\n",
      "1\tk\t\xC0\x80\n",        // not UTF-8
      "70000\tk\tv\n",
  };
  for (const char* source : bad) {
    std::vector<vqdata::StringEntry> entries;
    std::vector<u8> bytes;
    std::string error;
    // Either step may do the refusing. A source that fails to parse is not built, so the error
    // text comes from the step that failed.
    bool ok = vqdata::ParseStringSource(source, &entries, &error) && vqdata::BuildStringTable(entries, &bytes, &error);
    EXPECT_FALSE(ok) << source;
    EXPECT_FALSE(error.empty()) << source;
  }
}

// Header: crc 0, count 2, nodes 4, (8), data start 9, max probe 13, data end 17.
void Put32(std::vector<u8>& b, std::size_t at, u32 v) {
  // Low byte first: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}
u32 Get32(const std::vector<u8>& b, std::size_t at) {
  // The top byte is widened to u32 before the shift; as a plain int, a value from 0x80 up would be
  // shifted into the sign bit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<u32>(b[at + 3]) << 24);
}
// Stores a fresh checksum, so a case damages only what it means to.
std::vector<u8> Recrc(std::vector<u8> b) {
  u32 start = Get32(b, 9), end = Get32(b, 17);
  // The checksum covers the bytes from data start to data end. When a case has damaged those
  // offsets, the old checksum stays, as computing one would read outside the buffer.
  if (start <= end && end <= b.size()) {
    u16 crc = StringTableCrc16(b.data() + start, end - start);
    b[0] = static_cast<u8>(crc);
    b[1] = static_cast<u8>(crc >> 8);
  }
  return b;
}

TEST(StringTableFile, DamagedTablesAreRefused) {
  const std::vector<u8> good = Build("0\tk0\tzero\n1\tk1\tone\n2\t\tlast\n");
  const u32 count = 3, nodes = count * 2 + 1;
  // The header takes 21 bytes and the index 2 bytes per id, so with three strings the nodes begin
  // at 27. They are 17 bytes apart, and there are 7 of them.
  const std::size_t nodeBase = 21 + 2 * count;
  // The undamaged table must load first, or the refusals below would prove nothing.
  StringTableHandle* intact = Decode(good);
  ASSERT_NE(intact, nullptr);
  StringTableFree(intact);

  struct Damage {
    const char* what;
    std::vector<u8> bytes;
  };
  auto with32 = [&](std::size_t at, u32 v, bool recrc = true) {
    std::vector<u8> b = good;
    Put32(b, at, v);
    return recrc ? Recrc(b) : b;
  };
  auto withByte = [&](std::size_t at, u8 v) {
    std::vector<u8> b = good;
    b[at] = v;
    return Recrc(b);
  };
  std::vector<u8> flipped = good;
  flipped.back() ^= 0x20;  // a text byte, checksum left as it was
  std::vector<u8> unusedTarget = good;
  // Id 0 names the first node that is not in use.
  for (u32 n = 0; n < nodes; ++n) {
    // The first byte of a node is zero while it is unused. Three strings in 7 nodes leave free
    // ones, so the search finds a target for index entry 0, which is stored low byte first.
    if (unusedTarget[nodeBase + 17 * n] == 0) {
      unusedTarget[21] = static_cast<u8>(n);
      unusedTarget[22] = 0;
      break;
    }
  }
  // The data ends just before the last terminator.
  std::vector<u8> unterminated = with32(17, static_cast<u32>(good.size() - 1));
  // Some numbers: a low count byte of 0xFF claims 255 ids, whose index alone would need 510 bytes.
  // With 7 nodes the valid indexes are 0 to 6, so 7 is the first bad one. 0xFFFFFFFF is -1 when
  // read as signed.
  const Damage cases[] = {
      {"shorter than the header", std::vector<u8>(good.begin(), good.begin() + 20)},
      {"no nodes", with32(4, 0)},
      {"negative node count", with32(4, 0xFFFFFFFF)},
      {"nodes past the end", with32(4, 100000)},
      {"count past the end", withByte(2, 0xFF)},
      {"data end past the end", with32(17, static_cast<u32>(good.size() + 1))},
      {"data start after its end", with32(9, static_cast<u32>(good.size()) + 5, false)},
      {"checksum", flipped},
      {"index past the nodes", withByte(21, static_cast<u8>(nodes))},
      {"index at an unused node", Recrc(unusedTarget)},
      {"key offset past the data", with32(nodeBase + 7, static_cast<u32>(good.size()))},
      {"string offset past the data", with32(nodeBase + 17 + 11, 0xFFFFFF00u)},
      {"text without its end", unterminated},
      {"empty file", std::vector<u8>()},
  };
  for (const Damage& d : cases) {
    StringTableHandle* t = Decode(d.bytes);
    EXPECT_EQ(t, nullptr) << d.what;
    // In a passing case t is null here, so StringTableFree has to accept null.
    StringTableFree(t);
  }
  // A probe count larger than the table is only walked once round.
  StringTableHandle* t = Decode(Recrc(with32(13, 0xFFFFFFFF)));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(StringTableLookupKey(t, "absent", nullptr), STRING_TABLE_NO_ID);
  StringTableFree(t);
}

}  // namespace
