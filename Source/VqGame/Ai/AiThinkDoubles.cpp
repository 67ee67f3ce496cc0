/*
 * Drives two kinds of player double: one that copies its owner's left and right skills, and one
 * that chooses among skills of its own by score. The assign functions put the summon level in
 * control value 2, which the thinks read later for levels and chances. The mimic keeps its next
 * allowed frame in value 0 and its strain in value 1. The skilful double uses the same two slots
 * for the thinks left of a repeated skill and that skill's id, so a control passed from one to the
 * other needs both cleared. Its think scans the surroundings first, then scores its skills and
 * tries the candidates from the best down.
 */
#include "VqGame/Ai/AiThinkDoubles.h"

#include <algorithm>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiHireling.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkMelee.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterRow.h"
#include "VqGame/PLAYER/Pets.h"

namespace {

constexpr i32 kEventThink = 2;
constexpr i32 kMostDoubleLevel = 24;
constexpr i32 kRangeMelee = 1;

// A count of zero or less gives 0 and leaves the unit's seed untouched, so a zero parameter
// switches a random part off.
i32 Roll(Unit* u, i32 n) { return n > 0 ? static_cast<i32>(SeedRoll(&u->tSeed, n)) : 0; }

// Gives 0 for a missing unit, a negative skill id or a skill the unit lacks, so callers can test
// for "level > 0" alone.
i32 OwnLevel(Unit* u, i32 skill, bool bonus) {
  Skill* s = u && skill >= 0 ? SkillsGetUnitSkill(u, skill) : nullptr;
  return s ? SkillsGetLevel(u, s, bonus ? 1 : 0) : 0;
}

// Column 8 of the class's aip rows as fixed values: 0 the skill, 1 the lowest
// strain, 2 the ceiling factor.
i32 Aip8(const MonsterAiThinkContext* ctx, i32 column) {
  // Rows are counted from zero, so column 8 is row 7. Without a stats row this gives 0, which is
  // why callers clamp the strain cells to at least 1 before using them.
  return ctx && ctx->pMonStats ? ctx->pMonStats->nAiParam[7][column] : 0;
}

// A skill whose state number is zero or negative has no state, and so never counts as carried.
bool CarriesAuraState(Unit* u, const SkillsRecord* rec) {
  return rec->nAurastate > 0 && UnitHasState(u, rec->nAurastate);
}

// The aitype rules a mimic's choice must pass.
bool Allowed(Unit* owner, Unit* twin, i32 skill, Unit* target, BOOL inReach) {
  // Shared by the mimic's chance check and AiDoubleSkillAllowed. A true result also guarantees
  // that the skill has a record, which AiDoubleSkillAllowed relies on when it reads the record
  // again.
  const SkillsRecord* rec = DataTablesGetSkillsRecord(skill);
  if (!rec || !AiDoubleCanHaveSkill(owner, twin, skill)) return false;
  const i32 type = rec->nAitype;
  const bool reachTypes = type == 4 || type == 13;
  // Aitypes 4 and 13 pass only with the target in reach, and the other types only with it out of
  // reach.
  if (inReach ? !reachTypes : reachTypes) return false;
  if (type == 1 && CarriesAuraState(twin, rec)) return false;
  if (!target && (type == 2 || type == 4 || type == 5 || type == 11 || type == 12 || type == 13)) return false;
  // Type 2 without a target was refused just above, so the target's states can be read here
  // without another null test.
  if (type == 2 && (CarriesAuraState(twin, rec) || (rec->nAuratargetstate > 0 && UnitHasState(target, rec->nAuratargetstate))))
    return false;
  return true;
}

}  // namespace

// Each half is rounded down on its own: an own level of 9 and a summon level of 5 give 4 + 2 = 6.
// Levels 1 and 1 give 0 + 0, which the clamp lifts to 1.
i32 AiDoubleSkillLevel(Unit* owner, i32 summonLevel, i32 skill) {
  Skill* s = owner && skill >= 0 ? SkillsGetUnitSkill(owner, skill) : nullptr;
  const i32 own = s ? SkillsGetLevel(owner, s, 0) : 1;
  return std::clamp(own / 2 + summonLevel / 2, 1, kMostDoubleLevel);
}

BOOL AiDoubleCanHaveSkill(Unit* owner, Unit* twin, i32 skill) {
  const SkillsRecord* rec = skill >= 0 ? DataTablesGetSkillsRecord(skill) : nullptr;
  if (!rec) return 0;
  if (rec->nSummon == 0) return 1;
  if (twin && rec->nSummon == static_cast<i32>(twin->dwClassId)) return 0;
  // A summon with no valid pet type, or a double with no owner, has nothing to be compared with
  // and is allowed.
  if (rec->nPettype == 0xFF || !DataTablesGetPetTypeRecord(rec->nPettype) || !owner) return 1;
  // The lookup goes by the double's unit id, and its result is compared as a pet type. A result of
  // 0, which also stands for a null double, refuses the summon.
  const i32 held = twin ? PlayerPetsFindByType(owner, twin->dwUnitId) : 0;
  return held != 0 && held != rec->nPettype ? 1 : 0;
}

// Integer division applies to each part: summon level 10 and an owner's level of 7 give 3 + 3 = 6.
// Without an owner the second part is 1 / 2 = 0, so the floor of 1 matters at low summon levels.
i32 AiMimicSkillLevel(Unit* twin, Unit* owner, i32 skill, MonsterAiThinkContext* context) {
  const i32 summon = context && context->pControl ? context->pControl->anValues[2] : 0;
  (void)twin;
  return std::max(1, summon / 3 + (owner ? OwnLevel(owner, skill, true) : 1) / 2);
}

BOOL AiHasStateOfSameGroup(Unit* unit, i32 state) {
  const StatesRecord* rec = DataTablesGetStatesRecord(state);
  // Group 0 means that the state belongs to no group, so two such states never count as being
  // related.
  if (!unit || !rec || rec->nGroup == 0) return 0;
  for (i32 s = 0; s < sgtDataTables.nNumStates; ++s) {
    // The state asked about is skipped, so a unit carrying that one alone gets 0.
    if (s == state || !UnitHasState(unit, s)) continue;
    const StatesRecord* other = DataTablesGetStatesRecord(s);
    if (other && other->nGroup == rec->nGroup) return 1;
  }
  return 0;
}

// Value 0 holds the first frame at which a skill may be used again, value 1 the strain and value 2
// the summon level. A yes is not free of effect: it raises the strain, so call this only when the
// skill is really about to be chosen.
BOOL AiMimicSkillChance(KGAMEDATA* game, Unit* twin, Unit* owner, i32 skill, BOOL inReach,
                        MonsterAiThinkContext* context) {
  const SkillsRecord* rec = DataTablesGetSkillsRecord(skill);
  if (!game || !twin || !owner || !rec || !context || !context->pControl) return 0;
  if (rec->nCharclass != owner->dwClassId || !Allowed(owner, twin, skill, context->pTarget, inReach)) return 0;
  // Skill 0, once past the class and aitype checks, is exempt from cost, delay and strain and adds
  // none.
  if (skill == 0) return 1;
  i32* v = context->pControl->anValues;
  // The cost is taken at the double's level, so the level must be written to it before this call,
  // as AiThinkOwnerMimic does.
  const i32 cost = SkillsGetManaCostPoints(skill, OwnLevel(twin, skill, true));
  // A cost of 10 gives 100 - 16 = 84, so rolls of 85 to 99 refuse. From a cost of 64 the limit is
  // below zero and the skill is always refused.
  if (Roll(twin, 100) > 100 - cost * 160 / 100) return 0;
  if (v[0] > static_cast<i32>(game->nFrame)) return 0;
  const i32 lo = std::clamp(Aip8(context, 1), 1, 128), hi = std::clamp(Aip8(context, 2), 1, 256);
  // A strain outside its range, such as the 0 left by decay, starts again at the lowest value.
  if (v[1] < lo || v[1] > 32 * hi) v[1] = lo;
  // A strain of 1 can only roll 0 and never blocks. At 400, three rolls in four are 100 or more
  // and refuse whatever the second roll is.
  if (Roll(twin, v[1]) > Roll(twin, 100)) return 0;
  // The summon level softens the growth: at level 20 a cost of 12 adds 300 * 12 / 120 = 30, while
  // at level 1 it adds 319 * 12 / 101 = 37.
  v[1] += (320 - v[2]) * cost / (v[2] + 100);
  return 1;
}

void AiAssignMimicLevel(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!game || !monster || !context || !context->pControl) return;
  // The default is written first, so a missing owner or an owner without the skill leaves a usable
  // level of 1.
  context->pControl->anValues[2] = 1;
  Unit* owner = AiGeneralGetOwner(game, monster);
  if (const i32 level = OwnLevel(owner, Aip8(context, 0), true); level > 0) context->pControl->anValues[2] = level;
}

// Decays the strain, tries to move, then copies the owner's two chosen skills and uses one of
// them. A branch that acts returns at once, so one think leads to one action.
void AiThinkOwnerMimic(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!game || !monster || !context || !context->pControl) return;
  Unit* m = monster;
  i32* v = context->pControl->anValues;
  EventRemoveUnitEventsOfType(game, m, kEventThink, 0);
  Unit* owner = AiGeneralGetOwner(game, m);
  if (!owner) {
    AiTaticsIdle(game, m, 100);
    return;
  }
  auto aip = [&](i32 i) { return AiThinkParam(game, context, i); };
  // The strain falls by aip4 + 1 in each think that has an owner. With aip4 at 4, a strain of 30
  // is gone after six thinks without a cast.
  v[1] -= aip(4) + 1;
  if (v[1] < 0 || v[1] > 64 * std::clamp(Aip8(context, 2), 1, 256)) v[1] = 0;
  Unit* t = context->pTarget;
  const BOOL r = context->bInRange;
  // The target is dropped when it is too far off, and also when the mimic has strayed more than
  // aip2 from its owner. The move choice below then works without a target.
  if (context->nDistance > aip(1) || UnitGetDistance(owner, m) > aip(2)) t = nullptr;
  if (AiHirelingChooseMove(game, m, t, owner, r, context, 0, 6)) return;
  Skill* left = owner->pSkills ? SkillsGetLeftSkillOfList(owner->pSkills) : nullptr;
  Skill* right = owner->pSkills ? SkillsGetRightSkillOfList(owner->pSkills) : nullptr;
  if (!t || !left || !right) {
    AiTaticsIdle(game, m, 25);
    return;
  }
  const i32 ls = SkillsGetSkillId(left), rs = SkillsGetSkillId(right);
  // Levels are written again in each think that comes this far, so a change in the owner's skills
  // reaches the mimic without a new assign.
  for (i32 s : {ls, rs}) SkillsSetLevel(m, s, AiMimicSkillLevel(m, owner, s, context), 0, 0, 0);
  if (!SkillsGetUnitSkill(m, ls) || !SkillsGetUnitSkill(m, rs)) {
    AiTaticsIdle(game, m, 25);
    return;
  }
  i32 choice = Roll(m, 2) == 1 ? ls : rs;
  // In reach, the plain skill 0 may replace the choice, less often at higher summon levels: with
  // aip3 at 60, level 10 gives 40 percent and level 40 is held at 5.
  if (r && Roll(m, 100) < std::clamp(aip(3) - 2 * std::max(v[2], 1), 5, 100)) choice = 0;
  if (!AiMimicSkillChance(game, m, owner, choice, r, context)) {
    // The second try takes the other side, and after a refused skill 0 it takes the left skill.
    choice = choice == ls ? rs : ls;
    if (!AiMimicSkillChance(game, m, owner, choice, r, context)) {
      // Both tries failed, so skill 0 is used without the chance check. It is added at level 1 if
      // missing, because the lookup below needs the mimic to own it.
      choice = 0;
      if (!SkillsGetUnitSkill(m, 0)) SkillsSetLevel(m, 0, 1, 0, 0, 0);
    }
  }
  Skill* own = SkillsGetUnitSkill(m, choice);
  const SkillsRecord* rec = DataTablesGetSkillsRecord(choice);
  if (!own || !rec) {
    AiTaticsIdle(game, m, 25);
    return;
  }
  // A melee skill out of reach turns into a run towards the target. Value 0 stays as it was, since
  // no skill has been used yet.
  if (SkillsGetRangeType(m, own) == kRangeMelee && !r) {
    AiTaticsRunToUnitQuiet(game, m, t);
    return;
  }
  AiTaticsUseSkill(game, m, static_cast<u32>(SkillsGetSkillMode(m, own)), choice, t, 0, 0);
  // The calculated delay is kept at 1 or more. A delay of 75 blocks further skills for 18 + 25 =
  // 43 frames, and both sides share this one timer.
  const i32 delay = std::max(1, SkillsEvalCalc(m, rec->nDelay, choice, SkillsGetLevel(m, own, 1)));
  v[0] = static_cast<i32>(game->nFrame) + 18 + delay / 3;
}

// ---- the skilful double ----

namespace {

constexpr u32 kFlagTargetable = 0x4;
constexpr i32 kSkillFlagProgressive = 2;
constexpr i32 kAllyFamilies[] = {410, 411, 412, 413, 415, 416};
constexpr i32 kDoFuncRepeat = 19;
constexpr i32 kRepeatThinks = 25;
// Limits on squared distance. As kClose and kNear32 are compared with "less than", 101 takes in a
// distance of exactly 10 and 1024 leaves out exactly 32. kNearSelf is compared with "at most", so
// 5 counts.
constexpr i64 kClose = 101, kNear32 = 1024, kNearSelf = 25;

// The fixed cells of aip1 and aip2: 0 the first, 1 (N), 2 (H).
i32 Fixed(const MonsterAiThinkContext* ctx, i32 aip, i32 cell) {
  // The parameter is counted from 1 and the cell from 0, so aip 2, cell 1 reads nAiParam[1][1].
  return ctx && ctx->pMonStats ? ctx->pMonStats->nAiParam[aip - 1][cell] : 0;
}

bool Progressive(const SkillsRecord* rec) {
  return (rec->abFlags[kSkillFlagProgressive / 8] >> (kSkillFlagProgressive % 8)) & 1;
}

i64 Sq(Unit* a, Unit* b) { return MonsterAIGetDistanceSquared(a, b); }

// The charges a progressive skill's state holds on the double; 0 without.
i32 Charges(Unit* twin, const SkillsRecord* rec) {
  if (!Progressive(rec) || !CarriesAuraState(twin, rec)) return 0;
  StatList* list = StatsGetListWithState(twin, rec->nAurastate);
  // The charges are the base value of the skill's first aura stat in the state's own stat list. A
  // missing list or a negative stat number counts as no charges.
  return list && rec->nAurastat1 >= 0 ? StatsListGetBaseStat(list, rec->nAurastat1, 0) : 0;
}

// Types not listed give 0 and so leave the score alone. The caller takes a tenth of the result
// off: 75 costs 7 points, and a negative value adds points.
i32 ResistFor(Unit* t, i32 etype) {
  i32 stat = -1;
  switch (etype) {
    case 0: stat = 36; break;
    case 1: stat = 39; break;
    case 2: stat = 41; break;
    case 3: stat = 37; break;
    case 4:
    case 12: stat = 43; break;
    case 5: stat = 45; break;
    default: return 0;
  }
  return t ? StatsGetUnitStat(t, stat, 0) : 0;
}

// A skill of a missile the double launches from elsewhere reaches only so far.
bool InMissileRange(const SkillsRecord* rec, i64 dT) {
  const bool own = rec->nSrvmissile >= 0 && rec->nSrvmissile < sgtDataTables.nNumMissiles;
  // A valid nSrvmissile, or no valid nSrvmissilea either, means no limit here.
  if (own || rec->nSrvmissilea < 0 || rec->nSrvmissilea >= sgtDataTables.nNumMissiles) return true;
  const MissilesRecord* m = DataTablesGetMissileRecord(rec->nSrvmissilea);
  if (!m) return true;
  // Distances are squared, so a range of 21 allows anything below 20 * 20 = 400, and a target
  // exactly 20 away is refused.
  const i64 r = m->nRange - 1;
  return dT < r * r;
}

bool CarriesPgsvState(Unit* u) {
  for (i32 s = 0; s < sgtDataTables.nNumStates; ++s)
    if (UnitHasState(u, s) && DataTablesStateHasFlag(s, STATE_FLAG_PGSV)) return true;
  return false;
}

// The owner's path target when it is alive and hostile to the double.
Unit* OwnersTarget(KGAMEDATA* game, Unit* owner, Unit* twin) {
  Unit* t = owner ? SUnitGetTargetUnit(game, owner) : nullptr;
  return t && !SUnitIsDead(t) && SUnitsAreHostile(game, twin, t) ? t : nullptr;
}

}  // namespace

BOOL AiIsPriorityTarget(Unit* self, Unit* unit) {
  if (!unit || unit == self || unit->eType != UNIT_MONSTER || SUnitIsDead(unit)) return 0;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(unit->dwClassId));
  if (!row || !MonsterRowFlag(row, MONSTATS_FLAG_KILLABLE) || MonsterRowFlag(row, MONSTATS_FLAG_NPC)) return 0;
  return MonsterIsBoss(row, unit) || MonsterIsPrimeEvil(unit) || MonsterTestTypeFlag(unit, 0x2 | 0x4 | 0x8);
}

i32 AiDoubleScanCallback(KGAMEDATA* game, Unit* twin, Unit* u, AiSearchRecord* record) {
  // The record handed in must be the base member at the start of an AiDoubleScan. A plain
  // AiSearchRecord would make this write past its end.
  auto* s = reinterpret_cast<AiDoubleScan*>(record);
  if (u == twin || SUnitIsDead(u)) return 0;
  // Friendly monsters of the same alignment leave here, so they never reach the hostile counts.
  // Those outside the listed families are not counted at all.
  if (u->eType == UNIT_MONSTER && !SUnitsAreHostile(game, twin, u) &&
      StatsGetUnitStat(u, STATS_ALIGNMENT, 0) == StatsGetUnitStat(twin, STATS_ALIGNMENT, 0)) {
    const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(u->dwClassId));
    if (row && std::find(std::begin(kAllyFamilies), std::end(kAllyFamilies), row->wBaseId) != std::end(kAllyFamilies))
      ++s->nAllies;
    return 0;
  }
  if (!(u->dwFlags & kFlagTargetable) || !SUnitsAreHostile(game, twin, u)) return 0;
  const i64 d = Sq(twin, u);
  // The strict comparison keeps the first of two equally near units.
  if (d < s->nNear) s->pNear = u, s->nNear = d;
  if (d < kClose) ++s->nClose;
  if (d < kNear32) {
    ++s->nCount32;
    if (AiIsPriorityTarget(twin, u)) s->pPriority = u;
  }
  // The owner must be set in the record before the scan starts, otherwise the owner's nearest
  // hostile and its count stay empty.
  if (s->pOwner) {
    const i64 o = Sq(s->pOwner, u);
    if (o < s->nOwnerNear) s->pOwnerNear = u, s->nOwnerNear = o;
    if (o < kClose) ++s->nOwnerClose;
  }
  return 0;
}

BOOL AiDoubleSkillAllowed(KGAMEDATA*, Unit* owner, Unit* twin, i32 skill, MonsterAiThinkContext* context) {
  if (!context || !Allowed(owner, twin, skill, context->pTarget, context->bInRange)) return 0;
  const SkillsRecord* rec = DataTablesGetSkillsRecord(skill);
  // Three charges are the full load, and a progressive skill that holds them is refused until they
  // are gone.
  return Progressive(rec) && Charges(twin, rec) >= 3 ? 0 : 1;
}

BOOL AiDoubleUseSkill(KGAMEDATA* game, Unit* owner, Unit* twin, i32 skill, BOOL inReach, Unit* unit, i32 x, i32 y,
                      MonsterAiThinkContext*) {
  // A null unit is allowed and means a cast at x, y; the unit checks further down are skipped for
  // it.
  if (!game || !twin || unit == twin || (owner && unit == owner)) return 0;
  Skill* own = skill >= 0 ? SkillsGetUnitSkill(twin, skill) : nullptr;
  if (!own) return 0;
  GameRoom* room = UnitGetRoom(twin);
  if ((unit && !(unit->dwFlags & kFlagTargetable)) || !room || DungeonIsTownRoom(room)) return 0;
  // Starting the run counts as success, so the caller ends its think here although the skill
  // itself has not been used.
  if (unit && SkillsGetRangeType(twin, own) == kRangeMelee && !inReach)
    return AiTaticsRunToUnit(game, twin, unit, AI_MOVE_FLAG_DROP_THINKS) ? 1 : 0;
  return AiTaticsUseSkill(game, twin, static_cast<u32>(SkillsGetSkillMode(twin, own)), skill, unit, x, y) ? 1 : 0;
}

i32 AiDoubleScoreSkill(KGAMEDATA* game, Unit* twin, i32 skill, Unit* t, const AiDoubleScan& scan,
                       MonsterAiThinkContext* ctx, i32* charges, Unit** unit) {
  *unit = nullptr;
  const SkillsRecord* rec = DataTablesGetSkillsRecord(skill);
  Skill* own = rec ? SkillsGetUnitSkill(twin, skill) : nullptr;
  if (!rec || !own || !t) return 0;
  const i32 level = SkillsGetLevel(twin, own, 1);
  // Example: bonus 5, required level 18, level 6 and resistance 50 give 5 + 4 + 6 - 5 = 10.
  const i32 base = rec->nAibonus + rec->nReqlevel / 4 + level - ResistFor(t, rec->nEType) / 10;
  const i32 rnd = Roll(twin, Fixed(ctx, 2, 0));
  const bool nearSelf = scan.nNear <= kNearSelf;
  const i64 dT = Sq(twin, t);
  const i32 life = AiTaticsGetLifePercent(twin);
  const bool w = Fixed(ctx, 1, 2) > 0 && CarriesPgsvState(twin);
  const bool apart = !UnitsAreInMeleeRange(twin, t, 4);
  const i32 c = Charges(twin, rec);
  const i64 reach1 = static_cast<i64>(Fixed(ctx, 1, 0)) * Fixed(ctx, 1, 0);
  // Aitypes 4 and 12 share their base and the progressive charge rule.
  auto charged = [&](i32* b) {
    *b = base - (dT > reach1 ? 10 : 0) + Fixed(ctx, 1, 1) + (ctx->bInRange || dT < 26 ? 10 : 0);
    // The running total grows even when the skill is then refused for holding three charges, so
    // skills scored later in the same think still see those charges.
    if (!Progressive(rec)) return true;
    *charges += c;
    return c < 3;
  };
  switch (rec->nAitype) {
    case 1: {
      if (rec->nAurastate > 0 && !CarriesAuraState(twin, rec)) return 0;
      *unit = twin;
      return rnd + base - (nearSelf ? 6 : 0) + (AiHasStateOfSameGroup(twin, rec->nAurastate) ? -10 : 10);
    }
    case 2:
      if (CarriesAuraState(twin, rec) || (rec->nAuratargetstate > 0 && UnitHasState(t, rec->nAuratargetstate)))
        return 0;
      *unit = t;
      return rnd + base - (nearSelf ? 10 : 0);
    case 3: {
      *unit = t;
      // Type 3 pays off in a crowd: five hostiles give 15 - 9 = +6, while two give 6 - 9 and a
      // further -10, so -13.
      i32 s = rnd + base + 3 * scan.nCount32 - 9;
      if (scan.nAllies > 5) s -= 2 * scan.nAllies;
      if (nearSelf) s -= 7;
      if (scan.nCount32 < 3) s -= 10;
      return s;
    }
    case 4: {
      i32 b = 0;
      if (!charged(&b)) return 0;
      *unit = t;
      if (Progressive(rec)) return rnd + b + Fixed(ctx, 1, 2);
      // The bonus grows with the charges of progressive skills already scored, so the order of the
      // skill list matters. A total of 2 adds 4 * 2 + 3 = 11.
      return Fixed(ctx, 1, 2) < 1 || w ? rnd + b + 4 * *charges + 3 : rnd + b - 10;
    }
    case 5:
    case 11: {
      if (!apart || !InMissileRange(rec, dT)) return 0;
      *unit = t;
      i32 s = rnd + base + (rec->nAitype == 11 ? 3 * scan.nCount32 : 0);
      // Five points go for each that holds: a hostile close by, the target within 5, and the
      // flagged state.
      s -= 5 * ((nearSelf ? 1 : 0) + (dT <= 25 ? 1 : 0) + (w ? 1 : 0));
      return s;
    }
    case 7:
      // No unit is set for type 7, which makes the caller aim at a point instead.
      if (life > 66) return 0;
      return rnd + base + 10 + (life < 45 ? 10 : 0);
    case 8: {
      if (life > 66) return 0;
      *unit = twin;
      // Low life multiplies the whole sum, not a fixed bonus: a sum of 12 becomes 24, and 48 below
      // 45 percent life.
      const i32 s = 2 * (rnd + base);
      return life < 45 ? 2 * s : s;
    }
    case 12: {
      if (t->eType == UNIT_MONSTER) {
        const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(t->dwClassId));
        // A monster target must yield at least 25 in the drain column of the current difficulty.
        // The index is capped at 2, the last one used.
        if (!row || row->nDrain[game->bDifficulty > 2 ? 2 : game->bDifficulty] < 25) return 0;
      }
      i32 b = 0;
      if (!charged(&b)) return 0;
      *unit = t;
      // The two bonuses add up: 8 points below 75 percent life, 20 below 50.
      return rnd + b + (life < 75 ? 8 : 0) + (life < 50 ? 12 : 0);
    }
    case 13: {
      const i32 b = base + Fixed(ctx, 1, 1) + (Fixed(ctx, 1, 2) < 1 || w ? *charges : -5);
      // When hurt or crowded, the double prefers to leave for the owner's nearest hostile,
      // provided fewer than four are close to the owner and that hostile is more than 5 away.
      if ((life < 50 || scan.nClose >= 4) && scan.pOwnerNear && scan.nOwnerClose < 4 &&
          Sq(twin, scan.pOwnerNear) > 25) {
        *unit = scan.pOwnerNear;
        return rnd + b + 20;
      }
      if (dT < 25) return 0;
      *unit = t;
      return rnd + b + (dT > 324 ? 10 : 0);
    }
    default:
      return 0;
  }
}

namespace {

void DoubleAssign(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx, bool withSkills) {
  i32* v = ctx->pControl->anValues;
  // Ends any repeated skill left over in the control before the new skill set is built.
  if (withSkills) v[0] = v[1] = 0;
  v[2] = 1;
  Unit* owner = AiGeneralGetOwner(game, m);
  if (!owner || owner->eType != UNIT_PLAYER) return;
  if (const i32 level = OwnLevel(owner, Aip8(ctx, 0), true); level > 0) v[2] = level;
  // Skill 0 has to be present because the think falls back on it when nothing else works.
  if (!SkillsGetUnitSkill(m, 0)) SkillsSetLevel(m, 0, 1, 0, 0, 0);
  SkillsSetLeftSkill(m, 0, -1);
  SkillsSetRightSkill(m, 0, -1);
  if (!withSkills) return;
  const i32 cls = static_cast<i32>(owner->dwClassId);
  for (i32 i = 0; i < SkillsGetCountByClass(cls); ++i) {
    const i32 skill = SkillsGetClassSkillByIndex(cls, i);
    // Value 2 must already hold the summon level, as each copied level is built from it.
    if (skill >= 0 && AiDoubleCanHaveSkill(owner, m, skill))
      SkillsSetLevel(m, skill, AiDoubleSkillLevel(owner, v[2], skill), 0, 0, 0);
  }
}

}  // namespace

void AiAssignDoubleWithSkills(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (game && monster && context && context->pControl) DoubleAssign(game, monster, context, true);
}

void AiAssignDouble(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (game && monster && context && context->pControl) DoubleAssign(game, monster, context, false);
}

void AiThinkSkillfulDouble(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!game || !monster || !context || !context->pControl) return;
  Unit* m = monster;
  i32* v = context->pControl->anValues;
  if (!m->pSkills) {
    AiTaticsIdle(game, m, 100);
    return;
  }
  EventRemoveUnitEventsOfType(game, m, kEventThink, 0);
  Unit* owner = AiGeneralGetOwner(game, m);
  Unit* t = context->pTarget;
  const BOOL r = context->bInRange;
  const i64 leash = static_cast<i64>(Fixed(context, 2, 2)) * Fixed(context, 2, 2);
  // Beyond the leash the null target makes the move choice consider the owner alone. This comes
  // first, so that a repeated skill cannot hold a strayed double in place.
  if (owner && Sq(owner, m) > leash && AiHirelingChooseMove(game, m, nullptr, owner, r, context, 0, 6)) return;
  // A repeating skill goes on at its unit while it has one.
  if (v[0] > 0) {
    if (Unit* p = SUnitGetTargetUnit(game, m)) t = p;
    if (t) {
      // The count drops even if the use fails, so a repeat that cannot go on runs out and the
      // normal choice below takes over.
      --v[0];
      if (AiDoubleUseSkill(game, owner, m, v[1], r, t, 0, 0, context)) return;
    } else {
      v[0] = v[1] = 0;
    }
  }
  if (t && context->nDistance > Fixed(context, 2, 1)) t = nullptr;
  if (!t) {
    SkillList* list = m->pSkills;
    for (Skill* s = SkillsGetFirstSkill(list); s; s = s->pNextSkill) {
      const i32 id = SkillsGetSkillId(s);
      const SkillsRecord* rec = DataTablesGetSkillsRecord(id);
      if (!rec) continue;
      // A state whose group is already represented is replaced rarely: 4 percent times 60 percent,
      // about 2.4 percent for each think.
      if (rec->nAitype == 1 && rec->nAurastate > 0 && !UnitHasState(m, rec->nAurastate) &&
          (!AiHasStateOfSameGroup(m, rec->nAurastate) || Roll(m, 100) < 4) && Roll(m, 100) < 60 &&
          (SkillsGetRangeType(m, s) != kRangeMelee || r) &&
          AiTaticsUseSkill(game, m, static_cast<u32>(SkillsGetSkillMode(m, s)), id, nullptr, 0, 0))
        return;
      if (rec->nAitype == 6 && !SkillsGetLeftSkillOfList(list) && Roll(m, 100) < 20) SkillsSetLeftSkill(m, id, -1);
    }
  }
  // The owner's target takes precedence, even where the double's own was just dropped for
  // distance.
  Unit* ot = OwnersTarget(game, owner, m);
  if (ot) t = ot;
  // 145 covers a distance of up to 12 from the owner.
  if (owner && Sq(owner, m) < 145 && AiHirelingChooseMove(game, m, t, owner, r, context, 0, 6)) return;
  if (!t) {
    AiTaticsIdle(game, m, 25);
    return;
  }
  const i32 chance = std::clamp(AiThinkParam(game, context, 3) - 2 * std::max(v[2], 1), 5, 100);
  if (r && Roll(m, 100) < chance && AiDoubleUseSkill(game, owner, m, 0, r, t, 0, 0, context)) return;
  AiDoubleScan scan;
  scan.pOwner = owner;
  AiTaticsScanUnits(game, m, &scan.base, &AiDoubleScanCallback, 1);
  if (!r) {
    if (ot)
      t = ot;
    else if (scan.pOwnerNear)
      t = scan.pOwnerNear;
    else if (scan.pPriority && Sq(m, scan.pPriority) < kNear32)
      t = scan.pPriority;
    // The target is known to be set here. If it is not a priority target but serves a living owner
    // within 32, that owner is attacked instead.
    if (!AiIsPriorityTarget(m, t)) {
      Unit* its = AiGeneralGetOwner(game, t);
      if (its && !SUnitIsDead(its) && Sq(m, its) < kNear32) t = its;
    }
  }
  // Four close hostiles give 8 in 32, one think in four; sixteen make it certain. The double runs
  // to its owner if that is more than 6 away, otherwise away from the target.
  if (scan.nClose >= 4 && Roll(m, 32) < 2 * scan.nClose) {
    if (owner && Sq(owner, m) > 36) {
      AiTaticsRunToUnitQuiet(game, m, owner);
      return;
    }
    if (AiTaticsRunAway(game, m, t, 8, 1)) return;
  }
  struct Candidate {
    Unit* unit;
    i32 skill;
    i32 score;
  };
  Candidate list[64];
  i32 n = 0;
  // Skill 0 with score 0 is the first entry, so the list is never empty and only positive scores
  // can join it.
  list[n++] = {t, 0, 0};
  i32 charges = 0;
  for (Skill* s = SkillsGetFirstSkill(m->pSkills); s && n < 64; s = s->pNextSkill) {
    const i32 id = SkillsGetSkillId(s);
    const SkillsRecord* rec = DataTablesGetSkillsRecord(id);
    if (!rec) continue;
    // Type 6 skills are never candidates. They are put on the left side now and then: 20 percent
    // when it is empty, 6 percent to replace one.
    if (rec->nAitype == 6) {
      const bool hasLeft = SkillsGetLeftSkillOfList(m->pSkills) != nullptr;
      if (Roll(m, 100) < (hasLeft ? 6 : 20)) SkillsSetLeftSkill(m, id, -1);
      continue;
    }
    Unit* at = nullptr;
    const i32 score = AiDoubleScoreSkill(game, m, id, t, scan, context, &charges, &at);
    // Only a score above the last one is added, so the list rises and its best entry stands at the
    // end. Scores of 5, 3 and 9 leave 0, 5, 9.
    if (score > list[n - 1].score) list[n++] = {at, id, score};
  }
  for (i32 i = n - 1; i >= 0; --i) {
    // Each entry is passed over one time in four, so the best is tried in 3 of 4 thinks and the
    // next one first in 3 of 16.
    if ((SeedRoll(&m->tSeed, 4) & 3) == 0) continue;
    Unit* at = list[i].unit;
    i32 x = 0, y = 0;
    // A skill aimed at nobody lands between the owner and the target.
    if (!at) {
      Unit* from = owner ? owner : m;
      x = (UnitGetX(from) + UnitGetX(t)) / 2;
      y = (UnitGetY(from) + UnitGetY(t)) / 2;
    }
    // Reach is measured again because the candidate's unit may differ from the think's target.
    const BOOL reach = at ? (UnitIsInAttackRange(m, at, 0) ? 1 : 0) : 0;
    if (AiDoubleUseSkill(game, owner, m, list[i].skill, reach, at, x, y, context)) {
      const SkillsRecord* rec = DataTablesGetSkillsRecord(list[i].skill);
      // Skills with this function are continued: the next thinks read both values near the top and
      // use the skill again before any new scoring.
      if (rec && rec->nSrvdofunc == kDoFuncRepeat) {
        v[0] = kRepeatThinks;
        v[1] = list[i].skill;
      }
      return;
    }
  }
  // Last resort when all entries were skipped or failed; the idle follows only if this fails as
  // well.
  if (AiDoubleUseSkill(game, owner, m, 0, UnitIsInAttackRange(m, t, 0) ? 1 : 0, t, 0, 0, context)) return;
  AiTaticsIdle(game, m, 15);
}
