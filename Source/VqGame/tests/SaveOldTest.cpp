// Character images of the older layouts (versions 71 to 91): the 130-byte
// header and its checks, the sections behind it, the version-71 item
// records and the mercenary's old experience scale.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CharLab.h"
#include "Tessel/KBytes.h"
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
#include "VqTest.h"
#include "WorldKit.h"

namespace {

using vqsrv::CharGame;
using vqsrv::CharGameKind;

// Values written least significant bit first, as the old item records are.
struct Bits {
  std::vector<u8> bytes;
  u32 at = 0;
  Bits& Put(u32 value, u32 n) {
    for (u32 i = 0; i < n; ++i, ++at) {
      if (at / 8 >= bytes.size()) bytes.push_back(0);
      if (value >> i & 1) bytes[at / 8] |= static_cast<u8>(1u << (at % 8));
    }
    return *this;
  }
};

u32 Code(const char* c) { return static_cast<u32>(c[0] | c[1] << 8 | c[2] << 16 | ' ' << 24); }

// A full version-71 record of the code at a grid cell of page 0 (mode 0).
std::vector<u8> FullRecord(const char* code, u32 x, u32 y, u32 sockets = 0) {
  Bits b;
  b.Put(0x100000 | 0x10, 32).Put(5, 10).Put(Code(code), 32).Put(0, 5).Put(sockets, 3).Put(2, 12);
  b.Put(0, 3).Put(0, 4).Put(1, 20).Put(0, 8).Put(0, 8).Put(x, 5).Put(y, 3).Put(0, 10);
  b.Put(0x1234, 32).Put(0x5678, 32).Put(0, 8);
  return b.bytes;
}

// The oldest record (25 bytes) by old item index, into the belt (mode 2).
std::vector<u8> OldestRecord(i32 oldIndex, u32 beltSlot) {
  Bits b;
  b.Put(0x10, 32).Put(0, 5).Put(0, 3).Put(2, 12).Put(static_cast<u32>(oldIndex) & 0x3FF, 10);
  b.Put(2, 3).Put(0, 4).Put(1, 20).Put(0, 8).Put(0, 8).Put(beltSlot, 5).Put(0, 3).Put(0, 10);
  b.Put(7, 32).Put(9, 32).Put(0, 8);
  b.bytes.resize(25, 0);
  return b.bytes;
}

struct OldImage {
  u32 version = 85;
  std::string name = "Olda";
  u32 charFlags = 0;
  u16 skillSlots = 30;
  u16 statCount = 16;
  u16 headerSize = 130;
  u8 nClass = 1;
  u8 act = 0;
  u8 key0 = 0xA0, key1 = 0xFF, left = 0, right = 0xFF;
  std::vector<u32> stats = std::vector<u32>(16, 0);
  std::vector<u8> items = {'J', 'M', 0, 0};
  u32 corpses = 0;
  bool cutAfterQuests = false;
  std::vector<u8> merc = {0};
};

std::vector<u8> Build(const OldImage& o) {
  std::vector<u8> img(130, 0);
  KStore32(&img[0], SAVE_MAGIC);
  KStore32(&img[4], o.version);
  std::memcpy(&img[8], o.name.c_str(), std::min<std::size_t>(o.name.size(), 15));
  KStore16(&img[24], static_cast<u16>(o.charFlags));
  KStore16(&img[28], o.skillSlots);
  KStore16(&img[30], o.statCount);
  KStore16(&img[32], o.headerSize);
  KStore16(&img[34], o.nClass);
  img[70] = o.key0, img[71] = 1, img[72] = o.key1;
  img[86] = o.left, img[87] = o.right;
  img[88] = o.act;
  KStore16(&img[89], 0x4242);
  std::memcpy(&img[91], "TAG", 3);
  std::memcpy(&img[95], "an old header text", 18);
  img[123] = 1, img[124] = 2, img[125] = 3;
  KStore32(&img[126], 0xC0FFEE);
  // Empty quest, waypoint and introduction sections of the current form.
  std::vector<u8> q(SAVE_QUEST_SECTION, 0);
  std::memcpy(q.data(), "Woo!", 4);
  KStore32(&q[4], SAVE_QUEST_VERSION);
  KStore16(&q[8], static_cast<u16>(SAVE_QUEST_SECTION));
  img.insert(img.end(), q.begin(), q.end());
  if (o.cutAfterQuests) return img;
  std::vector<u8> w(SAVE_WAYPOINT_SECTION, 0);
  w[0] = 'W', w[1] = 'S';
  KStore32(&w[2], 1);
  KStore16(&w[6], static_cast<u16>(SAVE_WAYPOINT_SECTION));
  for (u32 d = 0; d < 3; ++d) KStore16(&w[8 + 24 * d], 0x102);
  img.insert(img.end(), w.begin(), w.end());
  std::vector<u8> n(SAVE_INTRO_SECTION, 0);
  KStore16(&n[0], 0x7701);
  KStore16(&n[2], static_cast<u16>(SAVE_INTRO_SECTION));
  img.insert(img.end(), n.begin(), n.end());
  img.push_back('g'), img.push_back('f');
  u32 mask = 0;
  for (u32 i = 0; i < o.stats.size(); ++i)
    if (o.stats[i]) mask |= 1u << i;
  img.push_back(static_cast<u8>(mask)), img.push_back(static_cast<u8>(mask >> 8)), img.push_back(static_cast<u8>(mask >> 16));
  for (u32 v : o.stats)
    if (v) img.resize(img.size() + 4), KStore32(&img[img.size() - 4], v);
  img.push_back('i'), img.push_back('f');
  const i32 skills = SkillsGetCountByClass(o.nClass);
  for (i32 i = 0; i < skills; ++i) img.push_back(i == 0 ? 3 : 0);
  img.insert(img.end(), o.items.begin(), o.items.end());
  img.push_back('J'), img.push_back('M'), img.push_back(static_cast<u8>(o.corpses)), img.push_back(0);
  for (u32 c = 0; c < o.corpses; ++c) {
    img.resize(img.size() + 12, 0);
    for (u8 b : std::initializer_list<u8>{'J', 'M', 0, 0}) img.push_back(b);
  }
  if (o.version == 71) {
    for (u8 b : std::initializer_list<u8>{'J', 'M', 0, 0, 0, 0, 0, 0}) img.push_back(b);
  } else {
    img.insert(img.end(), o.merc.begin(), o.merc.end());
  }
  if (o.version > 72) {
    for (u32 k = 0; k < 8; ++k) {
      const u8 key[6] = {static_cast<u8>(k == 2 ? 0x9C : 0xFF), 0, 0, 0, 0, 0};
      img.insert(img.end(), key, key + 6);
    }
    if (o.version > 81) {
      for (u32 v : {5u, 6u}) img.resize(img.size() + 4), KStore32(&img[img.size() - 4], v);
    }
  }
  return img;
}

i16 Key(ClientRecord* client, u32 slot) {
  i16 skill = 0;
  u8 side = 0;
  u32 item = 0;
  ClientGetHotKey(client, slot, &skill, &side, &item);
  return skill;
}

class SaveOld : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
};

TEST_F(SaveOld, HeaderChecksGiveTheirLoadResults) {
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
    void (*edit)(OldImage& o);
    u32 result;
  } cases[] = {
      {"a plain version-85 character", {}, [](OldImage&) {}, 0},
      {"a header size of 128", {}, [](OldImage& o) { o.headerSize = 128; }, 14},
      {"version 70", {}, [](OldImage& o) { o.version = 70; }, 1},
      {"another name", {}, [](OldImage& o) { o.name = "Oldb"; }, 1},
      {"the name in other case", {}, [](OldImage& o) { o.name = "oLDA"; }, 0},
      {"expansion character, classic game", {}, [](OldImage& o) { o.charFlags = SAVE_CHAR_EXPANSION; }, 24},
      {"classic character, expansion game", expansion, [](OldImage&) {}, 23},
      {"dead hardcore", hardcore, [](OldImage& o) { o.charFlags = SAVE_CHAR_HARDCORE | SAVE_CHAR_DIED; }, 21},
      {"hardcore in a softcore game", {}, [](OldImage& o) { o.charFlags = SAVE_CHAR_HARDCORE; }, 20},
      {"softcore in a hardcore game", hardcore, [](OldImage&) {}, 19},
      {"hell, progression 7", hell, [](OldImage& o) { o.charFlags = 7 << 8; }, 18},
      {"nightmare, progression 3", nightmare, [](OldImage& o) { o.charFlags = 3 << 8; }, 17},
      {"nightmare, progression 4", nightmare, [](OldImage& o) { o.charFlags = 4 << 8; }, 0},
      {"an act byte of act 5", {}, [](OldImage& o) { o.act = 0x05; }, 9},
      {"an act byte of difficulty 3", {}, [](OldImage& o) { o.act = 0x30; }, 9},
      {"17 stats", {}, [](OldImage& o) { o.statCount = 17; }, 1},
      {"more skill slots than skills", {}, [](OldImage& o) { o.skillSlots = 0xFFFF; }, 1},
      {"a cut image", {}, [](OldImage& o) { o.cutAfterQuests = true; }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OldImage o;
    c.edit(o);
    const std::vector<u8> img = Build(o);
    CharGame g(c.kind, "Olda", 1);
    Unit* u = nullptr;
    EXPECT_EQ(g.Load(img.data(), static_cast<u32>(img.size()), &u), c.result);
    // A refused character leaves no player behind.
    EXPECT_EQ(u != nullptr, c.result == 0);
    if (c.result) EXPECT_EQ(ClientGetPlayerUnit(g.Client(), 1), nullptr);
  }
  CharGame g({}, "Olda", 1);
  Unit* u = nullptr;
  const std::vector<u8> img = Build(OldImage{});
  EXPECT_EQ(g.Load(img.data(), 129, &u), 9u) << "shorter than its header";
}

TEST_F(SaveOld, AVersion85CharacterBringsItsStatsSkillsKeysActAndCorpses) {
  OldImage o;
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
    const std::vector<u8> img = Build(o);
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

TEST_F(SaveOld, Version71ItemRecordsArePlacedAndABadRecordEndsTheReadingNotTheLoad) {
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
  OldImage o;
  o.version = 71;
  o.items = list({FullRecord("hp1", 2, 1), FullRecord("mp1", 4, 0), OldestRecord(oldIndex, 1)});
  std::vector<u8> img = Build(o);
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
  o.items = list({FullRecord("hp1", 0, 0), FullRecord("zz9", 1, 0)});
  o.corpses = 1;
  img = Build(o);
  CharGame g({}, "Olda", 1);
  Unit* p = nullptr;
  ASSERT_EQ(g.Load(img.data(), static_cast<u32>(img.size()), &p), 0u);
  u32 items = 0;
  for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it)) ++items;
  EXPECT_EQ(items, 1u);
  EXPECT_EQ(INVENTORYGetCorpseCount(p->pInventory), 0) << "the corpse after it was not read";
}

TEST_F(SaveOld, OldMercenaryExperienceMapsOntoTheCurrentScale) {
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
  OldImage o;
  o.merc = {1, 0, 0, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0xE7, 0x03, 0x10, 0x27, 0, 0, 'J', 'M', 0, 0};
  CharGameKind expansion;
  expansion.expansion = true;
  o.charFlags = SAVE_CHAR_EXPANSION;
  const std::vector<u8> exp = Build(o);
  CharGame g(expansion, "Olda", 1);
  Unit* p = nullptr;
  EXPECT_EQ(g.Load(exp.data(), static_cast<u32>(exp.size()), &p), 0u);
  EXPECT_NE(p, nullptr);
}

}  // namespace
