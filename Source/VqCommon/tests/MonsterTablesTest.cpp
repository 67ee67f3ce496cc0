// The monster tables around the monster statistics: monster types and their
// matrix, equipment links, super uniques and their fixed numbers, presets by
// act, unique-name parts, hirelings and NPC trade settings. Most cases set
// records in memory and run the loaders' post-load steps on them; the texts'
// own paths load loose texts in a fresh working folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KBytes.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"
#include "TableFolder.h"
#include "VqTest.h"
#include "kit/ExcelTableWriter.h"
#include "kit/StringTableWriter.h"

namespace {

namespace fs = std::filesystem;

// Death tests match the loader's log lines on standard error.
const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

using Rows = std::vector<std::vector<std::string>>;

DataTables& T = sgtDataTables;

class MonsterTablesTest : public testing::Test, protected vqtest::TableFolder {
 protected:
  void SetUp() override {
    m_old = PlatGetCurrentFolder();
    ASSERT_TRUE(PlatSetCurrentFolder(m_dir.Path().c_str()));
    FileSystemStart(1, 0);
    StringTableForgetLanguage();
    Strings("string.tbl",
            "0\t\t\n1\tstrOk\tOK\n2\tnmBone\tBone\n3\tnmAsh\tAsh\n4\tnmStorm\tStorm\n5\tmtBeast\tbeast\n"
            "500\tstrMissing\tmissing\n");
    Strings("patchstring.tbl", "0\t\t\n500\tstrMissing2\tmissing\n");
    ASSERT_TRUE(StringTableLoad("ENG", 0));
    DataTablesSetBinOnly(0);
  }
  void TearDown() override {
    // Records the tests lent the root record are theirs; what the loaders
    // loaded is freed by its loader's release.
    if (T.pdwMonTypeEquiv && !m_loadedMonType) MEM_FREE(T.pdwMonTypeEquiv);
    if (m_loadedMonType) DataTablesFreeMonType();
    DataTablesFreeUniqueNames();
    if (m_loadedPresets) DataTablesFreeMonPreset();
    if (m_loadedSuperUniques) DataTablesFreeSuperUniques();
    T = DataTables{};
    DataTablesSetBinOnly(1);
    while (StringTableIsLoaded()) StringTableUnload();
    StringTableForgetLanguage();
    KFileDestroy();
    PlatSetCurrentFolder(m_old.c_str());
  }

  std::string Twin(const std::string& name) { return vqtest::ReadText(m_dir / ("DATA/GLOBAL/EXCEL/" + name + ".bin")); }

  // Lends montype rows of (equiv1, equiv2, equiv3) to the root record.
  void LendMonTypes(const std::vector<std::vector<u16>>& equivs) {
    m_types.assign(equivs.size(), MonTypeRecord{});
    for (std::size_t r = 0; r < equivs.size(); ++r) {
      m_types[r].wType = static_cast<u16>(r);
      for (std::size_t k = 0; k < 3; ++k) m_types[r].wEquiv[k] = k < equivs[r].size() ? equivs[r][k] : 0xFFFF;
    }
    T.ptMonType = m_types.data();
    T.nNumMonType = static_cast<i32>(m_types.size());
  }

  vqtest::TempRoot m_root;
  std::string m_old;
  std::vector<MonTypeRecord> m_types;
  bool m_loadedMonType = false;
  bool m_loadedPresets = false;
  bool m_loadedSuperUniques = false;
};

constexpr u16 kNone = 0xFFFF;

// ---- monster types ------------------------------------------------------------------------

TEST_F(MonsterTablesTest, MonsterTypesCountAsTheirEquivalences) {
  // 1 C, 2 B (equiv1 C), 3 A (equiv1 B); 4 names no first equivalence and so
  // none of its others; 5 has three, its second naming none; 6 has C third.
  LendMonTypes({{}, {}, {1}, {2}, {kNone, 1, 1}, {2, kNone, 6}, {1, 0, 2}});
  struct Case {
    i32 a, b, isA;
  };
  const Case cases[] = {
      {3, 3, 1}, {3, 2, 1}, {3, 1, 1},  // A counts as A, B and C
      {2, 3, 0}, {2, 2, 1}, {2, 1, 1},  // B as B and C
      {1, 2, 0}, {1, 3, 0}, {1, 1, 1},  // C as C only
      {3, 0, 0}, {0, 0, 0}, {0, 1, 0},  // nobody counts as type 0, and 0 as nothing
      {4, 1, 0}, {4, 4, 1},             // equiv1 none: equiv2 and equiv3 are ignored
      {5, 6, 1}, {5, 1, 1}, {5, 3, 0},  // a "none" second equivalence is skipped; the third still counts
      {6, 2, 1}, {6, 1, 1},             // an equivalence of 0 is skipped, not the end
      {7, 7, 0}, {-1, 1, 0}, {1, 7, 0},  // outside the table
  };
  char why[128];
  i32 bad = -2;
  ASSERT_TRUE(DataTablesBuildMonTypeEquiv(why, sizeof(why), &bad)) << why;
  EXPECT_EQ(T.nMonTypeEquivWords, 1);
  for (const Case& c : cases) {
    EXPECT_EQ(MonTypeIsA(c.a, c.b), c.isA) << c.a << " " << c.b;
    EXPECT_EQ(DataTablesMonTypeIsA(c.a, c.b), c.isA == 1) << c.a << " " << c.b;
  }
}

TEST_F(MonsterTablesTest, MonsterTypesShareTheItemTypeWalkButNotItsAnswerForTypeZero) {
  std::vector<ItemTypesRecord> items(3);
  items[2].nEquiv1 = 1;
  T.ptItemTypes = items.data();
  T.nNumItemTypes = 3;
  LendMonTypes({{}, {}, {1}});
  // Every item is an item of type 0; no monster is a monster of type 0.
  EXPECT_EQ(ItemTypesIsAWalk(2, 0), 1);
  EXPECT_EQ(MonTypeIsA(2, 0), 0);
  EXPECT_EQ(ItemTypesIsAWalk(2, 1), 1);
  EXPECT_EQ(MonTypeIsA(2, 1), 1);
}

TEST_F(MonsterTablesTest, MonsterTypeEquivalencesThatCycleOrNameNoRowAreRefused) {
  struct Case {
    std::vector<std::vector<u16>> rows;
    i32 badRow;
    const char* why;
  };
  const Case cases[] = {
      {{{}, {2}, {3}, {1}}, 1, "lead back to itself"},        // through first equivalences alone
      {{{}, {}, {1, 3}, {2}}, 2, "lead back to itself"},      // through a second one
      {{{}, {}, {1, 0, 9}}, 2, "names no row"},               // a row past the table
  };
  for (const Case& c : cases) {
    LendMonTypes(c.rows);
    char why[128] = "";
    i32 bad = -2;
    EXPECT_FALSE(DataTablesBuildMonTypeEquiv(why, sizeof(why), &bad));
    EXPECT_EQ(bad, c.badRow);
    EXPECT_NE(std::string(why).find(c.why), std::string::npos) << why;
    EXPECT_EQ(T.pdwMonTypeEquiv, nullptr);
  }
}

TEST_F(MonsterTablesTest, MonsterTypeTextsNameLaterTypesAndPropertyParametersNameTypes) {
  Text("montype", {"type", "equiv1", "equiv2", "equiv3", "strsing", "strplur"},
       {{"none", "", "", "", "", ""},
        {"wolfkin", "beast", "", "", "", ""},
        {"beast", "creature", "nosuch", "", "mtBeast", ""},
        {"creature", "", "", "", "", ""}});
  DataTablesLoadMonType(nullptr);
  m_loadedMonType = true;
  ASSERT_EQ(T.nNumMonType, 4);
  EXPECT_EQ(T.ptMonType[1].wEquiv[0], 2);  // a type of a later row
  EXPECT_EQ(T.ptMonType[2].wEquiv[1], kNone);
  EXPECT_EQ(T.ptMonType[2].wStrSing, 5);
  EXPECT_EQ(T.ptMonType[2].wStrPlur, DATATBLS_NO_TEXT);
  EXPECT_TRUE(DataTablesMonTypeIsA(1, 3));
  EXPECT_FALSE(DataTablesMonTypeIsA(3, 1));
  // A property parameter that is not a number names a monster type.
  i32 param = -9;
  DataTablesParsePropertyParam("beast", &param, 0, 0, 0, 0);
  EXPECT_EQ(param, 2);
}

TEST_F(MonsterTablesTest, MonsterTypeCyclesEndTheLoadWithTheRow) {
  Text("montype", {"type", "equiv1"}, {{"none", ""}, {"a", "b"}, {"b", "a"}});
  EXPECT_EXIT(DataTablesLoadMonType(nullptr), testing::ExitedWithCode(255),
              "Data table montype, row 1: its equivalences lead back to itself");
}

// ---- monster equipment --------------------------------------------------------------------

TEST_F(MonsterTablesTest, EquipmentLinksEachClassToItsFirstRowAndClearsBadPlaces) {
  std::vector<MonStatsRecord> classes(8);
  for (MonStatsRecord& m : classes) m.wBaseId = 0x5A5A;
  T.ptMonStats = classes.data();
  T.nNumMonStats = 8;
  T.pItemsCodeIndex = ExcelIndexCreate(__FILE__, __LINE__);
  ExcelIndexAddCode(T.pItemsCodeIndex, DataTablesMakeCode("swd"));
  const u32 swd = DataTablesMakeCode("swd"), none = DataTablesMakeCode(""), zzz = DataTablesMakeCode("zzz");
  struct Row {
    u16 monster;
    u32 items[3];
    u8 locs[3];
    u8 keptLocs[3];
  };
  const Row rows[] = {
      {2, {swd, none, zzz}, {4, 9, 4}, {4, 9, 0}},   // an empty cell keeps its place, an unknown code does not
      {6, {swd, swd, swd}, {0, 10, 11}, {0, 10, 0}},  // locations 1..10 only
      {kNone, {swd, swd, none}, {12, 255, 3}, {0, 0, 3}},
      {5, {swd, none, none}, {1, 2, 3}, {1, 2, 3}},  // row 3: monster 5's first
      {9, {none, none, none}, {1, 1, 1}, {1, 1, 1}},  // no such class
      {2, {0, none, none}, {5, 0, 0}, {0, 0, 0}},     // a code of zero bytes is no item
      {6, {none, none, none}, {0, 0, 0}, {0, 0, 0}},
      {5, {swd, none, none}, {1, 1, 1}, {1, 1, 1}},  // row 7: monster 5 again
  };
  std::vector<MonEquipRecord> equip(std::size(rows));
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    equip[r].wMonster = rows[r].monster;
    for (int k = 0; k < 3; ++k) {
      equip[r].dwItem[k] = rows[r].items[k];
      equip[r].nLoc[k] = rows[r].locs[k];
    }
  }
  T.ptMonEquip = equip.data();
  T.nNumMonEquip = static_cast<i32>(equip.size());
  char why[128];
  ASSERT_TRUE(DataTablesLinkMonEquip(why, sizeof(why)));
  const i32 first[8] = {-1, -1, 0, -1, -1, 3, 1, -1};
  for (i32 m = 0; m < 8; ++m) EXPECT_EQ(DataTablesGetMonFirstEquip(m), first[m]) << m;
  EXPECT_EQ(DataTablesGetMonFirstEquip(8), -1);
  for (std::size_t r = 0; r < std::size(rows); ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(equip[r].nLoc[k], rows[r].keptLocs[k]) << r << " " << k;
  // The rest of each class record is left alone.
  for (const MonStatsRecord& m : classes) EXPECT_EQ(m.wBaseId, 0x5A5A);

  // Without monster classes (their table not loaded) the places are still checked.
  T.ptMonStats = nullptr;
  T.nNumMonStats = 0;
  equip[0].nLoc[2] = 4;
  ASSERT_TRUE(DataTablesLinkMonEquip(why, sizeof(why)));
  EXPECT_EQ(equip[0].nLoc[2], 0);
  EXPECT_EQ(DataTablesGetMonFirstEquip(2), -1);

  T.nNumMonEquip = MAX_MONEQUIP_ROWS;
  EXPECT_FALSE(DataTablesLinkMonEquip(why, sizeof(why)));
  EXPECT_NE(std::string(why).find("it holds 32767 rows"), std::string::npos) << why;
  ExcelIndexFree(T.pItemsCodeIndex);
}

// ---- super uniques and presets ------------------------------------------------------------

TEST_F(MonsterTablesTest, FixedSuperUniqueNumbersPointAtTheirFirstRow) {
  struct Case {
    const char* what;
    std::vector<std::pair<i32, i32>> changes;  // rows 0..65 hold their own number but for these (row, number)
    std::vector<i32> extra;                    // the numbers of rows 66 on
    i32 missing;                               // the number the check names, -1 when it passes
    i32 entry7;
  };
  const Case cases[] = {
      {"66 rows", {}, {}, -1, 7},
      {"7 twice", {}, {7}, -1, 7},
      {"7 first at row 66", {{7, 70}}, {7, 7}, -1, 66},
      {"66 and -1 are in no entry", {{65, 66}}, {-1, 66}, 65, 0},
      {"a missing 0", {{0, -1}}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<SuperUniquesRecord> rows(NUM_SUPERUNIQUE_HCIDX);
    for (i32 r = 0; r < NUM_SUPERUNIQUE_HCIDX; ++r) rows[r].nHcIdx = r;
    for (auto [row, number] : c.changes) rows[row].nHcIdx = number;
    for (i32 number : c.extra) {
      rows.push_back(SuperUniquesRecord{});
      rows.back().nHcIdx = number;
    }
    T.ptSuperUniques = rows.data();
    T.nNumSuperUniques = static_cast<i32>(rows.size());
    char why[160] = "";
    const bool ok = DataTablesBuildSuperUniqueHcIdx(why, sizeof(why));
    EXPECT_EQ(ok, c.missing < 0) << c.what << ": " << why;
    if (!ok) {
      EXPECT_NE(std::string(why).find("no row has the fixed number " + std::to_string(c.missing) + " "),
                std::string::npos)
          << why;
      continue;
    }
    EXPECT_EQ(T.awSuperUniqueByHcIdx[7], c.entry7) << c.what;
    EXPECT_EQ(T.awSuperUniqueByHcIdx[65], 65) << c.what;
  }
  T.ptSuperUniques = nullptr;
  T.nNumSuperUniques = 0;
}

TEST_F(MonsterTablesTest, SuperUniquesLoadAtMost512RowsAndNeedEveryFixedNumber) {
  Rows rows;
  for (int n = 0; n < 513; ++n) rows.push_back({"su" + std::to_string(n), std::to_string(n % 66), "skeleton", "tc1"});
  // Class and treasure classes name tables that have not loaded: none.
  Text("superuniques", {"Superunique", "hcIdx", "Class", "TC"}, rows);
  DataTablesLoadSuperUniques(nullptr);
  m_loadedSuperUniques = true;
  EXPECT_EQ(DataTablesGetSuperUniquesCount(), MAX_SUPERUNIQUES);
  EXPECT_NE(DataTablesGetSuperUniquesRecord(511), nullptr);
  EXPECT_EQ(DataTablesGetSuperUniquesRecord(512), nullptr);
  EXPECT_EQ(DataTablesGetSuperUniquesRecord(-1), nullptr);
  EXPECT_EQ(T.awSuperUniqueByHcIdx[10], 10);
  EXPECT_EQ(DataTablesGetSuperUniquesRecord(0)->nClass, -1);
  EXPECT_EQ(DataTablesGetSuperUniquesRecord(0)->wTC[0], kNone);
  DataTablesFreeSuperUniques();
  m_loadedSuperUniques = false;

  rows.resize(65);
  Text("superuniques", {"Superunique", "hcIdx", "Class", "TC"}, rows);
  EXPECT_EXIT(DataTablesLoadSuperUniques(nullptr), testing::ExitedWithCode(255),
              "Data table superuniques: column hcIdx: no row has the fixed number 65");
}

TEST_F(MonsterTablesTest, PresetsSplitByAct) {
  struct Case {
    std::vector<u8> acts;
    i32 badRow;  // -1: the split passes
    i32 first[NUM_MONPRESET_ACTS];  // -1 null
    i32 count[NUM_MONPRESET_ACTS];
  };
  const Case cases[] = {
      {{1, 1, 3, 4}, -1, {0, 2, 2, 3, -1}, {2, 0, 1, 1, 0}},
      {{0, 1, 2}, -1, {0, 2, -1, -1, -1}, {2, 1, 0, 0, 0}},  // act 0 falls into slot 0
      {{1, 2, 3, 4, 5, 5}, -1, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 2}},
      {{5}, -1, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}},
      {{1, 2, 6}, 2, {}, {}},  // past the last slot
      {{1, 3, 2}, 2, {}, {}},  // below the act before
      {{}, -1, {-1, -1, -1, -1, -1}, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<MonPresetRecord> rows(c.acts.size() + 1);
    for (std::size_t r = 0; r < c.acts.size(); ++r) rows[r].nAct = c.acts[r];
    T.ptMonPreset = rows.data();
    char why[160] = "";
    i32 bad = -2;
    const bool ok = DataTablesSplitMonPreset(static_cast<i32>(c.acts.size()), why, sizeof(why), &bad);
    EXPECT_EQ(bad, c.badRow) << why;
    if (!ok) {
      EXPECT_NE(std::string(why).find("column Act"), std::string::npos);
      continue;
    }
    for (i32 a = 0; a < NUM_MONPRESET_ACTS; ++a) {
      i32 count = -1;
      MonPresetRecord* first = DataTablesGetMonPresetsForAct(a, &count);
      EXPECT_EQ(first ? static_cast<i32>(first - rows.data()) : -1, c.first[a]) << c.acts.size() << " act " << a;
      EXPECT_EQ(count, c.count[a]) << c.acts.size() << " act " << a;
    }
    i32 count = -1;
    EXPECT_EQ(DataTablesGetMonPresetsForAct(5, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(DataTablesGetMonPresetsForAct(-1, &count), nullptr);
    EXPECT_EQ(DataTablesGetMonPresetsForAct(0, nullptr), nullptr);
  }
  T.ptMonPreset = nullptr;
  i32 count = -1;
  EXPECT_EQ(DataTablesGetMonPresetsForAct(0, &count), nullptr);  // not loaded
  EXPECT_EQ(count, 0);
}

TEST_F(MonsterTablesTest, PresetNumbersPutMonstersFirstThenSuperUniquesThenPlaces) {
  T.nNumMonStats = 700;
  T.nNumSuperUniques = 66;
  struct Case {
    i32 kind, row, number;
  };
  const Case cases[] = {{MONPRESET_PLACE, 3, 769}, {MONPRESET_SUPERUNIQUE, 3, 703}, {MONPRESET_MONSTER, 3, 3},
                        {7, 3, 3}, {-1, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(DataTablesGetMonPresetNumber(c.kind, c.row), c.number) << c.kind;
}

TEST_F(MonsterTablesTest, PresetPlacesAreSuperUniquesThenMonstersThenPlacementNames) {
  ExcelIndex* indexes[3];
  ExcelIndex** members[3] = {&T.pSuperUniquesIndex, &T.pMonStatsIndex, &T.pMonPlaceIndex};
  const std::vector<std::vector<const char*>> names = {
      {"Bonebreaker", "Twin"}, {"skeleton", "wolf", "Twin"}, {"none", "guard", "tomb", "wolf"}};
  for (int i = 0; i < 3; ++i) {
    indexes[i] = *members[i] = ExcelIndexCreate(__FILE__, __LINE__);
    for (const char* n : names[i]) ExcelIndexAddStr(indexes[i], n);
  }
  struct Case {
    const char* text;
    u8 kind;
    u16 row;
  };
  const Case cases[] = {
      {"Bonebreaker", MONPRESET_SUPERUNIQUE, 0}, {"Twin", MONPRESET_SUPERUNIQUE, 1},  // super uniques first
      {"wolf", MONPRESET_MONSTER, 1},  // monsters before placement names
      {"tomb", MONPRESET_PLACE, 2},    {"nowhere", MONPRESET_PLACE, 0},
      {"", MONPRESET_PLACE, 0},        {nullptr, MONPRESET_PLACE, 0},
  };
  for (const Case& c : cases) {
    MonPresetRecord r{3, 9, 999};
    MonPresetPlaceToken(c.text, &r, 1, 0, 0, 0);
    EXPECT_EQ(r.nAct, 3);
    EXPECT_EQ(r.nKind, c.kind) << (c.text ? c.text : "null");
    EXPECT_EQ(r.wRow, c.row) << (c.text ? c.text : "null");
  }
  EXPECT_EQ(MonPresetPlaceToken("wolf", nullptr, 1, 0, 0, 0), 0);  // no record
  // Without the monster names a monster is looked up among placement names.
  T.pMonStatsIndex = nullptr;
  MonPresetRecord r{};
  MonPresetPlaceToken("wolf", &r, 1, 0, 0, 0);
  EXPECT_EQ(r.nKind, MONPRESET_PLACE);
  EXPECT_EQ(r.wRow, 3);
  for (ExcelIndex* index : indexes) ExcelIndexFree(index);
  T.pSuperUniquesIndex = T.pMonPlaceIndex = nullptr;
}

TEST_F(MonsterTablesTest, PresetTextsLoadByActAndActsOutOfOrderEndTheLoad) {
  Text("monpreset", {"Act", "Place"}, {{"1", ""}, {"1", ""}, {"3", ""}, {"4", ""}});
  DataTablesLoadMonPreset(nullptr);
  m_loadedPresets = true;
  i32 count = 0;
  EXPECT_NE(DataTablesGetMonPresetsForAct(2, &count), nullptr);
  EXPECT_EQ(count, 1);
  DataTablesFreeMonPreset();
  m_loadedPresets = false;
  EXPECT_EQ(DataTablesGetMonPresetsForAct(0, &count), nullptr);
  EXPECT_EQ(count, 0);

  Text("monpreset", {"Act", "Place"}, {{"1", ""}, {"6", ""}});
  EXPECT_EXIT(DataTablesLoadMonPreset(nullptr), testing::ExitedWithCode(255),
              "Data table monpreset, row 1: column Act: its act 6 lies above 5");
  Text("monpreset", {"Act", "Place"}, {{"2", ""}, {"1", ""}});
  EXPECT_EXIT(DataTablesLoadMonPreset(nullptr), testing::ExitedWithCode(255),
              "Data table monpreset, row 1: column Act: its act 1 is below the act 2 of the row before");
}

// ---- unique names -------------------------------------------------------------------------

TEST_F(MonsterTablesTest, UniqueNamePartsRollTheUnitsSeed) {
  Text("uniquetitle", {"Name"}, {{"nmBone"}});
  // An empty or unknown key is "no text" (5382), past this string table: its
  // string 500 stands in.
  Text("uniqueprefix", {"Name"}, {{"nmBone"}, {"nmAsh"}, {"nmStorm"}, {""}, {"nosuchkey"}});
  DataTablesLoadUniqueNameTable(nullptr, "uniquetitle", UNIQUENAME_TITLE);
  DataTablesLoadUniqueNameTable(nullptr, "uniqueprefix", UNIQUENAME_PREFIX);
  DataTablesLoadUniqueNameTable(nullptr, "uniqueprefix", 4);  // no such kind: nothing
  i32 count = -1;
  ASSERT_NE(DataTablesGetUniqueNameRows(UNIQUENAME_PREFIX, &count), nullptr);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(DataTablesGetUniqueNameRows(4, &count), nullptr);
  EXPECT_EQ(count, 0);
  const std::u16string parts[] = {u"Bone", u"Ash", u"Storm", u"missing", u"missing"};

  // Each call rolls the unit's seed once more.
  Unit unit{};
  SeedInit(&unit.tSeed, 4242);
  SeedRecord copy = unit.tSeed;
  std::set<std::u16string> seen;
  for (int i = 0; i < 12; ++i) {
    std::u16string got = DataTablesGetUniquePrefix(&unit);
    EXPECT_EQ(got, parts[SeedRoll(&copy, 5)]) << i;
    seen.insert(got);
  }
  EXPECT_GT(seen.size(), 1u);
  EXPECT_EQ(unit.tSeed.dwLow, copy.dwLow);
  EXPECT_EQ(std::u16string(DataTablesGetUniqueTitle(&unit)), u"Bone");

  // No rows, a kind outside 0..3 and no unit: the empty text, and no roll.
  const SeedRecord before = unit.tSeed;
  EXPECT_EQ(std::u16string(DataTablesGetUniqueAppellation(&unit)), u"");
  EXPECT_EQ(std::u16string(DataTablesGetUniqueSuffix(&unit)), u"");
  EXPECT_EQ(std::u16string(DataTablesGetUniqueNamePart(&unit, 4)), u"");
  EXPECT_EQ(std::u16string(DataTablesGetUniqueNamePart(&unit, -1)), u"");
  EXPECT_EQ(unit.tSeed.dwLow, before.dwLow);
  EXPECT_EQ(std::u16string(DataTablesGetUniqueNamePart(nullptr, UNIQUENAME_TITLE)), u"");

  // A twin row of string id 0 gives the empty text.
  DataTablesFreeUniqueNames();
  DataTablesSetBinOnly(1);
  Write("DATA/GLOBAL/EXCEL/uniquetitle.bin", std::string("\x01\0\0\0\0\0", 6));
  DataTablesLoadUniqueNameTable(nullptr, "uniquetitle", UNIQUENAME_TITLE);
  EXPECT_EQ(std::u16string(DataTablesGetUniqueTitle(&unit)), u"");
  EXPECT_NE(unit.tSeed.dwLow, before.dwLow);
}

// ---- hirelings ----------------------------------------------------------------------------

struct HireRow {
  i16 version;
  i32 id;
  i32 level;
  u16 nameFirst, nameLast;  // string ids, set after the build
  i32 act = 1, difficulty = 1, seller = 0, monsterClass = 0;
};

class HirelingTest : public MonsterTablesTest {
 protected:
  void Lend(const std::vector<HireRow>& rows) {
    m_rows.assign(rows.size(), HirelingRecord{});
    for (std::size_t r = 0; r < rows.size(); ++r) {
      HirelingRecord& h = m_rows[r];
      h.nVersion = rows[r].version;
      h.nId = rows[r].id;
      h.nLevel = rows[r].level;
      h.nAct = rows[r].act;
      h.nDifficulty = rows[r].difficulty;
      h.nSeller = rows[r].seller;
      h.nClass = rows[r].monsterClass;
      std::snprintf(h.szNameFirst, sizeof(h.szNameFirst), "strOk");
      std::snprintf(h.szNameLast, sizeof(h.szNameLast), "nmBone");
    }
    T.ptHireling = m_rows.data();
    T.nNumHireling = static_cast<i32>(m_rows.size());
  }
  // Builds and then sets the name ranges the lookups are tested with.
  void Build(const std::vector<HireRow>& rows) {
    Lend(rows);
    char why[200] = "";
    i32 bad = -2;
    ASSERT_TRUE(DataTablesBuildHireling(false, why, sizeof(why), &bad)) << why;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      m_rows[r].wNameFirstId = rows[r].nameFirst;
      m_rows[r].wNameLastId = rows[r].nameLast;
    }
  }
  i32 Row(const HirelingRecord* h) { return h ? static_cast<i32>(h - m_rows.data()) : -1; }
  std::vector<HirelingRecord> m_rows;
};

TEST_F(HirelingTest, TheRowOfALevelIsTheHighestNotAboveIt) {
  Build({{0, 0, 1, 0, 0}, {100, 1, 10, 0, 0}, {100, 1, 20, 0, 0}, {100, 1, 30, 0, 0}, {100, 2, 5, 0, 0},
         {0, 2, 7, 0, 0}});
  struct Case {
    BOOL expansion;
    i32 id, level, row;
  };
  const Case cases[] = {
      {1, 1, 25, 2}, {1, 1, 35, 3}, {1, 1, 5, 1},  // below the first level: the first row
      {1, 1, 20, 2}, {1, 1, 10, 1},
      {0, 1, 25, -1},                              // no classic row of id 1
      {1, 256, 25, -1}, {1, -1, 25, -1},
      {0, 2, 99, 5}, {1, 2, 99, 4},                // one id in both versions
      {0, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Row(DataTablesGetHirelingRecord(c.expansion, c.id, c.level)), c.row)
        << c.expansion << " " << c.id << " " << c.level;
  EXPECT_EQ(T.aHirelingFirstRow[1][1], 1);
  EXPECT_EQ(T.aHirelingFirstRow[0][2], 5);
  EXPECT_EQ(T.aHirelingFirstRow[0][1], -1);
}

TEST_F(HirelingTest, NextLookupsWalkTheRowsOfOneVersion) {
  Build({{100, 1, 10, 100, 110, 1, 1, 7, 300},
         {100, 1, 20, 111, 120, 1, 1, 7, 300},
         {0, 2, 10, 111, 120, 1, 1, 7, 300},
         {100, 3, 0, 130, 131, 2, 2, 8, 301},
         {100, 4, 20, 140, 141, 2, 2, 8, 300},
         {100, 5, 30, 150, 151, 2, 2, 8, 300}});
  // Names: the range of the second row only, after the first or from the start.
  EXPECT_EQ(Row(DataTablesGetNextHirelingByName(1, 111, &m_rows[0])), 1);
  EXPECT_EQ(Row(DataTablesGetNextHirelingByName(1, 111, nullptr)), 1);
  EXPECT_EQ(Row(DataTablesGetNextHirelingByName(1, 110, nullptr)), 0);
  EXPECT_EQ(Row(DataTablesGetNextHirelingByName(1, 111, &m_rows[1])), -1);  // row 2 is classic
  EXPECT_EQ(Row(DataTablesGetNextHirelingByName(0, 115, nullptr)), 2);
  EXPECT_EQ(Row(DataTablesGetNextHirelingByName(1, 99, nullptr)), -1);
  // Classes and sellers (difficulty from 0).
  EXPECT_EQ(Row(DataTablesGetNextHirelingByClass(1, 300, &m_rows[1])), 4);
  EXPECT_EQ(Row(DataTablesGetNextHirelingByClass(1, 301, nullptr)), 3);
  EXPECT_EQ(Row(DataTablesGetNextHirelingBySeller(1, 8, 1, nullptr)), 3);
  EXPECT_EQ(Row(DataTablesGetNextHirelingBySeller(1, 8, 0, nullptr)), -1);
  EXPECT_EQ(Row(DataTablesGetNextHirelingBySeller(1, 7, 0, &m_rows[5])), -1);  // the last row
  // Acts: a previous row of level 0 accepts any level, another only its own.
  EXPECT_EQ(Row(DataTablesGetNextHirelingByAct(1, 1, 1, nullptr)), 3);
  EXPECT_EQ(Row(DataTablesGetNextHirelingByAct(1, 1, 1, &m_rows[3])), 4);
  EXPECT_EQ(Row(DataTablesGetNextHirelingByAct(1, 1, 1, &m_rows[4])), -1);
  EXPECT_EQ(Row(DataTablesGetNextHirelingByAct(1, 0, 0, &m_rows[0])), -1);
  // A previous record that is no row of the table finds nothing.
  HirelingRecord stranger{};
  EXPECT_EQ(DataTablesGetNextHirelingByClass(1, 300, &stranger), nullptr);
}

TEST_F(HirelingTest, IdsOutsideTheIndexEnterNoEntry) {
  // A negative id would be written before the array; 256 past it.
  Build({{0, -1, 1, 0, 0}, {0, 256, 1, 0, 0}, {100, 255, 1, 0, 0}, {100, -1000, 1, 0, 0}});
  for (const auto& slot : T.aHirelingFirstRow)
    for (i32 id = 0; id < 255; ++id) EXPECT_EQ(slot[id], -1) << id;
  EXPECT_EQ(T.aHirelingFirstRow[1][255], 2);
  EXPECT_EQ(T.aHirelingFirstRow[0][255], -1);
}

TEST_F(HirelingTest, RowsOfAnIdStandTogetherInLevelOrder) {
  struct Case {
    std::vector<HireRow> rows;
    i32 badRow;
    const char* why;
  };
  const Case cases[] = {
      {{{0, 1, 10, 0, 0}, {100, 1, 5, 0, 0}, {0, 1, 20, 0, 0}}, -1, ""},  // another version of the id between
      {{{0, 1, 10, 0, 0}, {0, 1, 10, 0, 0}}, -1, ""},                     // equal levels
      {{{0, 1, 10, 0, 0}, {0, 2, 10, 0, 0}, {0, 1, 20, 0, 0}}, 2, "stand apart"},
      {{{0, 1, 10, 0, 0}, {0, 300, 10, 0, 0}, {0, 1, 20, 0, 0}}, 2, "stand apart"},
      {{{100, 1, 20, 0, 0}, {100, 1, 10, 0, 0}}, 1, "its level 10 is below the level 20"},
  };
  for (const Case& c : cases) {
    Lend(c.rows);
    char why[200] = "";
    i32 bad = -2;
    EXPECT_EQ(DataTablesBuildHireling(false, why, sizeof(why), &bad), c.badRow < 0) << why;
    EXPECT_EQ(bad, c.badRow);
    EXPECT_NE(std::string(why).find(c.why), std::string::npos) << why;
  }
}

TEST_F(HirelingTest, NamesAreCheckedOnlyWithTheExpansion) {
  struct Case {
    const char* first;
    const char* last;
    i32 id;
    const char* why;  // with the expansion; null: passes
  };
  const Case cases[] = {
      {"strOk", "nmBone", 3, nullptr},
      {"", "nmBone", 3, "column namefirst: the first name is empty or no string key"},
      {"nosuchkey", "nmBone", 3, "column namefirst"},
      {"nmBone", "strOk", 3, "column namelast: the last name's string id is not above the first name's"},
      {"nmBone", "nmBone", 3, "column namelast"},
      {"strOk", "nmBone", 256, "column id: the id lies outside 0..255"},
      {"strOk", "nmBone", -1, "column id"},
  };
  for (const Case& c : cases) {
    Lend({{100, c.id, 1, 0, 0}});
    std::snprintf(m_rows[0].szNameFirst, sizeof(m_rows[0].szNameFirst), "%s", c.first);
    std::snprintf(m_rows[0].szNameLast, sizeof(m_rows[0].szNameLast), "%s", c.last);
    char why[200] = "";
    i32 bad = -2;
    EXPECT_TRUE(DataTablesBuildHireling(false, why, sizeof(why), &bad)) << why;
    EXPECT_EQ(DataTablesBuildHireling(true, why, sizeof(why), &bad), c.why == nullptr) << c.first << c.last;
    if (c.why) {
      EXPECT_EQ(bad, 0);
      EXPECT_NE(std::string(why).find(c.why), std::string::npos) << why;
    }
  }
  // The name ids come from the string keys; an unterminated key field is read
  // to its end.
  Lend({{0, 0, 1, 0, 0}});
  std::memset(m_rows[0].szNameLast, 'x', sizeof(m_rows[0].szNameLast));
  char why[200];
  i32 bad = -2;
  ASSERT_TRUE(DataTablesBuildHireling(false, why, sizeof(why), &bad));
  EXPECT_EQ(m_rows[0].wNameFirstId, 1);
  EXPECT_EQ(m_rows[0].wNameLastId, 0);
}

TEST_F(HirelingTest, TheTwinHoldsNoNameIds) {
  Text("hireling", {"version", "id", "level", "skill1", "hiredesc", "namefirst", "namelast"},
       {{"100", "4", "3", "", "", "strOk", "nmBone"}});
  // The skill and description lists exist when compiling.
  T.pSkillsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  T.pHireDescIndex = ExcelIndexCreate(__FILE__, __LINE__);
  DataTablesLoadHireling(nullptr);
  ASSERT_EQ(T.nNumHireling, 1);
  EXPECT_EQ(T.ptHireling[0].wNameFirstId, 1);
  EXPECT_EQ(T.ptHireling[0].wNameLastId, 2);
  EXPECT_EQ(T.ptHireling[0].nSkill[0], -1);
  EXPECT_EQ(T.aHirelingFirstRow[1][4], 0);
  std::string twin = Twin("hireling");
  ASSERT_EQ(twin.size(), 4u + sizeof(HirelingRecord));
  for (u32 i = 276; i < 280; ++i) EXPECT_EQ(twin[4 + i], 0) << i;
  DataTablesFreeHireling();
  EXPECT_EQ(T.aHirelingFirstRow[1][4], -1);
  ExcelIndexFree(T.pSkillsIndex);
  ExcelIndexFree(T.pHireDescIndex);
}

TEST_F(MonsterTablesTest, NpcSettingsAreFoundByTheirClass) {
  std::vector<NpcRecord> rows(3);
  rows[0].nNpc = 150;
  rows[1].nNpc = 154;
  rows[2].nNpc = 150;
  T.ptNpc = rows.data();
  T.nNumNpc = 3;
  EXPECT_EQ(DataTablesGetNpcRecord(150), &rows[0]);
  EXPECT_EQ(DataTablesGetNpcRecord(154), &rows[1]);
  EXPECT_EQ(DataTablesGetNpcRecord(-1), nullptr);
  T.ptNpc = nullptr;
  EXPECT_EQ(DataTablesGetNpcRecord(150), nullptr);
}

}  // namespace
