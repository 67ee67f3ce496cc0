// The assassin's skill rows. A charging hit adds a charge (at most three) to
// a timed state; a finishing move spends every charge state the attacker
// carries, running the charge skill's progress rows and adding its damage.
#include "VqGame/SKILLS/SkillAssassin.h"

#include <algorithm>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/MissSpawn.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/SkillTables.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

// SkillsAddCharge and SrvStStateBuff write these two stats into a state's list, and ChargeState
// and SkillsPayCostWithLife read them back. The list thus names its own skill, whatever skill the
// unit is using at the time.
constexpr i32 kStatStateSkill = 350, kStatStateLevel = 351;
constexpr i32 kStatLife = 6, kStatLifeSteal = 60, kStatManaSteal = 62;
constexpr u32 kTimedList = 2;
// Bit numbers for Flag, not masks: 2 tests mask 0x04 of the first flag byte and 7 tests 0x80 of
// the same byte.
constexpr i32 kSkillFlagProgressive = 2, kSkillFlagPrgStack = 7;
constexpr i32 kElementCold = 4;
constexpr u16 kResultFreezes = 0x4000;
// Life is counted in 256ths, so 256 is one whole point.
constexpr i32 kLifePoint = 256;

bool Flag(const SkillsRecord* row, i32 flag) { return (row->abFlags[flag / 8] >> (flag % 8)) & 1; }
// State 0 is refused, which lets a row with no state set fall out here. ValidStat differs in that
// it accepts 0.
bool ValidState(i32 state) { return state > 0 && state < StatesGetNumStates(); }
bool ValidStat(i32 stat) { return stat >= 0 && sgptDataTables && stat < sgptDataTables->nNumItemStatCost; }
bool InTown(Unit* u) { return u && DungeonIsTownRoom(UnitGetRoom(u)); }
// Callers add in 64 bits and narrow here, so a sum too large for a record field stops at the limit
// instead of wrapping.
i32 Clamp32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

// A list that exists but holds 0 counts as one charge. The result less one is therefore a valid
// index into the three-entry tables of SkillsGetChargedCalc and SkillsRunFinishingMoves.
i32 CountedCharges(i32 charges) { return std::clamp(charges, 1, SKILLS_MOST_CHARGES); }

// The charges the unit's charge state of a progressive skill holds; 0 none.
i32 ChargesOf(Unit* unit, const SkillsRecord* row) {
  if (!unit || !row || !Flag(row, kSkillFlagProgressive) || !ValidState(row->nAurastate) ||
      !ValidStat(row->nAurastat1))
    return 0;
  StatList* list = StatsGetListWithState(unit, row->nAurastate);
  return list ? CountedCharges(StatsListGetStat(list, row->nAurastat1, 0)) : 0;
}

// The list is taken off the unit before it is freed, so the unit is not left holding it. The
// caller's pointer is dead afterwards.
void DropList(Unit* unit, i32 state, StatList* list) {
  UnitSetState(unit, state, 0);
  StatsRemoveListFromUnit(unit, list);
  StatsListFree(list);
}

// A charge state the unit carries, with its skill row, level and charges.
struct Charge {
  i32 state = 0;
  // Null marks an empty result, which ForEachCharge skips. The list still belongs to the unit, so
  // this pointer must not be used once the state has been dropped.
  StatList* list = nullptr;
  const SkillsRecord* row = nullptr;
  // The charge count is the raw stat, not held within 1..3; SkillsRunFinishingMoves passes it
  // through CountedCharges, while the damage functions test it themselves.
  i32 skillId = 0, level = 0, charges = 0;
};

// The unit's charge state of that "pgsv" state, or an empty one. A list
// whose skill, level or charge stat is not usable is dropped.
Charge ChargeState(Unit* unit, i32 state) {
  Charge c;
  StatList* list = StatsGetListWithState(unit, state);
  if (!list) return c;
  const i32 skillId = StatsListGetStat(list, kStatStateSkill, 0);
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  // The level stored when the state began is raised to the unit's present level in the skill if
  // that is higher. Stored 5 and present 8 gives 8; stored 8 and present 5 stays 8.
  i32 level = StatsListGetStat(list, kStatStateLevel, 0);
  if (row && unit->pSkills)
    if (Skill* own = SkillsGetSkillByIdAndOwner(unit, skillId, -1)) level = std::max(level, SkillsGetLevel(unit, own, 1));
  // The kit's aura states share the flag; only a progressive skill's list
  // holds charges.
  if (row && !Flag(row, kSkillFlagProgressive)) return c;
  if (!row || level < 1 || !ValidStat(row->nAurastat1)) {
    DropList(unit, state, list);
    return c;
  }
  c.state = state;
  c.list = list;
  c.row = row;
  c.skillId = skillId;
  c.level = level;
  c.charges = StatsListGetStat(list, row->nAurastat1, 0);
  return c;
}

// Walks the table of states rather than the unit's lists, so the callback may drop the list it is
// given without upsetting the loop. A null unit is harmless, which SkillsAddChargeDamagePercent
// and SkillsAddChargeDamageEffects rely on, as they do not test it.
template <typename Fn>
void ForEachCharge(Unit* unit, Fn fn) {
  if (!unit || !sgptDataTables || !sgptDataTables->pPgsvStates) return;
  for (i32 i = 0; i < sgptDataTables->nNumPgsvStates; ++i) {
    const i32 state = sgptDataTables->pPgsvStates[i];
    if (Charge c = ChargeState(unit, state); c.list) fn(c);
  }
}

bool LandedHit(const DamageRecord* record) { return record && (record->wResultFlags & DMG_RESULT_HIT); }

// Rows count from 1. A 0, a number past the table or an empty slot means there is nothing to run,
// and the row's own result is ignored.
void RunProgressRow(KGAMEDATA* game, Unit* unit, i32 row, i32 skillId, i32 level) {
  if (row >= 1 && row < SKILLS_DO_ROWS && SrvDoFuncTable[row]) SrvDoFuncTable[row](game, unit, skillId, level);
}

}  // namespace

// Set as the list's remove callback by SkillsAddCharge. It clears only the state and leaves the
// list alone.
void SkillsEndChargeState(Unit* unit, i32 state, StatList*) {
  if (unit) UnitSetState(unit, state, 0);
}

void SkillsAddCharge(KGAMEDATA* game, i32 skillId, i32 level, i32 state, i32 chargeStat, Unit* unit) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row || !ValidState(state) || !ValidStat(chargeStat)) return;
  // At least one frame, so a calc of 0 or less still gives an end later than the current frame.
  // The sum is made in 64 bits and capped below.
  const i64 length = std::max(SkillsEvalCalc(unit, row->nAuralencalc, skillId, level), 1);
  const i32 expiry = static_cast<i32>(std::clamp<i64>(i64{game->nFrame} + length, 0, INT32_MAX));
  StatList* list = StatsGetListWithState(unit, state);
  if (!list) {
    list = StatsAllocList(unit->pMemPool, kTimedList, expiry, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
    if (!list) return;
    StatsListSetState(list, state);
    StatsListSetRemoveCallback(list, SkillsEndChargeState);
    StatsListLinkToUnit(unit, list, 1);
    StatsListSetStatValue(list, kStatStateSkill, skillId, 0);
    StatsListSetStatValue(list, kStatStateLevel, level, 0);
  }
  // Done before the charge count is looked at, so a hit at three charges still renews the time.
  StatsListSetExpireFrame(list, expiry);
  EventAddToUnit(game, unit, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
  const i32 old = StatsListGetStat(list, chargeStat, 0);
  const i32 charges = std::min(old + 1, SKILLS_MOST_CHARGES);
  // At the cap nothing more is added: the count stays at 3 and the second stat stops growing with
  // it.
  if (charges == old) return;
  StatsListSetStatValue(list, chargeStat, charges, 0);
  // Added once for each new charge. With a calc of 10 the stat reads 10, 20 and 30 over three
  // charges, and a fourth hit leaves it at 30.
  if (ValidStat(row->nAurastat2))
    StatsListAddStat(list, row->nAurastat2, SkillsEvalCalc(unit, row->nAurastatcalc2, skillId, level), 0);
  UnitSetState(unit, state, 1);
  UnitSetStateUpdateBit(unit, state, 1);
}

i32 SkillsGetChargedMissile(Unit* unit, i32 skillId) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!row) return -1;
  // No charges and one charge both fall through to the first missile. Callers treat any result
  // below 1 as no missile, which covers the -1 for an unknown skill.
  const i32 charges = ChargesOf(unit, row);
  if (charges == 2) return row->nSrvmissileb;
  if (charges == 3) return row->nSrvmissilec;
  return row->nSrvmissilea;
}

i32 SkillsGetChargedCalc(Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!row) return 0;
  const i32 calcs[] = {row->nPrgcalc1, row->nPrgcalc2, row->nPrgcalc3};
  const i32 charges = ChargesOf(unit, row);
  return SkillsEvalCalc(unit, calcs[charges > 0 ? charges - 1 : 0], skillId, level);
}

void SkillsRunFinishingMoves(KGAMEDATA* game, Unit* unit, Unit* target, DamageRecord* record) {
  if (!game || !unit || !target || !LandedHit(record) || !UnitIsInAttackRange(unit, target, 0)) return;
  // Set before any charge is looked at, so a landed hit in range marks the unit even when it
  // carries no charges.
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  ForEachCharge(unit, [&](const Charge& c) {
    const i32 charges = CountedCharges(c.charges);
    const i32 rows[] = {c.row->nSrvprgfunc1, c.row->nSrvprgfunc2, c.row->nSrvprgfunc3};
    // With three charges and the stack flag, rows 1, 2 and 3 run with the stat reading 1, 2 and 3.
    // Without the flag only row 3 runs. The stat has to be changed because a row such as
    // SrvDoMissileAtPoint picks its missile from the stored count.
    if (Flag(c.row, kSkillFlagPrgStack)) {
      // Each earlier progress row runs as if the state held that many charges.
      for (i32 i = 1; i < charges; ++i) {
        StatsListSetStatValue(c.list, c.row->nAurastat1, i, 0);
        RunProgressRow(game, unit, rows[i - 1], c.skillId, c.level);
      }
      // The true count is put back before the last row runs, so that row sees the full charge.
      StatsListSetStatValue(c.list, c.row->nAurastat1, charges, 0);
    }
    RunProgressRow(game, unit, rows[charges - 1], c.skillId, c.level);
    SUnitMsgQueueSkillProgress(unit, static_cast<u16>(c.skillId), static_cast<u16>(c.level),
                               static_cast<u8>(charges), target, 0, 0);
    // A progress row may have ended the state already.
    if (StatList* list = StatsGetListWithState(unit, c.state)) DropList(unit, c.state, list);
  });
}

void SkillsAddChargeDamagePercent(KGAMEDATA*, Unit* unit, Unit* target, DamageRecord* record) {
  if (!LandedHit(record)) return;
  ForEachCharge(unit, [&](const Charge& c) {
    if (c.row->nPrgdam != 1 || c.charges < 1) return;
    const i64 per = SkillsEvalCalc(unit, c.row->nCalc1, c.skillId, c.level);
    // A calc of 20 with three charges adds 60 to the damage percent. Several charge states on one
    // unit add up.
    record->nDamPct = Clamp32(i64{record->nDamPct} + per * c.charges);
    const i32 overlays = sgptDataTables ? sgptDataTables->nNumOverlay : 0;
    if (target && c.row->nTgtoverlay >= 1 && c.row->nTgtoverlay < overlays) UnitSetOverlay(target, c.row->nTgtoverlay, 0);
  });
}

void SkillsAddChargeDamageEffects(KGAMEDATA*, Unit* unit, Unit*, DamageRecord* record) {
  if (!LandedHit(record)) return;
  ForEachCharge(unit, [&](const Charge& c) {
    const i32 n = c.charges;
    if (n < 1) return;
    const SkillsRecord* row = c.row;
    switch (row->nPrgdam) {
      case 2: {
        // Param1 at level 1, plus Param2 for each further level: 40 and 5 at level 3 give 50.
        const i64 v = i64{row->nParam1} + i64{c.level - 1} * row->nParam2;
        // With a value of 50, one charge gives 50 life and no mana, two give 50 of both, and three
        // give 100 of both.
        const i64 life = n >= 3 ? 2 * v : v, mana = n >= 3 ? 2 * v : n == 2 ? v : 0;
        record->nLife = Clamp32(record->nLife + life);
        record->nMana = Clamp32(record->nMana + mana);
        break;
      }
      case 3:
      case 4: {
        SkillsFillElementalDamage(unit, record, c.skillId, c.level);
        // Type 3 reaches the freeze length at two charges, type 4 only at three, and each takes
        // its divisor from a different parameter.
        const bool freezes = row->nPrgdam == 3 ? n >= 2 : n >= 3;
        const i32 divisor = row->nPrgdam == 3 ? row->nParam2 : row->nParam5;
        // Follows the elemental fill because it reads the record's cold length. A length of 100
        // with a divisor of 4 adds 25 frames of freeze; a divisor of 0 adds none.
        if (row->nEType == kElementCold && freezes && divisor != 0)
          record->nFLen = Clamp32(i64{record->nFLen} + record->nCLen / divisor);
        record->wResultFlags |= kResultFreezes;
        if (row->nPrgdam == 4) {
          // Part of the physical damage is moved, not copied: 1000 at 30 percent leaves 700 and
          // passes 300 on as the row's element. The clamp keeps the moved part from exceeding the
          // whole.
          const i64 percent = std::clamp(SkillsEvalCalc(unit, row->nCalc1, c.skillId, c.level), 1, 100);
          const i32 moved = Clamp32(i64{record->nDam} * percent / 100);
          record->nDam -= moved;
          SkillsAddElementalDamage(unit, record, row->nEType, moved, 0, nullptr, nullptr);
        }
        break;
      }
      default:
        break;
    }
  });
}

i32 SkillsPayCostWithLife(Unit* unit, i32 cost) {
  if (!unit) return 0;
  StatList* list = StatsGetListWithState(unit, SKILLS_STATE_BLOOD_MANA);
  const SkillsRecord* row = list ? DataTablesGetSkillsRecord(StatsListGetStat(list, kStatStateSkill, 0)) : nullptr;
  const i64 life = StatsGetUnitStat(unit, kStatLife, 0);
  if (life >= cost) {
    StatsSetUnitStat(unit, kStatLife, Clamp32(life - cost), 0);
    // Param5 is in whole points, hence the scaling. With Param5 at 5 the limit is 1280, so paying
    // 2000 out of 3000 leaves 1000 and ends the state.
    if (list && row && life - cost < i64{row->nParam5} * kLifePoint) DropList(unit, SKILLS_STATE_BLOOD_MANA, list);
    return 1;
  }
  if (list) DropList(unit, SKILLS_STATE_BLOOD_MANA, list);
  StatsSetUnitStat(unit, kStatLife, kLifePoint, 0);
  return 0;
}

i32 SrvStHostileTargetOutsideTown(KGAMEDATA* game, Unit* unit, i32, i32) {
  Unit* target = unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  // Objects, items and other unit types are refused; only type and town are tested here.
  if (!target || (target->eType != UNIT_PLAYER && target->eType != UNIT_MONSTER)) return 0;
  return !InTown(unit) && !InTown(target) ? 1 : 0;
}

i32 SrvStTargetInRange(KGAMEDATA* game, Unit* unit, i32, i32) {
  Unit* target = unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  return target && UnitIsInAttackRange(unit, target, 0) ? 1 : 0;
}

i32 SrvStTargetUnit(KGAMEDATA* game, Unit* unit, i32, i32) {
  return unit && SUnitGetTargetUnit(game, unit) ? 1 : 0;
}

i32 SrvDoChargeUpStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Unit* target = game && unit && row ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!target || !ValidState(row->nAurastate) || !ValidStat(row->nAurastat1)) return 0;
  DamageRecord record{};
  record.wResultFlags = SUnitDmgRollHit(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
  // The pending hit is read before it is resolved below, and it decides the charge rather than the
  // local record. A miss adds nothing, yet the function still returns 1.
  if (LandedHit(SUnitDmgGetPendingHit(unit, target)))
    SkillsAddCharge(game, skillId, level, row->nAurastate, row->nAurastat1, unit);
  SUnitDmgResolvePendingHit(game, unit, target);
  return 1;
}

i32 SrvDoMissileAtPoint(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const i32 missile = SkillsGetChargedMissile(unit, skillId);
  i32 x = 0, y = 0;
  if (!game || !unit || level < 1 || missile < 1 || !SkillsGetTargetPoint(game, unit, &x, &y)) return 0;
  return SkillsFireMissile(game, unit, skillId, level, missile, x, y) ? 1 : 0;
}

i32 SrvStStateBuff(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row || !unit->pSkills || !SkillsGetSkillByIdAndOwner(unit, skillId, -1)) return 0;
  const i32 length = SkillsEvalCalc(unit, row->nAuralencalc, skillId, level);
  // All these checks come before the state group is removed, so a refused cast leaves the unit's
  // present states as they were.
  if (SkillsGetChargedMissile(unit, skillId) < 1 || length < 1 || !ValidState(row->nAurastate)) return 0;
  SkillsRemoveStateGroup(unit, row->nAurastate, 0);
  TimedStateParams params{unit, unit, skillId, level, length, -1, 0, row->nAurastate, nullptr};
  StatList* list = SkillsSetUnitStateStats(&params);
  if (!list) return 0;
  SkillsSetAuraStatsInList(list, unit, skillId, level);
  // Stored so that the skill can be found again from the state alone, as SkillsPayCostWithLife
  // does to read its life limit.
  StatsListSetStatValue(list, kStatStateSkill, skillId, 0);
  StatsListSetStatValue(list, kStatStateLevel, level, 0);
  UnitSetStateUpdateBit(unit, row->nAurastate, 1);
  return 1;
}

i32 SkillsMissileRainAt(KGAMEDATA* game, Unit* source, Unit* owner, i32 missile, i32 n, i32 radius, i32 skillId,
                        i32 level) {
  i32 x = 0, y = 0;
  if (!game || !source || missile < 0 || !SkillsGetTargetPoint(game, source, &x, &y)) return 0;
  // Restarts the source's own seed from the target's x, so the points below are rolled from that
  // start, and later rolls on this seed follow on from here.
  SeedInit(&source->tSeed, static_cast<u32>(x));
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_TIME_TO_TARGET | MISSILE_CREATE_TARGET_POINT;
  p.hOwner = owner;
  p.hOrigin = source;
  p.nMissile = missile;
  p.nX = UnitGetX(source);
  p.nY = UnitGetY(source);
  p.nSkill = skillId;
  p.nSkillLevel = level;
  // Counts and radii from rows stay within the missile functions' bounds.
  n = MissSrvClampCount(n);
  radius = MissSrvClampRadius(radius);
  if (n > 1 && radius >= 2) {
    for (i32 i = 0; i < n; ++i) {
      // Taking the radius off the roll spreads the points to both sides of the target. The two
      // axes roll apart, so the area is a square, not a circle.
      const i32 cx = x + static_cast<i32>(SeedRoll(&source->tSeed, 2 * radius)) - radius;
      const i32 cy = y + static_cast<i32>(SeedRoll(&source->tSeed, 2 * radius)) - radius;
      const i64 dx = i64{cx} - p.nX, dy = i64{cy} - p.nY;
      // Compares squared distance from the source: offsets 1 and 1 give 2 and are dropped, 2 and 0
      // give 4 and are kept. A dropped point is not rolled again, so fewer than n missiles may
      // appear, and the result is still 1.
      if (dx * dx + dy * dy < 4) continue;
      p.nTargetX = cx;
      p.nTargetY = cy;
      MissSrvCreateMissile(game, &p);
    }
  } else {
    p.nTargetX = x;
    p.nTargetY = y;
    MissSrvCreateMissile(game, &p);
  }
  return 1;
}
