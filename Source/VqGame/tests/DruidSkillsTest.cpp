// The druid's rows: summons of each kind, forms of one state group worn one
// at a time, the buff that stacks with each remembered hit, and the pool
// that soaks fire, cold and lightning damage in that order.
#include "MissileKit.h"

#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/SKILLS/SkillDruid.h"
#include "VqGame/SKILLS/Skills.h"

namespace {

using namespace missiletest;

using DruidSkills = MissileKit;

// Kit skill rows the tests give the columns they read.
constexpr i32 kFormA = 180, kFormB = 181;
constexpr i32 kStateA = 14, kStateB = 15, kBuffState = 38, kPoolState = 10;
constexpr i32 kStatStacks = 169, kStatSkill = 350;

// The frame of the unit's first event of the type and first argument; -1.
i32 EventFrame(Unit* u, i32 type, u32 arg1) {
  for (TimedEventRecord* e = u->pTimedEvents; e; e = e->pUnitNext)
    if (e->nType == type && e->dwArg1 == arg1) return e->nFrame;
  return -1;
}

// Entering a form while another of its group is worn leaves the old one and
// enters nothing; the next cast enters it; casting it again leaves it.
TEST_F(DruidSkills, FormsOfOneGroupAreWornOneAtATime) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* a = DataTablesGetSkillsRecord(kFormA);
  SkillsRecord* b = DataTablesGetSkillsRecord(kFormB);
  StatesRecord* sa = DataTablesGetStatesRecord(kStateA);
  StatesRecord* sb = DataTablesGetStatesRecord(kStateB);
  ASSERT_TRUE(a && b && sa && sb);
  srvtest::Keep<i16> stateA(&a->nAurastate), stateB(&b->nAurastate), groupA(&sa->nGroup), groupB(&sb->nGroup);
  srvtest::Keep<i16> statA(&a->nAurastat1), statB(&b->nAurastat1);
  srvtest::Keep<i32> lenA(&a->nAuralencalc), lenB(&b->nAuralencalc), parA(&a->nParam1), parB(&b->nParam1);
  a->nAurastate = kStateA;
  b->nAurastate = kStateB;
  a->nAurastat1 = b->nAurastat1 = -1;
  sa->nGroup = sb->nGroup = 99;
  a->nAuralencalc = ParamReading(p, kFormA, &a->nParam1);
  b->nAuralencalc = ParamReading(p, kFormB, &b->nParam1);
  a->nParam1 = b->nParam1 = 100;
  const i32 start = Game()->nFrame;
  const struct {
    i32 skill, result;
    bool wearsA, wearsB;
  } casts[] = {{kFormA, 1, true, false},
               {kFormB, 0, false, false},  // the old form left, the new one not entered
               {kFormB, 1, false, true},
               {kFormB, 0, false, false},  // cast again: left
               {kFormA, 1, true, false}};
  for (const auto& c : casts) {
    SCOPED_TRACE(c.skill);
    EXPECT_EQ(SrvDoShapeShift(Game(), p, c.skill, 1), c.result);
    EXPECT_EQ(UnitHasState(p, kStateA) != 0, c.wearsA);
    EXPECT_EQ(UnitHasState(p, kStateB) != 0, c.wearsB);
    EXPECT_EQ(StatsGetListWithState(p, kStateA) != nullptr, c.wearsA);
    EXPECT_EQ(StatsGetListWithState(p, kStateB) != nullptr, c.wearsB);
  }
  StatList* list = StatsGetListWithState(p, kStateA);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetExpireFrame(list), start + 100);
  EXPECT_EQ(StatsListGetStat(list, kStatSkill, 0), kFormA);
  // A form without a valid state is refused.
  a->nAurastate = 0;
  EXPECT_EQ(SrvDoShapeShift(Game(), p, kFormA, 1), 0);
}

// With calc2 3 the buff reaches three stacks after three hits and stays at
// three, each hit refreshing its end; a miss changes nothing.
TEST_F(DruidSkills, AStackingBuffGrowsToItsMostWithEachHit) {
  Lines({"new P player 0", "skill P 180 1", "new M monster 0"});
  Unit* p = U("P");
  SkillsRecord* row = DataTablesGetSkillsRecord(kFormA);
  ASSERT_NE(row, nullptr);
  srvtest::Keep<i16> state(&row->nAurastate), stat(&row->nAurastat1);
  srvtest::Keep<i32> len(&row->nAuralencalc), most(&row->nCalc2), par1(&row->nParam1), par3(&row->nParam3);
  row->nAurastate = kBuffState;
  row->nAurastat1 = -1;
  row->nAuralencalc = ParamReading(p, kFormA, &row->nParam1);
  row->nCalc2 = ParamReading(p, kFormA, &row->nParam3);
  row->nParam1 = 100;
  row->nParam3 = 3;
  Skill* skill = SkillsGetSkillByIdAndOwner(p, kFormA, -1);
  ASSERT_NE(skill, nullptr);
  UnitSetUsedSkill(p, skill);
  PathSetTargetUnit(static_cast<UnitPath*>(p->hPath), U("M"));
  const struct {
    bool hit;
    i32 stacks, advance;  // -1: no list
  } strikes[] = {{false, -1, 0}, {true, 1, 10}, {true, 2, 10}, {false, 2, 10}, {true, 3, 10}, {true, 3, 10}};
  for (const auto& s : strikes) {
    SCOPED_TRACE(s.stacks);
    Game()->nFrame += s.advance;
    StatList* before = StatsGetListWithState(p, kBuffState);
    const i32 end = before ? StatsListGetExpireFrame(before) : -1;
    SkillsSetSkillVar1(skill, s.hit ? 1 : 0);
    EXPECT_EQ(SrvDoStackingHitBuff(Game(), p, kFormA, 1), 1);
    StatList* list = StatsGetListWithState(p, kBuffState);
    if (s.stacks < 0) {
      EXPECT_EQ(list, nullptr);
      continue;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(StatsListGetStat(list, kStatStacks, 0), s.stacks);
    EXPECT_EQ(StatsListGetExpireFrame(list), s.hit ? Game()->nFrame + 100 : end);
  }
  // Another skill in use: refused.
  UnitSetUsedSkill(p, nullptr);
  EXPECT_EQ(SrvDoStackingHitBuff(Game(), p, kFormA, 1), 0);
}

// A pool of 50 against 30 fire and 40 cold takes all the fire and 20 of the
// cold, and is empty: the state ends. A larger pool keeps what is left.
TEST_F(DruidSkills, AnElementalPoolSoaksFireThenColdThenLightning) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* row = DataTablesGetSkillsRecord(kFormA);
  ASSERT_NE(row, nullptr);
  srvtest::Keep<i16> state(&row->nAurastate), pool(&row->nAurastat1), size(&row->nAurastat2);
  constexpr i32 kPoolStat = 300, kSizeStat = 301;
  row->nAurastate = kPoolState;
  row->nAurastat1 = kPoolStat;
  row->nAurastat2 = kSizeStat;
  const struct {
    i32 pool, fire, cold, light;
    i32 fireLeft, coldLeft, lightLeft, poolLeft;  // -1: the state ended
  } cases[] = {{50, 30, 40, 0, 0, 20, 0, -1},
               {100, 30, 40, 20, 0, 0, 0, 10},
               {60, 10, 20, 50, 0, 0, 20, -1},
               {100, 0, 0, 0, 0, 0, 0, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pool);
    TimedStateParams t{p, p, kFormA, 1, 0, kPoolStat, c.pool, kPoolState, nullptr};
    StatList* list = SkillsSetUnitStateStats(&t);
    ASSERT_NE(list, nullptr);
    StatsListSetStatValue(list, kPoolStat, c.pool, 0);
    StatsListSetStatValue(list, kSizeStat, 100, 0);
    DamageRecord record{};
    record.nFire = c.fire;
    record.nCold = c.cold;
    record.nLigt = c.light;
    record.nDam = 7;
    EXPECT_EQ(SrvEventAbsorbElemental(Game(), 0, p, nullptr, &record, kFormA, 1), 1);
    EXPECT_EQ(record.nFire, c.fireLeft);
    EXPECT_EQ(record.nCold, c.coldLeft);
    EXPECT_EQ(record.nLigt, c.lightLeft);
    EXPECT_EQ(record.nDam, 7) << "physical damage is not the pool's";
    StatList* now = StatsGetListWithState(p, kPoolState);
    if (c.poolLeft < 0) {
      EXPECT_EQ(now, nullptr);
      EXPECT_FALSE(UnitHasState(p, kPoolState));
      continue;
    }
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(StatsListGetStat(now, kPoolStat, 0), c.poolLeft);
    StatsRemoveListFromUnit(p, now);
    StatsListFree(now);
    UnitSetState(p, kPoolState, 0);
  }
}

// The periodic state lasts "auralencalc" frames and pulses every "Param4";
// a pulse with a radius schedules the next, one with radius 0 ends them, and
// once the state is gone the pulse removes its own events.
TEST_F(DruidSkills, APeriodicStatePulsesWhileItLastsAndItsRadiusHolds) {
  Lines({"new P player 0", "skill P 180 1"});
  Unit* p = U("P");
  SkillsRecord* row = DataTablesGetSkillsRecord(kFormA);
  ASSERT_NE(row, nullptr);
  srvtest::Keep<i16> state(&row->nAurastate), stat(&row->nAurastat1);
  srvtest::Keep<i32> len(&row->nAuralencalc), range(&row->nAurarangecalc), par1(&row->nParam1), par3(&row->nParam3),
      every(&row->nParam4);
  srvtest::Keep<u8> flags(&row->abFlags[1]);
  row->abFlags[1] |= 1;  // "InTown": wherever the session put the player
  row->nAurastate = kBuffState;
  row->nAurastat1 = -1;
  row->nAuralencalc = ParamReading(p, kFormA, &row->nParam1);
  row->nAurarangecalc = ParamReading(p, kFormA, &row->nParam3);
  row->nParam1 = 100;
  row->nParam3 = 5;
  row->nParam4 = 25;
  Skill* skill = SkillsGetSkillByIdAndOwner(p, kFormA, -1);
  ASSERT_NE(skill, nullptr);
  UnitSetUsedSkill(p, skill);
  const i32 start = Game()->nFrame;
  ASSERT_EQ(SrvDoPeriodicState(Game(), p, kFormA, 1), 1);
  ASSERT_TRUE(UnitHasState(p, kBuffState));
  StatList* list = StatsGetListWithState(p, kBuffState);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetExpireFrame(list), start + 100);
  EXPECT_EQ(EventFrame(p, SKILLS_EVENT_STATE_ACTIVE, kFormA), start + 25);

  EventRemoveUnitEventsOfType(Game(), p, SKILLS_EVENT_STATE_ACTIVE, kFormA);  // as the pulse's own event fires
  EXPECT_EQ(SrvDoPeriodicBlast(Game(), p, kFormA, 1), 1);
  EXPECT_EQ(EventFrame(p, SKILLS_EVENT_STATE_ACTIVE, kFormA), start + 25);
  EventRemoveUnitEventsOfType(Game(), p, SKILLS_EVENT_STATE_ACTIVE, kFormA);
  row->nParam3 = 0;
  EXPECT_EQ(SrvDoPeriodicBlast(Game(), p, kFormA, 1), 0);
  EXPECT_EQ(EventFrame(p, SKILLS_EVENT_STATE_ACTIVE, kFormA), -1) << "radius 0 ends the pulses";

  row->nParam3 = 5;
  ASSERT_EQ(SrvDoPeriodicState(Game(), p, kFormA, 1), 1);
  UnitSetState(p, kBuffState, 0);
  EXPECT_EQ(SrvDoPeriodicBlast(Game(), p, kFormA, 1), 0);
  EXPECT_EQ(EventFrame(p, SKILLS_EVENT_STATE_ACTIVE, kFormA), -1) << "the state gone, its pulses go";
}

// Each summon row makes one pet of the skill's row, owned as its
// "pettype" says, at the level calc2 gives; the row without a target list
// clears the pet's regeneration; a "pettype" outside the table makes none.
TEST_F(DruidSkills, TheSummonRowsMakeOnePetEachOfTheirKind) {
  constexpr i32 kWolfClass = 1, kSingle = 1;
  constexpr u8 kNeutralMode = 1;
  SkillsRecord* row = DataTablesGetSkillsRecord(kFormA);
  ASSERT_NE(row, nullptr);
  srvtest::Keep<i16> summon(&row->nSummon);
  srvtest::Keep<u8> petType(&row->nPettype), mode(&row->nSummode);
  // Spawn collision 3 lets every square take the pet.
  auto* look = const_cast<MonStats2Record*>(DataTablesGetMonStats2Record(kWolfClass));
  ASSERT_NE(look, nullptr);
  srvtest::Keep<u8> spawnCol(&look->nSpawnCol);
  look->nSpawnCol = 3;
  srvtest::Keep<i32> petMax(&row->nPetmax), calc2(&row->nCalc2), par1(&row->nParam1), par3(&row->nParam3);
  const struct {
    const char* name;
    i32 (*function)(KGAMEDATA*, Unit*, i32, i32);
    bool regenCleared, levelStat;
  } rows[] = {{"without a target list", SrvDoSummonWithoutTargetList, true, false},
              {"in mode 8", SrvDoSummonInMode8, false, true},
              {"at the target point", SrvDoSummonAtTargetPoint, false, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Open({});
    Lines({"new P player 0"});
    Unit* p = U("P");
    row->nSummon = kWolfClass;
    row->nPettype = kSingle;
    row->nSummode = kNeutralMode;
    row->nPetmax = ParamReading(p, kFormA, &row->nParam1);
    row->nCalc2 = ParamReading(p, kFormA, &row->nParam3);
    row->nParam1 = 3;
    row->nParam3 = 5;
    // A free square a few steps off.
    PathSetTargetUnit(static_cast<UnitPath*>(p->hPath), nullptr);
    PathSetTargetCoords(static_cast<UnitPath*>(p->hPath), UnitGetX(p) + 3, UnitGetY(p));
    const i32 before = PlayerPetsCountAll(p);
    ASSERT_EQ(r.function(Game(), p, kFormA, 1), 1);
    EXPECT_EQ(PlayerPetsCountAll(p), before + 1);
    struct Found {
      Unit* pet = nullptr;
    } found;
    PlayerPetsForEachPet(
        Game(), p, [](KGAMEDATA*, Unit*, Unit* pet, void* a) { static_cast<Found*>(a)->pet = pet; }, &found);
    ASSERT_NE(found.pet, nullptr);
    EXPECT_EQ(found.pet->dwClassId, static_cast<u32>(kWolfClass));
    EXPECT_EQ(PlayerPetsGetPetType(p, found.pet), kSingle);
    if (r.regenCleared) EXPECT_EQ(StatsGetUnitStat(found.pet, 74, 0), 0);
    if (r.levelStat) EXPECT_EQ(StatsGetUnitStat(found.pet, 12, 0), 5);
    row->nPettype = 0xFF;
    EXPECT_EQ(r.function(Game(), p, kFormA, 1), 0);
    EXPECT_EQ(PlayerPetsCountAll(p), before + 1);
  }
}

}  // namespace
