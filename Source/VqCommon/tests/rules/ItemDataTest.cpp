// The item record and its accessors, and the is-a test with the base-item
// accessors, over the sample data.
#include <cstring>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Formula.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"

namespace {

class ItemData : public itemtest::ItemKit {};
class ItemIsA : public itemtest::ItemKit {};
// With the attack animations of the broken set that holds them.
class ItemIsAAttack : public itemtest::ItemKit {
  std::string Broken() const override { return "animdata-zeroframe"; }
};

TEST_F(ItemData, FreshRecordAndNonItemDefaults) {
  Unit* item = NewItem("swd");
  ::ItemData* d = ITEMSGetItemData(item);
  ASSERT_NE(d, nullptr);
  d->quality = 0;
  EXPECT_EQ(ITEMSGetQuality(item), 0);
  EXPECT_EQ(d->nLevelId, 0);
  EXPECT_EQ(ITEMSDataGetLevelId(item), 1);
  EXPECT_EQ(d->nLevelId, 1);  // repaired in place
  EXPECT_EQ(ITEMSDataGetPage(item), 0);
  EXPECT_EQ(ITEMSDataGetOwnerId(item), -1);
  ITEMSDataSetLevelId(item, -5);
  EXPECT_EQ(d->nLevelId, 1);

  Unit* monster = NewUnit(UNIT_MONSTER);
  for (Unit* other : {monster, static_cast<Unit*>(nullptr)}) {
    EXPECT_EQ(ITEMSGetQuality(other), 2);
    EXPECT_EQ(ITEMSDataGetPage(other), 0xFF);
    EXPECT_EQ(ITEMSDataGetNameLevel(other), 1);
    EXPECT_EQ(ITEMSDataGetLayoutTag(other), 0xFF);
    EXPECT_EQ(ITEMSDataGetLastPage(other), 0xFF);
    EXPECT_EQ(ITEMSDataGetLevelId(other), 1);
    EXPECT_EQ(ITEMSDataGetPlayerName(other), nullptr);
  }
  EXPECT_EQ(ITEMSIsActive(nullptr), 0);
  EXPECT_EQ(ITEMSIsActive(monster), 1);
  EXPECT_EQ(ITEMSIsActive(item), 1);
  ITEMSDataSetFlags(item, ITEMFLAG_INACTIVE, 1);
  EXPECT_EQ(ITEMSIsActive(item), 0);

  const i32 magicOrBetter[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0};
  for (i32 q = 0; q < 12; ++q) {
    ITEMSSetQuality(item, q);
    EXPECT_EQ(ITEMSIsMagicOrBetter(item), magicOrBetter[q]) << q;
  }
}

TEST_F(ItemData, NamesAndAffixSlotsStayInsideTheRecord) {
  Unit* item = NewItem("swd");
  ::ItemData* d = ITEMSGetItemData(item);
  // A name from a save or a request may be longer than the field.
  ITEMSDataSetPlayerName(item, "AVeryLongPlayerNameIndeed");
  EXPECT_STREQ(ITEMSDataGetPlayerName(item), "AVeryLongPlayer");
  EXPECT_EQ(std::strlen(d->personalName), 15u);
  ITEMSDataSetPlayerName(item, "Ann");
  EXPECT_STREQ(ITEMSDataGetPlayerName(item), "Ann");

  ITEMSSetPrefix(item, 7, 2);
  ITEMSSetSuffix(item, 9, 0);
  for (i32 slot : {-1, 3, 100}) {
    ITEMSSetPrefix(item, 55, slot);
    ITEMSSetSuffix(item, 55, slot);
    EXPECT_EQ(ITEMSGetPrefix(item, slot), 0) << slot;
    EXPECT_EQ(ITEMSGetSuffix(item, slot), 0) << slot;
  }
  EXPECT_EQ(d->prefix[0] + d->prefix[1], 0);
  EXPECT_EQ(d->prefix[2], 7);
  EXPECT_EQ(d->suffix[0], 9);
  EXPECT_EQ(d->suffix[1] + d->suffix[2] + d->bodyLocation + d->autoAffix, 0);
}

// Without tables: a halting child must not hold the archives' threads.
TEST(ItemDataFatal, AccessorsHaltOnNonItems) {
  Unit* monster = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
  EXPECT_EXIT(ITEMSDataGetOwnerId(monster), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ITEMSGetFileIndex(nullptr), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ITEMSDataSetVersion(monster, 1), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ITEMSGetCode(nullptr), testing::ExitedWithCode(255), "");
  UnitFree(monster, __FILE__, __LINE__);
}

// The item formulas' functions, on code compiled with the items' vocabulary.
TEST(ItemDataFormula, MinMaxAndRandOnTheFirstUnitsSeed) {
  Unit* unit = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
  SeedInit(&unit->tSeed, 1234);
  u8* saved = sgtDataTables.pbItemsCode;
  const i32 savedSize = sgtDataTables.nItemsCodeSize;
  auto eval = [&](const char* text) {
    u8 code[64];
    const i32 n = FormulaCompile(text, code, sizeof(code), DataTablesItemFormulaFunction, DataTablesItemFormulaArgCount,
                                 DataTablesItemFormulaSymbol);
    EXPECT_GT(n, 0) << text;
    sgtDataTables.pbItemsCode = code;
    sgtDataTables.nItemsCodeSize = n;
    return ITEMSCalcEvaluate(unit, nullptr, 0);
  };
  EXPECT_EQ(eval("min(3,9)"), 3);
  EXPECT_EQ(eval("max(3,9)"), 9);
  const SeedRecord before = unit->tSeed;
  EXPECT_EQ(eval("rand(5,5)"), 5);  // equal bounds: no roll
  EXPECT_EQ(eval("rand(7,3)"), 7);
  EXPECT_EQ(unit->tSeed.dwLow, before.dwLow);
  for (i32 i = 0; i < 20; ++i) {
    const i32 v = eval("rand(1,3)");
    EXPECT_TRUE(v >= 1 && v <= 3) << v;
  }
  EXPECT_NE(unit->tSeed.dwLow, before.dwLow);
  // A span of more than 31 bits answers the lower bound.
  EXPECT_EQ(eval("rand(0,2147483647)"), 0);
  sgtDataTables.pbItemsCode = nullptr;
  sgtDataTables.nItemsCodeSize = 0;
  EXPECT_EQ(ITEMSCalcEvaluate(unit, nullptr, 0), 0);
  sgtDataTables.pbItemsCode = saved;
  sgtDataTables.nItemsCodeSize = savedSize;
  UnitFree(unit, __FILE__, __LINE__);
}

TEST_F(ItemIsA, MatrixLookupAgreesWithTheWalkForEveryRowAndType) {
  const i32 n = ITEMSGetNumTypes();
  ASSERT_GE(n, 76);
  const i32 rows = DataTablesGetItemStatsTblDesc()->nSize;
  Unit* item = NewItem("swd");
  for (i32 row = 0; row < rows; ++row) {
    item->dwClassId = row;
    const ItemsRecord* r = DataTablesGetItemsRecord(row);
    for (i32 t = -1; t <= n; ++t) {
      i32 want = 0;
      if (t >= 0 && t < n) {
        want = ItemTypesIsAWalk(r->nType, t);
        if (!want && r->nType2 >= 1 && r->nType2 < n) want = ItemTypesIsAWalk(r->nType2, t);
      }
      ASSERT_EQ(ITEMSIsA(item, t) != 0, want != 0) << row << " " << t;
    }
  }
  EXPECT_EQ(ITEMSIsA(nullptr, 0), 0);
  // Every type is-a type 0; type 0 is-a nothing else.
  EXPECT_EQ(ITEMSTypeIsA(0, 0), 1);
  for (i32 t = 1; t < n; ++t) {
    EXPECT_EQ(ITEMSTypeIsA(t, 0), 1) << t;
    EXPECT_EQ(ITEMSTypeIsA(0, t), 0) << t;
  }
  // The kit's chains: a second equivalence is followed only under a positive
  // first one (type 41 has none, type 42 names type 0).
  constexpr i32 kMelee = 46, kRanged = 47, kThrown = 48, kTwin = 67;
  struct Chain {
    i32 a, b, isA;
  };
  for (const Chain& c : {Chain{kThrown, kRanged, 1}, Chain{kThrown, kMelee, 1}, Chain{kTwin, ITEMTYPE_WEAPON_TYPE, 1},
                         Chain{41, kMelee, 0}, Chain{41, ITEMTYPE_WEAPON_TYPE, 0}, Chain{42, kMelee, 0},
                         Chain{41, 41, 1}, Chain{42, 0, 1}})
    EXPECT_EQ(ITEMSTypeIsA(c.a, c.b), c.isA) << c.a << " " << c.b;
  ASSERT_LT(sgtDataTables.ptItemTypes[41].nEquiv1, 0);
  ASSERT_EQ(sgtDataTables.ptItemTypes[42].nEquiv1, 0);
  ASSERT_EQ(sgtDataTables.ptItemTypes[41].nEquiv2, kMelee);
  ASSERT_EQ(sgtDataTables.ptItemTypes[42].nEquiv2, kMelee);
  // Through the second type only: a throwing potion is a weapon.
  Unit* potion = NewItem("tpt");
  EXPECT_EQ(ITEMSIsA(potion, ITEMTYPE_WEAPON_TYPE), 1);
  EXPECT_EQ(ITEMSIsA(NewItem("hp1"), ITEMTYPE_WEAPON_TYPE), 0);
}

TEST_F(ItemIsA, BaseAccessorsAndCombinedRules) {
  Unit* quiver = NewItem("aqv");
  ASSERT_EQ(Row("aqv")->nMaxstack, 500);
  StatsSetUnitStat(quiver, 254, 20, 0);
  EXPECT_EQ(ITEMSGetMaxStack(quiver), 511);

  // A column value of 1 stands for 100 %; the sword's 0 is taken as it is.
  Unit* sword = NewItem("swd");
  ASSERT_EQ(Row("tsw")->nStrbonus, 1);
  ASSERT_EQ(Row("swd")->nStrbonus, 0);
  EXPECT_EQ(ITEMSGetStrengthBonus(NewItem("tsw")), 100);
  EXPECT_EQ(ITEMSGetStrengthBonus(sword), 0);
  EXPECT_EQ(ITEMSGetStrengthBonus(nullptr), 100);

  // Durability needs the row's durability, no nodurability and a maximum.
  Unit* dagger = NewItem("dag");
  ASSERT_EQ(Row("dag")->nNodurability, 1);
  ASSERT_GT(Row("dag")->nDurability, 0);
  Unit* big = NewItem("tsw");
  for (Unit* it : {dagger, big}) StatsSetUnitStat(it, STATS_MAXDURABILITY, 250, 0);
  EXPECT_EQ(ITEMSHasDurability(big), 1);
  EXPECT_EQ(ITEMSHasDurability(dagger), 0);
  EXPECT_EQ(ITEMSHasDurability(NewItem("tsw")), 0);  // no maximum yet

  struct Pair {
    const char* a;
    const char* b;
    i32 same;
  };
  for (const Pair& p : {Pair{"hp1", "hp5", 1}, Pair{"hp1", "mp1", 0}, Pair{"rvs", "rvl", 1}, Pair{"mp2", "mp4", 1},
                        Pair{"isc", "isc", 1}, Pair{"isc", "tsc", 0}})
    EXPECT_EQ(ITEMSArePotionsOfSameKind(NewItem(p.a), NewItem(p.b)), p.same) << p.a << " " << p.b;

  struct Class {
    const char* code;
    i32 number;
  };
  // The second claw's "ht2 " has no number.
  ASSERT_EQ(Row("cl2")->dwWclass, ItemCode("ht2 "));
  for (const Class& c : {Class{"swd", 2}, Class{"bow", 1}, Class{"xbw", 7}, Class{"clw", 12}, Class{"tsw", 5},
                         Class{"dag", 3}, Class{"hp1", 0}, Class{"cl2", 0}})
    EXPECT_EQ(ITEMSGetWeaponClassNumber(NewItem(c.code)), c.number) << c.code;

  // Two charged skills, one of them at 3 of 10 charges.
  Unit* wand = NewItem("stf");
  StatsSetUnitStat(wand, 204, (10 << 8) | 10, 5);
  StatsSetUnitStat(wand, 204, (10 << 8) | 3, 9);
  i32 full = -1;
  EXPECT_EQ(ITEMSHasChargedSkills(wand, &full), 1);
  EXPECT_EQ(full, 0);
  EXPECT_EQ(ITEMSHasChargedSkills(sword, &full), 0);
  EXPECT_EQ(full, 1);

  u8 w = 0, h = 0;
  ITEMSGetItemDimensions(NewItem("tsw"), &w, &h);
  EXPECT_EQ(w * 10 + h, 24);
  EXPECT_EQ(ITEMSIsTwoHanded(NewItem("tsw")), 1);
  EXPECT_EQ(ITEMSGetMissileType(nullptr), -1);

  // A skill has a description when its skilldesc names a row.
  SkillsRecord* skill = DataTablesGetSkillsRecord(0);
  ASSERT_NE(skill, nullptr);
  ASSERT_GE(skill->nSkilldesc, 0);
  EXPECT_EQ(ITEMSSkillHasDesc(0), 1);
  skill->nSkilldesc = static_cast<decltype(skill->nSkilldesc)>(sgtDataTables.nNumSkillDesc);
  EXPECT_EQ(ITEMSSkillHasDesc(0), 0);
  for (i32 outside : {-1, sgtDataTables.nNumSkills}) EXPECT_EQ(ITEMSSkillHasDesc(outside), 0) << outside;
}

TEST_F(ItemIsAAttack, FramesFromTheAttackAnimation) {
  Unit* sword = NewItem("swd");
  Unit* wolf = NewUnit(UNIT_MONSTER, 1);
  EXPECT_EQ(ITEMSGetAttackFrames(wolf, sword), 16);  // 16 frames at 256
  StatsSetUnitStat(sword, 93, 100, 0);              // twice as fast
  EXPECT_EQ(ITEMSGetAttackFrames(wolf, sword), 8);
  StatsSetUnitStat(sword, 93, -100, 0);             // no pace at all
  EXPECT_EQ(ITEMSGetAttackFrames(wolf, sword), 45);
  // A record of no frames is data, not a broken program.
  EXPECT_EQ(ITEMSGetAttackFrames(NewUnit(UNIT_MONSTER, 0), sword), 45);
  // Players find no animation until their names are built.
  EXPECT_EQ(ITEMSGetAttackFrames(NewPlayer(), sword), 45);
}

}  // namespace
