// The druid's skill rows: summons, forms of one state group worn one at a
// time, a buff that stacks with each hit, a state that pulses damage around
// its wearer, and a pool that soaks elemental damage.
#include "VqGame/SKILLS/SkillDruid.h"

#include <algorithm>
#include <cstdlib>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/SKILLS/SkillNec.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MISSILES/MissSpawn.h"
#include "VqGame/SKILLS/SkillAssassin.h"

namespace {

// MarkSkill writes 350 and 351 into a state's list, and SkillsEndShapeShift reads 350 back to find
// the skill that started the form. 169 counts the stacks of SrvDoStackingHitBuff.
constexpr i32 kStatStateSkill = 350, kStatStateLevel = 351, kStatStacks = 169;
constexpr i32 kFormSkillMode = 10;
constexpr u32 kTimedList = 2;
constexpr i32 kPetTargetList = 9, kSpawnMode8 = 8, kStateSummonedInMode8 = 150;
constexpr i32 kStatLevel = 12, kStatLifeRegen = 74;
constexpr u32 kPetUnitFlagCleared = 0x4;
// A bit index into the row's abFlags, not a mask: 8 is byte 1, bit 0, as PulseMayGoOn takes it
// apart.
constexpr i32 kSkillFlagInTown = 8;
constexpr i32 kMostRadius = 32;

// State 0 is refused as well, so a skill row with no state set stops its handler before any list
// is made.
bool ValidState(i32 state) { return state > 0 && state < StatesGetNumStates(); }
// Unlike a state, stat 0 is accepted; a negative value stands for an unused column. The table
// pointer is tested before its count is read.
bool ValidStat(i32 stat) { return stat >= 0 && sgptDataTables && stat < sgptDataTables->nNumItemStatCost; }

// A frame at least one after the current one: at frame 1000, durations of 0 or -5 both give 1001
// and 25 gives 1025. The sum is made in 64 bits and capped at INT32_MAX, so a huge duration cannot
// wrap into the past.
i32 Later(KGAMEDATA* game, i64 frames) {
  return static_cast<i32>(std::clamp<i64>(i64{game->nFrame} + std::max<i64>(frames, 1), 0, INT32_MAX));
}

// The unit's skill being used when it is this skill; else null.
Skill* UsedSkill(Unit* unit, i32 skillId) {
  Skill* used = unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  return used && SkillsGetSkillId(used) == skillId ? used : nullptr;
}

// The unit's own timed list of the state with the callback, made and linked
// when it has none.
StatList* OwnStateList(Unit* unit, i32 state, i32 expiry, void (*end)(Unit*, i32, StatList*)) {
  // A list already there comes back untouched: expiry and end are used only for a new one. A
  // caller that wants a longer life must set the frame itself, as RefreshedStateList does.
  if (StatList* list = StatsGetListWithState(unit, state)) return list;
  StatList* list = StatsAllocList(unit->pMemPool, kTimedList, expiry, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
  if (!list) return nullptr;
  StatsListSetState(list, state);
  StatsListSetRemoveCallback(list, end);
  StatsListLinkToUnit(unit, list, 1);
  UnitSetState(unit, state, 1);
  return list;
}

// The unit's list of the state (made with the default end when it has none)
// ending at expiry, with its expiry event.
StatList* RefreshedStateList(KGAMEDATA* game, Unit* unit, i32 state, i32 expiry) {
  StatList* list = OwnStateList(unit, state, expiry, SkillsEndStateDefault);
  if (!list) return nullptr;
  // Needed for a list that existed before, since OwnStateList ignores expiry then. The frame in
  // the list and the one in the event must agree.
  StatsListSetExpireFrame(list, expiry);
  EventAddToUnit(game, unit, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
  return list;
}

void MarkSkill(StatList* list, i32 skillId, i32 level) {
  StatsListSetStatValue(list, kStatStateSkill, skillId, 0);
  StatsListSetStatValue(list, kStatStateLevel, level, 0);
}

// A pet of the skill's summon row for the owner, at (x, y) with the point
// flag; the mode given, or the row's own for -1. Null for a "pettype"
// outside the table or a monster that cannot be placed.
Unit* SummonPet(KGAMEDATA* game, Unit* owner, const SkillsRecord* row, i32 skillId, i32 level, u32 flags, i32 x,
                i32 y, i32 mode) {
  if (!sgptDataTables || row->nPettype >= sgptDataTables->nNumPetType) return nullptr;
  i32 summonMode = 1;
  // The mode starts at 1, which stands if the call does not write one. A negative monster means
  // the skill has nothing to summon at this level.
  const i32 monster = SkillsGetSummonMonster(owner, skillId, level, &summonMode);
  if (monster < 0) return nullptr;
  PetCreateParams p{};
  p.dwFlags = flags;
  p.hOwner = owner;
  p.nMonster = monster;
  // Mode 0 counts as a real choice; only a negative mode falls back to the one found with the
  // monster.
  p.nMode = mode >= 0 ? mode : summonMode;
  p.nX = x;
  p.nY = y;
  p.nPetType = row->nPettype;
  p.nPetMax = SkillsEvalCalc(owner, row->nPetmax, skillId, level);
  return SkillsCreatePet(game, &p);
}

// A unit in no room is treated as if in town, so PulseMayGoOn ends its state unless the skill
// works in town.
bool InTownOrNowhere(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  return !room || DungeonIsTownRoom(room);
}

i32 AtLeastOne(Unit* unit, i32 calc, i32 skillId, i32 level) {
  return std::max(SkillsEvalCalc(unit, calc, skillId, level), 1);
}

}  // namespace

// The result of the target point lookup is not tested here, so x and y may stay 0, 0;
// SrvDoSummonAtTargetPoint gives up in that case. The action is marked done before the pet is
// made, so a failed summon still ends the action.
i32 SrvDoSummonWithoutTargetList(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  i32 x = 0, y = 0;
  if (!game || !unit || !row) return 0;
  SkillsGetTargetPoint(game, unit, &x, &y);
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  Unit* pet = SummonPet(game, unit, row, skillId, level, 0, x, y, -1);
  if (!pet) return 0;
  pet->dwFlags &= ~kPetUnitFlagCleared;
  // Regeneration is zeroed before the level and the summon columns are applied, so whatever those
  // two set comes later and stands.
  StatsSetUnitStat(pet, kStatLifeRegen, 0, 0);
  SkillsSetPetLevel(game, unit, pet, AtLeastOne(unit, row->nCalc2, skillId, level), level);
  SkillsApplySummonColumns(game, unit, pet, skillId, level, 0);
  return 1;
}

// No target point is asked for: the position is passed as 0, 0 with no flags, and the mode is
// forced to 8 whatever the row gives. The pet's level is written straight into stat 12 instead of
// going through SkillsSetPetLevel.
i32 SrvDoSummonInMode8(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  Unit* pet = SummonPet(game, unit, row, skillId, level, 0, 0, 0, kSpawnMode8);
  if (!pet) return 0;
  TargetsAddUnit(game, pet, 0, kPetTargetList);
  UnitSetState(pet, kStateSummonedInMode8, 1);
  StatsSetUnitStat(pet, kStatLevel, AtLeastOne(unit, row->nCalc2, skillId, level), 0);
  SkillsApplySummonColumns(game, unit, pet, skillId, level, 0);
  return 1;
}

i32 SrvDoSummonAtTargetPoint(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  i32 x = 0, y = 0;
  // The point is required before the action is marked done, so a cast without one returns 0 and
  // leaves the unit's flags alone.
  if (!game || !unit || !row || !SkillsGetTargetPoint(game, unit, &x, &y)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  Unit* pet = SummonPet(game, unit, row, skillId, level, 0, x, y, -1);
  if (!pet) return 0;
  TargetsAddUnit(game, pet, 0, kPetTargetList);
  SkillsSetPetLevel(game, unit, pet, AtLeastOne(unit, row->nCalc2, skillId, level), level);
  SkillsApplySummonColumns(game, unit, pet, skillId, level, 0);
  return 1;
}

// The first half of a pair with SrvDoStackingHitBuff: the hit is rolled and its damage prepared
// here, and the outcome is left in the used skill's first variable for the do function. A miss
// still returns 1, so the swing goes on; 0 means there was no such skill in use or no target.
i32 SrvStHitAndRemember(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = UsedSkill(unit, skillId);
  Unit* target = used ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!game || !row || !target) return 0;
  DamageRecord record{};
  record.wResultFlags = SUnitDmgRollHit(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
  const bool hit = (record.wResultFlags & DMG_RESULT_HIT) != 0;
  if (hit) {
    const i32 extra = SkillsEvalCalc(unit, row->nCalc4, skillId, level);
    // The bonus needs both an element on the row and a positive calc4; a row without an element
    // gets only the calc1 damage percent.
    if (row->nEType > 0 && extra > 0) SkillsAddElementalDamage(unit, &record, row->nEType, extra, 0, nullptr, nullptr);
    record.nDamPct = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  }
  // Called for a miss too, with a record that carries the roll's flags and no damage added here.
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
  // Written on both outcomes, so a hit remembered from the last swing cannot count for this one.
  SkillsSetSkillVar1(used, hit ? 1 : 0);
  return 1;
}

i32 SrvDoShapeShift(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row || !ValidState(row->nAurastate)) return 0;
  const i32 state = row->nAurastate;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  // A form of the group worn already is left, not swapped at once.
  if (SkillsRemoveStateGroup(unit, state, 1)) {
    SkillsStartDelay(game, unit, skillId, level);
    return 0;
  }
  // The form is still worn although the group removal reported nothing: this succeeds without
  // lengthening the form or setting its stats again.
  if (StatsGetListWithState(unit, state)) return 1;
  const i32 expiry = Later(game, SkillsEvalCalc(unit, row->nAuralencalc, skillId, level));
  StatList* list = OwnStateList(unit, state, expiry, SkillsEndShapeShift);
  if (!list) return 0;
  EventAddToUnit(game, unit, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
  SkillsSetAuraStatsInList(list, unit, skillId, level);
  // The mark must be in the list before the form ends, because SkillsEndShapeShift learns from it
  // which skill's mode to put back.
  MarkSkill(list, skillId, level);
  if (Skill* skill = unit->pSkills ? SkillsGetSkillByIdAndOwner(unit, skillId, -1) : nullptr)
    SkillsSetSkillMode(skill, kFormSkillMode);
  return 1;
}

void SkillsEndShapeShift(Unit* unit, i32 state, StatList* list) {
  if (!unit) return;
  // Cleared first: the group's other forms, ended below, must not end this
  // list again from their own callbacks.
  UnitSetState(unit, state, 0);
  SkillsRemoveStateGroup(unit, state, 0);
  // Without a list the id is 0 and the skill's mode is left as it is; the state and its group are
  // cleared all the same.
  const i32 skillId = list ? StatsListGetStat(list, kStatStateSkill, 0) : 0;
  if (Skill* skill = unit->pSkills && skillId > 0 ? SkillsGetSkillByIdAndOwner(unit, skillId, -1) : nullptr) {
    // Preset so that a defined value is stored even if the lookup writes no mode.
    u32 mode = kFormSkillMode;
    UnitGetTransformForm(unit, nullptr, nullptr, &mode, 0, 0);
    SkillsSetSkillMode(skill, static_cast<i32>(mode));
  }
}

i32 SrvDoStackingHitBuff(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = UsedSkill(unit, skillId);
  if (!game || !row || !used || !ValidState(row->nAurastate)) return 0;
  // The hit prepared by SrvStHitAndRemember is dealt first, whether or not the buff then grows.
  if (Unit* target = SUnitGetTargetUnit(game, unit)) SUnitDmgResolvePendingHit(game, unit, target);
  // After a miss the stacks and their remaining time stay as they were, and the call still counts
  // as done.
  if (!SkillsGetSkillVar1(used)) return 1;
  const i32 state = row->nAurastate;
  const i32 expiry = Later(game, SkillsEvalCalc(unit, row->nAuralencalc, skillId, level));
  // Each hit restarts the full duration for the whole stack; single stacks do not run out on their
  // own.
  StatList* list = RefreshedStateList(game, unit, state, expiry);
  if (!list) return 0;
  UnitSetStateUpdateBit(unit, state, 1);
  const i32 most = SkillsEvalCalc(unit, row->nCalc2, skillId, level);
  // With calc2 = 3 the count goes 0, 1, 2, 3 and then stays at 3, while a calc2 of 0 or less gives
  // 0. The addition is done in 64 bits so that the largest count cannot overflow.
  const i32 stacks = std::max(std::min<i64>(most, i64{StatsListGetStat(list, kStatStacks, 0)} + 1), i64{0});
  StatsListSetStatValue(list, kStatStacks, stacks, 0);
  MarkSkill(list, skillId, level);
  // The aura stats are evaluated with the stack count in place of the skill level, which is how
  // the buff grows; the true level is kept only in the mark.
  SkillsSetAuraStatsInList(list, unit, skillId, stacks);
  return 1;
}

i32 SrvDoPeriodicState(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = UsedSkill(unit, skillId);
  if (!game || !row || !used || !ValidState(row->nAurastate)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  // Rolled ahead of the list, so the unit's seed advances even when no list can be made and the
  // function returns 0.
  const i32 seed = static_cast<i32>(SeedRoll(&unit->tSeed, 65536));
  const i32 state = row->nAurastate;
  const i32 expiry = Later(game, SkillsEvalCalc(unit, row->nAuralencalc, skillId, level));
  StatList* list = RefreshedStateList(game, unit, state, expiry);
  if (!list) return 0;
  SkillsSetAuraStatsInList(list, unit, skillId, level);
  MarkSkill(list, skillId, level);
  // Pulses of an earlier cast go first. SrvDoPeriodicBlast queues its own successor, so a recast
  // without this would leave two chains running side by side.
  EventRemoveUnitEventsOfType(game, unit, SKILLS_EVENT_STATE_ACTIVE, static_cast<u32>(skillId));
  // The skill id and level travel with the event, and the blast passes the same pair on to its
  // next event. Param4 is the gap in frames, at least 1.
  EventAddToUnit(game, unit, SKILLS_EVENT_STATE_ACTIVE, Later(game, row->nParam4), static_cast<u32>(skillId),
                 static_cast<u32>(level));
  SkillsSetSkillVar1(used, seed);
  return 1;
}

namespace {

// A pulse of a periodic state goes on only while the state lasts, and out
// of town unless the skill works there; else its list, state and pulses go.
bool PulseMayGoOn(KGAMEDATA* game, Unit* unit, const SkillsRecord* row, i32 skillId, i32 level) {
  // The state check comes before the row's columns are used elsewhere, and a null unit or row
  // fails here without being read.
  const bool valid = unit && row && level >= 1 && ValidState(row->nAurastate);
  if (valid && UnitHasState(unit, row->nAurastate)) {
    if (((row->abFlags[kSkillFlagInTown / 8] >> (kSkillFlagInTown % 8)) & 1) || !InTownOrNowhere(unit)) return true;
    // Being in town ends the state early, not just the pulse: the list is unlinked before it is
    // freed, then the state flag is cleared. Leaving town does not bring it back.
    if (StatList* list = StatsGetListWithState(unit, row->nAurastate)) {
      StatsRemoveListFromUnit(unit, list);
      StatsFreeNonUnitList(list);
    }
    UnitSetState(unit, row->nAurastate, 0);
  }
  // Reached both when the state had already gone and when it was ended just above. Only events
  // with this skill's id are removed, so other skills' pulses go on.
  if (unit) EventRemoveUnitEventsOfType(game, unit, SKILLS_EVENT_STATE_ACTIVE, static_cast<u32>(skillId));
  return false;
}

}  // namespace

i32 SrvDoPeriodicBlast(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !PulseMayGoOn(game, unit, row, skillId, level)) return 0;
  // A calc of 40 gives 32 and one of -3 gives 0.
  const i32 radius = std::clamp(SkillsEvalCalc(unit, row->nAurarangecalc, skillId, level), 0, kMostRadius);
  // Leaving before the next event is added stops the chain, though the state itself stays on until
  // it expires.
  if (radius <= 0) return 0;
  // The next pulse is queued before the damage is dealt, so the chain does not depend on whether
  // the blast finds a unit.
  EventAddToUnit(game, unit, SKILLS_EVENT_STATE_ACTIVE, Later(game, row->nParam4), static_cast<u32>(skillId),
                 static_cast<u32>(level));
  DamageRecord record{};
  SkillsFillPhysicalDamage(unit, &record, skillId, level);
  SkillsFillElementalDamage(unit, &record, skillId, level);
  // The row's flags are added to those the two fill calls may have set, so this must follow them
  // and must not become an assignment.
  record.wResultFlags |= static_cast<u16>(row->nResultFlags);
  record.dwHitFlags |= static_cast<u32>(row->nHitFlags);
  SkillsDamageUnitsInRadius(game, unit, UnitGetX(unit), UnitGetY(unit), radius, &record,
                            static_cast<u32>(row->nAurafilter));
  return 1;
}

i32 SrvEventAbsorbElemental(KGAMEDATA*, i32, Unit* unit, Unit*, DamageRecord* record, i32 skillId, i32) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || !record || !row || !ValidState(row->nAurastate) || !ValidStat(row->nAurastat1)) return 0;
  StatList* list = StatsGetListWithState(unit, row->nAurastate);
  if (!list) return 0;
  // Kept at 0 or more, since the clamp in the loop needs an upper bound no lower than 0.
  i64 pool = std::max(StatsListGetStat(list, row->nAurastat1, 0), 0);
  const i64 size = ValidStat(row->nAurastat2) ? std::max(StatsListGetStat(list, row->nAurastat2, 0), 1) : 1;
  // Fire drinks from the pool first, then cold, then lightning. With a pool of 100 and damage of
  // 60, 70 and 20, fire falls to 0, cold to 30, and lightning stays 20 with the pool empty. A
  // negative damage field takes nothing and is left unchanged.
  for (i32* field : {&record->nFire, &record->nCold, &record->nLigt}) {
    const i64 taken = std::clamp<i64>(*field, 0, pool);
    *field = static_cast<i32>(*field - taken);
    pool -= taken;
  }
  // Called even when nothing was absorbed or the pool has reached 0, so the handling of an empty
  // pool lies with that function.
  SkillsStoreAbsorbPool(unit, row, list, pool, size);
  return 1;
}

void SkillsSetPassiveStatsInList(Unit* unit, StatList* list, const SkillsRecord* row, i32 skillId, i32 level) {
  // A caller that already holds the row can pass it; null makes the function look it up by skill
  // id.
  if (!row) row = DataTablesGetSkillsRecord(skillId);
  if (!list || !row) return;
  const i16 stats[] = {row->nPassivestat1, row->nPassivestat2, row->nPassivestat3, row->nPassivestat4,
                       row->nPassivestat5};
  const i32 calcs[] = {row->nPassivecalc1, row->nPassivecalc2, row->nPassivecalc3, row->nPassivecalc4,
                       row->nPassivecalc5};
  // Stat i pairs with calc i, so the two arrays must keep the same order. Values are set, not
  // added: a stat named twice keeps the later calc's result.
  for (i32 i = 0; i < 5; ++i)
    if (ValidStat(stats[i])) StatsListSetStatValue(list, stats[i], SkillsEvalCalc(unit, calcs[i], skillId, level), 0);
}

namespace {

constexpr i32 kStateChannel = 12;
// The first start gives the state 20 frames; each later start while it is on moves the end to 6
// frames from that moment, so the channel lapses soon after the starts stop.
constexpr i32 kChannelFirstFrames = 20, kChannelHeldFrames = 6;
constexpr i32 kMonsterChannelEndFrame = 11;
constexpr i32 kModeFrameEvent = 0, kModeEndEvent = 1;

// The monster's channel over: the state off, its frame events gone and its
// mode ending after its class's inferno length.
void EndMonsterChannel(KGAMEDATA* game, Unit* monster) {
  UnitSetState(monster, kStateChannel, 0);
  EventRemoveUnitEventsOfType(game, monster, kModeFrameEvent, 0);
  const MonStats2Record* row = DataTablesGetMonStats2Record(static_cast<i32>(monster->dwClassId));
  // A missing row or a length of 0 counts as 1, so the end event falls in a later frame than this
  // one.
  const i32 length = row && row->nInfernoLen ? row->nInfernoLen : 1;
  EventAddToUnit(game, monster, kModeEndEvent, game->nFrame + length, 0, 0);
}

}  // namespace

// The first call only puts the channel state on; a call that finds the state already there
// prolongs it and fires through SkillsChannelPulse. The missile number is not checked here but in
// the pulse.
i32 SkillsChannelStart(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 missile) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  if (!game || !unit || !row) return 0;
  const bool monster = unit->eType == UNIT_MONSTER;
  // A monster's variable gets a future frame, which is not 0, so its first pulse already fires.
  // This is done on every start, before the state is looked at.
  if (monster && used) SkillsSetSkillVar1(used, Later(game, SkillsEvalCalc(unit, row->nCalc2, skillId, level)));
  if (StatList* list = StatsGetListWithState(unit, kStateChannel)) {
    SUnitRescheduleModeEventsByFrames(game, unit, 1);
    const i32 expiry = Later(game, kChannelHeldFrames);
    StatsListSetExpireFrame(list, expiry);
    EventAddToUnit(game, unit, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
    SkillsChannelPulse(game, unit, skillId, level, missile);
    return 1;
  }
  const i32 expiry = Later(game, kChannelFirstFrames);
  if (!OwnStateList(unit, kStateChannel, expiry, SkillsEndChannel)) return 0;
  EventAddToUnit(game, unit, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
  // A player's variable starts at 0, so the first pulse fires nothing and only sets it to 1; the
  // pulses after that shoot.
  if (!monster && used) SkillsSetSkillVar1(used, 0);
  return 1;
}

i32 SkillsChannelPulse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, i32 missile) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  i32 x = 0, y = 0;
  if (!game || !unit || !row || missile < 0 || !sgptDataTables || missile >= sgptDataTables->nNumMissiles) return 0;
  // Without a target point nothing is changed: the variable keeps its value and no mode event is
  // rescheduled.
  if (!SkillsGetTargetPoint(game, unit, &x, &y)) return 0;
  if (used && SkillsGetSkillVar1(used) != 0) {
    MissileCreateParams p{};
    p.dwFlags = MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_RANGE;
    p.hOwner = unit;
    p.hOrigin = unit;
    p.nMissile = missile;
    p.nX = UnitGetX(unit);
    p.nY = UnitGetY(unit);
    p.nTargetX = x;
    p.nTargetY = y;
    p.nSkill = skillId;
    p.nSkillLevel = level;
    p.nRange = AtLeastOne(unit, row->nCalc1, skillId, level);
    MissilesCreateMissile(game, &p);
  }
  // Set after the test above, so a pulse that found 0 arms the next one instead of firing itself.
  if (used) SkillsSetSkillVar1(used, 1);
  if (unit->eType == UNIT_PLAYER) {
    SUnitRescheduleModeEventsByFrames(game, unit, 1);
  } else if (unit->eType == UNIT_MONSTER) {
    // The animation frame is stored with 8 fraction bits, so frame 11 is written as 2816. The jump
    // comes with the end of the channel: a monster gets one pulse per start, while a player's mode
    // events are moved on to pulse again.
    unit->nAnimFrame = kMonsterChannelEndFrame << 8;
    EndMonsterChannel(game, unit);
  }
  return 1;
}

// The remove callback set by SkillsChannelStart. Marking the action done here lets the unit's
// skill finish when the state runs out.
void SkillsEndChannel(Unit* unit, i32 state, StatList*) {
  if (!unit) return;
  UnitSetState(unit, state, 0);
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
}

i32 SkillsPutTimedTargetState(KGAMEDATA* game, Unit* caster, Unit* target, i32 duration, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !caster || !target || !row || !ValidState(row->nAuratargetstate)) return 0;
  // Tested first because RefreshedStateList would prolong a list it finds; a target already marked
  // keeps its old duration and stats, and the caller gets 0.
  if (StatsGetListWithState(target, row->nAuratargetstate)) return 0;
  StatList* list = RefreshedStateList(game, target, row->nAuratargetstate, Later(game, duration));
  if (!list) return 0;
  // The stats are worked out from the caster's skill, though the list belongs to the target.
  SkillsSetAuraStatsInList(list, caster, skillId, level);
  UnitSetStateUpdateBit(target, row->nAuratargetstate, 1);
  return 1;
}

// The missile is made only when the state was newly put on, so repeated calls on a marked target
// do not pile up missiles.
i32 SkillsMarkTargetWithMissile(KGAMEDATA* game, Unit* caster, Unit* target, i32 duration, i32 skillId, i32 level) {
  if (level < 1 || !SkillsPutTimedTargetState(game, caster, target, duration, skillId, level)) return 0;
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_RANGE;
  // The target is owner and origin, and the missile aims at its own starting point. The caster is
  // therefore kept apart, as unit type and id in the two user values.
  p.hOwner = target;
  p.hOrigin = target;
  p.nMissile = SkillsGetChargedMissile(caster, skillId);
  p.nX = UnitGetX(target);
  p.nY = UnitGetY(target);
  p.nTargetX = p.nX;
  p.nTargetY = p.nY;
  p.nSkill = skillId;
  p.nSkillLevel = level;
  // The same floor of 1 as in Later, so the missile's range matches the frames the state lasts.
  p.nRange = std::max(duration, 1);
  // A negative missile number or a failed creation still ends in 1, because the state is already
  // on the target.
  if (Unit* made = p.nMissile >= 0 ? MissSrvCreateMissile(game, &p) : nullptr) {
    MissileSetUserValue1(made, static_cast<u32>(caster->eType));
    MissileSetUserValue2(made, caster->dwUnitId);
  }
  return 1;
}
