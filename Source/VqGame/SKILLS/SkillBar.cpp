// The weapon-strike class's skill rows: strikes that leave a state on the
// striker, war cries, corpse searches, the weapon throw, the spinning run's
// pace and the leap's landing choice.
#include "VqGame/SKILLS/SkillBar.h"

#include <algorithm>
#include <cstdlib>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterDeath.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/SKILLS/SkillAssassin.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitEvent.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Server-side handlers that start skills and carry them through, each reading its skill's table
// row and returning 0 for a refusal. A blow goes through Strike or a like routine, which rolls the
// hit and leaves a pending record on the target; a later resolve call deals it, so the preparing
// step must come before the resolving one. Moves that last many frames keep their progress in the
// used skill's four variables and its flags, which their start handler fills and their step
// handler reads on every call. The spin and the leap also stamp the unit's footprint on the
// landing point at the start, and their ending code must take it off at that same point.
constexpr i32 kStatVelocity = 68, kStatStacks = 169, kStatToHit = 19, kStatMissileBonus = 25;
constexpr i32 kStateSearched = 118, kStateCorpseUsed = 104;
constexpr u32 kListPlain = 4, kListTimed = 2;
constexpr i32 kAiRowTaunt = 12, kThinkEvent = 2;
constexpr i32 kTauntRadius = 20;
constexpr u32 kFilterMelee = 0x20003;
constexpr i32 kItemTypeLobbed = 38, kItemTypeWeapon = 46;
constexpr i32 kSkillFlagInTown = 8;
constexpr u16 kLeapBlock = 0x1C09, kLeapLine = 0x804;

// Rows by act (0..4) + 5 x difficulty: healing, mana, rejuvenation.
constexpr u32 kPotionCodes[15][3] = {
    {ItemCode("hp2 "), ItemCode("mp2 "), ItemCode("rvs ")}, {ItemCode("hp3 "), ItemCode("mp3 "), ItemCode("rvs ")},
    {ItemCode("hp3 "), ItemCode("mp3 "), ItemCode("rvs ")}, {ItemCode("hp4 "), ItemCode("mp4 "), ItemCode("rvl ")},
    {ItemCode("hp4 "), ItemCode("mp4 "), ItemCode("rvl ")}, {ItemCode("hp4 "), ItemCode("mp4 "), ItemCode("rvl ")},
    {ItemCode("hp4 "), ItemCode("mp5 "), ItemCode("rvl ")}, {ItemCode("hp5 "), ItemCode("mp5 "), ItemCode("rvl ")},
    {ItemCode("hp5 "), ItemCode("mp5 "), ItemCode("rvl ")}, {ItemCode("hp5 "), ItemCode("mp5 "), ItemCode("rvl ")},
    {ItemCode("hp5 "), ItemCode("mp5 "), ItemCode("rvl ")}, {ItemCode("hp5 "), ItemCode("mp5 "), ItemCode("rvl ")},
    {ItemCode("hp5 "), ItemCode("mp5 "), ItemCode("rvl ")}, {ItemCode("hp5 "), ItemCode("mp5 "), ItemCode("rvl ")},
    {ItemCode("hp5 "), ItemCode("mp5 "), ItemCode("rvl ")},
};

// Spin hit intervals: the first row whose speed bound lies above the value.
struct SpinPace {
  i32 nBelow, nFrames;
};
// Rows must stay in ascending order of bound, since the search stops at the first match.
constexpr SpinPace kSpinPace[] = {{12, 4}, {15, 6}, {18, 8}, {20, 10}, {23, 12}, {26, 14}};
// The first applies to speeds of 26 and over, the second when no weapon or no item record is
// found, and the third is the wait after the opening hit.
constexpr i32 kSpinPaceSlowest = 16, kSpinPaceUnarmed = 10, kSpinFirstHit = 4;

// Zero and negative numbers are refused too, so a skill row can leave its state column empty that
// way.
bool ValidState(i32 state) { return state > 0 && state < StatesGetNumStates(); }
// Ids run from 1 to the table's count less one. The table pointer is tested first, so before the
// tables exist no id passes.
bool ValidMissile(i32 missile) { return missile >= 1 && sgptDataTables && missile < sgptDataTables->nNumMissiles; }

// Adds in 64 bits and then clamps, so a huge duration ends at INT32_MAX instead of wrapping into
// the past. At frame 1000 a wait of 25 gives 1025.
i32 Later(KGAMEDATA* game, i64 frames) {
  return static_cast<i32>(std::clamp<i64>(i64{game->nFrame} + frames, 0, INT32_MAX));
}

// Gives null for a null unit as well as for one without skills. Several handlers test just this
// result and rely on it to cover the unit.
Skill* Used(Unit* unit) { return unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr; }

// A unit without a room counts as being outside town.
bool InTown(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  return room && DungeonIsTownRoom(room);
}

// The unit's list of the state, made (owner the owner, the default end) and
// linked with the state set when it has none.
StatList* StateListOf(Unit* unit, Unit* owner, i32 state, u32 flags, i32 expiry) {
  // An existing list comes back untouched: flags, expiry and owner count just for a new one. A
  // caller that renews a timed state must therefore set the expiry itself afterwards.
  if (StatList* list = StatsGetListWithState(unit, state)) return list;
  StatList* list = StatsAllocList(unit->pMemPool, flags, expiry, owner->eType, owner->dwUnitId, __FILE__, __LINE__);
  if (!list) return nullptr;
  StatsListSetState(list, state);
  StatsListSetRemoveCallback(list, SkillsEndStateDefault);
  StatsListLinkToUnit(unit, list, 1);
  UnitSetState(unit, state, 1);
  return list;
}

// The list's own expire frame and the unit's timed event must name the same frame, so they are set
// together here.
void SetExpiry(KGAMEDATA* game, Unit* unit, StatList* list, i32 expiry) {
  StatsListSetExpireFrame(list, expiry);
  EventAddToUnit(game, unit, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
}

// The standard strike prepared as the pending hit on the target.
void Strike(KGAMEDATA* game, Unit* unit, Unit* target, const SkillsRecord* row, i32 skillId, i32 level,
            bool convert) {
  // Starts zeroed, so on a miss the record handed on below carries the roll's flags and no damage
  // bonus.
  DamageRecord record{};
  record.wResultFlags = SUnitDmgRollHit(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
  if (record.wResultFlags & DMG_RESULT_HIT) {
    record.wResultFlags |= static_cast<u16>(row->nResultFlags);
    record.dwHitFlags |= static_cast<u32>(row->nHitFlags);
    // A zero class leaves bHitClassSet at 0, so the record doesn't claim a class that the row
    // didn't give.
    if (row->nHitClass != 0) {
      record.dwHitClass = static_cast<u32>(row->nHitClass);
      record.bHitClassSet = 1;
    }
    record.nDamPct = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
    // Conversion needs both the caller's consent and a positive element type. The spin passes
    // false, so its hits skip calc 4 altogether.
    if (convert && row->nEType > 0) {
      record.bConvElem = row->nEType;
      record.nConvPct = SkillsEvalCalc(unit, row->nCalc4, skillId, level);
    }
    SkillsFillElementalDamage(unit, &record, skillId, level);
  }
  // Runs for hits and misses alike. A zero source damage column is replaced by 128.
  SUnitDmgCheckFatal(game, unit, target, &record, row->nSrcDam ? row->nSrcDam : 128);
}

// Looks for the next unit within melee range plus 4, handing the search the id of the current
// target to go on from, or 0xFFFFFFFF when there is none. The result can be null and the callers
// test for it.
Unit* NextByIdAfter(KGAMEDATA* game, Unit* unit, Unit* target) {
  const i32 radius = UnitGetMeleeRange(unit) + 4;
  return SkillsFindNextUnitById(game, unit, 0, 0, radius, kFilterMelee, target ? target->dwUnitId : 0xFFFFFFFFu,
                                nullptr);
}

// The sequence frame holds the whole frame above eight fraction bits, so bit 8 is the lowest bit
// of the frame number. 0x0580 is frame 5 and odd; 0x0480 is frame 4 and even.
bool OddFrame(Unit* unit) { return ((unit->nSeqFrame >> 8) & 1) != 0; }

// Accepts a null corpse and answers 0, so callers can pass their target lookup straight in. The
// monster must be in mode 12, carry both table flags and not yet bear the searched state.
i32 ValuedCorpse(Unit* corpse) {
  if (!corpse || corpse->eType != UNIT_MONSTER || UnitGetMode(corpse) != 12 || StatsUnitHasUdeadState(corpse)) return 0;
  const MonStats2Record* m2 = DataTablesGetMonStats2Record(corpse->dwClassId);
  const u32 need = MONSTATS2_CORPSESEL | MONSTATS2_SOFT;
  return m2 && (m2->dwFlags & need) == need && !UnitHasState(corpse, kStateSearched) ? 1 : 0;
}

// Marks the corpse searched; 1 when it was not yet.
bool Search(Unit* corpse) {
  // Test and mark go together, so one corpse yields to a single search. Callers put this last
  // among their conditions, because a condition failing after it would use up the corpse for
  // nothing.
  if (UnitHasState(corpse, kStateSearched)) return false;
  UnitSetState(corpse, kStateSearched, 1);
  UnitMarkChanged(corpse);
  return true;
}

// Fits the one-argument callback of the nearest-unit search. Null can stand in for the game
// because SkillsIsTauntable ignores that parameter.
i32 TestTauntable(Unit* unit) { return SkillsIsTauntable(nullptr, unit); }

}  // namespace

// ---- strikes ----

i32 SrvStStrikeWithSelfState(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  // The lookup is skipped when game or unit is null, so the one target test below covers all
  // three. The other handlers use the same pattern.
  Unit* target = game && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!row || !target || InTown(target)) return 0;
  SkillsSetVelocityList(unit, SkillsEvalCalc(unit, row->nCalc3, skillId, level));
  Strike(game, unit, target, row, skillId, level, true);
  // The flat bonus can be added just after Strike has made the pending record, and before anything
  // resolves it. Damage is held in 256ths, so a calc 2 result of 5 adds 1280. The sum is made in
  // 64 bits and clamped.
  if (DamageRecord* pending = SUnitDmgGetPendingHit(unit, target)) {
    const i64 extra = i64{SkillsEvalCalc(unit, row->nCalc2, skillId, level)} << 8;
    pending->nDam = static_cast<i32>(std::clamp<i64>(i64{pending->nDam} + extra, INT32_MIN, INT32_MAX));
  }
  if (ValidState(row->nAurastate)) {
    // This list has no expiry. On a repeat the same list is found again and its stats are written
    // anew for the current level, so no second list is added.
    if (StatList* list = StateListOf(unit, unit, row->nAurastate, kListPlain, 0))
      SkillsSetAuraStatsInList(list, unit, skillId, level);
  }
  return 1;
}

i32 SrvStStrikeWithTimedSelfState(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Unit* target = game && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!row || !target) return 0;
  Strike(game, unit, target, row, skillId, level, true);
  if (ValidState(row->nAurastate)) {
    i32 expiry = Later(game, SkillsEvalCalc(unit, row->nCalc2, skillId, level));
    // A calc 2 result of zero or less would end the state in the frame it began, so it gets 10
    // frames instead.
    if (expiry <= game->nFrame) expiry = Later(game, 10);
    if (StatList* list = StateListOf(unit, unit, row->nAurastate, kListTimed, expiry)) {
      // Needed even though the expiry was passed above: a list that already existed kept its old
      // one, and this starts its time afresh.
      SetExpiry(game, unit, list, expiry);
      SkillsSetAuraStatsInList(list, unit, skillId, level);
    }
  }
  return 1;
}

// Retargets the unit, then prepares and resolves a strike in one call. The outcome goes into the
// used skill's variable 1, where SkillsStackStrikeState reads it on a later step. The return value
// is 1 even when input is missing, so it tells nothing about the hit.
i32 SkillsStrikeAndMark(KGAMEDATA* game, Unit* unit, Unit* target, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !target || !row) return 1;
  UnitSetTargetUnit(unit, target);
  Strike(game, unit, target, row, skillId, level, true);
  DamageRecord resolved{};
  const DamageRecord* pending = SUnitDmgGetPendingHit(unit, target);
  // Taken before the resolve, so the mark doesn't depend on the pending record outliving it.
  const bool hit = pending && (pending->wResultFlags & DMG_RESULT_HIT);
  SUnitDmgResolvePendingHit(game, unit, target, &resolved);
  if (Skill* used = Used(unit)) SkillsSetSkillVar1(used, hit ? 1 : 0);
  return 1;
}

// Adds one stack when variable 1 says the last marked strike hit. A miss, a missing skill or a row
// without a state returns 1 as well, since having nothing to stack is no failure for the callers.
i32 SkillsStackStrikeState(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  if (!game || !row || !used || !SkillsGetSkillVar1(used) || !ValidState(row->nAurastate)) return 1;
  const i32 state = row->nAurastate;
  const i32 expiry = Later(game, SkillsEvalCalc(unit, row->nAuralencalc, skillId, level));
  StatList* list = StatsGetListWithState(unit, state);
  if (!list) {
    list = StateListOf(unit, unit, state, kListTimed, expiry);
    if (!list) return 1;
    // A new list starts at zero stacks so that the addition below brings it to one.
    StatsListSetStatValue(list, kStatStacks, 0, 0);
  }
  // Each further hit renews the whole duration, not just the stack count.
  SetExpiry(game, unit, list, expiry);
  UnitSetStateUpdateBit(unit, state, 1);
  // The skill level caps the stacks, with at least one allowed. At level 3 successive hits give 1,
  // 2, 3 and then 3 again.
  const i32 stacks = std::min(StatsListGetStat(list, kStatStacks, 0) + 1, std::max(level, 1));
  StatsListSetStatValue(list, kStatStacks, stacks, 0);
  // The stack count is passed where the level normally goes, so the state's stats grow with the
  // stacks and not with the skill level.
  SkillsSetAuraStatsInList(list, unit, skillId, stacks);
  return 1;
}

// On even frames it deals the pending hit and strikes the same target again; on odd ones it deals
// the hit, ends the action and moves on to the next unit by id. If no such unit is near, the step
// still succeeds.
i32 SrvDoAlternateStrikes(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  Unit* target = game && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!target) return 0;
  if (OddFrame(unit)) {
    unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
    SUnitDmgResolvePendingHit(game, unit, target);
    if (unit->eType == UNIT_PLAYER) PlrModesAfterAttackItems(game, unit);
    // Must come before the next strike, because SkillsStrikeAndMark overwrites variable 1, which
    // says whether the previous one hit.
    SkillsStackStrikeState(game, unit, skillId, level);
    if (Unit* next = NextByIdAfter(game, unit, target)) SkillsStrikeAndMark(game, unit, next, skillId, level);
    return 1;
  }
  SUnitDmgResolvePendingHit(game, unit, target);
  // The same target is struck again below, so the old pending hit is taken away first and can't be
  // mistaken for the new one.
  SUnitDmgRemovePendingHit(game, unit, target);
  if (unit->eType == UNIT_PLAYER) PlrModesAfterAttackItems(game, unit);
  SkillsStackStrikeState(game, unit, skillId, level);
  SkillsStrikeAndMark(game, unit, target, skillId, level);
  return 1;
}

i32 SrvDoStrikeNextTargetOnOddFrames(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  Unit* target = game && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!target) return 0;
  if (OddFrame(unit)) {
    unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
    target = NextByIdAfter(game, unit, target);
    // Set even when null, which drops the old target. It has to precede the strike below, since
    // SrvStStrikeWithSelfState fetches its target from the unit and not from this variable.
    UnitSetTargetUnit(unit, target);
    if (!target) return 0;
  }
  SrvStStrikeWithSelfState(game, unit, skillId, level);
  SUnitDmgResolvePendingHit(game, unit, target);
  return 1;
}

// ---- states and war cries ----

i32 SkillsApplyStateSkill(KGAMEDATA* game, Unit* target, Unit* source, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !target || !source || !row || !ValidState(row->nAurastate)) return 0;
  const i32 state = row->nAurastate;
  // At least one frame, so a calc result of zero or less still gives a state that ends later than
  // the current frame.
  const i32 expiry = Later(game, std::max(SkillsEvalCalc(source, row->nAuralencalc, skillId, level), 1));
  StatList* list = StateListOf(target, source, state, kListTimed, expiry);
  if (!list) return 0;
  UnitSetStateUpdateBit(target, state, 1);
  // Renews the time of a list that was already there, which StateListOf returns with its old
  // expiry.
  SetExpiry(game, target, list, expiry);
  SkillsSetAuraStatsInList(list, source, skillId, level);
  SkillsRefreshUnitSkills(target);
  return 1;
}

i32 SrvDoNovaWithState(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  if (!game || !unit) return 0;
  // Set before the missile is checked, so the action counts as done even when the nova can't be
  // fired.
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  const i32 missile = SkillsGetChargedMissile(unit, skillId);
  if (!ValidMissile(missile)) return 0;
  SkillsFireNova(game, unit, unit, missile, skillId, level, 0);
  // The result is ignored on purpose of flow: a row without a valid state still counts as a fired
  // nova.
  SkillsApplyStateSkill(game, unit, unit, skillId, level);
  return 1;
}

BOOL SkillsIsTauntable(KGAMEDATA*, Unit* monster) {
  if (!monster || monster->eType != UNIT_MONSTER || SUnitIsDead(monster)) return 0;
  if (!SkillsCanOverrideMonsterAi(monster, kAiRowTaunt)) return 0;
  // Both start as the mark for no owner, so they keep that meaning if the call leaves them alone.
  u32 id = 0xFFFFFFFFu, type = 0xFFFFFFFFu;
  AiGeneralGetOwnerRef(monster, &id, &type);
  // Passes when there is no owner type, or when there is an owner id. It fails in one case: a type
  // is given but the id is still 0xFFFFFFFF.
  return type == 0xFFFFFFFFu || id != 0xFFFFFFFFu ? 1 : 0;
}

i32 SrvDoTaunt(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row || !ValidState(row->nAuratargetstate)) return 0;
  Unit* monster = SUnitGetTargetUnit(game, unit);
  // The chosen target is kept if it is hostile and can be taunted; otherwise the nearest unit
  // within 20 that passes the taunt test takes its place.
  if (!monster || !SkillsIsTauntable(game, monster) || !SUnitsAreHostile(game, unit, monster))
    monster = SkillsFindNearestUnit(game, unit, kTauntRadius, TestTauntable);
  if (!monster) return 0;
  CurseContext curse{};
  SkillsFillCurseContext(&curse, game, unit, skillId, level);
  // Negative event numbers stand for no event, as in the hook loop of SrvStSpinStart, so this
  // curse brings no event hooks.
  for (i32& event : curse.anEvents) event = -1;
  curse.bAiCurse = 1;
  curse.nDuration = std::max(SkillsEvalCalc(unit, row->nAuralencalc, skillId, level), 1);
  SkillsCurseUnit(monster, &curse);
  MonsterAiInheritLeader(monster, nullptr);
  // The monster's waiting think event is swapped for one on the next frame, so it acts on the
  // taunt at once instead of finishing its old delay.
  EventRemoveUnitEventsOfType(game, monster, kThinkEvent, 0);
  EventAddToUnit(game, monster, kThinkEvent, game->nFrame + 1, 0, 0);
  UnitSetTargetUnit(monster, unit);
  return 1;
}

// ---- corpse searches ----

i32 SrvStRequireValuedCorpse(KGAMEDATA* game, Unit* unit, i32, i32) {
  Unit* corpse = game && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  return ValuedCorpse(corpse);
}

i32 SrvStRequireUsableCorpse(KGAMEDATA* game, Unit* unit, i32, i32) {
  Unit* corpse = game && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  return corpse && MonsterIsUsableCorpse(corpse) ? 1 : 0;
}

// Returns 0 for a row or kind outside the table, which SrvDoFindPotion reads as no potion. This
// also catches a difficulty beyond the third.
u32 SkillsPotionCodeAt(i32 row, i32 kind) {
  if (row < 0 || row >= 15 || kind < 0 || kind > 2) return 0;
  return kPotionCodes[row][kind];
}

u32 SkillsPickPotionCode(Unit* unit, KGAMEDATA* game, i32 skillId) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!game || !row || !room) return 0;
  const i32 act = DungeonGetActFromLevelId(DungeonGetLevelId(room));
  if (act < 0 || act > 4) return 0;
  // Acts count from 0 here. The second act on difficulty 2 gives 1 + 5 x 2 = row 11.
  const i32 index = act + 5 * game->bDifficulty;
  const i64 r = SeedRoll(&unit->tSeed, 100);
  // The two parameters are slices of one roll, mana first and rejuvenation after it. With 30 and
  // 10, rolls below 30 give mana, 30 to 39 rejuvenation and the rest healing. The sum is made in
  // 64 bits so large parameters can't wrap.
  const i64 mana = row->nParam3, rejuv = i64{row->nParam3} + row->nParam4;
  const i32 kind = r < mana ? 1 : r < rejuv ? 2 : 0;
  return SkillsPotionCodeAt(index, kind);
}

i32 SrvDoFindPotion(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Unit* corpse = game && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  // Search comes last because it marks the corpse. The mark is set before the chance roll, so a
  // failed roll uses up the corpse as well.
  if (!row || !ValuedCorpse(corpse) || !Search(corpse)) return 0;
  const i32 chance = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  // An unlucky roll returns 1, since the search itself took place. SrvDoFindItem returns 0 at this
  // point.
  if (static_cast<i32>(SeedRoll(&unit->tSeed, 100)) >= chance) return 1;
  if (const u32 code = SkillsPickPotionCode(unit, game, skillId)) SkillsCreateItemNearUnit(game, corpse, code, 2);
  return 1;
}

i32 SrvDoFindItem(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Unit* corpse = game && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  // The corpse is marked here before the roll below, so a failed attempt can't be repeated on it.
  if (!row || !corpse || !MonsterIsUsableCorpse(corpse) || !Search(corpse)) return 0;
  if (static_cast<i32>(SeedRoll(&unit->tSeed, 100)) >= SkillsEvalCalc(unit, row->nCalc1, skillId, level)) return 0;
  // The drop kinds only pick among the class's treasure; the drop itself is
  // the corpse's own treasure for the searcher.
  MonsterModeRequest request{};
  // The corpse stands as the acting unit and the searcher as its target, the way a death request
  // names the dying monster and its killer.
  request.pUnit = corpse;
  request.pTarget = unit;
  MonsterDropTreasure(game, corpse, 1, &request);
  return 1;
}

i32 SrvDoCorpseMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Unit* corpse = game && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!row || !corpse) return 0;
  const MonStats2Record* m2 = DataTablesGetMonStats2Record(corpse->dwClassId);
  const u32 need = MONSTATS2_CORPSESEL | MONSTATS2_SOFT;
  // The same conditions as in ValuedCorpse except for the searched state, so a corpse that was
  // already searched can still be used here.
  if (corpse->eType != UNIT_MONSTER || UnitGetMode(corpse) != 12 || StatsUnitHasUdeadState(corpse) || !m2 ||
      (m2->dwFlags & need) != need)
    return 0;
  GameRoom* room = UnitGetRoom(corpse);
  if (!room) return 0;
  WorldPoint spot{UnitGetX(corpse), UnitGetY(corpse)};
  // Serves as a test that there is free room near the corpse. The missile below is placed at the
  // corpse's own coordinates, not at the point found.
  if (!CollisionFindFreeCoord(room, &spot, 2, 0x1000, 0)) return 0;
  // Missile a is the default, b replaces it for small monsters and c for large ones. With both
  // flags set, the later test wins and c is used.
  i32 missile = row->nSrvmissilea;
  if (m2->dwFlags & MONSTATS2_SMALL) missile = row->nSrvmissileb;
  if (m2->dwFlags & MONSTATS2_LARGE) missile = row->nSrvmissilec;
  if (!ValidMissile(missile)) return 0;
  MissileCreateParams m{};
  m.dwFlags = MISSILE_CREATE_AT_POINT;
  m.hOwner = unit;
  m.nMissile = missile;
  m.nX = UnitGetX(corpse);
  m.nY = UnitGetY(corpse);
  m.nSkill = skillId;
  m.nSkillLevel = level;
  MissilesCreateMissile(game, &m);
  // Both marks are set, so the potion and item searches refuse this corpse from now on.
  UnitSetState(corpse, kStateCorpseUsed, 1);
  UnitSetState(corpse, kStateSearched, 1);
  UnitMarkChanged(corpse);
  return 1;
}

// ---- the weapon throw ----

i32 SrvDoThrowWeaponMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  // Anything but a player ends up with no weapon here and is refused below.
  Unit* weapon = unit && unit->eType == UNIT_PLAYER ? PlayerGetSkillWeapon(unit) : nullptr;
  if (!game || !row || !weapon) return 0;
  // The missile comes from the weapon in hand and not from the skill row, so the same skill throws
  // different things.
  const i32 missileType = ITEMSGetMissileType(weapon);
  if (!ValidMissile(missileType)) return 0;
  Unit* missile = ITEMSIsA(weapon, kItemTypeLobbed)
                      ? SkillsFireLobMissile(game, missileType, unit, skillId, level, 0, 0, 0, 0, 1)
                      : SkillsFireMissileToTarget(game, missileType, unit, skillId, level, 0, 0, 0, 0, 1);
  if (missile) {
    // The bonuses go on the missile and not on the thrower, so they last no longer than this one
    // throw.
    StatsAddUnitStat(missile, kStatToHit, SkillsGetToHit(unit, skillId, level), 0);
    StatsAddUnitStat(missile, kStatMissileBonus, SkillsEvalCalc(unit, row->nCalc1, skillId, level), 0);
  }
  // Counts as done even when no missile could be made.
  return 1;
}

// ---- the spinning run's pace ----

i32 SkillsSpinIntervalForSpeed(i32 speed) {
  // Bounds are exclusive: speed 14 gives 6 frames, 15 gives 8, and 26 or more falls through to 16.
  // Negative speeds take the first row.
  for (const SpinPace& p : kSpinPace)
    if (speed < p.nBelow) return p.nFrames;
  return kSpinPaceSlowest;
}

// Both hand slots must hold an item of the weapon type, so an empty hand or any other kind of item
// in either gives 0.
BOOL SkillsHasTwoWeapons(Unit* unit) {
  if (!unit || !unit->pInventory) return 0;
  Unit* right = INVENTORYGetItemFromBodyLoc(unit->pInventory, 4);
  Unit* left = INVENTORYGetItemFromBodyLoc(unit->pInventory, 5);
  return right && left && ITEMSIsA(right, kItemTypeWeapon) && ITEMSIsA(left, kItemTypeWeapon) ? 1 : 0;
}

// Tells SrvDoSpinStep how many strikes to make now: 0, 1 or 2. For players in the expansion it
// also moves the due frame in variable 4 forward, so it should be called once per step.
i32 SkillsSpinHitCount(Unit* unit, KGAMEDATA* game, Skill* skill) {
  if (!unit || !game || !skill) return 0;
  if (unit->eType != UNIT_PLAYER) {
    // Units other than players strike on about every second step: the seed moves on and a low bit
    // of 0 gives one hit, of 1 none.
    SeedStep(&unit->tSeed);
    return static_cast<i32>(~SeedGetLow(&unit->tSeed) & 1u);
  }
  if (!(game->bExpansion)) return 1;
  const i32 next = SkillsGetSkillVar4(skill);
  // SrvStSpinStart leaves 0 here, meaning no hit has been made. The first call therefore strikes
  // at once and sets the next hit four frames on.
  if (next == 0) {
    SkillsSetSkillVar4(skill, Later(game, kSpinFirstHit));
    return 1;
  }
  if (game->nFrame < next) return 0;
  i32 interval = kSpinPaceUnarmed;
  if (Unit* weapon = PlayerGetSkillWeapon(unit)) {
    const ItemsRecord* item = DataTablesGetItemsRecord(weapon->dwClassId);
    if (item) interval = SkillsSpinIntervalForSpeed(item->nSpeed);
  }
  // Counts from the frame that was due, not from the current one, so a step that comes late
  // doesn't stretch the pace. Due at 100 with interval 8 and called at 102, the next is 108.
  i64 at = i64{next} + interval;
  // If even that lies in the past, counting restarts from now and the missed hits are dropped. Due
  // at 100, called at 120, the next is 128.
  if (at <= game->nFrame) at = i64{game->nFrame} + interval;
  SkillsSetSkillVar4(skill, static_cast<i32>(std::min<i64>(at, INT32_MAX)));
  return SkillsHasTwoWeapons(unit) ? 2 : 1;
}

// ---- the leap's landing ----

BOOL SkillsCanLeapTo(i32 skillId, Unit* unit, i32 x, i32 y) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  GameRoom* here = unit ? UnitGetRoom(unit) : nullptr;
  GameRoom* room = here ? RoomFindContainingPoint(here, x, y) : nullptr;
  // A point that belongs to no room found from the unit's own is refused.
  if (!row || !room) return 0;
  // Flag 8 is bit 0 of byte 1 in the row's flag array. Without it the skill may not land in a town
  // room.
  const bool inTown = (row->abFlags[kSkillFlagInTown / 8] >> (kSkillFlagInTown % 8)) & 1;
  return inTown || !DungeonIsTownRoom(room) ? 1 : 0;
}

// Shortens the leap to the skill's range and looks for a spot to land. The caller's x and y are
// written just on success, so after a 0 they still hold the requested point.
BOOL SkillsClampLeapPoint(i32 skillId, Unit* unit, i32 level, i32* x, i32* y) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  GameRoom* here = unit ? UnitGetRoom(unit) : nullptr;
  if (!row || !here || !x || !y) return 0;
  const i64 range = std::max(SkillsEvalCalc(unit, row->nAurarangecalc, skillId, level), 0);
  const i64 ux = UnitGetX(unit), uy = UnitGetY(unit);
  i64 px = *x, py = *y;
  // At least 1, so the division below can't be by zero.
  const i64 d = std::max<i64>(UnitGetDistanceToPoint(unit, *x, *y), 1);
  if (d > range) {
    // Scales the offset along the same line. From 100 towards 140 with distance 40 and range 20,
    // the result is 100 + 40 x 20 / 40 = 120.
    px = ux + (px - ux) * range / d;
    py = uy + (py - uy) * range / d;
  }
  // A side step at right angles to the leap, at most 2 on each axis. For an offset of (20, 3) it
  // is (2, -2).
  const i64 sx = std::clamp<i64>(py - uy, -2, 2), sy = std::clamp<i64>(ux - px, -2, 2);
  // Tried in this order: the point itself, then one side, then the other. The first that passes
  // every test wins.
  const i64 candidates[3][2] = {{px, py}, {px + sx, py + sy}, {px - sx, py - sy}};
  const i32 size = PathGetUnitSize(unit), pattern = PathGetUnitPattern(unit);
  for (const auto& c : candidates) {
    WorldPoint p{static_cast<i32>(std::clamp<i64>(c[0], 0, INT32_MAX)),
                 static_cast<i32>(std::clamp<i64>(c[1], 0, INT32_MAX))};
    GameRoom* room = RoomFindContainingPoint(here, p.nX, p.nY);
    if (!room) continue;
    // This may move the point, so the pattern, line and range tests below all use the moved
    // coordinates. Testing the range earlier would let the shift carry the leap beyond it.
    room = CollisionFindFreeCoord(room, &p, size, kLeapBlock, 0);
    if (!room || CollisionTestPattern(room, p.nX, p.nY, pattern, kLeapBlock)) continue;
    if (!UnitLineToPointIsClear(p.nX, p.nY, unit, kLeapLine)) continue;
    if (UnitGetDistanceToPoint(unit, p.nX, p.nY) > range) continue;
    *x = p.nX;
    *y = p.nY;
    return 1;
  }
  return 0;
}

// ---- the spinning run ----

namespace {

constexpr i32 kStateMoving = 54, kStateSkillOn = 18, kStateNoSpin = 12;
constexpr i32 kStatStateSkill = 350, kStatStateLevel = 351;
constexpr u32 kSpinToggle = 0x2000;
constexpr i32 kSpinReach = 5;
constexpr u32 kFilterNear = 3;
constexpr i32 kSpinPathType = 7;
// The path is sought with the first mask and walked with the second. They differ in bit 0x800,
// which therefore counts in the search but not on the way.
constexpr i32 kSpinSearchMask = 0xC01, kSpinWalkMask = 0x401;

// The path is kept as an untyped handle, and callers must have checked that it is not null.
UnitPath* PathOf(Unit* unit) { return static_cast<UnitPath*>(unit->hPath); }

u16 OwnFootprint(Unit* unit) { return unit->eType == UNIT_PLAYER ? 0x80 : 0x100; }
// The mask the unit has when it is not spinning or leaping. Code that sets another mask must put
// this one back on every way out.
i32 OwnBlockMask(Unit* unit) { return unit->eType == UNIT_PLAYER ? 0x1C09 : 0x3C01; }

// The unit's footprint stamped at, or taken from, a point of its room.
void StampAt(Unit* unit, i32 x, i32 y, bool on) {
  // Does nothing when the point lies in no room. Adding and removing must name the same point, or
  // a stray footprint would keep blocking it; that is why the moves store the point in the skill's
  // variables.
  GameRoom* here = UnitGetRoom(unit);
  GameRoom* room = here ? RoomFindContainingPoint(here, x, y) : nullptr;
  if (!room) return;
  if (on) CollisionAddUnitFootprint(room, x, y, PathGetUnitPattern(unit), OwnFootprint(unit));
  else CollisionRemoveUnitFootprint(room, x, y, PathGetUnitPattern(unit), OwnFootprint(unit));
}

// Queues the skill-end message and returns 0, so a handler can refuse in a single return.
i32 Refuse(Unit* unit, i32 skillId) {
  SUnitMsgQueueSkillEnd(unit, static_cast<u32>(skillId));
  return 0;
}

}  // namespace

// End callback of the spin's state. The event hooks registered for that state go first, then the
// ordinary ending runs.
void SkillsEndSpinState(Unit* unit, i32 state, StatList* list) {
  if (!unit) return;
  if (KGAMEDATA* game = unit->pGame) SUnitEventRemoveHooks(game, unit, 1, state);
  SkillsEndStateDefault(unit, state, list);
}

i32 SrvStSpinStart(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  i32 x = 0, y = 0;
  // Any missing piece or target point is refused with the end message, unless there is no unit to
  // send it for.
  if (!game || !unit || !row || !used || !unit->hPath || !SkillsGetTargetPoint(game, unit, &x, &y))
    return unit ? Refuse(unit, skillId) : 0;
  if (UnitHasState(unit, kStateNoSpin)) return 0;
  // A target already within reach is hit with an ordinary melee attack instead, after the spin has
  // been reported as ended.
  if (Unit* target = SUnitGetTargetUnit(game, unit); target && UnitIsInAttackRange(unit, target, 0)) {
    SUnitMsgQueueSkillEnd(unit, static_cast<u32>(skillId));
    return SkillsStartMeleeNow(game, unit, target);
  }
  UnitPath* path = PathOf(unit);
  PathSetBlockMask(path, kSpinSearchMask);
  PathSetType(path, kSpinPathType);
  PathSetTargetCoords(path, x, y);
  // Mask, type and target must be set before this call, which works from them. On failure the
  // unit's own mask goes back, or it would keep walking with the spin's.
  if (!PathFindPath(path, unit, 0)) {
    PathSetBlockMask(path, OwnBlockMask(unit));
    return Refuse(unit, skillId);
  }
  PathSetVelocity(path, SkillsGetBaseWalkVelocity(unit));
  PathSetBlockMask(path, kSpinWalkMask);
  // A path can be found and still have no steps; that spin is refused too.
  if (PathGetStepCount(path) <= 0) {
    PathSetBlockMask(path, OwnBlockMask(unit));
    return Refuse(unit, skillId);
  }
  // The end of the path may fall short of the requested point, so the real last step is what gets
  // stamped and remembered.
  x = PathGetLastStepX(path);
  y = PathGetLastStepY(path);
  StampAt(unit, x, y, true);
  SUnitClearStateAndMaybeKill(unit, 1);
  UnitSetState(unit, kStateSkillOn, 1);
  SkillsSetFlags(used, SKILLS_RECORD_MOVING);
  SkillsSetSkillVar1(used, x);
  SkillsSetSkillVar2(used, y);
  // Read back as unsigned this is 0xFFFFFFFF, the same mark NextByIdAfter uses for no earlier
  // target.
  SkillsSetSkillVar3(used, -1);
  // Zero tells SkillsSpinHitCount that the first hit is still to come.
  SkillsSetSkillVar4(used, 0);
  if (!ValidState(row->nAurastate)) return 1;
  const i32 state = row->nAurastate;
  SkillsRemoveStateGroup(unit, state, 0);
  TimedStateParams t{unit, unit, skillId, level, SkillsEvalCalc(unit, row->nAuralencalc, skillId, level), -1, 0,
                     state, SkillsEndSpinState};
  StatList* list = SkillsSetUnitStateStats(&t);
  if (!list) return 0;
  SkillsSetAuraStatsInList(list, unit, skillId, level);
  // The skill and level are kept in the list itself, so they can be read from the state alone.
  StatsListSetStatValue(list, kStatStateSkill, skillId, 0);
  StatsListSetStatValue(list, kStatStateLevel, level, 0);
  if (row->nAuraevent1 >= 0) {
    // Hooks left by an earlier spin are removed first, otherwise a repeat would make the events
    // fire twice.
    SUnitEventRemoveHooks(game, unit, 1, state);
    const i16 events[] = {row->nAuraevent1, row->nAuraevent2, row->nAuraevent3};
    const i16 funcs[] = {row->nAuraeventfunc1, row->nAuraeventfunc2, row->nAuraeventfunc3};
    // Negative events are passed over one by one, but a negative first event skips the whole
    // block, including the other two.
    for (i32 i = 0; i < 3; ++i)
      if (events[i] >= 0) SkillsRegisterEventHook(game, unit, events[i], skillId, level, funcs[i], 1, state);
  }
  UnitSetStateUpdateBit(unit, state, 1);
  return 1;
}

// Undoes what SrvStSpinStart set up: flags, skill state, footprint, block mask and the aura state.
// The caller passes the end point, because it lives in the skill's variables, and zero coordinates
// mean there is no stamp to remove.
i32 SkillsEndSpin(KGAMEDATA* game, Unit* unit, Skill* skill, i32 skillId, i32 x, i32 y) {
  if (!game || !unit) return 1;
  if (skill) SkillsSetFlags(skill, 0);
  SUnitClearStateAndMaybeKill(unit, 0);
  SUnitMsgQueueSkillEnd(unit, static_cast<u32>(skillId));
  if (x && y) StampAt(unit, x, y, false);
  if (unit->hPath) {
    PathChangeFootprintFlag(PathOf(unit), OwnFootprint(unit));
    PathSetBlockMask(PathOf(unit), OwnBlockMask(unit));
  }
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (row && ValidState(row->nAurastate)) {
    if (StatList* list = StatsGetListWithState(unit, row->nAurastate)) {
      // The list must be unlinked from the unit before it is freed, or the unit would keep a
      // dangling pointer.
      StatsRemoveListFromUnit(unit, list);
      StatsListFree(list);
    }
    UnitSetState(unit, row->nAurastate, 0);
  }
  return 1;
}

i32 SrvDoSpinStep(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* skill = Used(unit);
  if (!game || !row || !skill) return 0;
  const i32 x = SkillsGetSkillVar1(skill), y = SkillsGetSkillVar2(skill);
  // SrvStSpinStart stores a path's last step here, so a zero means there is no spin to carry on
  // and it is closed down.
  if (!x || !y) {
    SkillsEndSpin(game, unit, skill, skillId, x, y);
    return 0;
  }
  const u32 flags = SkillsGetFlags(skill);
  // Both bits together mean the run has reached its end, so this step cleans up instead of
  // striking.
  if ((flags & (SKILLS_RECORD_MOVING | SKILLS_RECORD_ARRIVED)) == (SKILLS_RECORD_MOVING | SKILLS_RECORD_ARRIVED)) {
    SkillsEndSpin(game, unit, skill, skillId, x, y);
    return 1;
  }
  if (!(flags & SKILLS_RECORD_MOVING) || SUnitIsDead(unit)) return 0;
  if (unit->eType == UNIT_PLAYER) {
    // Rewinds the player's sequence so the animation repeats for as long as the run lasts. Other
    // units get the same effect by restarting their mode events.
    unit->nSeqFrame = 0;
    unit->nSeqRate = 1024;
  } else {
    SUnitRestartModeEventsAt(game, unit, 3);
  }
  const i32 hits = SkillsSpinHitCount(unit, game, skill);
  // Each strike passes the last victim's id to the search, so the hits move round the units nearby
  // instead of staying on one. When nobody further is found, the id is reset and this step's
  // remaining hits are lost.
  for (i32 i = 0; i < hits; ++i) {
    Unit* target = SkillsFindNextUnitById(game, unit, 0, 0, kSpinReach, kFilterNear,
                                          static_cast<u32>(SkillsGetSkillVar3(skill)), nullptr);
    if (!target) {
      SkillsSetSkillVar3(skill, -1);
      break;
    }
    // Prepared and resolved at once, since the next strike of the loop may fall on another unit.
    Strike(game, unit, target, row, skillId, level, false);
    SUnitDmgResolvePendingHit(game, unit, target);
    SkillsSetSkillVar3(skill, static_cast<i32>(target->dwUnitId));
    // Flips with every strike, so two strikes in one step leave it as it was.
    SkillsSetFlags(skill, SkillsGetFlags(skill) ^ kSpinToggle);
  }
  return 1;
}

// ---- the leap attack ----

namespace {
constexpr i32 kStateStunned = 21, kStunFrames = 100;
// These bits equal kLeapRequested and kLeapDone together. The first makes SrvDoLeapAttack set the
// path on its next call.
constexpr u32 kLeapAttackFlags = 0x1080;
// Stored in variable 3 when no target was found, so that SkillsLeapAttackTarget skips the lookup
// by id.
constexpr i32 kNoTargetType = 6;
}  // namespace

i32 SrvStLeapAttackStart(KGAMEDATA* game, Unit* unit, i32 skillId, i32) {
  Skill* used = Used(unit);
  if (!game || !unit || !used) return 0;
  Unit* target = SUnitGetTargetUnit(game, unit);
  i32 x = 0, y = 0;
  // The landing point lies behind the target, and without one there is no leap: the code below
  // falls back to a melee attack if the target is in reach, or refuses.
  if (target && SkillsFindPointBehindTarget(unit, target, &x, &y)) {
    StampAt(unit, x, y, true);
    SUnitClearStateAndMaybeKill(unit, 1);
    SkillsSetSkillVar1(used, x);
    SkillsSetSkillVar2(used, y);
    SkillsSetSkillVar3(used, static_cast<i32>(target->eType));
    SkillsSetSkillVar4(used, static_cast<i32>(target->dwUnitId));
    SkillsSetFlags(used, kLeapAttackFlags);
    UnitSetState(unit, kStateSkillOn, 1);
    // Holds a standing monster for the flight. SkillsLeapAttackStrike takes the stunned state off
    // again with the blow.
    if (!UnitHasState(target, kStateMoving) && target->eType == UNIT_MONSTER)
      SkillsStunMonster(game, target, kStunFrames);
    return 1;
  }
  (void)skillId;
  if (target && UnitIsInAttackRange(unit, target, 0)) return SkillsStartMeleeNow(game, unit, target);
  return 0;
}

// Tries the current target if it is in reach, then the one remembered in variables 3 and 4 if it
// still lives, then the next unit nearby. The choice is written back, so the strike after the
// landing starts from the same unit.
Unit* SkillsLeapAttackTarget(KGAMEDATA* game, Unit* unit, Skill* skill) {
  if (!game || !unit || !skill) return nullptr;
  Unit* target = SUnitGetTargetUnit(game, unit);
  if (!target || !UnitIsInAttackRange(unit, target, 0)) {
    target = nullptr;
    const i32 type = SkillsGetSkillVar3(skill);
    if (type != kNoTargetType && type >= 0 && type < UNIT_MISSILE)
      target = SUnitFindUnit(game, static_cast<u32>(type), static_cast<u32>(SkillsGetSkillVar4(skill)));
    if (target && SUnitIsDead(target)) target = nullptr;
    if (!target) target = NextByIdAfter(game, unit, nullptr);
  }
  if (!target) {
    SkillsSetSkillVar3(skill, kNoTargetType);
    return nullptr;
  }
  SkillsSetSkillVar3(skill, static_cast<i32>(target->eType));
  SkillsSetSkillVar4(skill, static_cast<i32>(target->dwUnitId));
  return target;
}

i32 SkillsLeapAttackStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* skill = Used(unit);
  // Covers every null at once: Used rejects a null unit and SkillsLeapAttackTarget a null game.
  Unit* target = row && skill ? SkillsLeapAttackTarget(game, unit, skill) : nullptr;
  if (!target) return 0;
  DamageRecord record{};
  record.wResultFlags = SUnitDmgRollHit(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
  if (record.wResultFlags & DMG_RESULT_HIT) {
    // Differs from Strike in that a hit knocks back and takes its hit class from the unit, not
    // from the skill row.
    record.wResultFlags |= DMG_RESULT_KNOCKBACK;
    record.dwHitClass = static_cast<u32>(UnitGetHitClass(unit));
    record.bHitClassSet = 1;
    record.dwHitFlags |= 0x20;
    record.nDamPct = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
    if (row->nEType > 0) {
      record.bConvElem = row->nEType;
      record.nConvPct = SkillsEvalCalc(unit, row->nCalc4, skillId, level);
    }
    SkillsFillElementalDamage(unit, &record, skillId, level);
  }
  SUnitDmgCheckFatal(game, unit, target, &record, row->nSrcDam ? row->nSrcDam : 128);
  SUnitDmgResolvePendingHit(game, unit, target);
  const i32 overlays = sgptDataTables ? sgptDataTables->nNumOverlay : 0;
  // Overlay numbers below 1 or beyond the table are skipped, and without tables the count is 0, so
  // none passes.
  if (row->nSrvoverlay >= 1 && row->nSrvoverlay < overlays) UnitSetOverlay(target, row->nSrvoverlay, 0);
  // Runs after the blow whether it hit or missed, so the stun ends with the attack.
  if (StatList* stun = StatsGetListWithState(target, kStateStunned)) {
    StatsRemoveListFromUnit(target, stun);
    StatsListFree(stun);
    UnitSetState(target, kStateStunned, 0);
  }
  return 1;
}

// ---- the leap ----

namespace {

// Stages of a leap: requested by the start handler, flying once the path is set, landed after
// touchdown. The step handlers choose their work by testing these bits.
constexpr u32 kLeapRequested = 0x80, kLeapFlying = 0x100, kLeapLanded = 0x200, kLeapDone = 0x1000;
// Written whole over the old flags, which clears the requested bit and sets the flying one.
constexpr u32 kLeapFlightFlags = 0x1101;
constexpr i32 kLeapPathType = 9, kBouncePathType = 8, kPlayerPathType = 7, kMonsterPathType = 2;
// Frames in the air after which a leap counts as overdue. SrvDoLeap also uses it as the cap on its
// blast radius.
constexpr i32 kLeapLongestFlight = 100;
constexpr i32 kLeaperFamily = 78, kLongLeaperFamily = 540;
constexpr i32 kModeEvent = 1;
constexpr u16 kMonsterBlock = 0x3C01;

// Goes by the base id, so all monsters that share one behave alike. Anything that is no monster
// gives -1, which matches no family.
i32 FamilyOf(Unit* unit) {
  const MonStatsRecord* m = unit->eType == UNIT_MONSTER ? DataTablesGetMonStatsRecord(unit->dwClassId) : nullptr;
  return m ? m->wBaseId : -1;
}

// Removes the waiting mode event before adding the new one, so the unit has one next step and not
// two.
void ReplaceModeEvent(KGAMEDATA* game, Unit* unit, i32 frames) {
  EventRemoveUnitEventsOfType(game, unit, kModeEvent, 0);
  EventAddToUnit(game, unit, kModeEvent, Later(game, frames), 0, 0);
}

// Coordinates and velocities may not be negative, so those become 0.
i32 Clamp32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, 0, INT32_MAX)); }

}  // namespace

// Takes the leap from requested to flying, using the point that the start handler left in
// variables 1 and 2. A zero in either means there is no leap to fly.
i32 SkillsLeapSetPath(Unit* unit, Skill* skill) {
  const i32 x = skill ? SkillsGetSkillVar1(skill) : 0, y = skill ? SkillsGetSkillVar2(skill) : 0;
  if (!unit || !unit->hPath || !skill || !x || !y) return 0;
  SkillsSetFlags(skill, kLeapFlightFlags);
  UnitPath* path = PathOf(unit);
  // In the air nothing blocks the unit and it leaves no footprint. SkillsLeapLand must restore
  // both.
  PathSetBlockMask(path, 0);
  PathChangeFootprintFlag(path, 0);
  PathSetTargetCoords(path, x, y);
  PathSetType(path, kLeapPathType);
  // Velocity is held in 256ths, hence the shift.
  PathSetVelocity(path, Clamp32(i64{SkillsGetRunVelocity(unit)} << 8));
  // The flight's first frame, so that one that never arrives still lands.
  if (unit->pGame) SkillsSetSkillParamX(skill, unit->pGame->nFrame);
  PathFindPath(path, unit, 0);
  return 1;
}

// Sends a landed monster onward, provided the target remembered in variables 3 and 4 can still be
// found. In town it stops after the flags and frames are set, without a new path.
i32 SkillsLeapBounce(Skill* skill, Unit* unit, i32 x, i32 y) {
  KGAMEDATA* game = unit ? unit->pGame : nullptr;
  if (!game || !skill || !unit->hPath) return 0;
  const i32 type = SkillsGetSkillVar3(skill);
  if (type < 0 || type >= UNIT_MISSILE || !SUnitFindUnit(game, static_cast<u32>(type),
                                                         static_cast<u32>(SkillsGetSkillVar4(skill))))
    return 0;
  SkillsSetFlags(skill, SKILLS_RECORD_MOVING);
  unit->nSeqFrame = 12 << 8;
  // Drops the fraction and moves to the next whole frame: 0x0380 becomes 0x0400.
  unit->nAnimFrame = (unit->nAnimFrame & ~0xFF) + 0x100;
  UnitPath* path = PathOf(unit);
  PathSetTargetUnit(path, nullptr);
  if (InTown(unit)) return 0;
  // 3p - 2u equals p + 2(p - u): the offset to the point, carried on twice as far beyond it. From
  // 10 with the point at 13 the goal is 19.
  PathSetTargetCoords(path, Clamp32(3 * i64{x} - 2 * i64{UnitGetX(unit)}), Clamp32(3 * i64{y} - 2 * i64{UnitGetY(unit)}));
  PathSetType(path, kBouncePathType);
  PathFindPath(path, unit, 0);
  return 1;
}

// Called on each step of the flight. It returns 0 while the unit is still in the air and 1 once it
// has landed and its ground settings are restored.
i32 SkillsLeapLand(Unit* unit, KGAMEDATA* game, Skill* skill) {
  if (!game || !unit || !skill || !unit->hPath || !UnitGetRoom(unit)) return 0;
  i32 x = SkillsGetSkillVar1(skill), y = SkillsGetSkillVar2(skill);
  // Counted from the first frame stored by SkillsLeapSetPath. Exactly 100 frames is still in time;
  // 101 is overdue.
  const bool overdue = i64{game->nFrame} - SkillsGetSkillParamX(skill) > kLeapLongestFlight;
  if ((UnitGetX(unit) != x || UnitGetY(unit) != y) && !overdue) {
    // Still flying: a player's mode events restart so that another step follows.
    if (unit->eType == UNIT_PLAYER) {
      SUnitRestartModeEventsAt(game, unit, 10);
      return 0;
    }
    const i32 family = FamilyOf(unit);
    i32 frame = 0;
    // Holds the monster at a flight pose for its family. The second family changes from frame 10
    // to 12 within distance 2 of the landing point.
    if (family == kLeaperFamily) frame = 8;
    else if (family == kLongLeaperFamily) frame = UnitGetDistanceToPoint(unit, x, y) <= 2 ? 12 : 10;
    unit->nSeqFrame = frame << 8;
    unit->nAnimFrame += 0x100;
    return 0;
  }
  // Must use the stored point, before an overdue landing replaces it below, because that is where
  // the start handler put the stamp.
  StampAt(unit, x, y, false);
  if (overdue) {
    // Lands where it stands.
    x = UnitGetX(unit);
    y = UnitGetY(unit);
    SkillsSetSkillVar1(skill, x);
    SkillsSetSkillVar2(skill, y);
  }
  UnitPath* path = PathOf(unit);
  // Gives back the footprint and blocking that SkillsLeapSetPath had set to 0.
  PathChangeFootprintFlag(path, OwnFootprint(unit));
  PathSetBlockMask(path, OwnBlockMask(unit));
  if (unit->eType == UNIT_PLAYER) {
    PathSetType(path, kPlayerPathType);
    // Read by SrvDoLeapAttack on its next step as the sign to strike, and the event below brings
    // that step one frame on.
    SkillsSetFlags(skill, kLeapLanded);
    ReplaceModeEvent(game, unit, 1);
  } else {
    PathSetType(path, kMonsterPathType);
    if (FamilyOf(unit) == kLeaperFamily) {
      SkillsLeapBounce(skill, unit, x, y);
    } else {
      SkillsSetFlags(skill, kLeapLanded);
      // Takes back the one frame that each step in the air had added last.
      unit->nAnimFrame -= 0x100;
    }
  }
  SUnitClearStateAndMaybeKill(unit, 0);
  SUnitMsgQueueSkillEnd(unit, static_cast<u32>(SkillsGetSkillId(skill)));
  return 1;
}

i32 SrvStLeapStart(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  if (!game || !unit || !row || !used) return 0;
  i32 x = 0, y = 0;
  Unit* target = unit->eType == UNIT_MONSTER ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (target) {
    // The hit waiting on the target is dealt before takeoff. That can kill the leaper itself,
    // hence the test that follows.
    SUnitDmgResolvePendingHit(game, unit, target);
    if (SUnitIsDead(unit)) return 0;
    // Mirrors the unit through its target, so it lands as far behind as it started in front. From
    // 10 over a target at 14 the goal is 18.
    WorldPoint p{Clamp32(2 * i64{UnitGetX(target)} - UnitGetX(unit)), Clamp32(2 * i64{UnitGetY(target)} - UnitGetY(unit))};
    GameRoom* room = RoomFindContainingPoint(UnitGetRoom(unit), p.nX, p.nY);
    if (!room || !CollisionFindFreeCoord(room, &p, PathGetUnitSize(unit), kMonsterBlock, 0)) return 0;
    x = p.nX;
    y = p.nY;
  } else {
    // A point at (0, 0) counts as none.
    const bool point = SkillsGetTargetPoint(game, unit, &x, &y) && (x || y);
    if (!point) {
      if (unit->eType != UNIT_PLAYER) UnitSetUsedSkill(unit, nullptr);
      return 0;
    }
    if (unit->eType == UNIT_PLAYER) {
      // The town rule is tested on the requested point first; the clamp then may move it nearer.
      if (!SkillsCanLeapTo(skillId, unit, x, y) || !SkillsClampLeapPoint(skillId, unit, level, &x, &y)) return 0;
    } else {
      // Without a target, -1 replaces whatever id an earlier use left in the variable.
      SkillsSetSkillVar4(used, -1);
    }
  }
  StampAt(unit, x, y, true);
  SUnitClearStateAndMaybeKill(unit, 1);
  UnitSetState(unit, kStateSkillOn, 1);
  SkillsSetSkillVar1(used, x);
  SkillsSetSkillVar2(used, y);
  if (target) {
    SkillsSetSkillVar3(used, static_cast<i32>(target->eType));
    SkillsSetSkillVar4(used, static_cast<i32>(target->dwUnitId));
  }
  // The path is not set here. SrvDoLeap or SrvDoLeapAttack sees this bit on its next call and
  // starts the flight.
  SkillsSetFlags(used, kLeapRequested);
  return 1;
}

i32 SrvDoLeap(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* skill = Used(unit);
  if (!game || !row || !skill) return 0;
  // Cleared before the stage is worked out, since SkillsLeapLand may add a new one that must
  // survive.
  EventRemoveUnitEventsOfType(game, unit, kModeEvent, 0);
  const u32 flags = SkillsGetFlags(skill);
  if (flags & kLeapFlying) {
    if (SkillsLeapLand(unit, game, skill) && unit->eType == UNIT_PLAYER) {
      DamageRecord blast{};
      // The blast carries no damage of its own; it counts as a hit and knocks back the units
      // around a landing player.
      blast.wResultFlags = DMG_RESULT_HIT | DMG_RESULT_KNOCKBACK;
      const i32 radius = std::clamp(SkillsEvalCalc(unit, row->nCalc1, skillId, level), 0, kLeapLongestFlight);
      SkillsDamageUnitsInRadius(game, unit, 0, 0, radius, &blast, 0);
    }
    return 1;
  }
  // The first step starts the flight. A player's step that is neither flying nor requested is the
  // one after landing, and it clears the flags.
  if (flags & kLeapRequested) SkillsLeapSetPath(unit, skill);
  else if (unit->eType == UNIT_PLAYER) SkillsSetFlags(skill, 0);
  return 1;
}

i32 SrvDoLeapAttack(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  Skill* skill = Used(unit);
  if (!game || !unit || !skill) return 0;
  const u32 flags = SkillsGetFlags(skill);
  if (flags & kLeapFlying) {
    if (SkillsLeapLand(unit, game, skill)) {
      // The target is chosen anew at touchdown, as units may have moved during the flight. With
      // nobody there, the mode ends through an event four frames on and no strike follows.
      if (!SkillsLeapAttackTarget(game, unit, skill)) {
        ReplaceModeEvent(game, unit, 4);
        return 0;
      }
      SUnitRestartModeEventsAt(game, unit, 16);
    }
    return 1;
  }
  // Outside the flight: requested sets the path, landed strikes, and anything else marks the
  // attack as done.
  if (flags & kLeapRequested) SkillsLeapSetPath(unit, skill);
  else if (flags & kLeapLanded) SkillsLeapAttackStrike(game, unit, skillId, level);
  else SkillsSetFlags(skill, kLeapDone);
  return 1;
}
