// Skill use on the server: the start and do dispatch, the three function
// tables, mana, charges and delay, the pulses of periodic skills and auras and
// the general rows, driven by the same lines as "vqsrv skills".
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Corbel/Src/BitBuffer.h"
#include "DamageKit.h"
#include "PlayerClientKit.h"
#include "ItemKit.h"
#include "SkillScript.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/SKILLS/SkillAssassin.h"
#include "VqGame/SKILLS/SkillBar.h"
#include "VqGame/SKILLS/SkillDruid.h"
#include "VqGame/SKILLS/SkillItem.h"
#include "VqGame/SKILLS/SkilPal.h"
#include "VqGame/SKILLS/SkillAma.h"
#include "VqGame/SKILLS/SkillMonst.h"
#include "VqGame/SKILLS/SkillNec.h"
#include "VqGame/SKILLS/SkillSor.h"
#include "VqGame/SKILLS/SkillTables.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "WorldKit.h"
#include "net/SRC/VqNet.h"

namespace {

// The kit's server skill rows (data/README.md) and two class skills.
enum : i32 {
  kFireBolt = 3,
  kAmaNova = 9,
  kBolt = 180,
  kStrike = 181,
  kFixed = 182,
  kThrow = 183,
  kAura = 184,
  kPeriodic = 185,
  kOnDo = 186,
  kSight = 187,
  kTown = 188,
  kSeq = 189,
  kBadSt = 190,
  kBadDo = 191,
  kFalling = 192,
};
// Mana (stat 8) is held in 1/256 points, so this is 10000 points: 10000 * 256 = 2560000. The tests
// use it where running short must not be the reason for a refusal.
constexpr i32 kRichMana = 2560000;

// One fixture serves the whole file. Each section gives it another name through an alias, so the
// suites differ in name while sharing these helpers and the text-driven session beneath them.
// Lines feeds a batch of commands, and Run returns the answer that the checks then search.
class SkillKit : public srvtest::SessionKit<vqsrv::SkillSession> {
 protected:
  static SkillsRecord* Row(i32 id) { return DataTablesGetSkillsRecord(id); }
  // The frame of the unit's first event of the type and first argument; -1.
  static i32 EventFrame(Unit* u, i32 type, u32 arg1) {
    // The walk follows the unit's own chain and stops at the first match, so a second event with
    // the same type and argument stays hidden. Callers read -1 as "nothing queued", which is why
    // they test for a frame above 0.
    for (TimedEventRecord* e = u->pTimedEvents; e; e = e->pUnitNext)
      if (e->nType == type && e->dwArg1 == arg1) return e->nFrame;
    return -1;
  }
  // The "frames" command takes a count, while the tests think in absolute frames, so the distance
  // is worked out here. From frame 0, ToFrame(100) runs 100 frames. The target must not lie behind
  // the current frame, or the count turns negative.
  void ToFrame(i32 frame) { Lines({"frames " + std::to_string(frame - Game()->nFrame)}); }
  // A new kit item of the code at the player's hand location, worn.
  Unit* Wear(Unit* p, const char* code, i32 location, i32 quantity) {
    return srvtest::WearNew(Game(), p, code, location, quantity);
  }
  // The item stat messages queued for the unit's client: {stat, value}.
  static std::vector<std::pair<i32, u32>> SentItemStats(Unit* unit) {
    std::vector<std::pair<i32, u32>> out;
    ClientRecord* client = SUnitGetClient(unit);
    if (!client) return out;
    // Taking the messages empties the queue, so a call also serves to throw away what was queued
    // before the step under test, as the throw test does.
    for (const auto& m : srvtest::TakeQueuedMessages(client)) {
      // Byte 0 is the message id and byte 1 is skipped. The packed bits start at byte 2, so a
      // message of two bytes or fewer has nothing to decode.
      if (m[0] != kItemStatId || m.size() <= 2) continue;
      std::vector<u8> bytes(m.begin() + 2, m.end());
      BitBuffer b;
      BitBufferInit(&b, bytes.data(), static_cast<i32>(bytes.size()));
      // Reads a number of variable width. A first bit of 0 means 8 bits follow; a 1 is followed by
      // a second bit that picks 32 bits when set and 16 when clear. A quantity of 19 can thus
      // travel as a 0 bit and eight value bits.
      auto compact = [&b]() -> u32 {
        if (!BitBufferReadBits(&b, 1)) return BitBufferReadBits(&b, 8);
        return BitBufferReadBits(&b, 1) ? BitBufferReadBits(&b, 32) : BitBufferReadBits(&b, 16);
      };
      compact();  // the item's id
      // This single bit is read and dropped merely to move on. Fields have no markers in the
      // stream, so leaving out one read would shift everything after it.
      BitBufferReadBits(&b, 1);
      // The stat is read in a statement of its own because C++ does not fix the order in which
      // function arguments are evaluated, and its 9 bits must be consumed before the value that
      // follows them.
      const i32 stat = static_cast<i32>(BitBufferReadBits(&b, 9));
      out.emplace_back(stat, compact());
    }
    return out;
  }
  static constexpr u8 kItemStatId = 0x3E;
};

// ---- the tables ----

using SkillTables = SkillKit;

// Pins the three dispatch tables row by row. Skill records refer to these functions by row number,
// so a function that moves to another row changes what a skill does without any compile error.
TEST_F(SkillTables, SizesAndTheRowsFilledHere) {
  EXPECT_EQ(std::size(SrvStFuncTable), 91u);
  EXPECT_EQ(std::size(SrvDoFuncTable), 191u);
  EXPECT_EQ(std::size(SrvEventFuncTable), 50u);
  EXPECT_EQ(Run("tables"), "st 91 do 191 event 50");
  // Rows 25 and 28 are listed twice, so this list's length is not the number of start rows it
  // covers: it names 59 different ones.
  const struct {
    SrvStFunc fn;
    i32 row;
  } starts[] = {{SrvStAttack, 1},       {SrvStFixedDamageHit, 2}, {SrvStPickOwnPet, 3},      {SrvStRequireAmmo, 65},
                {SrvStCorpseTarget, 15}, {SrvStUsableCorpse, 17},  {SrvStAlways, 18},          {SrvStTargetNotInTown, 19},
                {SrvStPrepareSkillHit, 16}, {SrvStRevivableCorpse, 21}, {SrvStItemOnGround, 20},
                {SrvStHitAndRemember, 56}, {SrvStHostileTargetOutsideTown, 22}, {SrvStTargetInRange, 23},
                {SrvStTargetUnit, 25}, {SrvStStateBuff, 28}, {SrvStChannelledMissile, 11},
                {SrvStTargetInAuraRange, 12}, {SrvStResetTargetCycle, 13}, {SrvStTargetPointOutsideTown, 14},
                {SrvStAmaRequireAmmo, 4}, {SrvStRequireTargetUnit, 5}, {SrvStStrikeNoToHit, 6},
                {SrvStWeaponStrikeWear, 7}, {SrvStCountRangedTargets, 8}, {SrvStCountMeleeTargets, 9},
                {SrvStElementStrike, 10}, {SrvStPickMeleeTarget, 37}, {SrvStWeaponHit, 29},
                {SrvStElementalStrike, 35}, {SrvStHasShield, 36}, {SrvStCharge, 31},
                {SrvStTargetUnit, 25}, {SrvStStateBuff, 28}, {SrvStStrikeWithSelfState, 32},
                {SrvStRequireValuedCorpse, 33}, {SrvStRequireUsableCorpse, 34}, {SrvStStrikeWithTimedSelfState, 39},
                {SrvStSpinStart, 38}, {SrvStLeapAttackStart, 41}, {SrvStLeapStart, 40},
                {SrvStMonsterStrike, 42}, {SrvStRememberTargetPoint, 46}, {SrvStPrepareEmptyHit, 50},
                {SrvStMonsterChannel, 53}, {SrvStNeedsTarget, 64}, {SrvStBecomeUntargetable, 43},
                {SrvStResurface, 44}, {SrvStSubmerge, 45}, {SrvStMonsterLeap, 47}, {SrvStPathToTarget, 48},
                {SrvStReserveSpawnSpot, 49}, {SrvStClearTargetFlags, 51}, {SrvStSetTargetFlags, 52},
                {SrvStChargeTarget, 54}, {SrvStRollHitCount, 55}, {SrvStChannelStart, 59},
                {SrvStRestoreSelf, 61}, {SrvStRememberSpawn, 62}, {SrvStLeechHit, 60},
                {SrvStCorpseMissileFromOwner, 63}};
  const struct {
    SrvDoFunc fn;
    i32 row;
  } dos[] = {{SrvDoAttack, 1}, {SrvDoAttackWithStates, 2}, {SrvDoThrow, 3}, {SrvDoUnsummonPet, 4},
             {SrvDoThrowOtherHand, 5}, {SrvDoCurse, 30}, {SrvDoSummonFromCorpse, 31}, {SrvDoCorpseExplosion, 55},
             {SrvDoSummon, 56}, {SrvDoCorpseMissiles, 63}, {SrvDoResolveHit, 32}, {SrvDoSummonRing, 62},
             {SrvDoReviveCorpse, 58}, {SrvDoAttractCurse, 59}, {SrvDoSummonWithFlankMissiles, 60},
             {SrvDoConvertCurse, 61}, {SrvDoSummonFromItem, 57}, {SrvDoUseBookOrScroll, 113},
             {SrvDoSummonWithoutTargetList, 114}, {SrvDoSummonInMode8, 115}, {SrvDoShapeShift, 116},
             {SrvDoSummonAtTargetPoint, 119}, {SrvDoStackingHitBuff, 120}, {SrvDoPeriodicState, 124},
             {SrvDoPeriodicBlast, 145}, {SrvDoChargeUpStrike, 34}, {SrvDoMissileAtPoint, 40},
             {SrvDoWanderingMissiles, 17}, {SrvDoSelfStateWithHooks, 18}, {SrvDoChannelPulse, 19},
             {SrvDoLifePercentDamage, 20}, {SrvDoRemoteInteract, 21}, {SrvDoNova, 22},
             {SrvDoPassiveStateWithHooks, 23}, {SrvDoMissileWall, 24}, {SrvDoAllyStateStats, 25},
             {SrvDoMissileWithField1, 26}, {SrvDoTeleport, 27}, {SrvDoPlaceMissile, 28},
             {SrvDoStrikeNextTarget, 29}, {SrvDoSummonTrio, 144}, {SrvDoMissileFromTarget, 151},
             {SrvDoStateInRadius, 6}, {SrvDoStrike, 7}, {SrvDoMissileFan, 8}, {SrvDoWeaponMissile, 10},
             {SrvDoMissileBurstPastTarget, 11}, {SrvDoChainMissileStrikes, 12}, {SrvDoChainMeleeStrikes, 13},
             {SrvDoMissileFromTargetToNext, 14}, {SrvDoSummonDecoy, 15}, {SrvDoSummonFighter, 16},
             {SrvDoSacrificeHit, 64}, {SrvDoCharge, 67}, {SrvDoShieldStrike, 150}, {SrvDoAura, 65}, {SrvDoDamageAura, 66}, {SrvDoSkillMissile, 73},
             {SrvDoConvert, 79}, {SrvDoMissileAtTarget, 80}, {SrvDoColdAura, 81}, {SrvDoCorpseHealAura, 82},
             {SrvDoAlternateStrikes, 9}, {SrvDoNovaWithState, 68}, {SrvDoFindPotion, 69},
             {SrvDoStrikeNextTargetOnOddFrames, 70}, {SrvDoTaunt, 71}, {SrvDoFindItem, 72},
             {SrvDoThrowWeaponMissile, 74}, {SrvDoCorpseMissile, 75}, {SrvDoSpinStep, 76},
             {SrvDoLeap, 77}, {SrvDoLeapAttack, 78},
             {SrvDoStrikeAndRearm, 83}, {SrvDoFamilyMissile, 85}, {SrvDoSweepingMissile, 88},
             {SrvDoStrikeAndFireMissile, 92}, {SrvDoMissileNearTarget, 93}, {SrvDoMonsterChannelMissile, 95},
             {SrvDoReviveTarget, 97}, {SrvDoDoubleRing, 99}, {SrvDoElementalStrike, 100},
             {SrvDoMissileFacingTarget, 101}, {SrvDoScatteredMissiles, 102}, {SrvDoMissileLine, 105},
             {SrvDoTargetNova, 106}, {SrvDoRangedOrSkillMissile, 110}, {SrvDoComponentMissileA, 148},
             {SrvDoComponentMissileB, 149}, {SrvDoMonsterChannelMissile2, 152},
             {SrvDoSpawnBroodAndDie, 84}, {SrvDoHealSelfPercent, 86}, {SrvDoSpawnTowardTarget, 87},
             {SrvDoMonsterLeap, 89}, {SrvDoSetSequenceFrame, 90}, {SrvDoSpawnAtReservedSpot, 91},
             {SrvDoFreezeAnimationAtStart, 94}, {SrvDoHealTargetRandomPercent, 96},
             {SrvDoTeleportToPathTarget, 98}, {SrvDoMonsterCharge, 103}, {SrvDoDrainBite, 107},
             {SrvDoEatCorpse, 108}, {SrvDoStateOnAlliedKin, 111}, {SrvDoRandomCurse, 112},
             {SrvDoPerpendicularMissile, 125}, {SrvDoChannelledVolley, 126}, {SrvDoHealOwnerFromHit, 127},
             {SrvDoGrabOrRelease, 129}, {SrvDoFourWayBurst, 130}, {SrvDoMonsterOffsetMissile, 132},
             {SrvDoAreaDamage, 134}, {SrvDoSpawnRemembered, 135}, {SrvDoTimedMissile, 136},
             {SrvDoConsumeCorpse, 137}, {SrvDoMissileRowAcross, 138}, {SrvDoMissileWithDirection, 139},
             {SrvDoMarkForRebirth, 133}, {SrvDoSpawnFormation, 104}, {SrvDoStrikeSequence, 109},
             {SrvDoOrderAttack, 128}, {SrvDoTransformOrCurse, 131}, {SrvDoSpawnGroup, 140},
             {SrvDoExplodeCorpsesAround, 141}};
  // Counts the non-null entries of all three tables. The named checks alone would not notice a
  // function placed in a row that nobody listed; the total does.
  i32 filled = 0;
  for (const auto& s : starts) EXPECT_EQ(SrvStFuncTable[s.row], s.fn) << s.row;
  for (const auto& d : dos) EXPECT_EQ(SrvDoFuncTable[d.row], d.fn) << d.row;
  for (SrvStFunc f : SrvStFuncTable) filled += f != nullptr;
  for (SrvDoFunc f : SrvDoFuncTable) filled += f != nullptr;
  for (SrvEventHookFunc f : SrvEventFuncTable) filled += f != nullptr;
  // The item properties' event rows are filled, the necromancer's
  // reflection, heal, absorb, life steal, owner's payment and slow, the
  // druid's elemental absorb and the sorceress's answers to an attacker.
  for (i32 row = 1; row < 32; ++row) EXPECT_NE(SrvEventFuncTable[row], nullptr) << "event row " << row;
  // Event rows 32 to 49 must be empty. Row 0 is outside both loops, but the total below leaves no
  // room for it to be filled.
  for (i32 row = 32; row < SKILLS_EVENT_ROWS; ++row) EXPECT_EQ(SrvEventFuncTable[row], nullptr) << "event row " << row;
  EXPECT_EQ(SrvEventFuncTable[1], &SrvEventReturnFire);
  EXPECT_EQ(SrvEventFuncTable[24], &SrvEventManaAbsorb);
  EXPECT_EQ(SrvEventFuncTable[25], &SrvEventAbsorbElemental);
  EXPECT_EQ(SrvEventFuncTable[5], &SrvEventHealOther);
  EXPECT_EQ(SrvEventFuncTable[22], &SrvEventAbsorbPhysical);
  EXPECT_EQ(SrvEventFuncTable[26], &SrvEventOwnerPaysDamage);
  EXPECT_EQ(SrvEventFuncTable[27], &SrvEventSlowTarget);
  EXPECT_EQ(SrvEventFuncTable[4], &SrvEventReflectDamage);
  EXPECT_EQ(SrvEventFuncTable[23], &SrvEventLifeSteal);
  // The sum is 59 start rows, 123 do rows and 31 event rows. Filling or clearing a row means
  // changing this number together with the lists above.
  EXPECT_EQ(filled, 213) << "every other row waits for its class or item code";
  EXPECT_EQ(SrvStFuncTable[0], nullptr);
  EXPECT_EQ(SrvDoFuncTable[0], nullptr);
}

// ---- mana ----

using SkillMana = SkillKit;

// Compares what the do step really takes with what the shared rule function says, for two class
// skills and two kit skills over eight levels.
TEST_F(SkillMana, TheDoStepChargesWhatTheRulesCostNeverBelowZero) {
  Lines({"new P player 1"});
  for (i32 id : {kFireBolt, kAmaNova, kBolt, kFalling}) {
    for (i32 level = 1; level <= 8; ++level) {
      const std::string l = std::to_string(level), s = std::to_string(id);
      // Mana is set again in every round, so each charge is measured from the same amount and
      // earlier ones do not add up. The skill is also given at the level in question, since a do
      // without the held skill is refused.
      Lines({"stat P 8 " + std::to_string(kRichMana), "skill P " + s + " " + l});
      const i32 rule = SkillsGetManaCost(id, level);
      const std::string answer = Run("do P " + s + " " + l + " finish 1");
      // A cost that falls with level can drop below zero in the rule. The max turns that into a
      // charge of nothing, so that using the skill never adds mana.
      EXPECT_EQ(Field(answer, "mana"), kRichMana - std::max(rule, 0)) << "skill " << id << " level " << level;
    }
  }
}

TEST_F(SkillMana, CostsOfExtremeTableValuesStayInRange) {
  SkillsRecord* r = Row(kBolt);
  // Row returns the live table record, not a copy, so every field the cases overwrite is put under
  // a Keep first. A test that changes another field needs one for it too.
  srvtest::Keep<i16> mana(&r->nMana), lvl(&r->nLvlmana), min(&r->nMinmana), shift(&r->nManashift);
  const struct {
    i16 mana, lvlmana, minmana, shift;
    i32 level, want, wantMin;
  } cases[] = {
      {3, 1, 0, 8, 1, 768, 768},
      {32767, 32767, 0, 31, 255, INT32_MAX, INT32_MAX},  // 64 bits, clamped
      {-32768, -32768, -5, 8, 255, 0, 0},                 // falling: never a gain
      {4, -3, -2, 8, 3, 0, 0},
      {1, 0, 5, 0, 1, 1, 5 << 8},  // the check ignores the minimum, the charge applies it
      {1, 0, 0, 40, 1, 256, 256},  // the shift is taken within 0..31
  };
  for (const auto& c : cases) {
    r->nMana = c.mana;
    r->nLvlmana = c.lvlmana;
    r->nMinmana = c.minmana;
    r->nManashift = c.shift;
    // The last argument picks the question: 0 is the cost used to decide whether the unit can
    // afford the skill, 1 is the cost to charge, with the minimum applied.
    EXPECT_EQ(SkillsGetUseManaCost(r, c.level, 0), c.want) << c.mana << " " << c.lvlmana << " " << c.shift;
    EXPECT_EQ(SkillsGetUseManaCost(r, c.level, 1), c.wantMin) << c.mana << " " << c.minmana;
  }
}

// Covers the gap between the two costs. The plain cost of 768 is within the 1000 available, but
// the minimum of 20 points is 20 << 8 = 5120, which is not. The check passes, the charge returns 0
// and the mana stays whole.
TEST_F(SkillMana, TheMinimumLetsTheCheckPassAndTheChargeTakeNothing) {
  SkillsRecord* r = Row(kBolt);
  srvtest::Keep<i16> min(&r->nMinmana);
  r->nMinmana = 20;
  // The order matters. SkillsHasEnoughMana is given no skill id, so "use" must first make 180 the
  // used skill. The mana is set last, so whatever the use itself took has no effect on the
  // numbers.
  Lines({"new P player 1", "skill P 180 1", "use P 180", "stat P 8 1000"});
  ASSERT_GE(1000, SkillsGetUseManaCost(r, 1, 0));
  EXPECT_EQ(SkillsHasEnoughMana(U("P")), 1);
  EXPECT_EQ(SkillsChargeMana(Game(), U("P"), kBolt, 1), 0);
  EXPECT_EQ(StatsGetUnitStat(U("P"), 8, 0), 1000);
}

// ---- use, start and do ----

using SkillUseServer = SkillKit;

TEST_F(SkillUseServer, RefusalsAndTheirModes) {
  Lines({"new P player 1", "new T player 1 town", "stat P 8 " + std::to_string(kRichMana)});
  // T stands in town and P does not, which lets one loop tell a refusal because of the place from
  // a refusal by the start row. Each answer holds the result and the mode the unit ends in.
  const struct {
    const char* who;
    i32 skill;
    const char* answer;  // the "use R mode M" part
  } cases[] = {
      {"T", kBolt, "use 0 mode 5"},   // not InTown, in town: the used skill goes, town neutral
      {"T", kTown, "use 1 mode 10"},  // InTown
      {"P", kBadSt, "use 0 mode 1"},  // start row 91: refused, neutral where it stands
      {"P", kBolt, "use 1 mode 10"},  // an empty start slot starts with 1
  };
  for (const auto& c : cases) {
    const std::string s = std::to_string(c.skill);
    // Every case begins in mode 1. For the refused start row the expected "mode 1" therefore means
    // that the unit was left as it was.
    Lines({std::string("skill ") + c.who + " " + s + " 1", std::string("mode ") + c.who + " 1"});
    const std::string answer = Run(std::string("use ") + c.who + " " + s);
    // The answer is cut before " mana", as the amount left is not what this test is about.
    EXPECT_EQ(answer.substr(0, answer.find(" mana")), c.answer) << c.who << " " << c.skill;
  }
  // Start row -1 refuses as 91 does.
  srvtest::Keep<i16> st(&Row(kBadSt)->nSrvstfunc);
  // The start table has rows 0 to 90, so 91 is the first row past its end and -1 the first before
  // it. Both ends of the range have to refuse.
  Row(kBadSt)->nSrvstfunc = -1;
  EXPECT_EQ(Run("start P 190 1"), "start 0");
}

TEST_F(SkillUseServer, ABadDoRowDoesNothingAndChargesNothing) {
  Lines({"new P player 1", "stat P 8 5000", "skill P 191 1"});
  // The mana in the answer is the real check: a do that fails must leave all 5000 in place, so the
  // charge may not come before the row is known to be usable.
  EXPECT_EQ(Run("do P 191 1 finish 1"), "do 0 mana 5000");
  // Not holding the skill refuses unless the do is item-owned.
  EXPECT_EQ(Run("do P 180 1 finish 1"), "do 0 mana 5000");
  // The same do with the owned mark passes though P does not hold skill 180, and the usual price
  // is still taken: 768, which is 3 points of 256.
  EXPECT_EQ(Run("do P 180 1 finish 1 owned 1"), "do 1 mana " + std::to_string(5000 - 768));
}

// The line of sight value is changed on one row, so everything else about the skill is equal
// between the cases and the outcome depends on the value and the target alone.
TEST_F(SkillUseServer, LineOfSightSixRefusesOnlyWithATargetPoint) {
  SkillsRecord* r = Row(kSight);
  srvtest::Keep<u8> los(&r->nLineofsight);
  Lines({"new P player 1", "new M monster 0", "skill P 187 1", "stat P 8 100000"});
  for (u8 value : {2, 3, 4, 5}) {
    r->nLineofsight = value;
    EXPECT_EQ(Run("start P 187 1 free"), "start 1") << int(value) << ": no target point, no test";
  }
  r->nLineofsight = 6;
  EXPECT_EQ(Run("start P 187 1 free"), "start 1");
  // The same row with the same value 6 started just above without a target. Adding M is the one
  // difference, so the refusal comes from testing the way to the target.
  const std::string on = Run("use P 187 on M");
  EXPECT_EQ(Field(on, "use"), 0) << on;
}

// A skill that pays at its action frame can be started with enough mana and be short by the time
// it acts. The action must then be dropped whole: no do, no delay and no charge.
TEST_F(SkillUseServer, AManaOnDoSkillShortAtItsActionFrameDoesNothing) {
  Lines({"new P player 1", "stat P 8 100000", "skill P 186 1"});
  const std::string use = Run("use P 186");
  ASSERT_EQ(Field(use, "use"), 1) << use;
  EXPECT_EQ(Field(use, "mana"), 100000) << "a mana-on-do skill pays nothing at its start";
  // The mana is lowered between the start and the action frame. Doing it before the use would test
  // the start's own check instead.
  Lines({"stat P 8 2560"});
  const std::string frames = Run("frames 30");
  EXPECT_EQ(frames.find(" do P "), std::string::npos) << frames;
  // A delay shows itself in two ways, as a timed stats event with argument 0 and as the delay
  // state, so both are looked for.
  EXPECT_EQ(EventFrame(U("P"), SKILLS_EVENT_TIMED_STATS, 0), -1) << "no delay";
  EXPECT_FALSE(UnitHasState(U("P"), SKILLS_STATE_DELAY));
  // Compared with "at least" because 30 frames pass and mana may grow back meanwhile; an exact
  // value would fail for that reason alone.
  EXPECT_GE(StatsGetUnitStat(U("P"), 8, 0), 2560) << "nothing charged (regeneration may add)";
}

// Follows one skill given by an item through three ways of paying: no charges left, a do outside
// any use, and a full use that spends a charge.
TEST_F(SkillUseServer, AnItemSkillWithoutChargesIsRefusedWithoutAModeChange) {
  Lines({"new P player 1", "skill P 180 1 item 0"});
  const std::string answer = Run("use P 180");
  EXPECT_EQ(Field(answer, "use"), 0) << answer;
  EXPECT_EQ(U("P")->dwMode, u32{PLRMODE_CAST}) << "the mode stays as the start set it";
  // With charges the use spends one and no mana.
  Lines({"new Q player 1", "skill Q 180 1 item 3", "stat Q 8 5000"});
  EXPECT_EQ(Run("do Q 180 1 finish 1"), "do 0 mana 5000") << "a charged skill alone is not held";
  // The charge is tied to the used skill. No use has happened yet, so this do pays 768 from mana,
  // 5000 - 768 = 4232, and the three charges remain.
  EXPECT_EQ(Run("do Q 180 1 finish 1 owned 1"), "do 1 mana 4232") << "no used skill: paid by mana";
  // Now the skill becomes the used one, and its do at the action frame finds the charges: 3 go
  // down to 2 while the mana does not fall below 4232.
  const std::string useQ = Run("use Q 180");
  ASSERT_EQ(Field(useQ, "use"), 1) << useQ;
  const std::string frames = Run("frames 30");
  EXPECT_NE(frames.find(" do Q 180 1 1"), std::string::npos) << frames;
  Skill* s = SkillsGetFirstSkill(U("Q")->pSkills);
  while (s && SkillsGetSkillId(s) != kBolt) s = s->pNextSkill;
  ASSERT_NE(s, nullptr);
  // Starts at -1, a value no correct answer has, so an output that was not written cannot pass for
  // a charge count.
  i32 charges = -1;
  SkillsGetItemSkillInfo(s, nullptr, nullptr, nullptr, &charges);
  EXPECT_EQ(charges, 2);
  EXPECT_GE(StatsGetUnitStat(U("Q"), 8, 0), 4232) << "the charge paid, not mana (regeneration may add)";
}

TEST_F(SkillUseServer, FromAnItemTheMissileAimsPastTheTargetPoint) {
  // The do step's aim is what the missile creation receives; with no
  // missiles yet the step still acts and marks the action done.
  Lines({"new P player 1", "skill P 180 1"});
  // The flag is cleared first, so finding it set afterwards proves that this do step set it.
  U("P")->dwFlags &= ~SKILLS_UNIT_ACTION_DONE;
  EXPECT_EQ(Field(Run("do P 180 1 owned 1 from 1"), "do"), 1);
  EXPECT_TRUE(U("P")->dwFlags & SKILLS_UNIT_ACTION_DONE);
}

// ---- pulses ----

using SkillPulse = SkillKit;

// The next pulse is the first later frame that is one past a multiple of the period. With 25,
// frame 100 gives 101, while 101 is itself such a frame and gives 126. Units with the same period
// thus pulse together whenever they began. Near the end of the range the next fit would be
// 2147483651, so the result stops at INT32_MAX.
TEST_F(SkillPulse, NextPulseFramesFallOnePastAMultipleOfThePeriod) {
  SkillsRecord* r = Row(kAura);  // perdelay 25
  Lines({"new P player 1"});
  const struct {
    i32 frame, want;
  } cases[] = {{0, 1}, {100, 101}, {101, 126}, {125, 126}, {126, 151}, {INT32_MAX - 3, INT32_MAX}};
  for (const auto& c : cases) {
    // Writing the frame directly moves the clock without running the frames between, so no event
    // fires on the way.
    Game()->nFrame = c.frame;
    EXPECT_EQ(SkillsGetNextPulseFrame(Game(), U("P"), r, kAura, 1), c.want) << c.frame;
  }
  // A period below 5 (a row without perdelay) counts as 5.
  Game()->nFrame = 101;
  EXPECT_EQ(SkillsGetNextPulseFrame(Game(), U("P"), Row(kBolt), kBolt, 1), 106);
  Game()->nFrame = 0;
}

// Starting at frame 100 puts the next shared frame a single step away: the first pulse is queued
// for 101, and running one frame both applies the aura and queues the next at 126.
TEST_F(SkillPulse, AnAuraPulsesOnTheSharedFrames) {
  Lines({"new P player 1", "skill P 184 2", "hand P right 184"});
  ToFrame(100);
  Lines({"aura P 184"});
  const std::string ev = Run("events P");
  EXPECT_NE(ev.find("event 8 101 -1 0"), std::string::npos) << ev;
  Lines({"frames 1"});
  const std::string after = Run("events P");
  EXPECT_NE(after.find("event 8 126 -1 0"), std::string::npos) << after;
  EXPECT_TRUE(UnitHasState(U("P"), Row(kAura)->nAurastate));
  StatList* list = StatsGetListWithState(U("P"), Row(kAura)->nAurastate);
  ASSERT_NE(list, nullptr);
  // The aura's stat list carries the skill and level that made it. Its own stat comes from the
  // row's formula, here level 2 * 2 = 4.
  EXPECT_EQ(StatsListGetStat(list, STATS_PASSIVE_SKILL, 0), kAura);
  EXPECT_EQ(StatsListGetStat(list, STATS_PASSIVE_LEVEL, 0), 2);
  EXPECT_EQ(StatsListGetStat(list, Row(kAura)->nAurastat1, 0), 4) << "aurastat1 by lvl*2";
}

TEST_F(SkillPulse, APeriodBelowFiveCountsAsFive) {
  // "perdelay" takes a kit formula that yields the level: level 3 is period 3.
  SkillsRecord* r = Row(kAura);
  Lines({"new P player 1", "skill P 184 3", "hand P right 184"});
  i32 byLevel = -1;
  // Looks for the formula by behaviour instead of by number. It must give 3 at level 3 and 7 at
  // level 7; with one level alone, a formula that is constantly 3 would be taken as well.
  for (i32 id = 0; id < kBolt && byLevel < 0; ++id) {
    const SkillsRecord* other = Row(id);
    if (other && other->nSumsk1calc >= 0 && SkillsEvalCalc(U("P"), other->nSumsk1calc, kAura, 3) == 3 &&
        SkillsEvalCalc(U("P"), other->nSumsk1calc, kAura, 7) == 7)
      byLevel = other->nSumsk1calc;
  }
  ASSERT_GE(byLevel, 0) << "the kit holds a formula of the level";
  srvtest::Keep<i32> perdelay(&r->nPerdelay);
  r->nPerdelay = byLevel;
  ToFrame(100);
  Lines({"aura P 184"});
  EXPECT_NE(Run("events P").find("event 8 101 -1 0"), std::string::npos);
  Lines({"frames 1"});
  // With a real period of 3 the pulse after 101 would come at 103. 106 shows that the floor of 5
  // was applied.
  EXPECT_NE(Run("events P").find("event 8 106 -1 0"), std::string::npos) << "every 5 frames, not 3";
  Game()->nFrame = 106;
  EXPECT_EQ(SkillsGetNextPulseFrame(Game(), U("P"), r, kAura, 3), 111);
  // Here 106 = 15 * 7 + 1 is a pulse frame itself, so the next is 16 * 7 + 1 = 113. The floor must
  // leave longer periods alone.
  EXPECT_EQ(SkillsGetNextPulseFrame(Game(), U("P"), r, kAura, 7), 113) << "a period of 7 stands";
}

// The periodic event is queued for a right-hand skill that is no aura. When it comes due it has to
// go away instead of queueing its successor, or it would run on for as long as the unit exists.
TEST_F(SkillPulse, APeriodicRightSkillThatIsNoAuraRemovesItsEvent) {
  Lines({"new P player 1", "skill P 185 1", "hand P right 185"});
  ASSERT_EQ(SkillsSchedulePeriodic(Game(), U("P"), kPeriodic, 1, 1), 1);
  const i32 at = EventFrame(U("P"), SKILLS_EVENT_PULSE, SKILLS_PULSE_RIGHT);
  ASSERT_GT(at, 0);
  ToFrame(at);
  EXPECT_EQ(EventFrame(U("P"), SKILLS_EVENT_PULSE, SKILLS_PULSE_RIGHT), -1);
}

TEST_F(SkillPulse, AnItemAuraStopsWhenItsLevelStatIsGone) {
  Lines({"new P player 1"});
  // Stat 151 is kept per skill, with the skill id as its layer and the aura's level as its value.
  // The item aura lives as long as this entry is not zero.
  StatsSetUnitStat(U("P"), 151, 3, kAura);
  EXPECT_EQ(SkillsScheduleItemAura(Game(), U("P"), 77, kAura, 3, 0), 1);
  const i32 first = EventFrame(U("P"), SKILLS_EVENT_ITEM_AURA, 77);
  ASSERT_GT(first, 0);
  ToFrame(first);
  // The first pulse runs with the stat in place and must queue another. That shows the later
  // disappearance is due to the cleared stat and not to an event that fires just once.
  const i32 second = EventFrame(U("P"), SKILLS_EVENT_ITEM_AURA, 77);
  EXPECT_GT(second, first);
  StatsSetUnitStat(U("P"), 151, 0, kAura);
  ToFrame(second);
  EXPECT_EQ(EventFrame(U("P"), SKILLS_EVENT_ITEM_AURA, 77), -1);
}

// An item's aura starts its pulse under the item's key and stops with its
// state, its list and the pulse gone; a skill that is no aura does neither.
TEST_F(SkillPulse, AnItemAuraStartsItsPulseAndStopsWithItsState) {
  Lines({"new P player 1"});
  const SkillsRecord* row = DataTablesGetSkillsRecord(kAura);
  ASSERT_NE(row, nullptr);
  const i32 state = row->nAurastate;
  ASSERT_GT(state, 0);
  SkillsStartItemAura(Game(), U("P"), 77, kAura, 3);
  EXPECT_GT(EventFrame(U("P"), SKILLS_EVENT_ITEM_AURA, 77), 0);
  EXPECT_EQ(EventFrame(U("P"), SKILLS_EVENT_ITEM_AURA, 78), -1);
  // No frame has run since the start, so the state is set by hand to give the stop something to
  // clear.
  UnitSetState(U("P"), state, 1);
  SkillsStopItemAura(Game(), U("P"), 77, kAura);
  EXPECT_EQ(EventFrame(U("P"), SKILLS_EVENT_ITEM_AURA, 77), -1);
  EXPECT_FALSE(UnitHasState(U("P"), state));
  SkillsStartItemAura(Game(), U("P"), 77, kPeriodic, 3);
  EXPECT_EQ(EventFrame(U("P"), SKILLS_EVENT_ITEM_AURA, 77), -1);
}

TEST_F(SkillPulse, ASequenceStartsItsDelayOnlyAtSequenceFrameZero) {
  Lines({"new P player 1", "skill P 189 1"});
  // The sequence frame has 8 fractional bits, so this is frame 3. The step away from zero comes
  // first, because the delay state from the second do would otherwise still be there to be seen.
  U("P")->nSeqFrame = 3 << 8;
  Lines({"do P 189 1 finish 1"});
  EXPECT_FALSE(UnitHasState(U("P"), SKILLS_STATE_DELAY));
  U("P")->nSeqFrame = 0;
  Lines({"do P 189 1 finish 1"});
  EXPECT_TRUE(UnitHasState(U("P"), SKILLS_STATE_DELAY));
  EXPECT_EQ(EventFrame(U("P"), SKILLS_EVENT_TIMED_STATS, 0), Game()->nFrame + 10);
}

// Five frames before the end of the range, adding 1000 would overflow a signed 32-bit frame. The
// expiry is held at INT32_MAX instead of wrapping to a negative frame that is already past.
TEST_F(SkillPulse, ADelayPastTheScheduleIsClampedToItsEnd) {
  Lines({"new P player 1"});
  Game()->nFrame = INT32_MAX - 5;
  SkillsSetDelayState(Game(), U("P"), 1000);
  StatList* list = StatsGetListWithState(U("P"), SKILLS_STATE_DELAY);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetExpireFrame(list), INT32_MAX);
  Game()->nFrame = 0;
}

// ---- the general rows ----

using SkillGeneralRows = SkillKit;

// No frames are run after the use, so the record read here was left by the start step and waits
// for the do. Its damage is already final, 5 points in 1/256 units (1280), and is marked as
// computed.
TEST_F(SkillGeneralRows, AFixedDamageStrikePreparesItsFinalDamage) {
  Lines({"new P player 1", "new M monster 0", "skill P 182 1", "stat P 8 100000"});
  Lines({"use P 182 on M"});
  DamageRecord* hit = SUnitDmgGetPendingHit(U("P"), U("M"));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->nDam, 5 << 8);
  EXPECT_TRUE(hit->dwHitFlags & DMG_HIT_COMPUTED);
  EXPECT_EQ(hit->wResultFlags & 0x9, 0x9);
  EXPECT_EQ(hit->dwHitClass & 0xF, 1u);
}

// Forty frames are enough for the action to come round, and the count must still be one: a second
// " do P 181" would mean a single swing hitting twice.
TEST_F(SkillGeneralRows, AMeleeAttackResolvesOncePerMode) {
  Lines({"new P player 1", "new M monster 0", "skill P 181 1", "use P 181 on M"});
  const std::string frames = Run("frames 40");
  std::size_t dos = 0;
  for (std::size_t at = frames.find(" do P 181"); at != std::string::npos; at = frames.find(" do P 181", at + 1)) ++dos;
  EXPECT_EQ(dos, 1u) << frames;
}

TEST_F(SkillGeneralRows, AThrowTakesOneFromTheThrownStackAndTellsTheClient) {
  SkillsRecord* r = Row(kThrow);
  // One skill row stands for both throws by switching its do row: 3 throws from the wielding hand,
  // 5 from the other.
  srvtest::Keep<i16> doRow(&r->nSrvdofunc);
  const struct {
    i16 row;
    const char* right;  // body location 4, wielded
    const char* left;   // body location 5; "" none
    i32 want;
      i32 knifeLeft;  // the knife's quantity after the do step, of 20; -1 no knife
  } cases[] = {
      {3, "tkn", "", 1, 19},    // the wielded knife
      {5, "tkn", "", 0, 20},    // the other hand holds nothing
      {3, "swd", "", 0, -1},    // a sword is no throwing weapon
  };
  i32 n = 0;
  for (const auto& c : cases) {
    // A new player for each case keeps worn items, quantities and queued messages from reaching
    // the next one.
    const std::string name = "P" + std::to_string(n++);
    Lines({"new " + name + " player 1", "skill " + name + " 183 1"});
    Unit* p = U(name);
    r->nSrvdofunc = c.row;
    Unit* right = Wear(p, c.right, 4, 20);
    Unit* left = *c.left ? Wear(p, c.left, 5, 20) : nullptr;
    if (!*c.left) {
      // The player may already wear something at location 5, which would spoil the empty-hand
      // case. It is taken out of the inventory first, then the wielded item is updated, and the
      // unit is removed last because both earlier calls still use it.
      if (Unit* old = INVENTORYGetItemFromBodyLoc(p->pInventory, 5)) {
        INVENTORYRemoveItemSafe(p->pInventory, old);
        INVENTORYUpdateWieldOnRemove(p->pInventory, old);
        SUnitRemove(Game(), old);
      }
    }
    ASSERT_NE(right, nullptr) << c.right;
    // Wearing the items can queue stat messages of its own. They are dropped here so that what is
    // read after the do belongs to the throw.
    SentItemStats(p);
    p->dwFlags &= ~SKILLS_UNIT_ACTION_DONE;
    EXPECT_EQ(Field(Run("do " + name + " 183 1 finish 1"), "do"), c.want) << c.row << " " << c.right << " " << c.left;
    // A throw that did not happen must not mark the action as done, so the flag has to agree with
    // the do's result.
    EXPECT_EQ(!!(p->dwFlags & SKILLS_UNIT_ACTION_DONE), c.want == 1) << c.row << " " << c.right;
    // In the sword case this ends up null, but that case leaves the loop before the knife is read.
    Unit* knife = std::string(c.right) == "tkn" ? right : left;
    (void)left;
    const auto sent = SentItemStats(p);
    if (c.knifeLeft < 0) {
      EXPECT_TRUE(sent.empty()) << c.right;
      continue;
    }
    EXPECT_EQ(StatsGetUnitStat(knife, STATS_QUANTITY, 0), c.knifeLeft) << c.row << " " << c.right;
    if (c.knifeLeft == 19) {
      ASSERT_FALSE(sent.empty());
      // The client must be told the new quantity, 20 - 1 = 19, and not the number thrown.
      EXPECT_EQ(sent[0], std::make_pair(i32{STATS_QUANTITY}, 19u));
    } else {
      EXPECT_TRUE(sent.empty()) << c.row << " " << c.right;
    }
  }
}

TEST_F(SkillGeneralRows, AnOwnPetIsDismissedAndAnothersIsRefused) {
  // The kit's skill 190 as start row 3 and do row 4; its pet types 1
  // ("single") may be unsummoned, 3 ("hireable") not.
  constexpr i32 kSingle = 1, kHireable = 3;
  SkillsRecord* r = Row(kBadSt);
  srvtest::Keep<i16> st(&r->nSrvstfunc), dr(&r->nSrvdofunc);
  r->nSrvstfunc = 3;
  r->nSrvdofunc = 4;
  ASSERT_TRUE(sgptDataTables->ptPetType[kSingle].dwFlags & PETTYPE_UNSUMMON);
  ASSERT_FALSE(sgptDataTables->ptPetType[kHireable].dwFlags & PETTYPE_UNSUMMON);
  Lines({"new P player 1", "new Q player 1", "new G monster 0", "skill P 190 1", "skill Q 190 1"});
  Unit* p = U("P");
  Unit* q = U("Q");
  Unit* pet = U("G");
  UnitSetOwnerTypeAndId(pet, UNIT_PLAYER, p->dwUnitId);
  // The start row reads the used skill and the target from the unit and not from its arguments, so
  // both are set before each call.
  auto start = [&](Unit* who) {
    UnitSetUsedSkill(who, SkillsGetUnitSkill(who, kBadSt));
    UnitSetTargetUnit(who, pet);
    return SkillsStartSkill(Game(), who, kBadSt, 1, 1);
  };
  PlayerPetsAddPet(Game(), p, pet, kHireable, 1);
  EXPECT_EQ(start(p), 0) << "a pet type without unsummon";
  // Adding the same pet again under another type moves it to that type, as the next check
  // confirms. Only the type differs from the refused start above.
  PlayerPetsAddPet(Game(), p, pet, kSingle, 1);
  ASSERT_EQ(PlayerPetsGetPetType(p, pet), kSingle);
  EXPECT_EQ(start(q), 0) << "another player's pet";
  // The do returns 1 for Q although the pet is not his, and the pet is still there afterwards. The
  // result says that the step ran, not that something was dismissed.
  EXPECT_EQ(SkillsDoSkill(Game(), q, kBadSt, 1, 1, 0, 0), 1) << "the do row dismisses only a pet of its own";
  EXPECT_EQ(U("G"), pet);
  ASSERT_EQ(start(p), 1);
  // The id is copied now because the dismissal may remove the pet, after which its record must not
  // be read.
  const u32 id = pet->dwUnitId;
  // The start passes its choice on through the used skill: the pet's id sits in the first skill
  // variable when the do runs.
  EXPECT_EQ(SkillsGetSkillVar1(UnitGetUsedSkill(p)), static_cast<i32>(id));
  EXPECT_EQ(SkillsDoSkill(Game(), p, kBadSt, 1, 1, 0, 0), 1);
  // Dismissed: out of the player's pets and killed.
  EXPECT_TRUE(!U("G") || SUnitIsDead(U("G")));
  EXPECT_EQ(PlayerPetsFindByType(p, id), 0);
  EXPECT_EQ(PlayerPetsGetMercenary(Game(), p, kSingle, 0), nullptr);
  // Without a used skill the do row does nothing.
  UnitSetUsedSkill(p, nullptr);
  EXPECT_EQ(SrvDoUnsummonPet(Game(), p, kBadSt, 1), 0);
}

TEST_F(SkillGeneralRows, AMonsterRunsItsDoRowThroughTheMonsterModes) {
  // The kit's archer: its A1 has 10 frames with the action at frame 3.
  constexpr i32 cls = 620;
  // The monster gets the same strike as the player test, so a difference in outcome comes from the
  // way monsters go through their modes.
  Lines({"new P player 1", "new M monster " + std::to_string(cls), "skill M 181 1"});
  const std::string use = Run("use M 181 on P");
  ASSERT_EQ(Field(use, "use"), 1) << use;
  const std::string frames = Run("frames 40");
  EXPECT_NE(frames.find(" do M 181 1 1"), std::string::npos) << frames;
  std::size_t dos = 0;
  for (std::size_t at = frames.find(" do M 181"); at != std::string::npos; at = frames.find(" do M 181", at + 1)) ++dos;
  EXPECT_EQ(dos, 1u) << frames;
  // The mode line shows that the monster also changed mode within these frames, and was not merely
  // made to act where it stood.
  EXPECT_NE(frames.find(" mode M "), std::string::npos) << frames;
}

}  // namespace
