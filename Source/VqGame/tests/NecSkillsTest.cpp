// The necromancer's shared numbers and event rows: the corpse explosion's
// roll and level scale, the absorb pool, and the slow laid on an attacker.
#include "MissileKit.h"

#include <algorithm>
#include <vector>

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/SKILLS/SkillNec.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

using namespace missiletest;

using NecSkills = MissileKit;

// Checks the necromancer's skill code on units of the missile kit: pure number functions, event
// handlers that change a damage record, and the functions that cast a skill. Lines creates units
// by name, U finds them, and Set and Stat write and read their stats; life and damage count in
// 1/256 of a point. Most tests write the columns they need into one shared skill row, under Keep
// guards that put the old values back at the end of the scope. Columns that take a formula get an
// offset found by FormulaReading.
constexpr i32 kSkill = 180;  // any kit skill row; the test sets the columns it reads

// An offset of the kit's formula code that reads, for kSkill at level 1, as
// f(par1, par3): the rows' own formulas stand in for the columns a test sets.
template <typename F>
i32 FormulaReading(Unit* caster, F f) {
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  // The search overwrites both parameters while it tries formulas; the guards give the caller's
  // values back on every way out.
  srvtest::Keep<i32> p1(&skill->nParam1), p3(&skill->nParam3);
  // Three pairs keep a formula from matching by chance: a constant 40 agrees with the first
  // parameter for the last pair but fails on the other two.
  const i64 tries[][2] = {{7, 11}, {13, 3}, {40, 0}};
  for (i32 row = 0; row < sgptDataTables->nNumSkills; ++row) {
    const SkillsRecord* r = DataTablesGetSkillsRecord(row);
    for (i32 calc : {r->nCalc1, r->nCalc2, r->nCalc3, r->nCalc4, r->nAuralencalc, r->nAurarangecalc,
                     r->nAurastatcalc1, r->nAurastatcalc2, r->nAurastatcalc3, r->nAurastatcalc4, r->nPassivecalc1,
                     r->nPassivecalc2, r->nPassivecalc3, r->nPetmax, r->nPrgcalc1, r->nPrgcalc2, r->nPrgcalc3}) {
      // A negative offset means the column has no formula.
      if (calc < 0) continue;
      bool all = true;
      for (const auto& t : tries) {
        skill->nParam1 = static_cast<i32>(t[0]);
        skill->nParam3 = static_cast<i32>(t[1]);
        // Every candidate is evaluated for kSkill, whichever row it came from. After the first
        // mismatch the short circuit skips the remaining pairs.
        all = all && SkillsEvalCalc(caster, calc, kSkill, 1) == f(t[0], t[1]);
      }
      if (all) return calc;
    }
  }
  // The failure is recorded but does not stop the test. The -1 returned reads as a column without
  // a formula.
  ADD_FAILURE() << "no kit formula reads as wanted";
  return -1;
}
// A formula that gives this value whatever the two parameters are.
i32 Constant(Unit* caster, i64 value) {
  return FormulaReading(caster, [value](i64, i64) { return value; });
}
// A formula that follows nParam1, so a test can change the column's value later by writing the
// parameter: 50 there makes the column read 50.
i32 Par1(Unit* caster) {
  return FormulaReading(caster, [](i64 a, i64) { return a; });
}
i32 Par3(Unit* caster) {
  return FormulaReading(caster, [](i64, i64 b) { return b; });
}
// The target is stored in the caster's path, which is where the casting functions under test look
// for it.
void Aim(Unit* caster, Unit* target) { PathSetTargetUnit(static_cast<UnitPath*>(caster->hPath), target); }

// kSkill as a take-over curse: its state, a radius of 10 and 1,000 frames
// around the target; the monster's class lets its AI be taken (the kit's
// keep their own). All put back at the end of the scope.
struct TakeOverColumns {
  // The members are built in the order they are declared, so the skill row must come before the
  // guards that take addresses inside it. The class row likewise comes before the guard on its
  // flags.
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  MonStatsRecord* mon;
  srvtest::Keep<i16> state{&skill->nAuratargetstate}, first{&skill->nAurastat1};
  srvtest::Keep<i32> range{&skill->nAurarangecalc}, length{&skill->nAuralencalc}, filter{&skill->nAurafilter};
  srvtest::Keep<u32> flags;
  TakeOverColumns(Unit* caster, Unit* monster, i32 takeState)
      : mon(DataTablesGetMonStatsRecord(static_cast<i32>(monster->dwClassId))), flags(&mon->dwFlags) {
    // By now all guards hold the old values, because members are initialised before the
    // constructor's body runs.
    mon->dwFlags |= 1u << MONSTATS_FLAG_SWITCHAI;
    skill->nAuratargetstate = static_cast<i16>(takeState);
    // No stat goes with the state, so the curse acts only through the state and the change of
    // side.
    skill->nAurastat1 = -1;
    skill->nAurarangecalc = Constant(caster, 10);
    skill->nAuralencalc = Constant(caster, 1000);
    skill->nAurafilter = static_cast<i32>(SKILLS_FILTER_DEFAULT);
  }
};

// The scale lowers a value only when the caster is below the corpse's level: 1000 at 10 against 20
// gives 500, and 7 at 1 against 3 gives 2, rounded down. A corpse of level 0 leaves the value
// alone.
TEST_F(NecSkills, TheCorpseExplosionRollsItsSpanAndScalesByTheCasterLevel) {
  Lines({"new P player 0"});
  const struct {
    i64 value;
    i32 caster, corpse;
    i64 want;
  } scales[] = {{1000, 10, 20, 500}, {1000, 30, 20, 1000}, {1000, 20, 20, 1000}, {1000, 5, 0, 1000}, {7, 1, 3, 2}};
  for (const auto& c : scales)
    EXPECT_EQ(SkillsScaleByLevel(c.value, c.caster, c.corpse), c.want) << c.caster << "/" << c.corpse;
  Unit* corpse = U("P");
  const struct {
    i64 base, calc1, calc2;
    // The roll runs from calc1 percent of the base up to, but not including, calc2 percent: 20 and
    // 40 of 1000 give 200 to 399. If calc2 is not above calc1 there is no span and the low value
    // comes out.
    i64 low, high;  // the roll's bounds, both inclusive
  } rolls[] = {{1000, 20, 10, 200, 200}, {1000, 20, 20, 200, 200}, {1000, 20, 40, 200, 399}, {0, 50, 90, 0, 0}};
  for (const auto& c : rolls)
    for (i32 i = 0; i < 20; ++i) {
      const i64 d = SkillsCorpseExplosionDamage(c.base, c.calc1, c.calc2, corpse);
      EXPECT_GE(d, c.low) << c.calc1 << "-" << c.calc2;
      EXPECT_LE(d, c.high) << c.calc1 << "-" << c.calc2;
    }
}

TEST_F(NecSkills, AnAbsorbPoolTakesPhysicalDamageUntilItIsEmpty) {
  Lines({"new P player 0"});
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  ASSERT_NE(skill, nullptr);
  srvtest::Keep<i16> state(&skill->nAurastate), pool(&skill->nAurastat1), size(&skill->nAurastat2);
  constexpr i32 kPoolState = 10, kPoolStat = 300, kSizeStat = 301;
  ASSERT_GT(sgptDataTables->nNumItemStatCost, kSizeStat);
  ASSERT_GT(sgptDataTables->nNumStates, kPoolState);
  skill->nAurastate = kPoolState;
  skill->nAurastat1 = kPoolStat;
  skill->nAurastat2 = kSizeStat;
  Unit* p = U("P");
  // Lays the state on the player itself, with a pool of 100 points as the stat of its list.
  TimedStateParams t{p, p, kSkill, 1, 0, kPoolStat, 100 * 256, kPoolState, nullptr};
  StatList* list = SkillsSetUnitStateStats(&t);
  ASSERT_NE(list, nullptr);
  // The pool's full size is kept beside what is left of it; the shown percent is the one in terms
  // of the other.
  StatsListSetStatValue(list, kSizeStat, 100 * 256, 0);
  const struct {
    // A pool of -1 means that the state and its list must be gone after the hit.
    i32 hit, through, pool, shown;
  } steps[] = {
      {30 * 256, 0, 70 * 256, 70},  // the shown percent moves by 5 or more
      {2 * 256, 0, 68 * 256, 70},   // less than 5: left as shown
      {10 * 256, 0, 58 * 256, 58},
      {60 * 256, 2 * 256, -1, -1},  // the rest goes through and the state ends
  };
  // The steps build on each other and must run in this order: the pool goes 100, 70, 68, 58. The
  // last hit of 60 points empties it and lets 2 through.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.hit);
    DamageRecord record{};
    record.nDam = s.hit;
    EXPECT_EQ(SrvEventAbsorbPhysical(Game(), 0, p, nullptr, &record, kSkill, 1), 1);
    EXPECT_EQ(record.nDam, s.through);
    StatList* now = StatsGetListWithState(p, kPoolState);
    if (s.pool < 0) {
      EXPECT_EQ(now, nullptr);
      EXPECT_FALSE(UnitHasState(p, kPoolState));
      continue;
    }
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(StatsListGetStat(now, kPoolStat, 0), s.pool);
    // Stat 84 holds the shown percent. At 68 it still says 70, being only 2 off; at 58 the gap is
    // 12 and it is brought up to date.
    EXPECT_EQ(StatsListGetStat(now, 84, 0), s.shown);
  }
}

TEST_F(NecSkills, TheSlowOnAnAttackerIsCappedByItsKind) {
  Lines({"new P player 0", "new Q player 0", "new M monster 0"});
  const struct {
    const char* other;
    // The slow is capped at 50 percent on a player and at 90 on a monster, so 80 becomes 50 on Q
    // but stays 80 on M.
    i32 percent, slowed;  // 0: nothing laid
  } cases[] = {{"Q", 30, 30}, {"Q", 80, 50}, {"M", 80, 80}, {"M", 120, 90}, {"Q", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.other) + " " + std::to_string(c.percent));
    Unit* other = U(c.other);
    // A slow left from an earlier case would be found again below. The list has to be taken off
    // the unit before it is freed, or the unit would keep a pointer to freed memory.
    if (StatList* old = StatsGetListWithState(other, 24)) {
      UnitSetState(other, 24, 0);
      StatsRemoveListFromUnit(other, old);
      StatsListFree(old);
    }
    // The percent is read from stat 150 of P, the unit that owns the event, and not from the unit
    // that gets slowed.
    Set(U("P"), 150, c.percent);
    EXPECT_EQ(SrvEventSlowTarget(Game(), 0, U("P"), other, nullptr, 0, 1), c.slowed ? 1 : 0);
    StatList* list = StatsGetListWithState(other, 24);
    if (!c.slowed) {
      EXPECT_EQ(list, nullptr);
      continue;
    }
    ASSERT_NE(list, nullptr);
    // The slow is written as the same negative percent in three stats of one list.
    for (i32 stat : {67, 68, 69}) EXPECT_EQ(StatsListGetStat(list, stat, 0), -c.slowed) << stat;
  }
}

TEST_F(NecSkills, TheOwnerPaysItsShareOfAPetsLifeLossButKeepsOnePoint) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* p = U("P");
  Unit* pet = U("M");
  MonStatsRecord* mon = DataTablesGetMonStatsRecord(static_cast<i32>(pet->dwClassId));
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  ASSERT_NE(mon, nullptr);
  srvtest::Keep<u16> skill1(&mon->wSkill[0]);
  srvtest::Keep<i32> share(&skill->nParam5);
  // The handler finds the share by way of the pet's class: its first skill names the row whose
  // nParam5 holds the percent.
  mon->wSkill[0] = kSkill;
  skill->nParam5 = 40;
  AiGeneralSetOwner(Game(), pet, p->dwUnitId, p->eType, 0, 0);
  // At 40 percent, a loss of 50 points moves 20 to the owner and leaves the pet 30. With only 10
  // points the owner pays 9 and keeps 1, yet the pet's loss still drops by the full 20.
  const struct {
    i32 ownerLife, loss;
    i32 ownerAfter, lossAfter;
  } cases[] = {
      {100 * 256, 50 * 256, 80 * 256, 30 * 256},
      {10 * 256, 50 * 256, 256, 30 * 256},  // never below one point
      {255, 50 * 256, 255, 50 * 256},       // an owner below a point pays nothing
      {100 * 256, 0, 100 * 256, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ownerLife) + " " + std::to_string(c.loss));
    Set(p, 7, 200 * 256);
    Set(p, 6, c.ownerLife);
    DamageRecord record{};
    // The handler lowers nLifeDam in the record and takes the owner's part straight from its life;
    // the pet's own life is not touched here.
    record.nLifeDam = c.loss;
    SrvEventOwnerPaysDamage(Game(), 0, pet, nullptr, &record, 0, 1);
    EXPECT_EQ(Stat(p, 6), c.ownerAfter);
    EXPECT_EQ(record.nLifeDam, c.lossAfter);
  }
}

TEST_F(NecSkills, TheRaisedSkeletonsLookSetsComponentsFromItsRow) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* m = U("M");
  u8* parts = MonsterGetComponents(m);
  ASSERT_NE(parts, nullptr);
  // A value that none of the expected looks contains, so a component left alone can be told from
  // one set to 0.
  constexpr u8 kUntouched = 0xEE;
  const struct {
    i32 look;
    BOOL seven, random;
    // Component 6 is never written. Component 7 is written only with the seven argument set, and
    // component 5 stays untouched in the case with random set. A look of -3 gives zeros.
    u8 want[10];  // components 0..9
  } cases[] = {
      {4, 1, 0, {1, 0, 0, 1, 1, 2, kUntouched, 1, 0, 0}},
      {6, 0, 0, {1, 1, 1, 1, 1, 3, kUntouched, kUntouched, 0, 0}},
      {3, 0, 1, {0, 0, 0, 0, 1, kUntouched, kUntouched, kUntouched, 0, 0}},
      {12, 1, 0, {2, 1, 1, 2, 2, 4, kUntouched, 3, 0, 0}},  // past the table: its last row
      {-3, 1, 0, {0, 0, 0, 0, 0, 0, kUntouched, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.look);
    // Refilled for every look, since the values of the previous one would hide a component that is
    // no longer written.
    for (i32 i = 0; i < 10; ++i) parts[i] = kUntouched;
    SkillsSetPetLook(m, c.look, c.seven, c.random);
    for (i32 i = 0; i < 10; ++i) EXPECT_EQ(parts[i], c.want[i]) << "component " << i;
  }
  SkillsSetPetLook(U("P"), 4, 1, 0);  // a player has no monster components: nothing happens
}

TEST_F(NecSkills, ARevivedMonsterAboveItsReviverEndsWithProportionallyLessLife) {
  const struct {
    i64 life;
    i32 caster, monster;
    i64 want;
  } cases[] = {{1000, 10, 20, 500}, {1000, 30, 20, 1000}, {1000, 20, 20, 1000}, {1000, 1, 0, 1000}, {10, 1, 100, 1}};
  // The life shrinks by caster level over monster level: 1000 at 10 against 20 gives 500. The
  // result never drops to nothing: 10 at 1 against 100 would round to 0 and becomes 1.
  for (const auto& c : cases)
    EXPECT_EQ(SkillsRevivedLife(c.life, c.caster, c.monster), c.want) << c.caster << "/" << c.monster;
}

TEST_F(NecSkills, ARaiseCostsOnlyAPlayerOfTheRaisingClassAnEighthOfItsLife) {
  Lines({"new P3 player 3", "new P2 player 2", "new M monster 0"});
  const struct {
    const char* who;
    // An eighth of 800 points is 100, which only the player of class 3 pays; the player of class 2
    // and the monster keep all 800.
    i32 after;
  } cases[] = {{"P3", 700 * 256}, {"P2", 800 * 256}, {"M", 800 * 256}};
  for (const auto& c : cases) {
    Unit* u = U(c.who);
    Set(u, 7, 800 * 256);
    Set(u, 6, 800 * 256);
    SkillsRaiseDeadPenalty(Game(), u);
    EXPECT_EQ(Stat(u, 6), c.after) << c.who;
  }
}

TEST_F(NecSkills, LifeStealHealsThePetAndItsOwnerByTheLevelsPercent) {
  const struct {
    i64 low, high;
    i32 level;
    i64 want;
  } percents[] = {{10, 50, 1, 16}, {10, 50, 0, 10}, {10, 50, 30, 46}, {10, 20, 30, 19}, {10, 20, 1000, 20}, {50, 50, 5, 50}};
  // Level 0 gives the low percent, and higher levels close in on the high one without passing it:
  // between 10 and 50, level 1 gives 16 and level 30 gives 46. At level 1000 the high value is
  // reached.
  for (const auto& c : percents) EXPECT_EQ(SkillsLifeStealPercent(c.low, c.high, c.level), c.want) << c.level;

  Lines({"new P player 0", "new Q player 0", "new M monster 0"});
  Unit* p = U("P");
  Unit* pet = U("M");
  Unit* q = U("Q");
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i32> a(&skill->nParam1), b(&skill->nParam2), share(&skill->nParam3);
  // Together with level 1 these two bounds give the 16 percent that the cases below reckon with.
  skill->nParam1 = 10;
  skill->nParam2 = 50;
  AiGeneralSetOwner(Game(), pet, p->dwUnitId, p->eType, 0, 0);
  // 100 points of physical damage on a player steal at 16 %: 4096 in 1/256.
  const struct {
    // At a share of 40 percent the owner gets 1638 of the 4096, rounded down, and the pet the
    // remaining 2458. In the last case the pet has room for 1000 only, and 3096 pass to the owner.
    i32 ownerShare, petRoom, petGain, ownerGain;
  } cases[] = {
      {0, 100000, 4096, 0},
      {40, 100000, 2458, 1638},
      {0, 1000, 1000, 3096},  // what the pet cannot take goes to its owner
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ownerShare);
    skill->nParam3 = c.ownerShare;
    Set(pet, 7, 1000000);
    // The maximum is read back because the class adds to what was set. The room left in the pet is
    // then measured from the real value.
    const i32 most = Stat(pet, 7);  // with the class's own bonus
    Set(pet, 6, most - c.petRoom);
    Set(p, 7, 200 * 256);
    // The owner stands 100 points below its maximum, which is more than any case heals.
    Set(p, 6, 100 * 256);
    Set(q, 6, 300 * 256);
    DamageRecord record{};
    record.nDam = 100 * 256;
    EXPECT_EQ(SrvEventLifeSteal(Game(), 0, pet, q, &record, kSkill, 1), 1);
    EXPECT_EQ(Stat(pet, 6), most - c.petRoom + c.petGain);
    EXPECT_EQ(Stat(p, 6), 100 * 256 + c.ownerGain);
  }
  DamageRecord record{};
  record.nDam = 100 * 256;
  // The pet is the only monster here, so it also serves as the unit struck.
  EXPECT_EQ(SrvEventLifeSteal(Game(), 0, pet, U("M"), &record, kSkill, 1), 0) << "a monster without drain gives none";
}

TEST_F(NecSkills, TheReflectingCurseHurtsItsBearerByTheCastersPercent) {
  Lines({"new P player 0", "new Q player 0", "new M monster 0"});
  Unit* p = U("P");
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i16> state(&skill->nAuratargetstate);
  srvtest::Keep<i32> c1(&skill->nCalc1), c2(&skill->nCalc2), c3(&skill->nCalc3), p1(&skill->nParam1),
      hitFlags(&skill->nHitFlags);
  constexpr i32 kCurseState = 10;
  skill->nAuratargetstate = kCurseState;
  skill->nParam1 = 50;
  skill->nHitFlags = DMG_HIT_NOT_HOSTILE;  // the row's own flags: a player's thorns strike another player
  // The first formula follows nParam1 and reads 50, the second always reads 0.
  const i32 percent = Par1(p), none = Constant(p, 0);
  const struct {
    const char* bearer;
    const char* struck;
    // Just one of the three columns gives 50 percent and the others give 0, so a loss shows which
    // column the handler read.
    i32 calc;  // the one column that gives 50 %
    i32 hit, loss;  // loss -1: some (a player takes the damage system's share)
  } cases[] = {
      {"M", "Q", 1, 100 * 256, 50 * 256},  // a plain monster: calc1
      {"M", "Q", 2, 100 * 256, 0},
      {"Q", "P", 2, 100 * 256, -1},  // a player striking a player: calc2
      {"Q", "P", 3, 100 * 256, 0},
      {"Q", "M", 3, 100 * 256, -1},  // a player striking a monster: calc3
      {"Q", "M", 1, 100 * 256, 0},
      {"M", "Q", 1, 0, 0},  // no physical damage: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bearer) + " on " + c.struck + " calc" + std::to_string(c.calc));
    skill->nCalc1 = c.calc == 1 ? percent : none;
    skill->nCalc2 = c.calc == 2 ? percent : none;
    skill->nCalc3 = c.calc == 3 ? percent : none;
    Unit* bearer = U(c.bearer);
    // The curse is laid once for each bearer and stays for its later cases. P never gets it, which
    // the last check relies on.
    if (!StatsGetListWithState(bearer, kCurseState)) {
      TimedStateParams t{p, bearer, kSkill, 1, 0, -1, 0, kCurseState, nullptr};
      ASSERT_NE(SkillsSetUnitStateStats(&t), nullptr);
    }
    Set(bearer, 7, 1000 * 256);
    // Read back after setting, as the unit's maximum may come out above the value written.
    const i32 full = Stat(bearer, 7);
    Set(bearer, 6, full);
    DamageRecord record{};
    record.nDam = c.hit;
    SrvEventReflectDamage(Game(), 0, bearer, U(c.struck), &record, kSkill, 1);
    // A plain monster loses exactly half the hit, 50 of 100 points. A player's loss passes through
    // the damage system, so there only a loss as such is expected.
    if (c.loss >= 0) EXPECT_EQ(full - Stat(bearer, 6), c.loss);
    else EXPECT_GT(full - Stat(bearer, 6), 0);
  }
  DamageRecord record{};
  record.nDam = 100 * 256;
  EXPECT_EQ(SrvEventReflectDamage(Game(), 0, p, U("M"), &record, kSkill, 1), 0) << "no curse on the caster";
}

TEST_F(NecSkills, AConvertTurnsHostileMonstersAroundTheTargetToTheCastersSide) {
  Lines({"new P player 0", "new M1 monster 0", "new M2 monster 0"});
  Unit* p = U("P");
  constexpr i32 kConvertState = 10;
  TakeOverColumns columns(p, U("M1"), kConvertState);
  Aim(p, U("M1"));
  // The radius of 10 around the target takes in the second monster too, so one cast converts both.
  // The caster stands close as well but gets no state.
  EXPECT_EQ(SrvDoConvertCurse(Game(), p, kSkill, 1), 1);
  for (const char* name : {"M1", "M2"}) {
    SCOPED_TRACE(name);
    Unit* m = U(name);
    EXPECT_EQ(UnitGetAlignment(m), 1);
    EXPECT_TRUE(UnitHasState(m, kConvertState));
    EXPECT_EQ(m->dwTargetList, 9u);
  }
  EXPECT_FALSE(UnitHasState(p, kConvertState));
  // A second convert finds none left hostile.
  UnitSetState(U("M1"), kConvertState, 0);
  EXPECT_EQ(SrvDoConvertCurse(Game(), p, kSkill, 1), 1);
  EXPECT_FALSE(UnitHasState(U("M1"), kConvertState));
}

TEST_F(NecSkills, AnAttractedMonsterJoinsTheCastersSideAndItsNeighboursTurnOnIt) {
  Lines({"new P player 0", "new M1 monster 0", "new M2 monster 0"});
  Unit* p = U("P");
  constexpr i32 kAttractState = 10;
  TakeOverColumns columns(p, U("M1"), kAttractState);
  Unit* lure = U("M1");
  Unit* other = U("M2");
  // Must come before Aim: nothing has given the caster a target yet.
  EXPECT_EQ(SrvDoAttractCurse(Game(), p, kSkill, 1), 0) << "no target";
  Aim(p, lure);
  EXPECT_EQ(SrvDoAttractCurse(Game(), p, kSkill, 1), 1);
  EXPECT_EQ(UnitGetAlignment(lure), 1);
  EXPECT_TRUE(UnitHasState(lure, kAttractState));
  // Unlike the convert, this curse changes the side of the target alone; the neighbour stays on
  // side 0 and is sent against it.
  EXPECT_EQ(UnitGetAlignment(other), 0);
  AiCommand* order = AiGeneralGetCurrentCommand(other);
  ASSERT_NE(order, nullptr) << "the neighbour is ordered to attack";
  // The order is command 2, with the lure's unit id as its first parameter.
  EXPECT_EQ(order->dwId, 2u);
  EXPECT_EQ(order->adwParams[0], lure->dwUnitId);
  EXPECT_EQ(AiGeneralGetCurrentCommand(lure), nullptr);
  EXPECT_EQ(SrvDoAttractCurse(Game(), p, kSkill, 1), 0) << "an attracted monster is no longer of side 0";
}

TEST_F(NecSkills, ARingSummonStandsItsPetsAroundThePointBehindTheFirstFacingIt) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i16> summon(&skill->nSummon);
  srvtest::Keep<u8> summode(&skill->nSummode), pettype(&skill->nPettype);
  srvtest::Keep<i32> petmax(&skill->nPetmax), p1(&skill->nParam1);
  srvtest::Keep<i32> life(&skill->nCalc1);
  skill->nSummon = 0;  // the kit's first monster
  skill->nSummode = 1;
  skill->nPettype = 2;
  // The limit on pets follows nParam1, which the next line sets to the size of the ring, so the
  // limit does not cut the ring short.
  skill->nPetmax = Par1(p);
  skill->nParam1 = SUMMON_RING_ENTRIES;
  skill->nCalc1 = -1;
  // Spawn collision 3 lets every square take a pet.
  auto* look = DataTablesGetMonStats2Record(0);
  ASSERT_NE(look, nullptr);
  srvtest::Keep<u8> spawnCol(&look->nSpawnCol);
  look->nSpawnCol = 3;
  const i32 x = UnitGetX(p) + 8, y = UnitGetY(p);
  // The ring is laid around the coordinates stored in the caster's path, 8 squares along x from
  // the caster.
  PathSetTargetCoords(static_cast<UnitPath*>(p->hPath), x, y);

  std::vector<Unit*> pets;
  // The callback is a plain function pointer, so the lambda captures nothing and gets the vector
  // through the void pointer.
  PlayerPetsForEachPet(
      Game(), p, [](KGAMEDATA*, Unit*, Unit* pet, void* a) { static_cast<std::vector<Unit*>*>(a)->push_back(pet); },
      &pets);
  // No pets may exist before the cast, or they would be counted as part of the ring.
  ASSERT_TRUE(pets.empty());
  ASSERT_EQ(SrvDoSummonRing(Game(), p, kSkill, 1), 1);
  PlayerPetsForEachPet(
      Game(), p, [](KGAMEDATA*, Unit*, Unit* pet, void* a) { static_cast<std::vector<Unit*>*>(a)->push_back(pet); },
      &pets);
  ASSERT_EQ(pets.size(), static_cast<size_t>(SUMMON_RING_ENTRIES));
  // Sorting by unit id brings the pets into the order in which they were made, so that pet i can
  // be compared with ring offset i.
  std::sort(pets.begin(), pets.end(), [](Unit* a, Unit* b) { return a->dwUnitId < b->dwUnitId; });
  for (size_t i = 0; i < pets.size(); ++i) {
    SCOPED_TRACE(i);
    Unit* pet = pets[i];
    EXPECT_EQ(UnitGetX(pet), x + SummonRingOffsets[i].nX);
    EXPECT_EQ(UnitGetY(pet), y + SummonRingOffsets[i].nY);
    // The player owns the first pet only, and that pet owns the others. A change to how the ring
    // picks its leader shows up here.
    EXPECT_EQ(AiGeneralGetOwner(Game(), pet), i == 0 ? p : pets[0]) << "the first leads the rest";
    EXPECT_EQ(pet->dwTargetList, 9u);
  }
}

TEST_F(NecSkills, ACorpseExplosionHitsOnlyWithItsElementalShareBeyondHalfItsRadius) {
  Lines({"new P player 0", "new C monster 1", "new A monster 0", "new B monster 0", "new D monster 0"});
  Unit* p = U("P");
  Unit* corpse = U("C");
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  // The whole row is kept because this test writes many of its columns.
  srvtest::Keep<SkillsRecord> keep(skill);
  skill->nAurarangecalc = Par1(p);
  skill->nParam1 = 5;  // r / 2 = 2, (r + 1) / 2 = 3
  // With calc1 equal to calc2 the roll has no span, so the damage is a fixed 40 percent of the
  // corpse's life. This makes the victims' losses comparable.
  skill->nCalc1 = skill->nCalc2 = skill->nCalc3 = Par3(p);
  skill->nParam3 = 40;  // 40 % of the life, 40 % of that fire
  skill->nEType = 1;
  skill->nAurafilter = static_cast<i32>(SKILLS_FILTER_DEFAULT);
  MonStats2Record* m2 = DataTablesGetMonStats2Record(corpse->dwClassId);
  ASSERT_NE(m2, nullptr);
  srvtest::Keep<u32> flags(&m2->dwFlags);
  // The flags belong to class 1, which only the corpse has; the three victims are of class 0 and
  // are not affected.
  m2->dwFlags = (m2->dwFlags | MONSTATS2_CORPSESEL) & ~MONSTATS2_DEADCOL;
  ASSERT_TRUE(m_session->World().MoveTo(corpse, UnitGetX(p) + 6, UnitGetY(p)));
  corpse->dwMode = 12;
  const struct {
    const char* name;
    // The distances pick one victim for each zone: 1 is within r / 2 = 2, 3 is just within (r + 1)
    // / 2 = 3, and 5 is outside both.
    i32 dx;
  } victims[] = {{"A", 1}, {"B", 3}, {"D", 5}};
  for (const auto& v : victims) {
    Unit* u = U(v.name);
    ASSERT_TRUE(m_session->World().MoveTo(u, UnitGetX(corpse) + v.dx, UnitGetY(corpse)));
    // Far more life than the explosion can take, so no victim dies and its loss can be read as a
    // difference.
    Set(u, 7, 1000000);
    Set(u, 6, 1000000);
    Set(u, 39, 0);  // no fire resistance
  }
  Aim(p, corpse);
  ASSERT_EQ(SrvDoCorpseExplosion(Game(), p, kSkill, 1), 1);
  EXPECT_TRUE(UnitHasState(corpse, 104)) << "the corpse is marked used";
  const i32 near = 1000000 - Stat(U("A"), 6), edge = 1000000 - Stat(U("B"), 6), far = 1000000 - Stat(U("D"), 6);
  EXPECT_GT(edge, 0) << "within (r + 1) / 2 the fire reaches";
  EXPECT_GT(near, edge) << "within r / 2 the physical part adds to it";
  EXPECT_EQ(far, 0);
}

}  // namespace
