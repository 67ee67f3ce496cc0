// Item type rules, sockets and rune words, and item requirements, over the
// sample data (rows are adjusted in memory only where a case needs a value
// the kit does not hold).
#include "ItemKit.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"

namespace {

class ItemTypeRules : public itemtest::ItemKit {};
class ItemRequirements : public itemtest::ItemKit {};

TEST_F(ItemTypeRules, TypeColumnsAndBodyLocations) {
  Unit* monster = NewUnit(UNIT_MONSTER);
  EXPECT_EQ(ITEMSGetStorePage(monster), 0xFF);
  EXPECT_EQ(ITEMSGetStaffMods(monster), 7);
  EXPECT_EQ(ITEMSGetTypeClass(monster), 7);
  Unit* shield = NewItem("shd");
  struct Loc {
    i32 location, fits;
  };
  for (const Loc& l : {Loc{4, 1}, Loc{5, 1}, Loc{11, 1}, Loc{12, 1}, Loc{3, 0}, Loc{0, 0}, Loc{13, 0}})
    EXPECT_EQ(ITEMSCheckBodyLocation(shield, l.location), l.fits) << l.location;
  EXPECT_EQ(ITEMSCheckBodyLocation(NewItem("bdy"), 3), 1);
  EXPECT_EQ(ITEMSCheckBodyLocation(NewItem("bdy"), 11), 0);
  EXPECT_EQ(ITEMSCheckBodyLocation(nullptr, 4), 0);
  EXPECT_EQ(ITEMSIsBeltable(NewItem("hp1")), 1);
  EXPECT_EQ(ITEMSIsBeltable(NewItem("swd")), 0);
  EXPECT_GT(ITEMSGetShoots(NewItem("bow")), 0);
  EXPECT_EQ(ITEMSIsA(NewItem("aqv"), ITEMSGetShoots(NewItem("bow"))), 1);
  EXPECT_EQ(ITEMSIsPlainQuality(0) + ITEMSIsPlainQuality(4) + ITEMSIsPlainQuality(9), 0);
  EXPECT_EQ(ITEMSIsPlainQuality(1) + ITEMSIsPlainQuality(3) + ITEMSIsPlainQuality(10), 3);

  // Variant pictures: the charm's six, the index clamped to them; the ring has none.
  Unit* charm = NewItem("tch");
  EXPECT_EQ(ITEMSGetVarInvGfx(charm), 6);
  struct Pic {
    i32 n;
    const char* file;
  };
  for (const Pic& p : {Pic{-1, "invch1"}, Pic{0, "invch1"}, Pic{5, "invch6"}, Pic{9, "invch6"}})
    EXPECT_STREQ(ITEMSGetVarInvGfxFile(charm, p.n), p.file) << p.n;
  EXPECT_EQ(ITEMSGetVarInvGfx(NewItem("rin")), 0);
  EXPECT_STREQ(ITEMSGetVarInvGfxFile(NewItem("rin"), 0), "");
  EXPECT_EQ(ITEMSIsStackable(NewItem("rin")), 0);
  // Only-magic and only-normal types.
  EXPECT_EQ(ITEMSIsMagicOnly(charm) + ITEMSIsNormalOnly(charm), 1);
  EXPECT_EQ(ITEMSIsNormalOnly(NewItem("hp1")) + ITEMSIsMagicOnly(NewItem("hp1")), 1);
  EXPECT_EQ(ITEMSIsNormalOnly(NewItem("swd")) + ITEMSIsMagicOnly(NewItem("swd")), 0);
}

TEST_F(ItemTypeRules, SocketsByLevelQualityAndSize) {
  // Swords: 2 sockets up to level 25, 3 to 40, 4 above; the row allows 6.
  ASSERT_EQ(Row("swd")->nGemsockets, 6);
  Unit* sword = NewItem("swd");
  struct Level {
    i32 level, most;
  };
  for (const Level& l : {Level{25, 2}, Level{26, 3}, Level{40, 3}, Level{41, 4}}) {
    ITEMSDataSetLevelId(sword, l.level);
    EXPECT_EQ(ITEMSGetMaxSockets(sword), l.most) << l.level;
  }
  EXPECT_EQ(ITEMSGetMaxSockets(nullptr), 0);

  struct Case {
    const char* code;
    i32 quality, ask, sockets;
  };
  // The bow allows 3 (its type as well); a potion and the two-handed sword
  // are given 6 here to show the size and quality caps alone.
  ASSERT_EQ(Row("bow")->nGemsockets, 3);
  ASSERT_EQ(DataTablesGetItemTypeStatsByIndex(Row("bow")->nType)->nMaxSock1, 3);
  for (const char* c : {"hp1", "tsw"}) Row(c)->nGemsockets = 6;
  DataTablesGetItemTypeStatsByIndex(Row("tsw")->nType)->nMaxSock1 = 6;
  DataTablesGetItemTypeStatsByIndex(Row("hp1")->nType)->nMaxSock1 = 6;
  for (const Case& c : {Case{"bow", ITEM_QUALITY_RARE, 5, 2}, Case{"hp1", ITEM_QUALITY_RARE, 5, 1},
                        Case{"tsw", ITEM_QUALITY_MAGIC, 5, 4}, Case{"tsw", ITEM_QUALITY_NORMAL, 9, 6},
                        Case{"bow", ITEM_QUALITY_NORMAL, 0, 1}, Case{"bow", ITEM_QUALITY_UNIQUE, 5, 1}}) {
    Unit* it = NewItem(c.code);
    ITEMSSetQuality(it, c.quality);
    ITEMSSetSocketCount(it, c.ask);
    EXPECT_EQ(ITEMSGetSocketCount(it), c.sockets) << c.code << " " << c.quality;
    EXPECT_NE(ITEMSDataTestFlags(it, ITEMFLAG_SOCKETED), 0u);
  }
  // A unique with one socket keeps it whatever is asked.
  Unit* unique = NewItem("bow");
  ITEMSSetQuality(unique, ITEM_QUALITY_UNIQUE);
  ITEMSSetSocketCount(unique, 1);
  ITEMSSetSocketCount(unique, 6);
  EXPECT_EQ(ITEMSGetSocketCount(unique), 1);
}

TEST_F(ItemTypeRules, RuneWordsMatchTheSocketedListExactly) {
  ItemModsDataTblDesc<RunesRecord>* runes = DataTablesGetRunesTblDesc();
  ASSERT_GE(runes->nSize, 2);
  const RunesRecord& two = runes->ptItemMods[0];   // gmr gms in swords and axes, not throwing weapons
  const RunesRecord& three = runes->ptItemMods[1];  // gms gmr gms in shields and helms
  auto socketed = [&](const char* code, std::vector<const char*> fillers, i32 sockets) {
    Unit* it = NewItem(code);
    INVENTORYAlloc(nullptr, it);
    for (const char* f : fillers) EXPECT_EQ(INVENTORYStoreItem(it->pInventory, NewItem(f)), 1);
    StatsSetUnitStat(it, 194, sockets, 0);
    return it;
  };
  EXPECT_EQ(ITEMSFindRuneWord(socketed("swd", {"gmr", "gms"}, 2)), &two);
  EXPECT_EQ(ITEMSFindRuneWord(socketed("swd", {"gms", "gmr"}, 2)), nullptr);  // order counts
  EXPECT_EQ(ITEMSFindRuneWord(socketed("hlm", {"gms", "gmr", "gms"}, 3)), &three);
  EXPECT_EQ(ITEMSFindRuneWord(socketed("shd", {"gms", "gmr", "gms"}, 3)), &three);
  // Three runes in four sockets: the counts differ.
  EXPECT_EQ(ITEMSFindRuneWord(socketed("hlm", {"gms", "gmr", "gms"}, 4)), nullptr);
  // An excluded type: the throwing axe is an axe by its second type, but thrown.
  constexpr i32 kAxe = 28;
  ASSERT_EQ(ITEMSIsA(NewItem("tax"), kAxe), 1);
  EXPECT_EQ(ITEMSFindRuneWord(socketed("tax", {"gmr", "gms"}, 2)), nullptr);
  EXPECT_EQ(ITEMSFindRuneWord(socketed("axe", {"gmr", "gms"}, 2)), &two);
  // A magic item spells nothing; a save may socket seven items: no word, no overrun.
  Unit* magic = socketed("swd", {"gmr", "gms"}, 2);
  ITEMSSetQuality(magic, ITEM_QUALITY_MAGIC);
  EXPECT_EQ(ITEMSFindRuneWord(magic), nullptr);
  EXPECT_EQ(ITEMSFindRuneWord(socketed("shd", {"gms", "gmr", "gms", "gms", "gmr", "gms", "gmr"}, 7)), nullptr);
}

TEST_F(ItemTypeRules, StackingAndServices) {
  Unit* a = NewItem("aqv");
  Unit* b = NewItem("aqv");
  EXPECT_EQ(ITEMSCanStackTogether(a, b), 1);
  ITEMSDataSetFlags(b, ITEMFLAG_ETHEREAL, 1);
  EXPECT_EQ(ITEMSCanStackTogether(a, b), 0);
  ITEMSDataSetFlags(b, ITEMFLAG_ETHEREAL, 0);
  StatsSetUnitStat(b, 21, 3, 0);
  EXPECT_EQ(ITEMSCanStackTogether(a, b), 0);
  EXPECT_EQ(ITEMSCanStackTogether(NewItem("swd"), NewItem("swd")), 0);  // not stackable

  ASSERT_EQ(Row("swd")->nNameable, 1);
  EXPECT_EQ(ITEMSCanBePersonalized(NewItem("swd")), 1);
  EXPECT_EQ(ITEMSCanBePersonalized(NewItem("tsw")), 0);  // not nameable
  Unit* named = NewItem("swd");
  ITEMSDataSetFlags(named, ITEMFLAG_PERSONALIZED, 1);
  EXPECT_EQ(ITEMSCanBePersonalized(named), 0);
  EXPECT_EQ(ITEMSCanBePersonalized(NewItem("ear")), 0);
  Unit* plain = NewItem("swd");
  EXPECT_EQ(ITEMSCanAddSockets(plain), 1);
  EXPECT_EQ(ITEMSCanAddSockets(NewItem("dag")), 0);  // no gemsockets in its row
  StatsSetUnitStat(plain, 194, 1, 0);
  EXPECT_EQ(ITEMSCanAddSockets(plain), 0);

  // The upgrade service wants bitfield1's first bit and no magic.
  ASSERT_EQ(Row("swd")->nBitfield1 & 1, 1);
  EXPECT_EQ(ITEMSCanBeUpgradedByService(NewItem("swd")), 1);
  EXPECT_EQ(ITEMSCanBeUpgradedByService(NewItem("dag")), 0);
  Unit* magic = NewItem("swd");
  ITEMSSetQuality(magic, ITEM_QUALITY_MAGIC);
  EXPECT_EQ(ITEMSCanBeUpgradedByService(magic), 0);
}

// ---- requirements ----

TEST_F(ItemRequirements, StrengthDexterityIdentifiedAndClass) {
  ASSERT_EQ(Row("swd")->nReqstr, 100);
  ASSERT_EQ(Row("swd")->nReqdex, 50);
  struct Case {
    i32 strength;
    bool ethereal, identified;
    i32 result, strOk;
  };
  for (const Case& c : {Case{100, false, true, 1, 1}, Case{99, false, true, 0, 0}, Case{90, true, true, 1, 1},
                        Case{89, true, true, 0, 0}, Case{100, false, false, 0, 1}}) {
    Unit* p = NewPlayer();
    StatsSetUnitStat(p, 0, c.strength, 0);
    Unit* sword = NewItem("swd");
    ITEMSDataSetFlags(sword, ITEMFLAG_ETHEREAL, c.ethereal);
    ITEMSDataSetFlags(sword, ITEMFLAG_IDENTIFIED, c.identified);
    i32 s = -1, d = -1, l = -1;
    EXPECT_EQ(ITEMSCheckRequirements(sword, p, 0, &s, &d, &l), c.result) << c.strength << c.ethereal;
    EXPECT_EQ(s, c.strOk) << c.strength;
    EXPECT_EQ(d + l, 2);
  }
  // Strength 0 fails even a row asking none.
  Unit* weak = NewPlayer();
  StatsSetUnitStat(weak, 0, 0, 0);
  EXPECT_EQ(ITEMSCheckRequirements(NewItem("hp1"), weak, 0, nullptr, nullptr, nullptr), 0);
  // A tome with no pages left fails; with one it passes.
  Unit* tome = NewItem("ibk");
  Unit* p = NewPlayer();
  ASSERT_EQ(ITEMSIsA(tome, 18), 1);
  EXPECT_EQ(ITEMSCheckRequirements(tome, p, 0, nullptr, nullptr, nullptr), 0);
  StatsSetUnitStat(tome, 70, 1, 0);
  EXPECT_EQ(ITEMSCheckRequirements(tome, p, 0, nullptr, nullptr, nullptr), 1);
  // A class item: only its class, or the two monster classes for class 4.
  Unit* orb = NewItem("ob1");  // of the kit's sorceress-only type
  EXPECT_EQ(ITEMSGetTypeClass(orb), 1);
  EXPECT_EQ(ITEMSCheckRequirements(orb, NewPlayer(1), 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ITEMSCheckRequirements(orb, NewPlayer(0), 0, nullptr, nullptr, nullptr), 0);
  // An item of class 4 also suits monsters of classes 560 and 561.
  Unit* pelt = NewItem("ba1");
  EXPECT_EQ(ITEMSGetTypeClass(pelt), 4);
  struct Wearer {
    u32 type;
    i32 classId;
    i32 pelt, orb;
  };
  for (const Wearer& w : {Wearer{UNIT_PLAYER, 4, 1, 0}, Wearer{UNIT_PLAYER, 1, 0, 1}, Wearer{UNIT_MONSTER, 560, 1, 0},
                          Wearer{UNIT_MONSTER, 561, 1, 0}, Wearer{UNIT_MONSTER, 559, 0, 0},
                          Wearer{UNIT_MONSTER, 562, 0, 0}}) {
    Unit* u = w.type == UNIT_PLAYER ? NewPlayer(w.classId) : NewUnit(UNIT_MONSTER, w.classId);
    for (i32 stat : {0, 2}) StatsSetUnitStat(u, stat, 100, 0);
    StatsSetUnitStat(u, 12, 99, 0);
    EXPECT_EQ(ITEMSCheckRequirements(pelt, u, 0, nullptr, nullptr, nullptr), w.pelt) << w.type << " " << w.classId;
    EXPECT_EQ(ITEMSCheckRequirements(orb, u, 0, nullptr, nullptr, nullptr), w.orb) << w.type << " " << w.classId;
  }
  EXPECT_EQ(ITEMSCheckRequirements(nullptr, p, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(ItemRequirements, LevelFromQualityAffixesAndSockets) {
  Unit* p = NewPlayer();
  // Affix 1 needs level 30 of anyone; affix 2 level 12, and 40 of the second class.
  MagicAffixRecord* a1 = DataTablesGetMagicAffixRecord(1);
  MagicAffixRecord* a2 = DataTablesGetMagicAffixRecord(2);
  ASSERT_NE(a1, nullptr);
  ASSERT_NE(a2, nullptr);
  ASSERT_EQ(a1->nLevelReq * 1000 + a1->nClass, 30 * 1000 + 0xFF);
  ASSERT_EQ(a2->nLevelReq * 1000 + a2->nClass, 12 * 1000 + 1);
  ASSERT_EQ(a2->nClassLevelReq, 40);
  // Crafted: highest affix 30, + 10, + 3 for each of the two rows.
  Unit* crafted = NewItem("swd");
  ITEMSSetQuality(crafted, ITEM_QUALITY_CRAFTED);
  ITEMSSetPrefix(crafted, 1, 0);
  ITEMSSetSuffix(crafted, 2, 1);
  EXPECT_EQ(ITEMSCalcLevelRequirement(crafted, nullptr), 46);
  // Magic: the class requirement applies to its class only.
  Unit* magic = NewItem("swd");
  ITEMSSetQuality(magic, ITEM_QUALITY_MAGIC);
  ITEMSSetSuffix(magic, 2, 0);
  EXPECT_EQ(ITEMSCalcLevelRequirement(magic, nullptr), 12);
  EXPECT_EQ(ITEMSCalcLevelRequirement(magic, NewPlayer(1)), 40);
  EXPECT_EQ(ITEMSCalcLevelRequirement(magic, p), 12);
  EXPECT_EQ(ITEMSCalcLevelRequirement(magic, NewPlayer(3)), 12);
  // Unique: without a unit its requirement always counts; a negative one adds nothing.
  UniqueItemsRecord* wolfsbane = DataTablesGetUniqueItemsRecord(1);
  UniqueItemsRecord* negative = DataTablesGetUniqueItemsRecord(4);
  ASSERT_NE(wolfsbane, nullptr);
  ASSERT_NE(negative, nullptr);
  ASSERT_EQ(wolfsbane->nLvlReq, 7);
  ASSERT_EQ(negative->nLvlReq, -4);
  Unit* unique = NewItem("swd");
  ITEMSSetQuality(unique, ITEM_QUALITY_UNIQUE);
  ITEMSSetFileIndex(unique, 1);
  EXPECT_EQ(ITEMSCalcLevelRequirement(unique, nullptr), 7);
  EXPECT_EQ(ITEMSCalcLevelRequirement(unique, p), 0);  // an old item in a classic game
  ITEMSDataSetVersion(unique, 1);
  EXPECT_EQ(ITEMSCalcLevelRequirement(unique, p), 7);
  ITEMSSetFileIndex(unique, 4);
  EXPECT_EQ(ITEMSCalcLevelRequirement(unique, nullptr), 0);
  EXPECT_EQ(ITEMSCalcLevelRequirement(unique, p), 0);
  // Set: the set item's row; a row the table lacks adds nothing.
  Unit* set = NewItem("swd");
  ITEMSSetQuality(set, ITEM_QUALITY_SET);
  ITEMSSetFileIndex(set, 4);
  EXPECT_EQ(ITEMSCalcLevelRequirement(set, p), 6);
  ITEMSSetFileIndex(set, 13);
  EXPECT_EQ(ITEMSCalcLevelRequirement(set, p), 0);
  // Socketed items raise it, to two levels of nesting and no deeper.
  auto holder = [&](const char* code, Unit* inner) {
    Unit* it = NewItem(code);
    EXPECT_EQ(Row(code)->nHasinv, 1) << code;
    INVENTORYAlloc(nullptr, it);
    if (inner) {
      EXPECT_EQ(INVENTORYStoreItem(it->pInventory, inner), 1);
    }
    return it;
  };
  Unit* gem = NewItem("gmr");
  ASSERT_EQ(Row("gmr")->nLevelreq, 20);
  Unit* sword = holder("swd", gem);
  EXPECT_EQ(ITEMSCalcLevelRequirement(sword, p), 20);
  EXPECT_EQ(ITEMSCalcLevelRequirement(holder("hlm", holder("bow", NewItem("gmr"))), p), 20);
  Unit* deep = holder("hlm", holder("bow", holder("swd", NewItem("gmr"))));
  EXPECT_EQ(ITEMSCalcLevelRequirement(deep, p), 0);
  // Stat 92 adjusts the sum, never below 0.
  StatsSetUnitStat(sword, 92, -25, 0);
  EXPECT_EQ(ITEMSCalcLevelRequirement(sword, p), 0);
  StatsSetUnitStat(sword, 92, 5, 0);
  EXPECT_EQ(ITEMSGetLevelRequirement(sword, p), 25);
  StatsSetUnitStat(p, 12, 24, 0);
  i32 level = -1;
  EXPECT_EQ(ITEMSCheckRequirements(sword, p, 0, nullptr, nullptr, &level), 0);
  EXPECT_EQ(level, 0);
}

}  // namespace
