// Missile records and missile numbers over the sample kit: record access with
// its clamps and defaults, last-collide targets, row numbers and parameter
// codes, missile formulas, and the damage record a missile takes from its row
// or skill, its owner's weapon or its source missile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/MemPool.h"
#include "ItemKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Formula.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"

namespace {

constexpr i32 kBoltSkill = 75;  // SrcDam 96, cold
constexpr i32 kNovaSkill = 76;  // poison

class MissileKit : public itemtest::ItemKit {
 protected:
  // Finds a missile row by name and hides ItemKit's Row, which finds item rows; a test that needs
  // an item row has to write ItemKit::Row. An unknown name fails the test at once with its name.
  static i32 Row(const char* name) {
    const i32 row = ExcelIndexGetIndexFromStr(sgtDataTables.pMissilesIndex, name, 0);
    EXPECT_GE(row, 0) << name;
    return row;
  }
  // Returns the loaded row itself, not a copy. What a test writes to it counts for the
  // calculations that follow.
  MissilesRecord* Record(const char* name) { return DataTablesGetMissileRecord(Row(name)); }
  // The record is allocated before the level is set, because the setters store nothing in a
  // missile without one. The fixed seed makes rolls repeatable.
  Unit* Missile(const char* name, i32 level = 0) {
    Unit* m = NewUnit(UNIT_MISSILE, Row(name));
    MissileDataAlloc(m, __FILE__, __LINE__);
    MissileSetLevel(m, level);
    SeedSet(&m->tSeed, 1234, 666);
    return m;
  }
  // A player with a fixed seed of its own, so that owner rolls and missile rolls can be told apart
  // and repeated.
  Unit* Owner() {
    Unit* p = NewPlayer();
    SeedSet(&p->tSeed, 99, 666);
    return p;
  }
  // Puts the item at body location 4, notes that place in the item and then updates the
  // inventory's wielded weapon. The damage code looks for the weapon there, so a test that skips a
  // step could measure the owner's bare damage.
  Unit* Wield(Unit* owner, const char* code) {
    Unit* w = NewItem(code);
    EXPECT_EQ(INVENTORYPlaceItemAtBodyLoc(owner->pInventory, w, 4), 1);
    ITEMSDataSetBodyLocation(w, 4);
    INVENTORYUpdateWieldOnEquip(owner->pInventory, w);
    return w;
  }
  static MissileDamageRecord Damage(Unit* owner, Unit* source, Unit* missile, i32 level) {
    MissileDamageRecord r;
    std::memset(&r, 0x5A, sizeof(r));  // must come back zeroed where nothing fills it
    MissilesCalcDamage(&r, owner, source, missile, level);
    return r;
  }
  // Compares all bytes of the record, so one forgotten field is enough to fail.
  static bool Zeroed(const MissileDamageRecord& r) {
    static const MissileDamageRecord zero{};
    return std::memcmp(&r, &zero, sizeof(r)) == 0;
  }
};

// ---- the record ----

class MissileDataKit : public MissileKit {};

TEST_F(MissileDataKit, NullOtherTypesAndMissingRecordsAnswerDefaults) {
  Unit* player = NewPlayer();
  Unit* bare = NewUnit(UNIT_MISSILE, Row("kitcollide"));  // no record
  // The three ways to have no missile record. The cast gives the list one element type, as a bare
  // nullptr would not match the other two.
  for (Unit* u : {static_cast<Unit*>(nullptr), player, bare}) {
    SCOPED_TRACE(u ? (u == player ? "player" : "missile without record") : "null");
    // The setters run first, so the defaults read afterwards also show that none of them stored
    // its value anywhere.
    MissileSetValueA(u, 5);
    MissileSetSkill(u, 5);
    MissileSetFlags(u, 5);
    MissileSetStream(u, nullptr);
    MissileSetTarget(u, player);
    // The one getter here whose default is not 0 or null. A new record holds 0 in this field, so
    // -1 tells a caller that there is no record.
    EXPECT_EQ(MissileGetValueA(u), -1);
    EXPECT_EQ(MissileGetValueB(u), 0);
    EXPECT_EQ(MissileGetValueC(u), 0);
    EXPECT_EQ(MissileGetSkill(u), 0);
    EXPECT_EQ(MissileGetLevel(u), 0);
    EXPECT_EQ(MissileGetTotalFrames(u), 0);
    EXPECT_EQ(MissileGetCurrentFrame(u), 0);
    EXPECT_EQ(MissileGetRemainingFrames(u), 0);
    EXPECT_EQ(MissileGetFlags(u), 0u);
    EXPECT_EQ(MissileGetUserValue1(u), 0u);
    EXPECT_EQ(MissileGetUserValue2(u), 0u);
    EXPECT_EQ(MissileGetStream(u), nullptr);
    EXPECT_EQ(MissileIsTarget(u, player), 0);
    // Must do nothing on a unit that has no record or is null.
    MisStreamFree(u);
  }
  EXPECT_EQ(MissileGetClassId(nullptr), 0);
  EXPECT_EQ(MissileGetClassId(player), 0);
  EXPECT_EQ(MissileGetHitClass(player), 0);
  // The row needs no record.
  EXPECT_EQ(MissileGetClassId(bare), Row("kitcollide"));
  EXPECT_EQ(MissileGetHitClass(bare), 3);
  // Alloc makes a record only for missiles.
  MissileDataAlloc(player, __FILE__, __LINE__);
  MissileDataAlloc(nullptr, __FILE__, __LINE__);
  // A player's type data pointer means something else, so Alloc must leave it untouched.
  EXPECT_EQ(player->uTypeData, nullptr);
}

TEST_F(MissileDataKit, FieldsStoreClampedAndNewRecordsHaveNoTarget) {
  Unit* m = Missile("kitbands");
  MissileData* d = MissileGetData(m);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->dwTargetId, 0xFFFFFFFFu);
  EXPECT_EQ(MissileGetValueA(m), 0);
  MissileDataAlloc(m, __FILE__, __LINE__);  // keeps the record it has
  EXPECT_EQ(MissileGetData(m), d);

  // Setter and getter as a pair, with the value put in and the value expected back.
  struct Case {
    const char* what;
    void (*set)(Unit*, i32);
    i32 (*get)(Unit*);
    i32 in, out;
  };
  // Value C, the skill and the frame counts are held to 16 bits instead of wrapping: 40000 would
  // otherwise come back as -25536. The skill also stops at 0 from below, while values A and B are
  // only tried inside the range.
  const Case cases[] = {
      {"value C high", MissileSetValueC, MissileGetValueC, 40000, 32767},
      {"value C low", MissileSetValueC, MissileGetValueC, -40000, -32768},
      {"value C", MissileSetValueC, MissileGetValueC, -17, -17},
      {"value A", MissileSetValueA, MissileGetValueA, -3, -3},
      {"value B", MissileSetValueB, MissileGetValueB, 1200, 1200},
      {"skill below 0", MissileSetSkill, MissileGetSkill, -5, 0},
      {"skill high", MissileSetSkill, MissileGetSkill, 70000, 32767},
      {"skill", MissileSetSkill, MissileGetSkill, 75, 75},
      {"level", MissileSetLevel, MissileGetLevel, 17, 17},
      {"total frames high", MissileSetTotalFrames, MissileGetTotalFrames, 100000, 32767},
      {"total frames low", MissileSetTotalFrames, MissileGetTotalFrames, -100000, -32768},
      {"current frame high", MissileSetCurrentFrame, MissileGetCurrentFrame, 32768, 32767},
      {"current frame low", MissileSetCurrentFrame, MissileGetCurrentFrame, -32769, -32768},
  };
  // All cases use the same missile, so each value set replaces what the case before it left.
  for (const Case& c : cases) {
    c.set(m, c.in);
    EXPECT_EQ(c.get(m), c.out) << c.what;
  }
  MissileSetTotalFrames(m, 30);
  MissileSetCurrentFrame(m, 12);
  // The remaining frames are worked out from the two counts and not stored: 30 - 12 = 18.
  EXPECT_EQ(MissileGetRemainingFrames(m), 18);
  // The highest bit is set on purpose, to show that the flags keep all 32 bits and get no signed
  // clamp.
  MissileSetFlags(m, 0x80000001u);
  MissileSetUserValue1(m, 0xDEADBEEFu);
  MissileSetUserValue2(m, 7);
  EXPECT_EQ(MissileGetFlags(m), 0x80000001u);
  EXPECT_EQ(MissileGetUserValue1(m), 0xDEADBEEFu);
  EXPECT_EQ(MissileGetUserValue2(m), 7u);

  for (auto [in, out] : {std::pair{40000, 32767}, std::pair{-40000, -32768}, std::pair{256, 256}}) {
    // The rate is stored in the unit itself and not in the missile record, with the same 16-bit
    // limits.
    MissileSetAnimRate(m, in);
    EXPECT_EQ(m->nAnimRate, out) << in;
  }
}

TEST_F(MissileDataKit, TargetsOnlyForLastCollideRows) {
  Unit* m = Missile("kitcollide");
  Unit* a = NewUnit(UNIT_MONSTER, 0);
  Unit* b = NewUnit(UNIT_OBJECT, 0);
  // A target is the pair of type and id, as units of two types may carry the same id. Comparing
  // ids alone would take the object for the monster.
  b->dwUnitId = a->dwUnitId;  // the same id under another type
  MissileSetTarget(m, a);
  EXPECT_EQ(MissileIsTarget(m, a), 1);
  EXPECT_EQ(MissileIsTarget(m, b), 0);
  EXPECT_EQ(MissileIsTarget(m, nullptr), 0);
  // A null target clears the stored one by writing the id 0xFFFFFFFF, the value a new record
  // starts with.
  MissileSetTarget(m, nullptr);
  EXPECT_EQ(MissileGetData(m)->dwTargetId, 0xFFFFFFFFu);
  EXPECT_EQ(MissileIsTarget(m, a), 0);
  a->dwUnitId = 0xFFFFFFFFu;  // even a unit with the id none never matches a cleared target
  EXPECT_EQ(MissileIsTarget(m, a), 0);

  // Without LastCollide nothing is stored, and a hand-set match still fails.
  Unit* plain = Missile("kitbands");
  MissileSetTarget(plain, b);
  EXPECT_EQ(MissileGetData(plain)->dwTargetId, 0xFFFFFFFFu);
  // Writes a matching target past the setter, to show that MissileIsTarget asks the row for itself
  // and doesn't trust the stored pair.
  MissileGetData(plain)->dwTargetType = b->eType;
  MissileGetData(plain)->dwTargetId = b->dwUnitId;
  EXPECT_EQ(MissileIsTarget(plain, b), 0);
}

TEST_F(MissileDataKit, StreamsAreFreedAloneAndWithTheUnit) {
  // Builds a stream from the missile's own memory pool, the one it will be freed to. With n at 0
  // there is a stream but no array, a case the free must accept.
  auto stream = [](Unit* m, i32 n) {
    auto* s = static_cast<MissileStream*>(MemPoolAlloc(m->pMemPool, sizeof(MissileStream), __FILE__, __LINE__));
    s->nCount = n;
    s->ppUnits = n ? static_cast<Unit**>(MemPoolAlloc(m->pMemPool, n * sizeof(Unit*), __FILE__, __LINE__)) : nullptr;
    MissileSetStream(m, s);
    return s;
  };
  Unit* m = Missile("kitbands");
  MissileStream* s = stream(m, 4);
  EXPECT_EQ(MissileGetStream(m), s);
  MisStreamFree(m);
  EXPECT_EQ(MissileGetStream(m), nullptr);
  // The first call cleared the pointer, so a second call finds nothing and can't free the stream
  // twice.
  MisStreamFree(m);  // nothing left to free
  stream(m, 0);
  MisStreamFree(m);
  // One left in place goes with the unit (the sanitizer build sees a leak otherwise).
  stream(m, 3);
  Unit* n = Missile("kitbands");
  stream(n, 2);
  // Frees the stream along with the record and clears the unit's pointer. The -1 read afterwards
  // is the answer for a missile without a record.
  MissileDataFree(n, __FILE__, __LINE__);
  EXPECT_EQ(n->uTypeData, nullptr);
  EXPECT_EQ(MissileGetValueA(n), -1);
}

// ---- row numbers ----

TEST_F(MissileDataKit, RowDamageFollowsBandsPercentAndShift) {
  const i32 row = Row("kitbands");
  struct Case {
    i32 level, physMin, physMax, elemMin, elemMax, length;
  };
  // Physical: (4 + bands) then +20% (Param2 * 10), << 8; elemental: 2 + bands,
  // +10% (max of Param3 and Param4), << 8; length 30 + bands of three.
  const Case cases[] = {
      {1, 4 << 8, 10 << 8, 2 << 8, 5 << 8, 30},
      {5, 9 << 8, 20 << 8, 6 << 8, 14 << 8, 46},
      {12, 22 << 8, 42 << 8, 18 << 8, 34 << 8, 70},
      {20, 46 << 8, 75 << 8, 40 << 8, 64 << 8, 90},
      {25, 68 << 8, 103 << 8, 60 << 8, 90 << 8, 100},
      {30, 94 << 8, 135 << 8, 84 << 8, 119 << 8, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // With neither a missile nor an owner the numbers must come from the row and the level alone.
    EXPECT_EQ(MissilesGetMinPhysicalDamage(nullptr, nullptr, row, c.level), c.physMin);
    EXPECT_EQ(MissilesGetMaxPhysicalDamage(nullptr, nullptr, row, c.level), c.physMax);
    EXPECT_EQ(MissilesGetElementalMinDamage(nullptr, nullptr, row, c.level), c.elemMin);
    EXPECT_EQ(MissilesGetElementalMaxDamage(nullptr, nullptr, row, c.level), c.elemMax);
    EXPECT_EQ(MissilesGetElementalLength(nullptr, nullptr, row, c.level), c.length);
  }
  // Levels below 1 count as level 1 and don't run the bands backwards.
  EXPECT_EQ(MissilesGetElementalLength(nullptr, nullptr, row, 0), 30);
  EXPECT_EQ(MissilesGetElementalLength(nullptr, nullptr, row, -4), 30);
  EXPECT_EQ(MissilesGetElementType(row), 1);
  EXPECT_EQ(MissilesGetElementType(-1), 0);
  // The number of rows is the first id past the table, and ids start at 0.
  EXPECT_EQ(MissilesGetElementType(sgtDataTables.nNumMissiles), 0);
}

TEST_F(MissileDataKit, RowArgumentsResolveFromTheMissile) {
  const i32 row = Row("kitbands");
  Unit* m = Missile("kitbands", 12);
  Unit* player = NewPlayer();
  // The row's minimum physical damage at level 12 and at level 0. They differ, so each result
  // tells which level was used.
  const i32 at12 = 22 << 8;
  const i32 at0 = 4 << 8;
  struct Case {
    const char* what;
    Unit* missile;
    i32 id, level, value;
  };
  // The missile fills in a row id below 0 and a level of 0 or less, and nothing else: an id past
  // the table is not replaced but answers 0. A unit of another type also gives 0, even beside a
  // valid row and level.
  const Case cases[] = {
      {"id below 0 takes the missile's row", m, -1, 12, at12},
      {"level 0 takes the missile's level", m, row, 0, at12},
      {"negative level too", m, -1, -3, at12},
      {"level 0 without a missile stays 0", nullptr, row, 0, at0},
      {"id below 0 without a missile", nullptr, -1, 12, 0},
      {"id past the table", m, sgtDataTables.nNumMissiles, 12, 0},
      {"another unit type", player, row, 12, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MissilesGetMinPhysicalDamage(c.missile, nullptr, c.id, c.level), c.value) << c.what;
    // Parameter code 26 is the same minimum damage, so the code path has to resolve its arguments
    // in the same way.
    EXPECT_EQ(MissilesGetParamByCode(c.missile, nullptr, 26, c.id, c.level), c.value) << c.what;
  }
  // Code 18 is the level itself, and here it has to be the missile's 12.
  EXPECT_EQ(MissilesGetParamByCode(m, nullptr, 18, -1, 0), 12);
}

TEST_F(MissileDataKit, ParameterCodesAsATable) {
  MissilesRecord* r = Record("kitbands");
  const i32 row = Row("kitbands");
  // Columns the kit's text leaves out, set here so every code reads its own.
  r->nParam1 = 10, r->nParam2 = 50, r->nParam3 = 20, r->nParam4 = 80, r->nParam5 = 5;
  r->nCltParam1 = 30, r->nCltParam2 = 90, r->nCltParam3 = 6, r->nCltParam4 = 66, r->nCltParam5 = 7;
  r->nSHitPar1 = 40, r->nSHitPar2 = 100, r->nSHitPar3 = 8;
  r->nCHitPar1 = 12, r->nCHitPar2 = 24, r->nCHitPar3 = 9;
  r->nDParam1 = 2, r->nDParam2 = 102;
  const i32 L = 12;  // diminishing: lo + (hi - lo) * 73 / 100
  // The expected value stands at the index of its code: five row parameters, five client ones,
  // three and three for the hits, two for damage, and last the level.
  const i32 fixed[] = {10, 50, 20, 80, 5, 30, 90, 6, 66, 7, 40, 100, 8, 12, 24, 9, 2, 102, L};
  for (i32 code = 0; code <= 18; ++code)
    EXPECT_EQ(MissilesGetParamByCode(nullptr, nullptr, code, row, L), fixed[code]) << code;
  // Asked of the damage functions instead of written as constants, because the parameters changed
  // above feed this row's damage percentages.
  const i32 emin = MissilesGetElementalMinDamage(nullptr, nullptr, row, L);
  const i32 emax = MissilesGetElementalMaxDamage(nullptr, nullptr, row, L);
  const i32 pmin = MissilesGetMinPhysicalDamage(nullptr, nullptr, row, L);
  const i32 pmax = MissilesGetMaxPhysicalDamage(nullptr, nullptr, row, L);
  // Guards the comparison of shifted codes: below 256 the value >> 8 is 0, and a code that answers
  // nothing would pass.
  ASSERT_GT(emin, 255);
  ASSERT_GT(pmin, 255);
  // Codes 19 to 28. The damages come once in whole points and once in 1/256 points; 70 is the
  // elemental length at level 12, and the last is 100 + 12 * 3 = 136.
  const i32 derived[] = {emin >> 8, emax >> 8, 70, emin, emax, pmin >> 8, pmax >> 8, pmin, pmax, 100 + L * 3};
  for (i32 code = 19; code <= 28; ++code)
    EXPECT_EQ(MissilesGetParamByCode(nullptr, nullptr, code, row, L), derived[code - 19]) << code;
  // Seven pairs of low and high parameters, first linear and then diminishing. For 10 and 50 at
  // level 12 the linear code gives 10 + 11 * 50 = 560, and the diminishing one 10 + 40 * 73 / 100
  // = 39.
  const i32 levelled[] = {560, 39, 900, 63, 1020, 73, 732, 49, 1140, 83, 276, 20, 1124, 75};
  for (i32 code = 29; code <= 42; ++code)
    EXPECT_EQ(MissilesGetParamByCode(nullptr, nullptr, code, row, L), levelled[code - 29]) << code;
  // Codes on both sides of the table answer 0, so a formula with an unknown code goes on with 0.
  for (i32 code : {-1, 43, 72, 1000}) EXPECT_EQ(MissilesGetParamByCode(nullptr, nullptr, code, row, L), 0) << code;
}

TEST_F(MissileDataKit, EveryRowLevelAndCodeAnswers) {
  // Every row of the kit at the band edges and beyond, through every entry:
  // nothing halts and nothing overflows (the sanitizer build checks).
  Unit* owner = Owner();
  Unit* source = Missile("kitbands", 2);
  // A value in layer 9 that must arrive on each missile through MissileSetDamageStats.
  StatsSetUnitStat(source, 180, 4, 9);
  for (i32 row = 0; row < sgtDataTables.nNumMissiles; ++row) {
    Unit* m = NewUnit(UNIT_MISSILE, row);
    MissileDataAlloc(m, __FILE__, __LINE__);
    // Spreads the skill ids widely, so that the rows are tried with many different skills set on
    // the missile.
    MissileSetSkill(m, row * 17);
    // Both sides of each band edge, then levels of 0 and below, and the largest level the missile
    // record can hold.
    for (i32 level : {-3, 0, 1, 8, 9, 16, 17, 22, 23, 28, 29, 60, 32767}) {
      MissileSetLevel(m, level);
      i32 sum = 0;
      // Runs from -1 and includes the constant itself, so codes outside the table are asked too.
      for (i32 code = -1; code <= MISSILES_NUM_PARAM_CODES; ++code)
        sum ^= MissilesGetParamByCode(m, owner, code, -1, level);
      for (i32 calc : {DataTablesGetMissileRecord(row)->nSrvCalc1, DataTablesGetMissileRecord(row)->nDmgCalc1})
        sum ^= MissilesEvalCalc(m, owner, calc, row, level);
      MissileDamageRecord r;
      MissilesCalcDamage(&r, owner, source, m, level);
      MissileSetDamageStats(source, m, &r, level);
      EXPECT_EQ(StatsGetUnitBaseStat(m, 12, 0), level) << row;
      (void)sum;
    }
    // Thirteen levels have stored the layer on this missile by now. It must still be 4, as storing
    // replaces the value and doesn't add to it.
    EXPECT_EQ(StatsGetUnitBaseStat(m, 180, 9), 4) << row;
  }
}

// ---- formulas ----

TEST_F(MissileDataKit, FormulasReadCodesAndCallTheirFunctions) {
  const MissilesRecord* r = Record("kitcalc");  // Param1 5, Param2 9, Param3 -4
  const i32 row = Row("kitcalc");
  Unit* m = Missile("kitcalc", 3);
  Unit* owner = Owner();
  // The owner needs a skill list before a skill can be added, and the skill formula below reads
  // its level from there.
  owner->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  SkillsAddSkill(owner, kBoltSkill);
  SkillsSetLevel(owner, kBoltSkill, 4, 0, 0, 0);
  // Makes sure the level is 4 without any bonus, since the numbers below are worked out for 4.
  const i32 ownerLevel = SkillsGetLevel(owner, SkillsGetUnitSkill(owner, kBoltSkill), 1);
  ASSERT_EQ(ownerLevel, 4);

  EXPECT_EQ(MissilesEvalCalc(m, owner, r->nSrvCalc1, row, 3), 5);  // min(Param1, Param2)
  // rand(5, 9) draws 0..4 from the missile's seed.
  SeedRecord copy = m->tSeed;
  EXPECT_EQ(MissilesEvalCalc(m, owner, r->nCltCalc1, row, 3), 5 + static_cast<i32>(SeedRoll(&copy, 5)));
  EXPECT_EQ(SeedGetLow(&m->tSeed), SeedGetLow(&copy));
  // The whole formula answers 0 here, not just the random part, which would have left 5.
  EXPECT_EQ(MissilesEvalCalc(nullptr, owner, r->nCltCalc1, row, 3), 0);  // no missile to draw from
  // skill(75, code 0) at the owner's level of the skill.
  EXPECT_EQ(MissilesEvalCalc(m, owner, r->nSHitCalc1, row, 3), SkillsGetParamByCode(owner, 0, kBoltSkill, 4));
  EXPECT_EQ(MissilesEvalCalc(m, owner, r->nSHitCalc1, row, 3), 17 + 3 * 3);  // Param1 + (4 - 1) * Param2
  // Without an owner the skill's level counts as 0; the formula still answers.
  EXPECT_EQ(MissilesEvalCalc(m, nullptr, r->nSHitCalc1, row, 3), SkillsGetParamByCode(nullptr, 0, kBoltSkill, 0));
  // "miss" is no function of missile formulas: miss(...) * 2 + 1 is 1.
  EXPECT_EQ(MissilesEvalCalc(m, owner, r->nCHitCalc1, row, 3), 1);
  // max(Param3, Param1) + rand(4, 4): the equal bounds leave the seed alone.
  copy = m->tSeed;
  // Param3 is -4, so the maximum is Param1 with 5, and the roll between 4 and 4 adds 4.
  EXPECT_EQ(MissilesEvalCalc(m, owner, r->nDmgCalc1, row, 3), 9);
  EXPECT_EQ(SeedGetLow(&m->tSeed), SeedGetLow(&copy));
  // No formula, or an offset past the code.
  EXPECT_EQ(MissilesEvalCalc(m, owner, -1, row, 3), 0);
  EXPECT_EQ(MissilesEvalCalc(m, owner, sgtDataTables.nMissilesCodeSize, row, 3), 0);
}

TEST_F(MissileDataKit, FormulasThatReachThemselvesEndAtTheBound) {
  // A damage percentage that reads the damage it scales (code 26).
  u8 code[] = {FORMULA_SYMBOL8, 26, FORMULA_END, 0};
  u8* saved = sgtDataTables.pbMissilesCode;
  const i32 savedSize = sgtDataTables.nMissilesCodeSize;
  MissilesRecord* r = Record("kitbands");
  const i32 savedCalc = r->nDmgSymPerCalc;
  // Swaps in the small code block, so that offset 0 of the row's percentage column leads to it.
  // The block is a local array, and the table must not keep the pointer beyond this test.
  sgtDataTables.pbMissilesCode = code;
  sgtDataTables.nMissilesCodeSize = sizeof(code);
  r->nDmgSymPerCalc = 0;
  r->nEDmgSymPerCalc = -1;
  const i32 a = MissilesGetMinPhysicalDamage(nullptr, nullptr, Row("kitbands"), 1);
  // Asked twice because the bound needs some count of the depth. If the first call left that count
  // raised, the second would stop earlier and give another number.
  const i32 b = MissilesGetMinPhysicalDamage(nullptr, nullptr, Row("kitbands"), 1);
  // The table is put back before the comparison, so later tests find the loaded code whatever the
  // outcome.
  sgtDataTables.pbMissilesCode = saved;
  sgtDataTables.nMissilesCodeSize = savedSize;
  r->nDmgSymPerCalc = savedCalc;
  // It ends, and alike every time: the innermost percentage is 0.
  EXPECT_EQ(a, b);
}

// ---- damage ----

class MissileDamageKit : public MissileKit {};

TEST_F(MissileDamageKit, RowDamageAndSkillDamage) {
  Unit* owner = Owner();
  const i32 L = 12;
  // Row damage: the row's numbers, fire into element 1.
  Unit* bands = Missile("kitbands", L);
  MissileDamageRecord r = Damage(owner, nullptr, bands, L);
  EXPECT_EQ(r.nFlags, 0);
  // The record must match what the row functions answer when the missile supplies the row.
  EXPECT_EQ(r.nPhysMin, MissilesGetMinPhysicalDamage(bands, owner, -1, L));
  EXPECT_EQ(r.nPhysMax, MissilesGetMaxPhysicalDamage(bands, owner, -1, L));
  EXPECT_EQ(r.nElem1Min, 18 << 8);
  EXPECT_EQ(r.nElem1Max, 34 << 8);
  EXPECT_EQ(r.nElem1Len, 70);
  EXPECT_EQ(r.nBonusPercent, 0);

  // Skill damage: the skill's numbers, its element (cold) and its SrcDam 96.
  struct Case {
    const char* missile;
    i32 missileSkill;  // set on the missile
    i32 skill;         // whose numbers it takes
    i32 src;           // the scale of the owner's part
  };
  const Case cases[] = {
      {"kitskillsrc", 0, kBoltSkill, 96},
      {"kitskill255", 0, kBoltSkill, 0},    // SrcDamage 255 drops the skill's SrcDam
      {"kitmisskill", kBoltSkill, kBoltSkill, 96},  // MissileSkill: the missile's skill first
      {"kitmisskill", 0, kNovaSkill, 0},    // then the row's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.missile) + " " + std::to_string(c.missileSkill));
    Unit* m = Missile(c.missile, L);
    MissileSetSkill(m, c.missileSkill);
    r = Damage(owner, nullptr, m, L);
    const i32 emin = SkillsGetElementalMinDamage(owner, c.skill, L, 1);
    const i32 emax = SkillsGetElementalMaxDamage(owner, c.skill, L, 1);
    const i32 elen = SkillsGetElementalLength(owner, c.skill, L, 1);
    // Multiplies in 64 bits before dividing by 128. The bolt's cold minimum at level 12 is 10 << 8
    // = 2560, and at 96 it becomes 1920. Without src the value passes unscaled.
    auto scaled = [&](i32 v) { return c.src ? static_cast<i32>(static_cast<i64>(v) * c.src / 128) : v; };
    EXPECT_EQ(r.nFlags, c.src ? MISSILE_DAMAGE_SOURCE : 0);
    // Without a weapon the owner's own damage stands in for it.
    auto weapon = [&](i32 stat) { return scaled(StatsGetUnitStat(owner, stat, 0) << 8) * (c.src != 0); };
    // The skill's physical damage is added whole, and only the owner's part is scaled. The
    // elemental fields below are scaled with the skill's own numbers in them.
    EXPECT_EQ(r.nPhysMin, SkillsGetMinDamage(owner, c.skill, L, 0) + weapon(21));
    EXPECT_EQ(r.nPhysMax, SkillsGetMaxDamage(owner, c.skill, L, 0) + weapon(22));
    if (c.skill == kBoltSkill) {
      EXPECT_EQ(r.nElem4Min, scaled(emin));
      EXPECT_EQ(r.nElem4Max, scaled(emax));
      EXPECT_EQ(r.nElem4Len, scaled(elen));
      // The other skill's element must stay empty, which shows that one skill alone was used.
      EXPECT_EQ(r.nElem5Min, 0);
    } else {
      EXPECT_EQ(r.nElem5Min, emin);
      EXPECT_EQ(r.nElem5Max, emax);
      EXPECT_EQ(r.nElem5Len, elen);
      EXPECT_EQ(r.nElem4Min, 0);
    }
  }

  // The skill's own numbers at 12: (2 + 7 * 1) << 8, (6 + 7 * 2) << 8, cold
  // (3 + 7) << 8 and (7 + 14) << 8, length 40 + 7 * 5.
  r = Damage(owner, nullptr, Missile("kitskill255", L), L);
  EXPECT_EQ(r.nPhysMin, 9 << 8);
  EXPECT_EQ(r.nPhysMax, 20 << 8);
  EXPECT_EQ(r.nElem4Min, 10 << 8);
  EXPECT_EQ(r.nElem4Max, 21 << 8);
  EXPECT_EQ(r.nElem4Len, 75);

  // A Skill cell naming no skill loads as none: row damage.
  Unit* lost = Missile("kitnoskill", L);
  EXPECT_EQ(Record("kitnoskill")->wSkill, 0xFFFF);
  r = Damage(owner, nullptr, lost, L);
  // This row has no shift, so its damage of 5 to 7 stands in the record as it is.
  EXPECT_EQ(r.nPhysMin, 5);
  EXPECT_EQ(r.nPhysMax, 7);
}

TEST_F(MissileDamageKit, ASkillWithoutASkillsRowLeavesTheRecordZeroed) {
  Unit* owner = Owner();
  // The owner has damage and a bonus on purpose. If the calculation added these before it gave up
  // on the skill, the record would not be zero.
  StatsSetUnitStat(owner, 21, 10, 0);
  StatsSetUnitStat(owner, 25, 40, 0);
  // MissileSkill without a skill of the missile's own: the row's none.
  Unit* m = Missile("kitmisskill0", 5);
  EXPECT_TRUE(Zeroed(Damage(owner, nullptr, m, 5)));
  // The missile's skill past the skills table.
  MissileSetSkill(m, 30000);
  // A skill number that exists in no row ends the calculation; it does not fall back to the row's
  // own damage.
  EXPECT_TRUE(Zeroed(Damage(owner, nullptr, m, 5)));
  // A row filler skill exists: its numbers count.
  MissileSetSkill(m, 150);
  // Gives the missile a bonus of its own, so the record can't be all zero even if the skill's
  // numbers are.
  StatsSetUnitStat(m, 25, 7, 0);
  EXPECT_FALSE(Zeroed(Damage(owner, nullptr, m, 5)));
  // A row whose Skill (from a binary table) is past the skills table.
  Unit* lost = Missile("kitnoskill", 5);
  // Unlike 0xFFFF, which means no skill and leads to row damage, this id names a skill that
  // doesn't exist, and the record stays empty.
  Record("kitnoskill")->wSkill = static_cast<u16>(sgtDataTables.nNumSkills + 5);
  EXPECT_TRUE(Zeroed(Damage(owner, nullptr, lost, 5)));
  // No owner, no missile, or a missile of no row: zeroed too.
  EXPECT_TRUE(Zeroed(Damage(nullptr, nullptr, Missile("kitbands", 5), 5)));
  EXPECT_TRUE(Zeroed(Damage(owner, nullptr, nullptr, 5)));
  EXPECT_TRUE(Zeroed(Damage(owner, nullptr, owner, 5)));
  Unit* rowless = Missile("kitbands", 5);
  // The missile still has its record and level; only its class points one past the last row.
  rowless->dwClassId = sgtDataTables.nNumMissiles;
  EXPECT_TRUE(Zeroed(Damage(owner, nullptr, rowless, 5)));
}

TEST_F(MissileDamageKit, SourceDamageScalesTheOwnersPart) {
  // Owner: damage 3..5, element stats 48..62 and 101, 315..317, 326.
  auto owner = [&]() {
    Unit* o = Owner();
    const std::pair<i32, i32> stats[] = {{21, 3},  {22, 5},  {23, 10}, {24, 20}, {48, 4},   {49, 6},
                                         {50, 8},  {51, 10}, {52, 12}, {53, 14}, {54, 16},  {55, 18},
                                         {56, 40}, {57, 60}, {58, 80}, {59, 30}, {60, 100}, {61, 7},
                                         {62, 200}, {63, 7}, {315, 24}, {316, 64}, {317, 96}, {326, 10}};
    for (auto [s, v] : stats) StatsSetUnitStat(o, s, v, 0);
    return o;
  };
  // The base damage is the owner's, in whole points. The row's physical damage is in 1/256 points,
  // ready to be added.
  struct Case {
    const char* what;
    const char* missile;
    const char* weapon;  // wielded, or none
    i32 src;             // after halving
    i32 baseMin, baseMax;
    i32 rowMin, rowMax;  // the row's physical damage
  };
  // A two-handed weapon takes its damage from stats 23 and 24, not 21 and 22. With the src halved
  // to 32 the minimum is (10 << 8) * 32 / 128 + 1 = 641.
  const Case cases[] = {
      {"128 leaves the owner's stats whole", "kitsrc", nullptr, 128, 3, 5, 1 << 8, 2 << 8},
      {"64 halves them", "kithalf", nullptr, 64, 3, 5, 1, 2},
      {"a one-handed weapon keeps 64", "kithalf", "swd", 64, 3, 5, 1, 2},
      {"Half2HSrc with a two-handed weapon halves src first", "kithalf", "2hs", 32, 10, 20, 1, 2},
      {"without Half2HSrc a two-handed weapon keeps src", "kitsrc", "2hs", 128, 10, 20, 1 << 8, 2 << 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* o = owner();
    if (c.weapon) Wield(o, c.weapon);
    Unit* m = Missile(c.missile, 1);
    const MissileDamageRecord r = Damage(o, nullptr, m, 1);
    auto s = [&](i64 v) { return static_cast<i32>(v * c.src / 128); };
    EXPECT_EQ(r.nFlags & MISSILE_DAMAGE_SOURCE, MISSILE_DAMAGE_SOURCE);
    // The owner's part is scaled first and the row's damage added afterwards, so a small src
    // doesn't shrink the missile's own physical damage.
    EXPECT_EQ(r.nPhysMin, s(c.baseMin << 8) + c.rowMin);
    EXPECT_EQ(r.nPhysMax, s(c.baseMax << 8) + c.rowMax);
    EXPECT_EQ(r.nElem1Min, s(4 << 8));
    EXPECT_EQ(r.nElem1Max, s(6 << 8));
    EXPECT_EQ(r.nElem2Min, s(8 << 8));
    EXPECT_EQ(r.nElem3Max, s(14 << 8));
    // Of the two rows only kitsrc has cold damage of its own. It shares the element 4 fields with
    // the owner's, so the two must add up.
    const i32 rowCold = std::string(c.missile) == "kitsrc" ? 3 << 8 : 0;
    const i32 rowColdLen = std::string(c.missile) == "kitsrc" ? 25 : 0;
    EXPECT_EQ(r.nElem4Min, s((16 << 8) + rowCold));
    EXPECT_EQ(r.nElem4Max, s((18 << 8) + (rowCold ? 5 << 8 : 0)));
    EXPECT_EQ(r.nElem4Len, s(40 + rowColdLen));
    // Stats 57 and 58 go in as they are, while the stats of elements 1 to 4 are whole points and
    // are shifted by 8 first.
    EXPECT_EQ(r.nElem5Min, s(60));
    EXPECT_EQ(r.nElem5Max, s(80));
    EXPECT_EQ(r.nElem5Len, 30);  // not scaled
    EXPECT_EQ(r.nElem5Count, s(10));
    EXPECT_EQ(r.nElem6Min, s(100));
    EXPECT_EQ(r.nElem6Max, 0);  // maxima of 6 and 7 are not the owner's to add
    EXPECT_EQ(r.nElem7Min, s(200));
    EXPECT_EQ(r.nElem7Max, 0);
    EXPECT_EQ(r.nElem11Min, s(64));
    EXPECT_EQ(r.nElem11Max, s(96));
    EXPECT_EQ(r.nElem11Len, s(24));
  }
}

TEST_F(MissileDamageKit, SourceMissileDamage) {
  Unit* owner = Owner();
  // The source missile stands in for the owner's weapon, and its own stats are set to numbers that
  // can be followed through the record.
  Unit* source = Missile("kitbands", 3);
  StatsSetUnitStat(source, 21, 1000, 0);
  StatsSetUnitStat(source, 22, 2000, 0);
  StatsSetUnitStat(source, 57, 100, 0);
  StatsSetUnitStat(source, 59, 12, 0);
  StatsSetUnitStat(source, 326, 6, 0);
  StatsSetUnitStat(source, 122, 9, 0);
  Unit* m = Missile("kitsrcmiss", 1);
  MissileDamageRecord r = Damage(owner, source, m, 1);
  EXPECT_EQ(r.nFlags & MISSILE_DAMAGE_SOURCE, 0);
  // The source's stats are in 1/256 points already and get no shift: 1000 * 64 / 128 + 512 = 1012.
  // The row's part is again added whole.
  EXPECT_EQ(r.nPhysMin, 1000 * 64 / 128 + (2 << 8));
  EXPECT_EQ(r.nPhysMax, 2000 * 64 / 128 + (3 << 8));
  // The row's poison and the source's are added first and then halved: (2048 + 100) / 2 = 1074.
  // The length is their plain sum, 52, as a scaled length would change how long the poison lasts.
  EXPECT_EQ(r.nElem5Min, ((8 << 8) + 100) * 64 / 128);
  EXPECT_EQ(r.nElem5Max, (16 << 8) * 64 / 128);
  EXPECT_EQ(r.nElem5Len, 40 + 12);
  EXPECT_EQ(r.nElem5Count, 6 * 64 / 128);
  EXPECT_EQ(r.nSpecialB, 9);
  // Without a source only the row counts, unscaled.
  r = Damage(owner, nullptr, m, 1);
  EXPECT_EQ(r.nPhysMin, 2 << 8);
  // With no source the scale isn't applied either, so the row's 8 << 8 stays whole instead of
  // being halved.
  EXPECT_EQ(r.nElem5Min, 8 << 8);
  EXPECT_EQ(r.nSpecialB, 0);
}

TEST_F(MissileDamageKit, WeaponBonusesThrowablesAndMonsterOwners) {
  // Makes a player or a monster with the same stats, so differences in the results come from the
  // kind of owner and the weapon.
  auto owner = [&](u32 type, i32 cls) {
    Unit* o = type == UNIT_PLAYER ? Owner() : NewOwner(type, cls);
    const std::pair<i32, i32> stats[] = {{2, 33}, {21, 3}, {22, 5}, {23, 10}, {24, 20}, {159, 7}, {160, 9}};
    for (auto [s, v] : stats) StatsSetUnitStat(o, s, v, 0);
    return o;
  };
  // The weapon row's strength and dexterity bonuses of the owner's stats 0 and 2.
  ItemsRecord* sword = ItemKit::Row("swd");
  sword->nStrbonus = 50;
  sword->nDexbonus = 30;
  Unit* p = owner(UNIT_PLAYER, 0);
  Wield(p, "swd");
  MissileDamageRecord r = Damage(p, nullptr, Missile("kitsrc", 1), 1);
  // Each part is divided by itself: 100 * 50 / 100 = 50 and 33 * 30 / 100 = 9, together 59.
  EXPECT_EQ(r.nBonusPercent, 100 * 50 / 100 + 33 * 30 / 100);
  EXPECT_EQ(r.nPhysMin, (3 << 8) + (1 << 8));
  // A throwable weapon takes the throwing damage.
  Unit* thrower = owner(UNIT_PLAYER, 0);
  Wield(thrower, "tax");
  r = Damage(thrower, nullptr, Missile("kitsrc", 1), 1);
  // Takes stats 159 and 160, whose values 7 and 9 differ from the one-handed 3 and 5, so the
  // choice is visible.
  EXPECT_EQ(r.nPhysMin, (7 << 8) + (1 << 8));
  EXPECT_EQ(r.nPhysMax, (9 << 8) + (2 << 8));

  struct Case {
    const char* what;
    i32 cls;
    const char* weapon;
    i32 bonus, physMin;
  };
  // Class 359 starts the bonus with its dexterity of 33, but a weapon's bonus replaces that start
  // and isn't added to it: with the sword the result is 9 and not 42.
  const Case cases[] = {
      {"a special monster starts the bonus with its dexterity", 359, nullptr, 33, (3 << 8) * 64 / 128 + 1},
      {"another monster does not", 0, nullptr, 0, (3 << 8) * 64 / 128 + 1},
      {"a monster's own weapon counts, halved for two hands", 0, "2hs", 0, (10 << 8) * 32 / 128 + 1},
      {"a special monster with a weapon takes the weapon's bonus", 359, "swd", 33 * 30 / 100, (3 << 8) * 64 / 128 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* m = owner(UNIT_MONSTER, c.cls);
    if (c.weapon) Wield(m, c.weapon);
    r = Damage(m, nullptr, Missile("kithalf", 1), 1);
    EXPECT_EQ(r.nBonusPercent, c.bonus);
    EXPECT_EQ(r.nPhysMin, c.physMin);
  }
}

TEST_F(MissileDamageKit, BonusPercentAddsUpAndStopsAtMinus90) {
  // The numbers in the field names are stat ids: three set on the owner and one on the missile.
  struct Case {
    const char* what;
    i32 own25, own18, own17, missile25, bonus;
  };
  // Of stats 18 and 17 only the larger counts: 30 + 25 + 5 = 60 in the first case. The last two
  // lie at the floor and one above it, which shows that -90 is itself allowed.
  const Case cases[] = {
      {"sum with the larger of 18 and 17", 30, 10, 25, 5, 60},
      {"18 the larger", 30, 40, 25, -5, 65},
      {"floor", -200, 0, 0, 0, -90},
      {"exactly -90", -100, 10, 0, 0, -90},
      {"just above", -89, 0, 0, 0, -89},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* o = Owner();
    StatsSetUnitStat(o, 25, c.own25, 0);
    StatsSetUnitStat(o, 18, c.own18, 0);
    StatsSetUnitStat(o, 17, c.own17, 0);
    Unit* m = Missile("kitsrc", 1);
    StatsSetUnitStat(m, 25, c.missile25, 0);
    EXPECT_EQ(Damage(o, nullptr, m, 1).nBonusPercent, c.bonus);
  }
  // A source missile's bonus goes through the same floor.
  Unit* source = Missile("kitbands", 1);
  // The bonus comes from the source missile here, and a value far below the floor must still stop
  // at -90.
  StatsSetUnitStat(source, 25, -500, 0);
  EXPECT_EQ(Damage(Owner(), source, Missile("kitsrcmiss", 1), 1).nBonusPercent, -90);
  // Row damage without src still takes the missile's own.
  Unit* m = Missile("kitbands", 1);
  StatsSetUnitStat(m, 25, -120, 0);
  EXPECT_EQ(Damage(Owner(), nullptr, m, 1).nBonusPercent, -90);
}

TEST_F(MissileDamageKit, EveryElementFillsItsOwnFields) {
  MissilesRecord* row = Record("kitbands");
  Unit* owner = Owner();
  using F = std::vector<size_t>;
  const size_t mn = offsetof(MissileDamageRecord, nElem1Min);
  // The offsets that must be filled for each element type. Type 12 shares the fields of type 4,
  // type 9 fills a length alone, and types 0, 10 and 13 fill nothing.
  const std::vector<std::pair<i32, F>> cases = {
      {0, {}},
      {1, {offsetof(MissileDamageRecord, nElem1Min), offsetof(MissileDamageRecord, nElem1Max),
           offsetof(MissileDamageRecord, nElem1Len)}},
      {2, {offsetof(MissileDamageRecord, nElem2Min), offsetof(MissileDamageRecord, nElem2Max)}},
      {3, {offsetof(MissileDamageRecord, nElem3Min), offsetof(MissileDamageRecord, nElem3Max)}},
      {4, {offsetof(MissileDamageRecord, nElem4Min), offsetof(MissileDamageRecord, nElem4Max),
           offsetof(MissileDamageRecord, nElem4Len)}},
      {5, {offsetof(MissileDamageRecord, nElem5Min), offsetof(MissileDamageRecord, nElem5Max),
           offsetof(MissileDamageRecord, nElem5Len)}},
      {6, {offsetof(MissileDamageRecord, nElem6Min), offsetof(MissileDamageRecord, nElem6Max)}},
      {7, {offsetof(MissileDamageRecord, nElem7Min), offsetof(MissileDamageRecord, nElem7Max)}},
      {8, {offsetof(MissileDamageRecord, nElem8Min), offsetof(MissileDamageRecord, nElem8Max)}},
      {9, {offsetof(MissileDamageRecord, nElem9Len)}},
      {10, {}},
      {11, {offsetof(MissileDamageRecord, nElem11Min), offsetof(MissileDamageRecord, nElem11Max),
            offsetof(MissileDamageRecord, nElem11Len)}},
      {12, {offsetof(MissileDamageRecord, nElem4Min), offsetof(MissileDamageRecord, nElem4Max),
            offsetof(MissileDamageRecord, nElem4Len)}},
      {13, {}},
  };
  const size_t last = offsetof(MissileDamageRecord, nElem11Len);
  for (const auto& [element, fields] : cases) {
    // Changes only the element type of the loaded row. The damage numbers stay the same, so the
    // fields they land in are the one thing that varies.
    row->nEType = static_cast<u8>(element);
    const MissileDamageRecord r = Damage(owner, nullptr, Missile("kitbands", 12), 12);
    F filled;
    // Walks the elemental part of the record in steps of 4 bytes and collects what isn't zero. The
    // offsets come out rising, so the expected lists must be in the order of the struct.
    for (size_t o = mn; o <= last; o += 4) {
      i32 v = 0;
      std::memcpy(&v, reinterpret_cast<const u8*>(&r) + o, 4);
      if (v) filled.push_back(o);
    }
    EXPECT_EQ(filled, fields) << "element " << element;
    // Whatever fields it has hold min, max, length in that order.
    if (!fields.empty() && fields.size() != 1) {
      i32 v = 0;
      std::memcpy(&v, reinterpret_cast<const u8*>(&r) + fields[0], 4);
      EXPECT_EQ(v, 18 << 8) << element;
    }
  }
}

TEST_F(MissileDamageKit, MasteryHolyBitsAndSpecials) {
  Unit* o = Owner();
  StatsSetUnitStat(o, 330, 50, 0);
  MissileDamageRecord r = Damage(o, nullptr, Missile("kitmastery", 3), 3);
  // (10 + 2 * 2) << 8 grown by half; max (20 + 2 * 4) << 8.
  EXPECT_EQ(r.nElem2Min, (14 << 8) * 3 / 2);
  EXPECT_EQ(r.nElem2Max, (28 << 8) * 3 / 2);
  // Returns the bonus alone and not the raised damage, so the caller has to add it.
  EXPECT_EQ(MissileGetElementalPercentBonus(2, o, 1000), 500);
  // Without ApplyMastery the same stat is not applied.
  StatsSetUnitStat(o, 329, 50, 0);
  r = Damage(o, nullptr, Missile("kitbands", 12), 12);
  EXPECT_EQ(r.nElem1Min, 18 << 8);

  struct Bonus {
    i32 element, stat;
  };
  // Elements 4 and 12 share stat 331, while 3 and 11 have none. A stat of -25 on 400 gives -100,
  // so a negative percentage lowers the damage.
  for (const Bonus b : {Bonus{1, 329}, Bonus{2, 330}, Bonus{4, 331}, Bonus{12, 331}, Bonus{5, 332}, Bonus{3, 0},
                        Bonus{11, 0}}) {
    Unit* u = Owner();
    if (b.stat) StatsSetUnitStat(u, b.stat, -25, 0);
    EXPECT_EQ(MissileGetElementalPercentBonus(b.element, u, 400), b.stat ? -100 : 0) << b.element;
  }

  // Holy 7 sets all three; Holy 2 the second; with src the owner's 103 adds the first.
  Unit* plain = Owner();
  EXPECT_EQ(Damage(plain, nullptr, Missile("kitsrc", 1), 1).nFlags,
            MISSILE_DAMAGE_SOURCE | MISSILE_DAMAGE_HOLY_A | MISSILE_DAMAGE_HOLY_B | MISSILE_DAMAGE_HOLY_C);
  EXPECT_EQ(Damage(plain, nullptr, Missile("kitmag", 1), 1).nFlags, MISSILE_DAMAGE_HOLY_B);
  Unit* holy = Owner();
  StatsSetUnitStat(holy, 103, 1, 0);
  StatsSetUnitStat(holy, 106, 3, 0);
  StatsSetUnitStat(holy, 121, 5, 0);
  StatsSetUnitStat(holy, 122, 6, 0);
  StatsSetUnitStat(holy, 120, 7, 0);
  r = Damage(holy, nullptr, Missile("kithalf", 1), 1);
  EXPECT_EQ(r.nFlags, MISSILE_DAMAGE_SOURCE | MISSILE_DAMAGE_HOLY_A | MISSILE_DAMAGE_HOLY_C);
  // The three specials are taken as they stand, though this missile has a src of 64: they are not
  // damage and must not be halved.
  EXPECT_EQ(r.nSpecialA, 5);
  EXPECT_EQ(r.nSpecialB, 6);
  EXPECT_EQ(r.nSpecialC, 7);
  // Row damage without src takes none of the owner's specials.
  r = Damage(holy, nullptr, Missile("kitmag", 1), 1);
  EXPECT_EQ(r.nFlags, MISSILE_DAMAGE_HOLY_B);
  EXPECT_EQ(r.nSpecialA, 0);
}

TEST_F(MissileDamageKit, BonusChanceDrawsInTurn) {
  // s337 and s141 are the values of those stats, and draws is how often the owner's seed must
  // advance.
  struct Case {
    const char* what;
    i32 s337, s141;
    i32 result, draws;
  };
  // A chance of 100 wins against any roll from 0 to 99 and a chance of 0 never does, so the
  // results don't depend on the seed. The number of draws matters because later rolls of the same
  // unit continue from there.
  const Case cases[] = {
      {"nothing: one draw", 0, 0, 0, 1},
      {"337 certain", 100, 0, 1, 1},
      {"141 certain after 337 misses", 0, 100, 1, 2},
      {"337 certain leaves 141 undrawn", 100, 100, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* u = Owner();
    StatsSetUnitStat(u, 337, c.s337, 0);
    StatsSetUnitStat(u, 141, c.s141, 0);
    SeedRecord copy = u->tSeed;
    EXPECT_EQ(MissileRollBonusChance(u, nullptr), c.result);
    // Replays the draws on the copy and ignores their results; only the state of the seed is
    // compared.
    for (i32 i = 0; i < c.draws; ++i) SeedRoll(&copy, 100);
    EXPECT_EQ(SeedGetLow(&u->tSeed), SeedGetLow(&copy));
    EXPECT_EQ(SeedGetHigh(&u->tSeed), SeedGetHigh(&copy));
  }
  EXPECT_EQ(MissileRollBonusChance(nullptr, nullptr), 0);
  // The record carries it for src missiles.
  Unit* o = Owner();
  StatsSetUnitStat(o, 337, 100, 0);
  EXPECT_EQ(Damage(o, nullptr, Missile("kithalf", 1), 1).nFlags & MISSILE_DAMAGE_BONUS_CHANCE,
            MISSILE_DAMAGE_BONUS_CHANCE);
  EXPECT_EQ(Damage(o, nullptr, Missile("kitbands", 1), 1).nFlags & MISSILE_DAMAGE_BONUS_CHANCE, 0);
}

TEST_F(MissileDamageKit, AddAndScaleTouchTheirFields) {
  // Element 5 length: stat 101 when positive, else 59; the count from 326.
  for (auto [s101, s59, len] : {std::tuple{9, 4, 9}, std::tuple{0, 4, 4}, std::tuple{-3, 4, 4}}) {
    Unit* u = Owner();
    StatsSetUnitStat(u, 101, s101, 0);
    StatsSetUnitStat(u, 59, s59, 0);
    StatsSetUnitStat(u, 326, 2, 0);
    MissileDamageRecord r{};
    r.nElem5Len = 100;
    MissileAddUnitDamageStats(u, &r, 8);
    // The length is added to the 100 already in the record, and neither it nor the count is
    // shifted by the 8 passed in, which is meant for the damage fields.
    EXPECT_EQ(r.nElem5Len, 100 + len) << s101;
    EXPECT_EQ(r.nElem5Count, 2);
  }
  MissileDamageRecord r;
  i32* f = reinterpret_cast<i32*>(&r);
  // Fills the record as 31 numbers in a row, each different, negative and odd. Halving -3 gives -1
  // toward zero, but a right shift would give -2.
  for (i32 i = 0; i < 31; ++i) f[i] = -3 - 100 * i;
  const MissileDamageRecord before = r;
  // At 128 the scale is whole, and the record must not change in a single byte.
  MissileScaleDamageRecord(&r, 128);
  EXPECT_EQ(std::memcmp(&r, &before, sizeof(r)), 0);
  MissileScaleDamageRecord(&r, 64);
  // The fields the scale may touch. The physical damage, the lengths of elements 1, 5 and 9 and
  // the maxima of 6 and 7 are left out and must keep their values.
  const std::vector<size_t> scaled = {
      offsetof(MissileDamageRecord, nElem1Min),  offsetof(MissileDamageRecord, nElem1Max),
      offsetof(MissileDamageRecord, nElem2Min),  offsetof(MissileDamageRecord, nElem2Max),
      offsetof(MissileDamageRecord, nElem3Min),  offsetof(MissileDamageRecord, nElem3Max),
      offsetof(MissileDamageRecord, nElem4Min),  offsetof(MissileDamageRecord, nElem4Max),
      offsetof(MissileDamageRecord, nElem4Len),  offsetof(MissileDamageRecord, nElem5Min),
      offsetof(MissileDamageRecord, nElem5Max),  offsetof(MissileDamageRecord, nElem5Count),
      offsetof(MissileDamageRecord, nElem6Min),  offsetof(MissileDamageRecord, nElem7Min),
      offsetof(MissileDamageRecord, nElem11Min), offsetof(MissileDamageRecord, nElem11Max),
      offsetof(MissileDamageRecord, nElem11Len)};
  const i32* b = reinterpret_cast<const i32*>(&before);
  for (i32 i = 0; i < 31; ++i) {
    const bool isScaled = std::find(scaled.begin(), scaled.end(), static_cast<size_t>(i * 4)) != scaled.end();
    EXPECT_EQ(f[i], isScaled ? b[i] / 2 : b[i]) << "field " << i;  // toward zero
  }
}

TEST_F(MissileDamageKit, SetDamageStatsStoresEveryField) {
  MissileDamageRecord r;
  i32* f = reinterpret_cast<i32*>(&r);
  // Values 10 to 40, each used once, so a stat filled from the wrong field shows. The flags are
  // overwritten afterwards because they need real bits.
  for (i32 i = 0; i < 31; ++i) f[i] = 10 + i;
  r.nFlags = MISSILE_DAMAGE_SOURCE | MISSILE_DAMAGE_SPECIAL | MISSILE_DAMAGE_BONUS_CHANCE | MISSILE_DAMAGE_HOLY_A |
             MISSILE_DAMAGE_HOLY_C;
  Unit* source = Missile("kitbands", 1);
  // The layer plus 1, so that layer 0 also has a value that differs from an unset stat.
  for (i32 layer : {0, 3, 77, 4000}) StatsSetUnitStat(source, 180, layer + 1, layer);
  Unit* m = Missile("kitbands", 1);
  MissileSetFlags(m, 0x80);
  MissileSetDamageStats(source, m, &r, 17);
  // The 0x80 the missile had stays, and the record's flags add 0x03 to it.
  EXPECT_EQ(MissileGetFlags(m), 0x83u);
  // Pairs of a stat id and the field it must hold; 12 takes the level. Flag bits become stats of 1
  // or 0: 104 is 0 because HOLY_B isn't set, and 141 carries the bonus chance.
  const std::pair<i32, i32> stats[] = {
      {12, 17},        {21, r.nPhysMin},      {22, r.nPhysMax},      {48, r.nElem1Min},     {49, r.nElem1Max},
      {50, r.nElem2Min}, {51, r.nElem2Max},   {52, r.nElem3Min},     {53, r.nElem3Max},     {54, r.nElem4Min},
      {55, r.nElem4Max}, {56, r.nElem4Len},   {57, r.nElem5Min},     {58, r.nElem5Max},     {59, r.nElem5Len},
      {326, r.nElem5Count}, {60, r.nElem6Min}, {61, r.nElem6Max},    {62, r.nElem7Min},     {63, r.nElem7Max},
      {64, r.nElem8Min}, {65, r.nElem8Max},   {66, r.nElem9Len},     {316, r.nElem11Min},   {317, r.nElem11Max},
      {315, r.nElem11Len}, {121, r.nSpecialA}, {122, r.nSpecialB},   {120, r.nSpecialC},    {25, r.nBonusPercent},
      {103, 1},        {104, 0},              {106, 1},              {141, 1}};
  for (auto [stat, value] : stats) EXPECT_EQ(StatsGetUnitBaseStat(m, stat, 0), value) << "stat " << stat;
  for (i32 layer : {0, 3, 77, 4000}) EXPECT_EQ(StatsGetUnitBaseStat(m, 180, layer), layer + 1) << layer;

  // Without source no layers; flags without 0x1 and 0x4 keep the missile's bits.
  Unit* n = Missile("kitbands", 1);
  // Reuses the filled record with a single flag, so the stats that come from flags must now follow
  // the new bits.
  r.nFlags = MISSILE_DAMAGE_HOLY_B;
  MissileSetDamageStats(nullptr, n, &r, 2);
  EXPECT_EQ(MissileGetFlags(n), 0u);
  EXPECT_EQ(StatsGetUnitBaseStat(n, 104, 0), 1);
  EXPECT_EQ(StatsGetUnitBaseStat(n, 141, 0), 0);
  EXPECT_EQ(StatsGetUnitBaseStat(n, 180, 3), 0);
  // Only missiles take them.
  Unit* p = Owner();
  MissileSetDamageStats(source, p, &r, 9);
  // The player's level of 99 stays in stat 12, where the call would have stored 9 on a missile.
  EXPECT_EQ(StatsGetUnitBaseStat(p, 12, 0), 99);
}

}  // namespace
