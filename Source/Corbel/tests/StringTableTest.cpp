// The game's string tables: base, patch and expansion loaded together from the
// archives' file layer, ids and keys resolved across them, languages and
// number texts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "kit/CodePageMapWriter.h"
#include "kit/StringTableWriter.h"

namespace {

namespace fs = std::filesystem;

std::string Narrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out += *s < 128 ? static_cast<char>(*s) : '?';
  return out;
}

struct Line {
  int id;
  const char* key;
  const char* text;
};

// A table of n strings "<prefix><id>" with keys "<prefix>k<id>"; the lines
// given replace those ids or add further ones.
std::string Source(const char* prefix, int n, std::initializer_list<Line> lines = {}) {
  std::map<int, std::string> rows;
  for (int i = 0; i < n; ++i) rows[i] = std::string(prefix) + "k" + std::to_string(i) + "\t" + prefix + std::to_string(i);
  for (const Line& l : lines) rows[l.id] = std::string(l.key) + "\t" + l.text;
  std::string s;
  for (const auto& [id, row] : rows) s += std::to_string(id) + "\t" + row + "\n";
  return s;
}

// Loose table files under a fresh folder, read through direct access.
class StringTables : public testing::Test {
 protected:
  void SetUp() override {
    FileSystemStart(1, 0);
    KFileSetBasePath((PlatHostToGamePath(m_dir.Path()) + "\\").c_str());
    StringTableForgetLanguage();
  }
  void TearDown() override {
    while (StringTableIsLoaded()) StringTableUnload();
    StringTableForgetLanguage();
    KFileDestroy();
  }
  void Table(const std::string& file, const std::string& source, const std::string& language = "ENG") {
    std::vector<vqdata::StringEntry> entries;
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(vqdata::ParseStringSource(source, &entries, &error)) << error;
    ASSERT_TRUE(vqdata::BuildStringTable(entries, &bytes, &error)) << error;
    Write("data/local/lng/" + language + "/" + file, bytes);
  }
  void Write(const std::string& rel, const std::vector<u8>& bytes) {
    fs::create_directories(fs::path(m_dir / rel).parent_path());
    vqtest::WriteText(m_dir / rel, std::string(bytes.begin(), bytes.end()));
  }
  void Language(int id) { Write("data/local/use", {static_cast<u8>(id)}); }
  // A base table of 5400 strings (the suffixes among them), a patch table of
  // patchCount and an expansion table of 30.
  void Standard(int patchCount) {
    Table("string.tbl", Source("b", 5400,
                               {{5328, "sk", "k"}, {5329, "sm", "m"}, {5330, "sb", "BIG"}, {5331, "st", ""},
                                {6000, "shared", "base shared"}, {6001, "baseonly", "base only"}}));
    Table("patchstring.tbl", Source("p", patchCount, {{7, "shared", "patch shared"}}));
    Table("expansionstring.tbl", Source("x", 30, {{40, "exponly", "expansion only"}}));
  }
  vqtest::TempDir m_dir;
};

TEST_F(StringTables, IdsAcrossTheThreeTables) {
  Standard(2000);
  ASSERT_TRUE(StringTableLoad("ENG", 1));
  struct Case {
    u16 id;
    const char* text;
  };
  const Case cases[] = {
      {5, "b5"},       {9999, "b500"},    // beyond the base table's count: its string 500
      {10005, "p5"},   {15000, "p500"},   // patch string 5000 is beyond its count
      {11999, "p1999"}, {20005, "x5"},    {20040, "expansion only"},
      {20600, "x0"},   // expansion string 600 is beyond its 41: string 500 of a small table is empty
  };
  for (const Case& c : cases) {
    std::string text = Narrow(StringTableGetString(c.id));
    if (c.id == 20600) {
      EXPECT_EQ(text, "") << c.id;
    } else {
      EXPECT_EQ(text, c.text) << c.id;
    }
  }
  StringTableUnload();

  // Without the expansion table, ids from 20000 read patch string 1078.
  ASSERT_TRUE(StringTableLoad("ENG", 0));
  EXPECT_EQ(Narrow(StringTableGetString(20005)), "p1078");
  StringTableUnload();
  Standard(1078);  // a patch table without string 1078: its string 500
  ASSERT_TRUE(StringTableLoad("ENG", 0));
  EXPECT_EQ(Narrow(StringTableGetString(20005)), "p500");
}

TEST_F(StringTables, KeysAcrossTheThreeTables) {
  Standard(2000);
  ASSERT_TRUE(StringTableLoad(nullptr, 1));
  struct Case {
    const char* key;
    u16 id;
    const char* text;
  };
  const Case cases[] = {
      {"shared", 10007, "patch shared"},  // the patch table wins, with id + 10000
      {"pk12", 10012, "p12"},
      {"exponly", 20040, "expansion only"},
      {"baseonly", 6001, "base only"},
      {"bk3", 3, "b3"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    const char16_t* text = nullptr;
    EXPECT_EQ(StringTableGetStringByKey(c.key, &text), c.id) << c.key;
    EXPECT_EQ(Narrow(text), c.text) << c.key;
    EXPECT_EQ(Narrow(StringTableGetTextByKey(c.key)), c.text) << c.key;
  }
  // A key that no table holds: id 0 and its untranslated text, the same each time.
  const char16_t* first = nullptr;
  const char16_t* second = nullptr;
  EXPECT_EQ(StringTableGetStringByKey("NotThere", &first), 0);
  EXPECT_EQ(StringTableGetStringByKey("NotThere", &second), 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Narrow(first), "NotThere [untranslated]");
  EXPECT_EQ(StringTableGetTextByKey("NotThere"), first);
}

TEST_F(StringTables, LoadsAreCountedAndDamageFailsTheLoad) {
  Standard(600);
  ASSERT_TRUE(StringTableLoad("ENG", 0));
  ASSERT_TRUE(StringTableLoad("ENG", 0));
  StringTableUnload();
  EXPECT_TRUE(StringTableIsLoaded());
  EXPECT_EQ(Narrow(StringTableGetString(1)), "b1");
  StringTableUnload();
  EXPECT_FALSE(StringTableIsLoaded());

  // One byte changed in the data: the checksum fails and nothing stays loaded.
  std::string path = m_dir / "data/local/lng/ENG/patchstring.tbl";
  std::string bytes = vqtest::ReadText(path);
  bytes[bytes.size() - 2] ^= 1;
  vqtest::WriteText(path, bytes);
  EXPECT_FALSE(StringTableLoad("ENG", 0));
  EXPECT_FALSE(StringTableIsLoaded());
  // A missing base table leaves everything unloaded as well.
  fs::remove(m_dir / "data/local/lng/ENG/string.tbl");
  EXPECT_FALSE(StringTableLoad("ENG", 0));
  EXPECT_FALSE(StringTableIsLoaded());
}

TEST_F(StringTables, MissingPatchOrExpansionTablesAreBrokenInvariants) {
  Table("string.tbl", Source("b", 600));
  EXPECT_EXIT(StringTableLoad("ENG", 0), testing::ExitedWithCode(255), "");
  Table("patchstring.tbl", Source("p", 600));
  EXPECT_EXIT(StringTableLoad("ENG", 1), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(StringTableGetString(1), testing::ExitedWithCode(255), "");  // not loaded
  EXPECT_EXIT(StringTableGetStringByKey("x", nullptr), testing::ExitedWithCode(255), "");
}

TEST_F(StringTables, SuffixesAndTheCodePageMapComeWithTheTables) {
  Standard(600);
  vqdata::CodePageMapSource map;
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(vqdata::ParseCodePageMapSource("name LATIN\nsingle 20 FF\nsame 20 FF\n", &map, &error));
  ASSERT_TRUE(vqdata::BuildCodePageMap(map, &bytes, &error));
  Write("data/local/font/LATIN/default.map", bytes);
  ASSERT_TRUE(StringTableLoad("ENG", 0));
  EXPECT_STREQ(Unicode::codePageMapName(), "LATIN");
  char16_t out[32];
  // 5328 "k" and 5329 "m" replace K and M; "BIG" is too long and B stays; the
  // empty 5331 leaves no suffix at all.
  struct Case {
    u64 value;
    const char* text;
  };
  const Case cases[] = {
      {999999, "999,999"},          {1234567, "1,234k"},       {1234567890, "1,234m"},
      {1234567890123ull, "1,234B"}, {1234567890123456ull, "1,234"}, {12, "12"},
  };
  for (const Case& c : cases) {
    StringTableFormatLargeNumber(out, c.value, 32);
    EXPECT_EQ(Narrow(out), c.text) << c.value;
  }
  StringTableUnload();
  EXPECT_STREQ(Unicode::codePageMapName(), "");
  StringTableFormatLargeNumber(out, 1234567, 32);
  EXPECT_EQ(Narrow(out), "1,234K");  // the defaults again
}

TEST_F(StringTables, TheLanguageFile) {
  struct Case {
    int stored;
    int language;
    const char* folder;
    const char* purpose2;
    u32 tag;
  };
  const Case cases[] = {
      {0, 0, "ENG", "USA", 0x656E5553}, {2, 2, "DEU", "DEU", 0x64654445}, {7, 7, "KOR", "HAN", 0x6B6F4B52},
      {12, 12, "ENG", "HAN", 0x6B6F4B52}, {13, 13, "ENG", "USA", 0x656E5553},  // no row: row 0's codes
      {14, 0, "ENG", "USA", 0x656E5553},  {200, 0, "ENG", "USA", 0x656E5553},
  };
  for (const Case& c : cases) {
    Language(c.stored);
    StringTableForgetLanguage();
    EXPECT_EQ(StringTableGetLanguage(), c.language) << c.stored;
    char code[8] = {};
    StringTableGetLanguageCode(code, 0);
    EXPECT_STREQ(code, c.folder) << c.stored;
    StringTableGetLanguageCode(code, 2);
    EXPECT_STREQ(code, c.purpose2) << c.stored;
    u32 tag = 0;
    StringTableGetLanguageCode(reinterpret_cast<char*>(&tag), 3);
    EXPECT_EQ(tag, c.tag) << c.stored;
  }
  // Read once per run: a changed file is not read again.
  Language(2);
  StringTableForgetLanguage();
  EXPECT_EQ(StringTableGetLanguage(), 2);
  Language(3);
  EXPECT_EQ(StringTableGetLanguage(), 2);
  fs::remove(m_dir / "data/local/use");
  StringTableForgetLanguage();
  EXPECT_EQ(StringTableGetLanguage(), 0);

  EXPECT_EQ(StringTableFindLanguage("DEU"), 2);
  EXPECT_EQ(StringTableFindLanguage("ENU"), 0);
  EXPECT_EQ(StringTableFindLanguage("XYZ"), 0);
  char buffer[8] = "POR";
  StringTableMapSystemLanguage(buffer);
  EXPECT_STREQ(buffer, "POR");
  std::strcpy(buffer, "SIN");
  StringTableMapSystemLanguage(buffer);
  EXPECT_STREQ(buffer, "SIN");
  std::strcpy(buffer, "QQQ");
  StringTableMapSystemLanguage(buffer);
  EXPECT_STREQ(buffer, "ENG");
  EXPECT_STREQ(StringTableCodePageName("JPN"), "JPN");
  EXPECT_STREQ(StringTableCodePageName("POL"), "LATIN2");
  EXPECT_STREQ(StringTableCodePageName("RUS"), "CYR");
  EXPECT_STREQ(StringTableCodePageName("DEU"), "LATIN");
  vqtest::TempRoot root;
  EXPECT_EQ(StringTableGetSystemLanguage(), 0);
}

TEST(StringTableNumbers, GroupsOfThreeAndTheStar) {
  char16_t out[16];
  struct Case {
    int form;  // 0 unsigned, 1 int, 2 64-bit signed, 3 large
    i64 value;
    u32 size;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, 16, "0"},           {0, 999, 16, "999"},         {0, 1000, 16, "1,000"},
      {0, 4294967295, 16, "4,294,967,295"},                    {0, 1234567, 9, "*"},  // 9 characters need 11
      {0, 1234567, 11, "1,234,567"},                           {0, 1234567, 10, "*"},
      {1, -1234, 16, "-1,234"},  {1, -2147483647 - 1, 16, "-2,147,483,648"},
      {2, -9000000000, 16, "-9,000,000,000"},                  {3, 999999, 16, "999,999"},
      {3, 1000000, 16, "1,000K"}, {3, 999999999, 16, "999,999K"}, {3, 1000000000, 16, "1,000M"},
      {3, 1234567, 7, "*"},      {3, 1234567, 8, "1,234K"},
  };
  for (const Case& c : cases) {
    switch (c.form) {
      case 0: StringTableFormatNumber(out, static_cast<u32>(c.value), c.size); break;
      case 1: StringTableFormatInt(out, static_cast<i32>(c.value), c.size); break;
      case 2: StringTableFormatSignedNumber(out, c.value, c.size); break;
      default: StringTableFormatLargeNumber(out, static_cast<u64>(c.value), c.size); break;
    }
    EXPECT_EQ(Narrow(out), c.text) << c.form << " " << c.value << " in " << c.size;
  }
  StringTableFormatLargeNumber(out, 18446744073709551615ull, 16);
  EXPECT_EQ(Narrow(out), "18,446,744T");
  EXPECT_EXIT(StringTableFormatNumber(out, 1, 2), testing::ExitedWithCode(255), "");
}

}  // namespace
