// Character images of the older layouts (versions 71 to 91): the 130-byte
// header and its checks, the sections behind it, the version-71 item
// records and the mercenary's old experience scale.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CharLab.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/PLAYER/PlrSaveOld.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqTest.h"
#include "WorldKit.h"

namespace {

using vqsrv::CharGame;
using vqsrv::CharGameKind;
using vqsrv::CharOldOptions;
using vqsrv::CharOldImage;
using vqsrv::CharOldFullRecord;
using vqsrv::CharOldOldestRecord;

u32 Code(const char* c) { return static_cast<u32>(c[0] | c[1] << 8 | c[2] << 16 | ' ' << 24); }

i16 Key(ClientRecord* client, u32 slot) {
  i16 skill = 0;
  u8 side = 0;
  u32 item = 0;
  ClientGetHotKey(client, slot, &skill, &side, &item);
  return skill;
}

class OldSaves : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
};

TEST_F(OldSaves, HeaderChecksGiveTheirLoadResults) {
  CharGameKind hardcore;
  hardcore.hardcore = true;
  CharGameKind expansion;
  expansion.expansion = true;
  CharGameKind nightmare;
  nightmare.difficulty = 1;
  CharGameKind hell;
  hell.difficulty = 2;
  const struct Case {
    const char* what;
    CharGameKind kind;
    void (*edit)(CharOldOptions& o);
    u32 result;
  } cases[] = {
      {"a plain version-85 character", {}, [](CharOldOptions&) {}, 0},
      {"a header size of 128", {}, [](CharOldOptions& o) { o.headerSize = 128; }, 14},
      {"version 70", {}, [](CharOldOptions& o) { o.version = 70; }, 1},
      {"another name", {}, [](CharOldOptions& o) { o.name = "Oldb"; }, 1},
      {"the name in other case", {}, [](CharOldOptions& o) { o.name = "oLDA"; }, 0},
      {"expansion character, classic game", {}, [](CharOldOptions& o) { o.charFlags = SAVE_CHAR_EXPANSION; }, 24},
      {"classic character, expansion game", expansion, [](CharOldOptions&) {}, 23},
      {"dead hardcore", hardcore, [](CharOldOptions& o) { o.charFlags = SAVE_CHAR_HARDCORE | SAVE_CHAR_DIED; }, 21},
      {"hardcore in a softcore game", {}, [](CharOldOptions& o) { o.charFlags = SAVE_CHAR_HARDCORE; }, 20},
      {"softcore in a hardcore game", hardcore, [](CharOldOptions&) {}, 19},
      {"hell, progression 7", hell, [](CharOldOptions& o) { o.charFlags = 7 << 8; }, 18},
      {"nightmare, progression 3", nightmare, [](CharOldOptions& o) { o.charFlags = 3 << 8; }, 17},
      {"nightmare, progression 4", nightmare, [](CharOldOptions& o) { o.charFlags = 4 << 8; }, 0},
      {"an act byte of act 5", {}, [](CharOldOptions& o) { o.act = 0x05; }, 9},
      {"an act byte of difficulty 3", {}, [](CharOldOptions& o) { o.act = 0x30; }, 9},
      {"17 stats", {}, [](CharOldOptions& o) { o.statCount = 17; }, 1},
      {"more skill slots than skills", {}, [](CharOldOptions& o) { o.skillSlots = 0xFFFF; }, 1},
      {"a cut image", {}, [](CharOldOptions& o) { o.cutAfterQuests = true; }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharOldOptions o;
    c.edit(o);
    const std::vector<u8> img = CharOldImage(o);
    CharGame g(c.kind, "Olda", 1);
    Unit* u = nullptr;
    EXPECT_EQ(g.Load(img.data(), static_cast<u32>(img.size()), &u), c.result);
    // A refused character leaves no player behind.
    EXPECT_EQ(u != nullptr, c.result == 0);
    if (c.result) EXPECT_EQ(ClientGetPlayerUnit(g.Client(), 1), nullptr);
  }
  CharGame g({}, "Olda", 1);
  Unit* u = nullptr;
  const std::vector<u8> img = CharOldImage(CharOldOptions{});
  EXPECT_EQ(g.Load(img.data(), 129, &u), 9u) << "shorter than its header";
}

TEST_F(OldSaves, AVersion85CharacterBringsItsStatsSkillsKeysActAndCorpses) {
  CharOldOptions o;
  o.stats[0] = 31;              // strength
  o.stats[12] = 4;              // level
  o.stats[14] = 0x7FFFFFFF;     // gold past any limit
  o.stats[7] = o.stats[6] = 40 << 8;
  o.corpses = 3;
  o.act = 0x12;
  CharGameKind nightmare;
  nightmare.difficulty = 1;
  for (const CharGameKind& kind : {CharGameKind{}, nightmare}) {
    SCOPED_TRACE(kind.difficulty);
    o.charFlags = kind.difficulty ? 4 << 8 : 0;
    const std::vector<u8> img = CharOldImage(o);
    CharGame g(kind, "Olda", 1);
    Unit* p = nullptr;
    ASSERT_EQ(g.Load(img.data(), static_cast<u32>(img.size()), &p), 0u);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(StatsGetUnitBaseStat(p, 0, 0), 31);
    EXPECT_EQ(StatsGetUnitBaseStat(p, 12, 0), 4);
    EXPECT_EQ(StatsGetUnitBaseStat(p, 14, 0), 0) << "gold outside its limit";
    EXPECT_EQ(StatsGetUnitBaseStat(p, 6, 0), 40 << 8);
    const i32 first = SkillsGetClassSkillByIndex(1, 0);
    ASSERT_GE(first, 0);
    EXPECT_EQ(SkillsGetUnitSkillLevel(p, first), 3);
    // Key byte 0xA0 is skill 225; 0xFF none; the extra keys' 0x9C is 221.
    EXPECT_EQ(Key(g.Client(), 0), 225);
    EXPECT_EQ(Key(g.Client(), 1), -1);
    EXPECT_EQ(Key(g.Client(), 10), 221);
    EXPECT_EQ(UnitGetPlayerData(p)->nSavedLeftSkill, 5);
    EXPECT_EQ(UnitGetPlayerData(p)->nSavedRightSkill, 6);
    // Act 2 of nightmare: act 2 in a nightmare game, act 0 in a normal one.
    EXPECT_EQ(g.Client()->nAct, kind.difficulty ? 2 : 0);
    EXPECT_EQ(ClientGetHeaderWord(g.Client()), 0x4242);
    EXPECT_EQ(INVENTORYGetCorpseCount(p->pInventory), 3);
  }
}

// The other weapon set's skills are whole words in these layouts; one the
// current layout cannot hold is read as none, so the character is written
// and loads again (such a word halted the writer).
TEST_F(OldSaves, OtherWeaponSetSkillsTheCurrentLayoutCannotHoldAreNone) {
  const struct {
    u32 word;
    i32 skill;
  } kCases[] = {{5, 5}, {0x0FFF, 0x0FFF}, {0x1000, -1}, {0xFFFFFFFFu, -1}, {0x8000FFFEu, -1}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.word);
    std::vector<u8> img = CharOldImage(CharOldOptions{});
    ASSERT_GE(img.size(), 8u);
    // The last eight bytes: the left and the right skill of the other set.
    for (int i = 0; i < 4; ++i) img[img.size() - 8 + i] = static_cast<u8>(k.word >> (8 * i));
    CharGame g(CharGameKind{}, "Olda", 1);
    Unit* p = nullptr;
    ASSERT_EQ(g.Load(img.data(), static_cast<u32>(img.size()), &p), 0u);
    EXPECT_EQ(UnitGetPlayerData(p)->nSavedLeftSkill, k.skill);
    const std::vector<u8> again = g.Write(p);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(g.LoadInFreshGame(again.data(), static_cast<u32>(again.size())), 0u);
  }
}

TEST_F(OldSaves, Version71ItemRecordsArePlacedAndABadRecordEndsTheReadingNotTheLoad) {
  // The old index of a belt potion.
  const i32 oldRow = DataTablesGetItemsIndexFromCode(Code("hp2"));
  i32 oldIndex = 0;
  while (oldIndex < 1024 && DataTablesGetItemIndexFromOldIndex(oldIndex) != oldRow) ++oldIndex;
  ASSERT_LT(oldIndex, 1024);
  auto list = [](const std::vector<std::vector<u8>>& records) {
    std::vector<u8> l = {'J', 'M', static_cast<u8>(records.size()), 0};
    for (const auto& r : records) {
      l.push_back('J'), l.push_back('M');
      l.insert(l.end(), r.begin(), r.end());
    }
    return l;
  };
  CharOldOptions o;
  o.version = 71;
  o.items = list({CharOldFullRecord("hp1", 2, 1), CharOldFullRecord("mp1", 4, 0), CharOldOldestRecord(oldIndex, 1)});
  std::vector<u8> img = CharOldImage(o);
  {
    CharGame g({}, "Olda", 1);
    Unit* p = nullptr;
    ASSERT_EQ(g.Load(img.data(), static_cast<u32>(img.size()), &p), 0u);
    std::vector<std::string> where;
    for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it))
      where.push_back(std::to_string(it->dwClassId) + " mode " + std::to_string(it->dwMode) + " at " +
                      std::to_string(INVENTORYItemStaticX(it)) + "," + std::to_string(INVENTORYItemStaticY(it)));
    const std::vector<std::string> want = {
        std::to_string(DataTablesGetItemsIndexFromCode(Code("hp1"))) + " mode 0 at 2,1",
        std::to_string(DataTablesGetItemsIndexFromCode(Code("mp1"))) + " mode 0 at 4,0",
        std::to_string(oldRow) + " mode 2 at 1,0"};
    EXPECT_EQ(where, want);
  }
  // A code no row has: the first item stays, the rest of the image is not read.
  o.items = list({CharOldFullRecord("hp1", 0, 0), CharOldFullRecord("zz9", 1, 0)});
  o.corpses = 1;
  img = CharOldImage(o);
  CharGame g({}, "Olda", 1);
  Unit* p = nullptr;
  ASSERT_EQ(g.Load(img.data(), static_cast<u32>(img.size()), &p), 0u);
  u32 items = 0;
  for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it)) ++items;
  EXPECT_EQ(items, 1u);
  EXPECT_EQ(INVENTORYGetCorpseCount(p->pInventory), 0) << "the corpse after it was not read";
}

// A full version-71 record of a code at a grid cell with the quality and
// file index given.
std::vector<u8> QualityRecord(const char* code, u32 quality, i32 fileIndex, u32 x) {
  std::vector<u8> out;
  u64 acc = 0;
  int have = 0;
  auto put = [&](u32 v, int n) {
    acc |= static_cast<u64>(v & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1)) << have;
    for (have += n; have >= 8; have -= 8, acc >>= 8) out.push_back(static_cast<u8>(acc));
  };
  put(0x100000 | 0x10, 32), put(5, 10), put(Code(code), 32), put(0, 5), put(0, 3), put(quality, 12);
  put(0, 3), put(0, 4), put(1, 20), put(0, 8), put(0, 8), put(x, 5), put(0, 3);
  put(static_cast<u32>(fileIndex), 10), put(0x1234, 32), put(0x5678, 32), put(0, 8);
  if (have) out.push_back(static_cast<u8>(acc));
  return out;
}

// The current record names a set item by its row: an old set item whose file
// index names none is left out, socketed or not, and the rest of the list is
// read on, so the character is written in a form that loads again (such an
// item was written as a record the reader refuses).
TEST_F(OldSaves, Version71SetItemsWithoutASetRowAreLeftOut) {
  const i32 rows = sgtDataTables.nNumSetItems;
  ASSERT_GT(rows, 1);
  const std::vector<u8> potion = CharOldFullRecord("hp1", 0, 0);
  const struct Case {
    const char* what;
    // Each entry: a top-level record and the socketed ones behind it.
    std::vector<std::vector<std::vector<u8>>> entries;
    u32 kept;
    i32 socketedInSecond;
  } cases[] = {
      {"set row 1", {{potion}, {QualityRecord("rin", ITEM_QUALITY_SET, 1, 2)}}, 2, 0},
      {"last set row", {{potion}, {QualityRecord("rin", ITEM_QUALITY_SET, rows - 1, 2)}}, 2, 0},
      {"set row -1", {{potion}, {QualityRecord("rin", ITEM_QUALITY_SET, -1, 2)}}, 1, -1},
      {"set row past the table", {{potion}, {QualityRecord("rin", ITEM_QUALITY_SET, rows, 2)}}, 1, -1},
      {"bad set item first, the list read on",
       {{QualityRecord("rin", ITEM_QUALITY_SET, -347, 2)}, {potion}}, 1, -1},
      {"normal quality keeps any file index",
       {{potion}, {QualityRecord("rin", ITEM_QUALITY_NORMAL, -347, 2)}}, 2, 0},
      {"socketed set item without a row",
       {{potion}, {CharOldFullRecord("swd", 2, 0, 1), QualityRecord("rin", ITEM_QUALITY_SET, -347, 0)}}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharOldOptions o;
    o.version = 71;
    o.items = {'J', 'M', static_cast<u8>(c.entries.size()), 0};
    for (const auto& entry : c.entries)
      for (const auto& r : entry) {
        o.items.push_back('J'), o.items.push_back('M');
        o.items.insert(o.items.end(), r.begin(), r.end());
      }
    o.corpses = 1;
    const std::vector<u8> img = CharOldImage(o);
    CharGame g({}, "Olda", 1);
    Unit* p = nullptr;
    ASSERT_EQ(g.Load(img.data(), static_cast<u32>(img.size()), &p), 0u);
    std::vector<Unit*> items;
    for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it)) items.push_back(it);
    ASSERT_EQ(items.size(), c.kept);
    EXPECT_EQ(INVENTORYGetCorpseCount(p->pInventory), 1) << "the reading went on past the list";
    if (c.socketedInSecond >= 0) {
      i32 socketed = 0;
      for (Unit* s = INVENTORYGetFirstItem(items[1]->pInventory); s; s = INVENTORYGetNextItem(s)) ++socketed;
      EXPECT_EQ(socketed, c.socketedInSecond);
    }
    for (Unit* it : items) {
      if (ITEMSGetQuality(it) == ITEM_QUALITY_SET) {
        EXPECT_LT(ITEMSGetFileIndex(it), rows);
      }
    }
    const std::vector<u8> again = g.Write(p);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(g.LoadInFreshGame(again.data(), static_cast<u32>(again.size())), 0u);
  }
}

TEST_F(OldSaves, OldMercenaryExperienceMapsOntoTheCurrentScale) {
  // Hireling 0 at 10,000: thresholds 1,800, 3,600, 6,000, 9,000, 12,600.
  const struct {
    u32 id, experience;
    i32 level;
  } cases[] = {{0, 0, 1}, {0, 1799, 1}, {0, 1800, 2}, {0, 10000, 5}, {0, 12600, 6},
               {22, 500 * 2 * 3 * 3, 2}, {99, 960 * 2 * 3 * 3 - 1, 1}, {0, 0xFFFFFFFFu, 98}};
  for (const auto& c : cases)
    EXPECT_EQ(PlrSaveOldMercLevel(c.id, c.experience), c.level) << c.id << " " << c.experience;
  const struct {
    u8 byte;
    i32 skill;
  } keys[] = {{0xFF, -1}, {0xA0, 225}, {0x9C, 221}, {0xD8, 281}, {0x9B, 0x9B}, {0xD9, 0xD9}, {0, 0}};
  for (const auto& k : keys) EXPECT_EQ(PlrSaveOldSkillOfByte(k.byte), k.skill) << int{k.byte};
  // A version-85 mercenary of a hireling id without rows: logged, the
  // character loads.
  CharOldOptions o;
  o.merc = {1, 0, 0, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0xE7, 0x03, 0x10, 0x27, 0, 0, 'J', 'M', 0, 0};
  CharGameKind expansion;
  expansion.expansion = true;
  o.charFlags = SAVE_CHAR_EXPANSION;
  const std::vector<u8> exp = CharOldImage(o);
  CharGame g(expansion, "Olda", 1);
  Unit* p = nullptr;
  EXPECT_EQ(g.Load(exp.data(), static_cast<u32>(exp.size()), &p), 0u);
  EXPECT_NE(p, nullptr);
}

TEST_F(OldSaves, AMercenaryTheCurrentHeaderCannotNameIsLeftOutSoTheSaveLoadsAgain) {
  // The current header tells a mercenary by its seed, name and experience;
  // one with all three 0 reads as none, so its items must not be written.
  const struct Case {
    const char* what;
    u8 seed, name, experience;
    bool kept;
  } cases[] = {
      {"seed, name and experience 0", 0, 0, 0, false},
      {"a seed", 9, 0, 0, true},
      {"a name", 0, 3, 0, true},
      {"experience", 0, 0, 200, true},
  };
  CharGameKind expansion;
  expansion.expansion = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharOldOptions o;
    o.version = 91;
    o.charFlags = SAVE_CHAR_EXPANSION;
    // presence, a byte, flags, seed, name index, hireling 0, experience, no items.
    o.merc = {1, 0, 0, 0, 0, 0, c.seed, 0, 0, 0, c.name, 0, 0, 0, c.experience, 0, 0, 0, 'J', 'M', 0, 0};
    const std::vector<u8> image = CharOldImage(o);
    std::vector<u8> again;
    {
      CharGame g(expansion, "Olda", 1);
      Unit* p = nullptr;
      ASSERT_EQ(g.Load(image.data(), static_cast<u32>(image.size()), &p), 0u);
      ASSERT_NE(PlayerPetsGetMercenary(g.Game(), p, PET_KIND_MERCENARY, 1), nullptr);
      again = g.Write(p);
    }
    ASSERT_FALSE(again.empty());
    CharGame g(expansion, "Olda", 1);
    Unit* p = nullptr;
    ASSERT_EQ(g.Load(again.data(), static_cast<u32>(again.size()), &p), 0u);
    EXPECT_EQ(PlayerPetsGetMercenary(g.Game(), p, PET_KIND_MERCENARY, 1) != nullptr, c.kept);
  }
}

}  // namespace
