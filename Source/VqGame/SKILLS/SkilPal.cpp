// The paladin's skill rows. An aura pulse lasts until one frame after the
// next aligned pulse, so a stopped aura fades one frame after the pulse it
// missed; each pulse is paid only when it reached somebody.
#include "VqGame/SKILLS/SkilPal.h"

#include <algorithm>

#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/SkillAssassin.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Life and mana are held in 256ths of a point: whole points are multiplied by 256 before they are
// added to stats 6 to 9, and shifted right by 8 to get points back. Mixing the two scales gives
// results off by a factor of 256.
constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatMana = 8, kStatMaxMana = 9, kStatLevel = 12;
constexpr i32 kStatCleanse = 110, kStatVelocity = 67, kStatAttackRate = 68, kStatOtherRate = 69;
// SkillsApplyAuraToUnit writes the source skill and its level into a state's list under these two
// stats, and SrvDoShieldStrike reads them back from the list of state 101.
constexpr i32 kStatStateSkill = 350, kStatStateLevel = 351;
constexpr i32 kStatOldLevel = 176, kStatOldMaxLife = 177;
constexpr i32 kStatePaid = 85, kStatePoison = 2, kStateChilled = 107, kStateEaten = 99, kStateLevelKept = 109;
constexpr i32 kStateFlagCurable = 12, kStateFlagUndead = 33;
constexpr i32 kChillChance = 20;
constexpr i32 kDeadMonsterMode = 12;
constexpr u32 kCorpseFlags = 0x2 | 0x4;
constexpr u32 kCorpseSelectable = 1u << 7;
constexpr u32 kConvertListFlags = 0x802, kConvertDropsFlag = 0x8, kTimedList = 2;
constexpr i32 kConvertAiRow = 11, kConvertedAlignment = 2;
constexpr i32 kConvertTargetList = 9;
constexpr i32 kItemTypeShield = 51, kStateShieldSkill = 101;
constexpr u32 kShieldHitClass = 101;
constexpr u32 kHitClassSkill = 13;
constexpr u16 kAuraResultFlag = 32;
constexpr u32 kAuraSearchFlag = 1;

const SkillsRecord* RowOf(i32 skillId) { return DataTablesGetSkillsRecord(skillId); }
// State 0 passes this test but fails OwnState, which is why a caster's own aura state goes through
// OwnState and a target state through ValidState.
bool ValidState(i32 s) { return s >= 0 && s < StatesGetNumStates(); }
bool OwnState(i32 s) { return s >= 1 && s < StatesGetNumStates(); }
i32 StatCount() { return sgptDataTables ? sgptDataTables->nNumItemStatCost : 0; }
i32 Calc(Unit* unit, i32 calc, i32 skillId, i32 level) { return SkillsEvalCalc(unit, calc, skillId, level); }
bool InTown(const Unit* unit) {
  const GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  return room && DungeonIsTownRoom(room);
}

// An expiry lies at least one frame ahead: at frame 1000, a length of 0 or below gives 1001 and a
// length of 50 gives 1050. The sum is made in 64 bits and clamped, so a very long duration cannot
// wrap to a frame in the past.
i32 Expiry(KGAMEDATA* game, i64 frames) {
  return static_cast<i32>(std::clamp<i64>(i64{game->nFrame} + std::max<i64>(frames, 1), 0, INT32_MAX));
}

// The pulse's frames: until one frame after the next aligned pulse.
i32 PulseLength(KGAMEDATA* game, Unit* unit, const SkillsRecord* row, i32 skillId, i32 level) {
  // At frame 100 with the next pulse due at 150 this gives 51 frames, so the state still stands
  // when the pulse of frame 150 comes to renew it. Without the extra frame the two would fall on
  // the same frame.
  return SkillsGetNextPulseFrame(game, unit, row, skillId, level) + 1 - game->nFrame;
}

// The pulse starts with a count of 0 and -1 in its stat slots, since a negative id is what ends
// the stat loops. nState is left at 0, which ValidState accepts, so a caller has to set nState
// before the pulse is applied.
AuraPulse NewPulse(KGAMEDATA* game, Unit* unit, const SkillsRecord* row, i32 skillId, i32 level) {
  AuraPulse p{};
  p.nSkill = skillId;
  p.nLevel = level;
  p.nDuration = PulseLength(game, unit, row, skillId, level);
  std::fill(std::begin(p.anStats), std::end(p.anStats), -1);
  return p;
}

// The aura stats (stopping at the first negative id), their values for the
// caster only when withValues.
void TakeAuraStats(AuraPulse* p, Unit* caster, const SkillsRecord* row, i32 skillId, i32 level, bool withValues) {
  // A caster that cannot pay still pulses, but with empty slots: the state is set and no stat is
  // given. With ids 5, -1, 9 in the row, just the first is taken, as the loop stops at the -1 and
  // never sees the 9.
  std::fill(std::begin(p->anStats), std::end(p->anStats), -1);
  if (!withValues) return;
  const i16 stats[] = {row->nAurastat1, row->nAurastat2, row->nAurastat3, row->nAurastat4, row->nAurastat5, row->nAurastat6};
  const i32 calcs[] = {row->nAurastatcalc1, row->nAurastatcalc2, row->nAurastatcalc3,
                       row->nAurastatcalc4, row->nAurastatcalc5, row->nAurastatcalc6};
  for (i32 i = 0; i < AURA_PULSE_STATS && stats[i] >= 0; ++i) {
    p->anStats[i] = stats[i];
    p->anValues[i] = Calc(caster, calcs[i], skillId, level);
  }
}

// Works as TakeAuraStats does, but from the row's five passive stats. PulseWithDamage and
// SrvDoCorpseHealAura use it for the caster's own share of the aura.
void TakePassiveStats(AuraPulse* p, Unit* caster, const SkillsRecord* row, i32 skillId, i32 level, bool withValues) {
  std::fill(std::begin(p->anStats), std::end(p->anStats), -1);
  if (!withValues) return;
  const i16 stats[] = {row->nPassivestat1, row->nPassivestat2, row->nPassivestat3, row->nPassivestat4, row->nPassivestat5};
  const i32 calcs[] = {row->nPassivecalc1, row->nPassivecalc2, row->nPassivecalc3, row->nPassivecalc4, row->nPassivecalc5};
  for (i32 i = 0; i < 5 && stats[i] >= 0; ++i) {
    p->anStats[i] = stats[i];
    p->anValues[i] = Calc(caster, calcs[i], skillId, level);
  }
}

bool PaysWithMana(Unit* unit) { return unit && unit->eType == UNIT_PLAYER; }

// A paying player shows state 85 while its pulses reach somebody.
void ChargePulse(Unit* unit, i32 cost, i32 reached) {
  // Units other than players pulse for free. A cost below 1 returns before state 85 is touched, so
  // a free aura neither sets nor clears that state.
  if (!PaysWithMana(unit) || cost < 1) return;
  if (reached > 0) {
    UnitSetState(unit, kStatePaid, 1);
    SkillsPayAuraMana(unit, cost);
  } else {
    UnitSetState(unit, kStatePaid, 0);
  }
}

// A pulse that also damages: its target block and the record it copies.
struct DamagePulse {
  // The block must stay an AuraPulse, because ApplyDamagePulse hands it on to
  // SkillsApplyAuraToUnit. Its nCount can rise more than once for one unit, as the stats taken and
  // the unit itself are both counted; ChargePulse merely asks whether it is above zero.
  AuraPulse tTargets;
  bool bHasStats;
  // Null when the skill deals no elemental damage at this level. Otherwise it points at a local of
  // PulseWithDamage, which outlives the radius search that uses it.
  DamageRecord* pRecord;
  bool bChill;
};

void ApplyDamagePulse(SkillsRadiusContext* context, Unit* unit, DamagePulse* d) {
  if (d->bHasStats && ValidState(d->tTargets.nState)) {
    // SkillsApplyAuraToUnit casts pArgument to AuraPulse, so it gets a copy of the context with
    // the argument swapped. The original context stays intact for the units that follow in the
    // search.
    SkillsRadiusContext inner = *context;
    inner.pArgument = &d->tTargets;
    SkillsApplyAuraToUnit(&inner, unit);
  }
  if (d->pRecord) {
    // The damage calls get a copy they may change, so that what happens to one unit's record does
    // not carry over to the next unit.
    DamageRecord copy = *d->pRecord;
    SUnitDmgApplyDamage(context->pGame, context->pSource, unit, 1, &copy);
    SUnitDmgApplyHitResult(context->pGame, context->pSource, unit, &copy);
  }
}

i32 DamageAuraCallback(SkillsRadiusContext* context, Unit* unit) {
  if (!context || !context->pArgument || !unit) return 0;
  auto* d = static_cast<DamagePulse*>(context->pArgument);
  if (d->bChill) {
    // In a chilling pulse, a monster whose cold effect is 0 or more is passed over entirely: no
    // stats, no damage, and no addition to the count that decides payment.
    if (unit->eType == UNIT_MONSTER && SUnitDmgGetColdEffect(context->pGame, unit) >= 0) return 0;
    ApplyDamagePulse(context, unit, d);
    // The roll is made anew on each pulse from the struck unit's own seed. A roll below 20 sets
    // state 107 and one of 20 or more clears it, so the state can come and go while the aura
    // holds.
    UnitSetState(unit, kStateChilled, SeedRoll(&unit->tSeed, 100) < static_cast<u32>(kChillChance) ? 1 : 0);
  } else {
    ApplyDamagePulse(context, unit, d);
  }
  ++d->tTargets.nCount;
  return 1;
}

// End callback of the chilling pulse on its caster. A dead unit whose state is marked to stay on
// death keeps it untouched; otherwise the aura state goes, and a living unit loses state 107 with
// it.
void EndColdAura(Unit* unit, i32 state, StatList*) {
  if (!unit) return;
  if (SUnitIsDead(unit) && StatesStaysOnDeath(unit, state)) return;
  UnitSetState(unit, state, 0);
  if (!SUnitIsDead(unit)) UnitSetState(unit, kStateChilled, 0);
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
}

// Shared body of SrvDoDamageAura and SrvDoColdAura. It first renews the caster's own state with
// the passive stats, then sends a second pulse with the aura stats and elemental damage to the
// units in radius, and finally charges by how many were reached.
i32 PulseWithDamage(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, bool chill) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row || !OwnState(row->nAurastate)) return 0;
  const i32 cost = SkillsGetManaCost(skillId, level);
  // Mana is read once, before anything is spent, so the caster's pulse and the targets' pulse
  // agree on whether the stats are given.
  const bool paid = !PaysWithMana(unit) || StatsGetUnitStat(unit, kStatMana, 0) >= cost;
  AuraPulse own = NewPulse(game, unit, row, skillId, level);
  own.nState = row->nAurastate;
  own.pfnEnd = chill ? EndColdAura : SkillsEndOwnAura;
  TakePassiveStats(&own, unit, row, skillId, level, paid);
  SkillsApplyToSelf(game, unit, SkillsApplyAuraToUnit, &own);
  // In town the caster keeps its own state, but nobody is searched for or damaged and no mana is
  // charged.
  if (InTown(unit)) return 1;
  DamagePulse d{};
  d.tTargets = NewPulse(game, unit, row, skillId, level);
  d.tTargets.nState = ValidState(row->nAuratargetstate) ? row->nAuratargetstate : -1;
  TakeAuraStats(&d.tTargets, unit, row, skillId, level, paid);
  // One non-zero value is enough to make the stat pulse worth applying. If they are zero
  // throughout, ApplyDamagePulse skips the state as well and deals just the damage.
  for (i32 i = 0; i < AURA_PULSE_STATS && d.tTargets.anStats[i] >= 0; ++i) d.bHasStats |= d.tTargets.anValues[i] != 0;
  DamageRecord record{};
  // The record is prepared once for the whole search. A row without a hit class falls back to 13,
  // and flag 32 joins the row's own result flags.
  if (SkillsFillElementalDamage(unit, &record, skillId, level) > 0) {
    record.dwHitClass = row->nHitClass ? row->nHitClass : kHitClassSkill;
    record.wResultFlags = static_cast<u16>(row->nResultFlags | kAuraResultFlag);
    record.dwHitFlags = row->nHitFlags;
    d.pRecord = &record;
  }
  d.bChill = chill;
  SkillsForEachUnitInRadius(game, unit, 0, 0, Calc(unit, row->nAurarangecalc, skillId, level),
                            static_cast<u32>(row->nAurafilter), DamageAuraCallback, &d, kAuraSearchFlag);
  ChargePulse(unit, cost, d.tTargets.nCount);
  return 1;
}

// nCount sums the corpses used up in one pulse; it is what SrvDoCorpseHealAura passes to
// ChargePulse.
struct CorpsePulse {
  i32 nSkill, nLevel, nCount;
};

i32 CorpseHealCallback(SkillsRadiusContext* context, Unit* unit) {
  if (!context || !context->pArgument) return 0;
  auto* c = static_cast<CorpsePulse*>(context->pArgument);
  // The caster is the context's source and the corpse is the unit found. No null test of the unit
  // is needed here, because SkillsConsumeCorpseHeal returns 0 for a null corpse.
  const i32 eaten = SkillsConsumeCorpseHeal(context->pGame, context->pSource, unit, c->nSkill, c->nLevel, 0);
  c->nCount += eaten;
  return eaten;
}

// Every list of the unit with the flag removed and freed.
void RemoveListsWithFlag(Unit* unit, u32 flag) {
  // The list is looked up again after each removal rather than walked, so no freed list is ever
  // followed. The guard stops the loop after 256 removals, so it ends even if a lookup kept
  // finding something.
  for (i32 guard = 0; guard < 256; ++guard) {
    StatList* list = StatsGetListWithFlag(unit, flag);
    if (!list) return;
    StatsRemoveListFromUnit(unit, list);
    StatsListFree(list);
  }
}

}  // namespace

// ---- the pulse on one unit ----

i32 SkillsApplyAuraToUnit(SkillsRadiusContext* context, Unit* unit) {
  // Serves both as a radius callback and, through SkillsApplyToSelf, for the caster. It sets the
  // timed state, then treats each stat in one of three ways: a cleanse acts at once, a direct stat
  // is added to the unit itself, and others are stored in the state's list so they end with it.
  if (!context || !context->pArgument || !unit) return 0;
  auto* p = static_cast<AuraPulse*>(context->pArgument);
  KGAMEDATA* game = context->pGame;
  TimedStateParams t{};
  t.pSource = context->pSource;
  t.pTarget = unit;
  t.nSkill = p->nSkill;
  t.nLevel = p->nLevel;
  t.nDuration = p->nDuration;
  t.nStat = -1;
  t.nState = p->nState;
  t.pfnEnd = p->pfnEnd;
  StatList* list = ValidState(p->nState) ? SkillsSetUnitStateStats(&t) : nullptr;
  // SrvDoAura reads pList straight after applying the pulse to the caster. Each further unit
  // overwrites it, so it refers to the last unit handled.
  p->pList = list;
  // A negative id ends the loop, whereas a zero value or an id outside the stat table skips just
  // that slot.
  for (i32 i = 0; i < AURA_PULSE_STATS && p->anStats[i] >= 0; ++i) {
    const i32 stat = p->anStats[i];
    i32 value = p->anValues[i];
    if (value == 0 || stat < 1 || stat >= StatCount()) continue;
    // For stat 110 the value is a percentage passed to SkillsCleanseUnit and never stored. The
    // count rises when the unit had poison or a curse.
    if (stat == kStatCleanse) {
      p->nCount += SkillsCleanseUnit(game, unit, value);
      continue;
    }
    value = SkillsAdjustCurseResist(unit, stat, value);
    // A stat reduced to 0 by the resist adjustment is not counted, so a pulse that achieves
    // nothing else on anyone is not paid for.
    if (value == 0) continue;
    const ItemStatCostRecord* cost = DataTablesGetItemStatCostRecord(stat);
    // Direct stats are added again on each pulse and are not taken back at the end. With 25000
    // now, a value of 1000 and a maximum stat of 25600, the result is 25600. At the next pulse
    // nothing changes, so the unit is not counted and does not cause a charge.
    if (cost && (cost->dwFlags & STAT_FLAG_DIRECT)) {
      const i64 now = StatsGetUnitStat(unit, stat, 0);
      i64 next = now + value;
      if (cost->nMaxStat >= 0 && cost->nMaxStat < StatCount())
        next = std::min<i64>(next, StatsGetUnitStat(unit, cost->nMaxStat, 0));
      if (next == now) continue;
      StatsSetUnitStat(unit, stat, static_cast<i32>(std::clamp<i64>(next, INT32_MIN, INT32_MAX)), 0);
      ++p->nCount;
      continue;
    }
    // The remaining stats need a list to live in; without a valid state, or if none could be set,
    // they are dropped uncounted.
    if (!list) continue;
    // For stats 67 and 68 the unit's cold effect is a floor: a value of -60 on a unit whose cold
    // effect is -50 is stored as -50.
    if (stat == kStatVelocity || stat == kStatAttackRate) value = std::max(value, SUnitDmgGetColdEffect(game, unit));
    // The update bit is raised just when a value differs, so a renewed aura with the same numbers
    // causes no fresh update.
    if (StatsListGetStat(list, stat, 0) != value) {
      StatsListSetStatValue(list, stat, value, 0);
      UnitSetStateUpdateBit(unit, p->nState, 1);
    }
    if (stat == kStatAttackRate) StatsListSetStatValue(list, kStatOtherRate, value, 0);
    // An unchanged stat still counts, which is what keeps a steady aura being paid for on each
    // renewal.
    ++p->nCount;
  }
  // Comes after the stat loop so that the animation data is set with the new rates in place. Units
  // without a path skip it.
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
  if (list) {
    StatsListSetStatValue(list, kStatStateSkill, p->nSkill, 0);
    StatsListSetStatValue(list, kStatStateLevel, p->nLevel, 0);
  }
  // SrvDoAura fills this from the row's passive state, so a unit reached by the pulse loses that
  // state's list. The list is unlinked before it is freed, and 0 or below means there is nothing
  // to remove.
  if (p->nRemoveState >= 1)
    if (StatList* gone = StatsGetListWithState(unit, p->nRemoveState)) {
      StatsRemoveListFromUnit(unit, gone);
      StatsListFree(gone);
      UnitSetStateUpdateBit(unit, p->nRemoveState, 1);
    }
  return 1;
}

// The percentage is the share of the remaining time that is kept, not the share removed. With 200
// frames left and 40 percent, the list ends 80 frames from now.
i32 SkillsCleanseUnit(KGAMEDATA* game, Unit* unit, i32 percent) {
  if (!game || !unit) return 0;
  const auto shorten = [&](StatList* list) {
    // An expire frame already behind the clock counts as 0 left, and Expiry then lifts it to the
    // next frame.
    const i64 left = std::max<i64>(i64{StatsListGetExpireFrame(list)} - game->nFrame, 0);
    const i32 expiry = Expiry(game, left * percent / 100);
    StatsListSetExpireFrame(list, expiry);
    // The list's expire frame and the unit's timed event have to name the same frame, so moving
    // one requires a new event for the other.
    EventAddToUnit(game, unit, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
  };
  i32 found = 0;
  if (StatList* poison = UnitHasState(unit, kStatePoison) ? StatsGetListWithState(unit, kStatePoison) : nullptr) {
    shorten(poison);
    found = 1;
  }
  const i32 curses = sgptDataTables ? sgptDataTables->nNumCurseStates : 0;
  for (i32 i = 0; i < curses; ++i) {
    const i32 state = sgptDataTables->pCurseStates[i];
    StatList* list = UnitHasState(unit, state) ? StatsGetListWithState(unit, state) : nullptr;
    if (!list) continue;
    found = 1;
    // A curse without flag 12 keeps its full time, yet it has already made the result 1, so it
    // counts as reached.
    if (DataTablesStateHasFlag(state, kStateFlagCurable)) shorten(list);
  }
  return found;
}

// End callback of the caster's own aura state. State 85 goes with it, so the sign of a paid pulse
// does not outlast the aura, and the unit's skills are refreshed once the states are cleared.
void SkillsEndOwnAura(Unit* unit, i32 state, StatList*) {
  if (!unit) return;
  UnitSetState(unit, state, 0);
  if (UnitHasState(unit, kStatePaid)) UnitSetState(unit, kStatePaid, 0);
  SkillsRefreshUnitSkills(unit);
}

// Usable corpses are monsters in mode 12, without state flag 33, whose second stats record has the
// selectable bit. The return value is 1 for a corpse used and 0 otherwise, which lets callers add
// it up directly.
i32 SkillsConsumeCorpseHeal(KGAMEDATA* game, Unit* caster, Unit* corpse, i32 skillId, i32 level, i32 noRoll) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !caster || !corpse || !row || corpse->eType != UNIT_MONSTER) return 0;
  if (corpse->dwMode != kDeadMonsterMode || StatsUnitHasStateFlag(corpse, kStateFlagUndead)) return 0;
  const MonStats2Record* look = DataTablesGetMonStats2Record(static_cast<i32>(corpse->dwClassId));
  if (!look || !(look->dwFlags & kCorpseSelectable)) return 0;
  // calc1 is the percent chance, rolled from the caster's seed unless noRoll is set. The cast to
  // signed matters: a negative chance would otherwise compare as a huge unsigned number and always
  // succeed.
  if (!noRoll && static_cast<i32>(SeedRoll(&caster->tSeed, 100)) >= Calc(caster, row->nCalc1, skillId, level)) return 0;
  // Points are whole and the stats are in 256ths. With life 2560, a maximum of 12800 and 15
  // points, life becomes 2560 + 3840 = 6400. The maximum caps the gain.
  const auto gain = [&](i32 stat, i32 most, i32 points) {
    const i64 v = std::min<i64>(i64{StatsGetUnitStat(caster, stat, 0)} + i64{points} * 256,
                                StatsGetUnitStat(caster, most, 0));
    StatsSetUnitStat(caster, stat, static_cast<i32>(std::clamp<i64>(v, 0, INT32_MAX)), 0);
  };
  gain(kStatLife, kStatMaxLife, Calc(caster, row->nCalc2, skillId, level));
  gain(kStatMana, kStatMaxMana, Calc(caster, row->nCalc3, skillId, level));
  // The corpse is marked with state 99 and loses flag bits 0x2 and 0x4 once both gains are in.
  UnitSetState(corpse, kStateEaten, 1);
  corpse->dwFlags &= ~kCorpseFlags;
  return 1;
}

// ---- the aura pulses ----

i32 SrvDoAura(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  // One AuraPulse serves the caster and then the units in radius, with its state and end callback
  // changed in between. Its count therefore already includes what the caster gained when the
  // payment is decided.
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row) return 0;
  const i32 cost = SkillsGetManaCost(skillId, level);
  const i32 mana = StatsGetUnitStat(unit, kStatMana, 0);
  AuraPulse p = NewPulse(game, unit, row, skillId, level);
  // A player short of mana still renews the states but hands out no stats. The count then stays at
  // 0, and ChargePulse clears state 85 instead of taking mana.
  TakeAuraStats(&p, unit, row, skillId, level, !PaysWithMana(unit) || mana >= cost);
  if (row->nPassivestate > 0) p.nRemoveState = row->nPassivestate;
  if (OwnState(row->nAurastate)) {
    p.nState = row->nAurastate;
    p.pfnEnd = SkillsEndOwnAura;
    SkillsApplyToSelf(game, unit, SkillsApplyAuraToUnit, &p);
    // Passives only with mana to spare beyond the pulse's cost.
    if (p.pList && mana > cost && row->nPassivestate < 1) {
      const i16 stats[] = {row->nPassivestat1, row->nPassivestat2, row->nPassivestat3, row->nPassivestat4,
                           row->nPassivestat5};
      const i32 calcs[] = {row->nPassivecalc1, row->nPassivecalc2, row->nPassivecalc3, row->nPassivecalc4,
                           row->nPassivecalc5};
      // An invalid id skips its slot here, where TakePassiveStats would stop. The values go into
      // the caster's list after the pulse was applied and do not add to the count.
      for (i32 i = 0; i < 5; ++i) {
        if (stats[i] < 1 || stats[i] >= StatCount()) continue;
        if (const i32 v = Calc(unit, calcs[i], skillId, level)) StatsListSetStatValue(p.pList, stats[i], v, 0);
      }
    }
  }
  // A row without a target state stops here, after the caster's own part, so such a pulse never
  // reaches ChargePulse and costs nothing.
  if (!ValidState(row->nAuratargetstate)) return 1;
  p.nState = row->nAuratargetstate;
  // The callback is dropped because SkillsEndOwnAura is meant for the caster: it clears state 85
  // and refreshes skills.
  p.pfnEnd = nullptr;
  SkillsForEachUnitInRadius(game, unit, 0, 0, Calc(unit, row->nAurarangecalc, skillId, level),
                            static_cast<u32>(row->nAurafilter), SkillsApplyAuraToUnit, &p, kAuraSearchFlag);
  ChargePulse(unit, cost, p.nCount);
  return 1;
}

i32 SrvDoDamageAura(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  return PulseWithDamage(game, unit, skillId, level, false);
}
// Differs from SrvDoDamageAura in skipping monsters by cold effect, rolling for state 107 and
// ending through EndColdAura.
i32 SrvDoColdAura(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  return PulseWithDamage(game, unit, skillId, level, true);
}

// The caster's own state carries the passive stats, while the radius search looks for corpses to
// use up. Neither the state nor those stats depend on a corpse being found.
i32 SrvDoCorpseHealAura(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row || !OwnState(row->nAurastate)) return 0;
  const i32 cost = SkillsGetManaCost(skillId, level);
  AuraPulse own = NewPulse(game, unit, row, skillId, level);
  own.nState = row->nAurastate;
  own.pfnEnd = SkillsEndOwnAura;
  TakePassiveStats(&own, unit, row, skillId, level,
                   !PaysWithMana(unit) || StatsGetUnitStat(unit, kStatMana, 0) >= cost);
  SkillsApplyToSelf(game, unit, SkillsApplyAuraToUnit, &own);
  CorpsePulse c{skillId, level, 0};
  // In town the search is skipped but ChargePulse still runs with a count of 0, so a player whose
  // aura has a cost loses state 85 there.
  if (!InTown(unit))
    SkillsForEachUnitInRadius(game, unit, 0, 0, Calc(unit, row->nAurarangecalc, skillId, level),
                              static_cast<u32>(row->nAurafilter), CorpseHealCallback, &c, kAuraSearchFlag);
  ChargePulse(unit, cost, c.nCount);
  return 1;
}

// ---- strikes ----

i32 SrvStWeaponHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  // The used skill is a precondition: without one, or without a row, no target is looked up and
  // the strike returns 0.
  Skill* used = unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  Unit* target = row && used ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!target || !UnitIsInAttackRange(unit, target, 0)) return 0;
  DamageRecord record{};
  record.wResultFlags = SUnitDmgRollHit(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
  // On a miss the record keeps just the result flags of the roll and still goes to
  // SUnitDmgCheckFatal, so misses take the same way out as hits.
  if (record.wResultFlags & DMG_RESULT_HIT) {
    record.nDamPct = Calc(unit, row->nCalc1, skillId, level);
    // A source share of 0 in the row means 128. The cap at 255 protects the narrowing to a byte,
    // where 300 would otherwise wrap to 44.
    const i32 share = row->nSrcDam ? row->nSrcDam : 128;
    SUnitDmgRollDamage(game, unit, target, &record, 0, static_cast<u8>(std::min(share, 255)));
    if (const i32 extra = Calc(unit, row->nCalc4, skillId, level); extra > 0 && row->nEType)
      SkillsAddElementalDamage(unit, &record, row->nEType, extra, 0, nullptr, nullptr);
    SkillsFillElementalDamage(unit, &record, skillId, level);
    // Flags are merged in after the damage calls, so anything those calls set in the record is
    // kept.
    record.dwHitFlags |= DMG_HIT_COMPUTED | row->nHitFlags;
    record.wResultFlags |= row->nResultFlags;
  }
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
  return 1;
}

// Strikes with normal weapon damage and adds fire, cold and lightning, each a percentage of a
// second roll of weapon damage. A counter kept in the used skill picks a different hit class from
// one hit to the next.
i32 SrvStElementalStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Skill* used = unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  Unit* target = row && used ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!target) return 0;
  DamageRecord record{};
  record.wResultFlags = SUnitDmgRollHit(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
  if (record.wResultFlags & DMG_RESULT_HIT) {
    const i32 share = row->nSrcDam ? row->nSrcDam : 128;
    SUnitDmgRollDamage(game, unit, target, &record, 0, static_cast<u8>(std::min(share, 255)));
    record.dwHitFlags |= DMG_HIT_COMPUTED | row->nHitFlags;
    record.wResultFlags |= row->nResultFlags;
    // The weapon's own roll, the base of the three elements' shares.
    Unit* weapon = UnitGetWeaponForSkill(unit, 0);
    const bool twoHanded = weapon && ITEMSIsA(weapon, 2);
    // Two-handed weapons read stats 23 and 24, others 21 and 22. With no weapon the range is
    // raised to at least 1 to 2.
    i64 lo = StatsGetUnitStat(unit, twoHanded ? 23 : 21, 0), hi = StatsGetUnitStat(unit, twoHanded ? 24 : 22, 0);
    if (!weapon) {
      lo = std::max<i64>(lo, 1);
      hi = std::max<i64>(hi, 2);
    }
    lo *= 256;
    // The upper end is held at least one whole point above the lower, so the roll never gets an
    // empty span: 5 to 5 becomes 1280 to 1536, a span of 256.
    hi = std::max(hi * 256, lo + 256);
    const i64 base = lo + SeedRoll(&unit->tSeed, static_cast<i32>(std::min<i64>(hi - lo, INT32_MAX)));
    // The bonus stat scales the percentage first, then the percentage scales the base. With a base
    // of 2560, calc 50 and a bonus of 20, c is 60 and the share is 1536, or 6 points.
    const auto share3 = [&](i32 calc, i32 bonusStat) {
      const i64 c = i64{Calc(unit, calc, skillId, level)} * (100 + StatsGetUnitStat(unit, bonusStat, 0)) / 100;
      return static_cast<i32>(std::clamp<i64>(base * c / 100, INT32_MIN, INT32_MAX));
    };
    record.nFire += share3(row->nCalc1, 329);
    record.nCold += share3(row->nCalc2, 331);
    record.nLigt += share3(row->nCalc3, 330);
    record.nCLen += SkillsGetElementalLength(unit, skillId, level, 1);
    static constexpr u32 kClasses[3] = {32, 48, 64};
    // The double modulo keeps the index within 0 to 2 even for a negative stored value: -1 gives
    // 2. The counter moves on hits alone, since this block is skipped on a miss.
    const i32 word = ((SkillsGetSkillVar1(used) % 3) + 3) % 3;
    record.dwHitClass = kClasses[word];
    SkillsSetSkillVar1(used, (word + 1) % 3);
  }
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
  return 1;
}

// Answers 1 when the secondary arm holds an item of type 51 and 0 for anything else, including an
// empty hand or a unit without an inventory.
i32 SrvStHasShield(KGAMEDATA*, Unit* unit, i32, i32) {
  Unit* item = nullptr;
  if (!unit || !unit->pInventory || !INVENTORYGetSecondaryArmItem(unit->pInventory, &item) || !item) return 0;
  return ITEMSIsA(item, kItemTypeShield) ? 1 : 0;
}

// Needs the hit to be pending already; with no row, target or pending hit it returns 1 and does
// nothing.
i32 SrvDoSacrificeHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Unit* target = row && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  DamageRecord* pending = target ? SUnitDmgGetPendingHit(unit, target) : nullptr;
  if (!pending) return 1;
  // The caster's cost is taken from the damage the target can actually lose. With 5120 pending,
  // 2560 life left and calc2 at 8, it is 2560 * 8 / 100 = 204, not a share of the full 5120.
  const i64 amount = std::min<i64>(pending->nDam, StatsGetUnitStat(target, kStatLife, 0)) *
                     Calc(unit, row->nCalc2, skillId, level) / 100;
  DamageRecord self{};
  self.nDam = static_cast<i32>(std::clamp<i64>(amount, 0, INT32_MAX));
  self.nLifeDam = self.nDam;
  self.dwHitFlags = DMG_HIT_NOT_HOSTILE;
  self.wResultFlags = DMG_RESULT_HIT;
  // The caster's damage is worked out and applied before the pending hit is resolved, because
  // resolving it would change the target's life that the amount depends on.
  SUnitDmgApplyDamage(game, unit, unit, 0, &self);
  SUnitDmgResolvePendingHit(game, unit, target);
  return 1;
}

// ---- conversion ----

void SkillsEndConversion(Unit* unit, i32 state, StatList*) {
  // Remove callback of the list made in SrvDoConvert, and the counterpart of its changes:
  // alignment returns to 0, the unit leaves the target lists, and a lowered level and life are
  // restored from the list of state 109.
  if (!unit) return;
  UnitSetState(unit, state, 0);
  SUnitSetAlignment(unit, 0, 1);
  if (unit->pGame) TargetsRemoveUnit(unit->pGame, unit);
  if (StatList* kept = StatsGetListWithState(unit, kStateLevelKept)) {
    const i64 oldMax = StatsListGetStat(kept, kStatOldMaxLife, 0);
    const i64 max = StatsGetUnitBaseStat(unit, kStatMaxLife, 0) >> 8, life = StatsGetUnitStat(unit, kStatLife, 0) >> 8;
    StatsSetUnitStat(unit, kStatLevel, StatsListGetStat(kept, kStatOldLevel, 0), 0);
    // The share of life left is carried over to the old maximum. With an old maximum of 200 points
    // and 50 of 100 left now, the unit gets 100. The values it needs are read before the kept list
    // is freed.
    const i64 points = max > 0 ? oldMax * life / max : 1;
    StatsRemoveListFromUnit(unit, kept);
    StatsListFree(kept);
    // Both results are turned back into 256ths and held to at least 256, so neither falls below
    // one point.
    StatsSetUnitStat(unit, kStatMaxLife, static_cast<i32>(std::clamp<i64>(oldMax * 256, 256, INT32_MAX)), 0);
    StatsSetUnitStat(unit, kStatLife, static_cast<i32>(std::clamp<i64>(points * 256, 256, INT32_MAX)), 0);
  }
  RemoveListsWithFlag(unit, kConvertDropsFlag);
}

// Acts on a hit that is already pending against the target. If the conversion fails the hit is
// resolved as a normal blow; if it succeeds the hit is discarded and the monster changes sides for
// a time.
i32 SrvDoConvert(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  Unit* target = SUnitGetTargetUnit(game, unit);
  if (!target || !SUnitDmgGetPendingHit(unit, target)) return 0;
  // The chance is rolled last, so a target that could not be converted anyway uses up no roll of
  // the caster's seed. A monster on an alignment other than 0, which includes one converted
  // earlier, fails before it.
  const bool converts = target->eType == UNIT_MONSTER && MonsterGetSpecialClass(target) == 0 &&
                        UnitGetAlignment(target) == 0 && SkillsCanOverrideMonsterAi(target, kConvertAiRow) &&
                        static_cast<i32>(SeedRoll(&unit->tSeed, 100)) < Calc(unit, row->nCalc1, skillId, level);
  if (!converts || !ValidState(row->nAuratargetstate)) {
    SUnitDmgResolvePendingHit(game, unit, target);
    return 1;
  }
  // Conversion takes the place of the damage. The hit must be removed here, or the blow would
  // still be pending against a monster that now has the new alignment.
  SUnitDmgRemovePendingHit(game, unit, target);
  const i32 state = row->nAuratargetstate;
  const i32 expiry = Expiry(game, Calc(unit, row->nAuralencalc, skillId, level));
  StatList* list = StatsGetListWithState(target, state);
  // A list that already bears the state is reused with a new expiry. A second one would run
  // SkillsEndConversion separately when it ended.
  if (!list) {
    list = StatsAllocList(target->pMemPool, kConvertListFlags, expiry, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
    if (!list) return 1;
    StatsListSetState(list, state);
    // This callback is what undoes the conversion, so the list must have it before it is linked
    // and given its time.
    StatsListSetRemoveCallback(list, SkillsEndConversion);
    StatsListLinkToUnit(target, list, 1);
    UnitSetState(target, state, 1);
  }
  StatsListSetExpireFrame(list, expiry);
  EventAddToUnit(game, target, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
  SkillsDetachFromMaster(target);
  SUnitSetAlignment(target, kConvertedAlignment, 1);
  TargetsAddUnitToList(game, target, 0, kConvertTargetList);
  // It is the caster's path, not the monster's, that lets go of its target.
  if (auto* path = static_cast<UnitPath*>(unit->hPath)) PathSetTargetUnit(path, nullptr);
  RemoveListsWithFlag(target, kConvertDropsFlag);
  const i32 casterLevel = std::max(StatsGetUnitStat(unit, kStatLevel, 0), 1);
  const i32 targetLevel = StatsGetUnitStat(target, kStatLevel, 0);
  // Just monsters above the caster's level are brought down to it; others keep level and life and
  // get no list of state 109. Since the caster's level is at least 1, the divisor targetLevel is
  // above 1.
  if (targetLevel > casterLevel) {
    // The list is given 0 as its expiry; SkillsEndConversion finds it by state 109, restores from
    // it and frees it.
    StatList* kept = StatsAllocList(target->pMemPool, kTimedList, 0, target->eType, target->dwUnitId, __FILE__, __LINE__);
    if (!kept) return 1;
    StatsListSetState(kept, kStateLevelKept);
    StatsListLinkToUnit(target, kept, 1);
    // The base maximum, so that the end gives back exactly what was taken.
    const i64 max = StatsGetUnitBaseStat(target, kStatMaxLife, 0), life = StatsGetUnitStat(target, kStatLife, 0);
    // The old maximum is kept in whole points, and SkillsEndConversion multiplies it by 256 again.
    StatsListSetStatValue(kept, kStatOldLevel, targetLevel, 0);
    StatsListSetStatValue(kept, kStatOldMaxLife, static_cast<i32>(max / 256), 0);
    // Life and its maximum shrink by the same ratio. For level 40 against a caster of level 20, a
    // maximum of 25600 becomes 12800 and life of 12800 becomes 6400. The floor of 256 for newMax
    // also keeps the bounds of the clamp below in order.
    const i64 newMax = std::max<i64>(max * casterLevel / targetLevel, 256);
    StatsSetUnitStat(target, kStatMaxLife, static_cast<i32>(std::min<i64>(newMax, INT32_MAX)), 0);
    StatsSetUnitStat(target, kStatLife, static_cast<i32>(std::clamp<i64>(life * casterLevel / targetLevel, 256, newMax)), 0);
    StatsSetUnitStat(target, kStatLevel, casterLevel, 0);
  }
  return 1;
}

// ---- missiles ----

i32 SrvDoSkillMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row) return 0;
  const i32 missile = SkillsGetChargedMissile(unit, skillId);
  i32 x = 0, y = 0;
  // The missile id must lie from 1 to one below the table's count. This and the target point are
  // checked before the action is marked done, so a failed cast leaves that flag alone.
  if (missile < 1 || !sgptDataTables || missile >= sgptDataTables->nNumMissiles) return 0;
  if (!SkillsGetTargetPoint(game, unit, &x, &y)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_TARGET_POINT;
  p.hOwner = unit;
  p.hOrigin = unit;
  p.nMissile = missile;
  p.nTargetX = x;
  p.nTargetY = y;
  p.nSkill = skillId;
  p.nSkillLevel = level;
  Unit* m = MissilesCreateMissile(game, &p);
  if (!m) return 1;
  // The type is set first so that the path found next is a spiral one.
  if (auto* path = static_cast<UnitPath*>(m->hPath)) {
    PathSetType(path, PATH_TYPE_SPIRAL);
    PathFindPath(path, m, 0);
  }
  // State 42 on the caster raises stats 52 and 53 of the new missile. With stat 25 at 80 and
  // nParam1 at 4 the percentage is 80 * 4 / 8 = 40, so a base of 1000 becomes 1400.
  if (StatList* blessed = UnitHasState(unit, 42) ? StatsGetListWithState(unit, 42) : nullptr) {
    const i64 percent = i64{StatsListGetStat(blessed, 25, 0)} * row->nParam1 / 8;
    for (const i32 stat : {52, 53}) {
      const i64 v = StatsGetUnitBaseStat(m, stat, 0);
      StatsSetUnitStat(m, stat, static_cast<i32>(std::clamp<i64>(v + v * percent / 100, INT32_MIN, INT32_MAX)), 0);
    }
  }
  return 1;
}

// The missile is created on the target's position instead of travelling there, and the target's
// overlay is shown even if no missile could be made.
i32 SrvDoMissileAtTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row) return 0;
  const i32 missile = SkillsGetChargedMissile(unit, skillId);
  Unit* target = SUnitGetTargetUnit(game, unit);
  if (missile < 1 || !sgptDataTables || missile >= sgptDataTables->nNumMissiles || !target) return 0;
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_AT_POINT;
  p.hOwner = unit;
  p.hOrigin = unit;
  p.nMissile = missile;
  p.nX = UnitGetX(target);
  p.nY = UnitGetY(target);
  p.nSkill = skillId;
  p.nSkillLevel = level;
  if (Unit* m = MissilesCreateMissile(game, &p)) {
    // The target is noted by type and id rather than by pointer, so the missile holds nothing that
    // dangles if the unit goes away.
    MissileSetUserValue1(m, target->eType);
    MissileSetUserValue2(m, target->dwUnitId);
  }
  if (row->nSrvoverlay >= 0 && row->nSrvoverlay < sgptDataTables->nNumOverlay) UnitSetOverlay(target, row->nSrvoverlay, 0);
  return 1;
}

// ---- the charge ----

namespace {

// kChargeRunning contains the kChargeMoving bit, so a test of that bit holds from a successful
// start in SrvStCharge until the flags are set to 0.
constexpr u32 kChargeRunning = 0x1001, kChargeMoving = 0x1, kChargeEnded = 0x2;
constexpr i32 kStateCharging = 18, kStateUntargetable = 54;
// This value has to stay at or above UNIT_MISSILE, because Remembered treats types from there on
// as no target.
constexpr i32 kNoTarget = 6;
constexpr i32 kChargeReachWord = 7, kLongChargeReachWord = 15, kLongChargeClass = 211;
constexpr i32 kChargeSpeedFloor = 50, kMonsterChargeSteps = 20;
constexpr i32 kNextReach = 3, kMonsterReachBonus = 3;
constexpr u32 kNextFilter = 3, kMonsterReachFlag = 0x2;
constexpr u32 kChargeHitClass = 112;
constexpr i32 kChargeOverlay = 147;
constexpr i32 kModeEndEvent = 1;

Skill* UsedOf(Unit* unit) { return unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr; }
UnitPath* PathOf(Unit* unit) { return static_cast<UnitPath*>(unit->hPath); }
i32 Clamp32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

// Non-monsters get -1, which matches none of the families the callers compare with.
i32 Family(Unit* unit) { return unit->eType == UNIT_MONSTER ? MonsterGetBaseId(unit) : -1; }

// Keeps the charge's target in the skill's first two variables as type and id. A unit with state
// 54 is stored as no target at all.
void Remember(Skill* skill, Unit* target) {
  const bool none = !target || UnitHasState(target, kStateUntargetable);
  SkillsSetSkillVar1(skill, none ? kNoTarget : static_cast<i32>(target->eType));
  SkillsSetSkillVar2(skill, none ? 0 : static_cast<i32>(target->dwUnitId));
}

// The unit is looked up afresh on each call, so a target that has died or vanished during the run
// comes back as null.
Unit* Remembered(KGAMEDATA* game, Skill* skill) {
  const i32 type = SkillsGetSkillVar1(skill);
  if (type < 0 || type >= UNIT_MISSILE) return nullptr;
  Unit* u = SUnitFindUnit(game, static_cast<u32>(type), static_cast<u32>(SkillsGetSkillVar2(skill)));
  return u && !SUnitIsDead(u) ? u : nullptr;
}

// A monster with flag 0x2 strikes from 3 further away than other units.
bool InReach(Unit* unit, Unit* target) {
  const bool far = unit->eType == UNIT_MONSTER && (unit->dwFlags & kMonsterReachFlag);
  return UnitIsInAttackRange(unit, target, far ? kMonsterReachBonus : 0) != 0;
}

Unit* NextAfter(KGAMEDATA* game, Unit* unit, u32 lastId) {
  return SkillsFindNextUnitById(game, unit, 0, 0, kNextReach, kNextFilter, lastId, nullptr);
}

// The pending end event is removed before the new one is added; otherwise the mode's old end would
// still fire at its own time.
void EndNextFrame(KGAMEDATA* game, Unit* unit) {
  EventRemoveUnitEventsOfType(game, unit, kModeEndEvent, 0);
  EventAddToUnit(game, unit, kModeEndEvent, Expiry(game, 1), 0, 0);
}

// The mode's events again from the frame after the run-up, so that its
// strike event comes next.
void ToStrike(KGAMEDATA* game, Unit* unit) { SUnitRestartModeEventsAt(game, unit, SkillsGetStrikeFrame(unit) + 1); }

// Calc4 as a share of the row's element, and the row's own elements.
void AddRowElements(Unit* unit, DamageRecord* record, const SkillsRecord* row, i32 skillId, i32 level) {
  // The share is stored as an element and a percentage in the record, where SrvStWeaponHit adds a
  // separate elemental amount. Both fields stay unset when calc4 or the element is not above 0.
  if (const i32 extra = Calc(unit, row->nCalc4, skillId, level); extra > 0 && row->nEType > 0) {
    record->bConvElem = static_cast<u8>(row->nEType);
    record->nConvPct = extra;
  }
  SkillsFillElementalDamage(unit, record, skillId, level);
}

// The blow at the end of a charge. Players roll to hit and knock back on success; other units
// always hit and knock back. Unlike the strikes above, it resolves the pending hit itself, so the
// blow lands at once.
void ChargeStrike(KGAMEDATA* game, Unit* unit, Unit* target, const SkillsRecord* row, i32 skillId, i32 level) {
  DamageRecord record{};
  if (unit->eType == UNIT_PLAYER) {
    record.wResultFlags = SUnitDmgRollHit(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
    if (record.wResultFlags & DMG_RESULT_HIT) record.wResultFlags |= DMG_RESULT_KNOCKBACK;
  } else {
    record.wResultFlags = DMG_RESULT_HIT | DMG_RESULT_KNOCKBACK;
    const i32 family = Family(unit);
    // Family 73 uses mode 8, families 211 and 436 use mode 5, and the rest mode 4.
    MonsterSetAttackStats(unit, family == 73 ? 8 : family == 211 || family == 436 ? 5 : 4);
  }
  if (record.wResultFlags & DMG_RESULT_HIT) {
    record.nDamPct = Calc(unit, row->nCalc1, skillId, level);
    const i32 share = row->nSrcDam ? row->nSrcDam : 128;
    SUnitDmgRollDamage(game, unit, target, &record, 0, static_cast<u8>(std::min(share, 255)));
    AddRowElements(unit, &record, row, skillId, level);
    record.dwHitFlags |= DMG_HIT_COMPUTED;
    record.dwHitClass = kChargeHitClass;
    record.bHitClassSet = 1;
  }
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
  SUnitDmgResolvePendingHit(game, unit, target);
  if (sgptDataTables && kChargeOverlay < sgptDataTables->nNumOverlay) UnitSetOverlay(target, kChargeOverlay, 0);
}

}  // namespace

// Finds the first frame with no event and steps back one, not below 0. Events 1, 1, 1, 0 stop at
// index 3 and give 2. Without animation data, or without an empty frame, the answer is 7. ToStrike
// restarts the mode's events one frame after this.
i32 SkillsGetStrikeFrame(Unit* unit) {
  const AnimDataRecord* anim = unit ? unit->pAnimData : nullptr;
  if (!anim) return 7;
  const i32 frames = static_cast<i32>(std::min<u32>(anim->dwFrames, ANIMDATA_EVENT_FRAMES));
  for (i32 f = 0; f < frames; ++f)
    if (anim->abEvents[f] == 0) return std::max(f - 1, 0);
  return 7;
}

// Has three outcomes. A target already in range is struck in melee without a run; a unit with no
// path to follow is left with flags of 0, so SrvDoCharge goes straight to its strike part;
// otherwise the run begins with its start frame and target stored in the skill.
i32 SrvStCharge(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Skill* used = UsedOf(unit);
  if (!game || !row || !used || !unit->hPath) return 0;
  Unit* target = SUnitGetTargetUnit(game, unit);
  if (target && UnitIsInAttackRange(unit, target, 0)) {
    if (unit->eType == UNIT_PLAYER) return SkillsStartMeleeNow(game, unit, target);
    const i32 family = Family(unit);
    // A monster gives up the skill and is put into an ordinary attack mode, so no charge data is
    // stored for it.
    UnitSetUsedSkill(unit, nullptr);
    MonsterModeRequest r{};
    MonsterModeFillRequest(&r, family == 73 || family == 211 ? 5 : 4, unit, target, 0, 0);
    MonsterModeSet(game, &r, 0);
    return 1;
  }
  Remember(used, target);
  SkillsSetSkillVar4(used, unit->eType == UNIT_MONSTER && unit->dwClassId == kLongChargeClass ? kLongChargeReachWord
                                                                                               : kChargeReachWord);
  const i64 base = i64{SkillsGetRunVelocity(unit)} * 256;
  // The velocity stat counts as at least 50. A run velocity of 6 with nParam1 at 100 and the stat
  // at 20 gives 1536 * 150 / 100 = 2304. This is set on the path before the path is searched.
  const i64 bonus = std::max(StatsGetUnitStat(unit, kStatVelocity, 0), kChargeSpeedFloor);
  UnitPath* path = PathOf(unit);
  if (unit->eType == UNIT_MONSTER) PathSetMaxDistance(path, kMonsterChargeSteps);
  PathSetVelocity(path, Clamp32(std::max<i64>(base * (row->nParam1 + bonus) / 100, 0)));
  // A charge with nowhere to run strikes where it stands.
  if (!PathFindPath(path, unit, 0) || PathGetStepCount(path) <= 0) {
    SkillsSetFlags(used, 0);
    Remember(used, nullptr);
    return 1;
  }
  SkillsSetFlags(used, kChargeRunning);
  // SrvDoCharge measures the length of the run from this frame.
  SkillsSetSkillParamX(used, game->nFrame);
  UnitSetState(unit, kStateCharging, 1);
  return 1;
}

// Called repeatedly during a charge. While the moving flag is set it decides whether to go on,
// stop or prepare the strike; once the flags are 0, the next call delivers the strike. The target
// is looked up at the top because later steps overwrite what the skill remembers.
i32 SrvDoCharge(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Skill* skill = UsedOf(unit);
  if (!game || !row || !skill) return 0;
  u32 flags = SkillsGetFlags(skill);
  Unit* target = Remembered(game, skill);
  if (flags & kChargeMoving) {
    if (i64{game->nFrame} - SkillsGetSkillParamX(skill) > SKILLS_CHARGE_LONGEST) {
      // Run too long: it ends as a charge that arrived at nobody.
      SkillsSetFlags(skill, 0);
      Remember(skill, nullptr);
      SUnitMsgQueueSkillEnd(unit, static_cast<u32>(skillId));
      EndNextFrame(game, unit);
      return 0;
    }
    if (target && InReach(unit, target)) {
      // The flags are cleared but the stored target is kept, so the call that follows the
      // restarted events finds the same unit to strike.
      SkillsSetFlags(skill, 0);
      SUnitMsgQueueSkillEnd(unit, static_cast<u32>(skillId));
      ToStrike(game, unit);
      return 1;
    }
    if (flags & kChargeEnded) {
      SkillsSetFlags(skill, 0);
      SUnitMsgQueueSkillEnd(unit, static_cast<u32>(skillId));
      // The run is over without its target in reach, so a nearby unit is sought, starting after
      // the old target's id. It must itself be within reach, or the mode ends on the next frame.
      Unit* next = NextAfter(game, unit, target ? target->dwUnitId : 0);
      if (!next || !InReach(unit, next)) {
        EndNextFrame(game, unit);
        return 0;
      }
      Remember(skill, next);
      ToStrike(game, unit);
      return 1;
    }
    // Still running: the done flag is taken back so that the action stays open for further calls.
    unit->dwFlags &= ~SKILLS_UNIT_ACTION_DONE;
    return 1;
  }
  // The skill's charge data is wiped before the blow, so a later use does not start from this
  // one's leftovers; the local target still holds the unit.
  SkillsSetFlags(skill, 0);
  Remember(skill, nullptr);
  SUnitMsgQueueSkillEnd(unit, static_cast<u32>(skillId));
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  if (!target) target = NextAfter(game, unit, 0);
  if (!target) {
    EndNextFrame(game, unit);
    return 0;
  }
  // Reach is tested again because the target may have moved since the strike was prepared. Out of
  // reach, no blow falls, but the call still returns 1.
  if (InReach(unit, target) && !SUnitIsDead(unit)) ChargeStrike(game, unit, target, row, skillId, level);
  return 1;
}

// ---- the shield strike ----

i32 SrvDoShieldStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  // Players strike with the damage of the shield they hold, plus that of the skill behind state
  // 101. Other units take their prepared attack stats and may miss.
  const SkillsRecord* row = RowOf(skillId);
  Unit* target = game && unit && row ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!target || !UnitIsInAttackRange(unit, target, 0)) return 0;
  DamageRecord record{};
  if (unit->eType == UNIT_PLAYER) {
    Unit* shield = nullptr;
    if (!unit->pInventory || !INVENTORYGetSecondaryArmItem(unit->pInventory, &shield) || !shield ||
        !ITEMSIsA(shield, kItemTypeShield))
      return 0;
    const ItemsRecord* item = DataTablesGetItemsRecord(shield->dwClassId);
    i64 lo = item ? i64{item->nMindam} * 256 : 0, hi = item ? i64{item->nMaxdam} * 256 : 0;
    // The state's list names the skill and level that set it, so that skill's damage is added at
    // the level it was applied with.
    if (StatList* kept = StatsGetListWithState(unit, kStateShieldSkill)) {
      const i32 s = StatsListGetStat(kept, kStatStateSkill, 0), l = StatsListGetStat(kept, kStatStateLevel, 0);
      lo += SkillsGetMinDamage(unit, s, l, 0);
      hi += SkillsGetMaxDamage(unit, s, l, 0);
    }
    // The hit flag is forced on, so a player's strike always lands; the roll is still made for
    // whatever other result flags it returns.
    record.wResultFlags = SUnitDmgRollHit(game, unit, target, SkillsGetToHit(unit, skillId, level), 0) | DMG_RESULT_HIT;
    record.nDam = SUnitDmgRollPhysical(unit, 0, nullptr, Clamp32(lo), Clamp32(hi),
                                       Calc(unit, row->nCalc1, skillId, level), 0, 128);
    record.nSLen = Calc(unit, row->nCalc2, skillId, level);
    AddRowElements(unit, &record, row, skillId, level);
    record.dwHitFlags = DMG_HIT_COMPUTED;
  } else {
    MonsterSetAttackStats(unit, 5);
    record.nSLen = Calc(unit, row->nCalc2, skillId, level);
    record.wResultFlags = SUnitDmgRollHit(game, unit, target, 0, 0);
  }
  // The row's flags and the hit class are added on a hit alone, so a missed strike carries
  // neither.
  if (record.wResultFlags & DMG_RESULT_HIT) {
    record.wResultFlags |= static_cast<u16>(row->nResultFlags);
    record.dwHitFlags |= static_cast<u32>(row->nHitFlags);
    record.dwHitClass = kShieldHitClass;
    record.bHitClassSet = 1;
  }
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
  // Resolved here and now, as in ChargeStrike, so the strike does not wait for a later step to
  // take effect.
  SUnitDmgResolvePendingHit(game, unit, target);
  return 1;
}
