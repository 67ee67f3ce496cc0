/*
 * Runs the mode machine of a player unit, such as standing, moving, using a skill or dying.
 * StartModeXY and StartModeID are the checked ways in: they ask PlrModesCanChangeMode and, unless
 * forced, PlrModesCanAct, then set the used skill and call the start function in the mode's kModes
 * row. Mode events come back through EventRunDefaultHandler to PlrModesDoFrameEvent or
 * PlrModesEndMode, and a frame function that returns 2 ends the mode. Code that calls a
 * PlrModesStart function directly skips those checks.
 */
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/PLAYER/PlrModesDeath.h"
#include "VqGame/PLAYER/PlrModesUpkeep.h"
#include "VqGame/PLAYER/PlrMsg.h"

#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/UNIT/SUnit.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/SKILLS/SkillSor.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

void PlayerRefreshHandEquipment(KGAMEDATA* game, Unit* player) {
  if (!player || !player->pInventory) return;
  ItemModeRefreshItems(game, player, 0);
  ItemModeCheckHandSkills(player);
}

// ---------------------------------------------------------------------------
// The player-mode machine

namespace {

constexpr i32 kStateFrozenAlive = 54;
constexpr i32 kStateHeld = 42;
constexpr i32 kStateStunned = 15;
constexpr i32 kStateTrail = 13;  // its skill drops a missile on each square walked
constexpr i32 kDoFuncNoInterrupt1 = 67;
constexpr i32 kDoFuncNoInterrupt2 = 76;
constexpr i32 kSkillFlagDurability = 18;
constexpr i32 kSkillFlagInterrupt = 31;
constexpr u32 kSkillRecordMoving = 0x1;
constexpr u32 kSkillRecordArrived = 0x2;
constexpr u32 kFlagNoDoFunc = 0x40;
constexpr i32 kEndPendingFrames = 5;
constexpr i32 kBodyLocWorn = 3;
constexpr i32 kKnockbackPathType = 8;
constexpr i32 kKnockbackDistance = 5;
constexpr i32 kHistorySlots = 20;
constexpr i32 kHistoryMinDistanceSq = 45;
constexpr u32 kHistoryMinTicks = 25;

// Takes the line from the caller, so the report points at the check that failed, not at this
// function.
void Halt(int line) { ERROR_HALT(line); }

bool InTown(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  return room && DungeonIsTownRoom(room);
}

bool CursorItem(Unit* unit) { return unit->pInventory && INVENTORYGetCursorItem(unit->pInventory); }

const SkillsRecord* UsedSkillRow(Unit* unit) {
  Skill* used = unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  return used ? SkillsGetSkillsTxt(used) : nullptr;
}

// Flag 18 is bit 2 of byte 2 and flag 31 is bit 7 of byte 3. A null row counts as having no flags.
bool RowFlag(const SkillsRecord* row, i32 flag) { return row && (row->abFlags[flag / 8] >> (flag % 8)) & 1; }

void ClearUsedSkill(Unit* unit) {
  if (unit->pSkills) UnitSetUsedSkill(unit, nullptr);
}

UnitPath* PathOf(Unit* unit) {
  if (!unit || !unit->hPath) Halt(__LINE__);
  return static_cast<UnitPath*>(unit->hPath);
}

// Frame function of modes with nothing to do per frame. Returning 1, not 2, keeps
// PlrModesDoFrameEvent from ending the mode.
i32 Stays(KGAMEDATA*, Unit*, u32, u32) { return 1; }

using ModeStartXY = void (*)(KGAMEDATA*, Unit*, u32, i32, i32);
using ModeStartID = void (*)(KGAMEDATA*, Unit*, u32, Unit*);
using ModeDo = i32 (*)(KGAMEDATA*, Unit*, u32, u32);

void StartNeutralXY(KGAMEDATA* game, Unit* unit, u32 mode, i32 x, i32 y) { PlrModesStartNeutral(game, unit, mode, x, y); }
void StartAnimationXY(KGAMEDATA* game, Unit* unit, u32 mode, i32, i32) { PlrModesStartAnimation(game, unit, mode); }

// How a mode starts at a location, starts at a unit, and handles a frame event. A null start means
// the mode can't be entered that way, and StartModeXY or StartModeID halts on it; frame is filled
// in every row because it is called unchecked.
struct ModeRow {
  ModeStartXY xy;
  ModeStartID id;
  ModeDo frame;
};

// The row number is the mode number, so the order here has to follow the mode values.
const ModeRow kModes[NUM_PLAYER_MODES] = {
    {nullptr, PlrModesStartDeath, Stays},                                                   // 0 death
    {StartNeutralXY, nullptr, Stays},                                                       // 1 neutral
    {PlrModesStartMoveToLocation, PlrModesStartMoveToUnit, PlrModesDoMove},                  // 2 walk
    {PlrModesStartMoveToLocation, PlrModesStartMoveToUnit, PlrModesDoMove},                  // 3 run
    {StartAnimationXY, nullptr, Stays},                                                     // 4 get hit
    {StartNeutralXY, nullptr, Stays},                                                       // 5 town neutral
    {PlrModesStartMoveToLocation, PlrModesStartMoveToUnit, PlrModesDoMove},                  // 6 town walk
    {PlrModesStartSkillAtLocation, PlrModesStartSkillAtUnit, PlrModesDoSkillFrame},          // 7
    {PlrModesStartSkillAtLocation, PlrModesStartSkillAtUnit, PlrModesDoSkillFrame},          // 8
    {StartAnimationXY, nullptr, Stays},                                                     // 9 block
    {PlrModesStartSkillAtLocation, PlrModesStartSkillAtUnit, PlrModesDoSkillFrame},          // 10
    {PlrModesStartSkillAtLocation, PlrModesStartSkillAtUnit, PlrModesDoSkillFrame},          // 11
    {PlrModesStartSkillAtLocation, PlrModesStartSkillAtUnit, PlrModesDoSkillFrame},          // 12
    {PlrModesStartSkillAtLocation, PlrModesStartSkillAtUnit, PlrModesDoSkillFrame},          // 13
    {PlrModesStartSkillAtLocation, PlrModesStartSkillAtUnit, PlrModesDoSkillFrame},          // 14
    {PlrModesStartSkillAtLocation, PlrModesStartSkillAtUnit, PlrModesDoSkillFrame},          // 15
    {PlrModesStartSkillAtLocation, PlrModesStartSkillAtUnit, PlrModesDoSkillFrame},          // 16
    {PlrModesStartDead, nullptr, Stays},                                                    // 17 dead
    {PlrModesStartSkillAtLocation, PlrModesStartSkillAtUnit, PlrModesDoSkillFrame},          // 18 sequence
    {PlrModesStartMoveToLocation, PlrModesStartMoveToUnit, PlrModesDoMove},                  // 19 knockback
};

const ModeRow& RowOf(u32 mode) {
  if (mode >= NUM_PLAYER_MODES) Halt(__LINE__);
  return kModes[mode];
}

void SetUsedSkill(Unit* unit, i32 skill) {
  if (skill < 0 || !unit->pSkills) return;
  // The own record first; a skill held only from an item uses the item's.
  Skill* s = SkillsGetUnitSkill(unit, skill);
  if (!s) s = UnitFindSkillByRow(unit, skill);
  if (s) UnitSetUsedSkill(unit, s);
}

void Neutral(KGAMEDATA* game, Unit* unit) { PlrModesStartNeutral(game, unit, PLRMODE_NEUTRAL, 0, 0); }

// The walk's position history: a sample at most every 25 ms, and only away
// from the last one.
void RecordHistory(Unit* unit) {
  if (UnitGetType(unit) != UNIT_PLAYER || !unit->uTypeData) return;
  PlayerData* d = UnitGetPlayerData(unit);
  const u32 now = SrvGetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps. A gap of exactly 25 is still too
  // short.
  if (now - d->dwRecentTick <= kHistoryMinTicks) return;
  // The slot written last is one behind the index: index 5 looks at slot 4, index 0 at slot 19.
  const u32 last = d->nRecentIndex == 0 ? kHistorySlots - 1 : d->nRecentIndex - 1u;
  const i64 dx = static_cast<i64>(UnitGetX(unit)) - static_cast<i32>(d->adwRecentPairs[last][0]);
  const i64 dy = static_cast<i64>(UnitGetY(unit)) - static_cast<i32>(d->adwRecentPairs[last][1]);
  // Squares are compared: a move of 6 and 3 gives 45 and is dropped, 7 and 0 gives 49 and is kept.
  // A dropped sample leaves the tick alone, so the next call may try again at once.
  if (dx * dx + dy * dy <= kHistoryMinDistanceSq) return;
  d->adwRecentPairs[d->nRecentIndex][0] = static_cast<u32>(UnitGetX(unit));
  d->adwRecentPairs[d->nRecentIndex][1] = static_cast<u32>(UnitGetY(unit));
  d->nRecentIndex = static_cast<u8>((d->nRecentIndex + 1) % kHistorySlots);
  d->dwRecentTick = now;
}

}  // namespace

i32 PlrModesModeEndPending(KGAMEDATA* game, Unit* unit) {
  if (!game) return 0;
  // With the end event due at frame 100 this holds up to frame 105. Without an end event the
  // lookup gives 0, which FollowMoveSkill also relies on, and only frames 0 to 5 pass.
  return game->nFrame <= EventGetNextFrameOfType(unit, SUNIT_EVENT_MODE_END) + kEndPendingFrames ? 1 : 0;
}

i32 PlrModesCanChangeMode(KGAMEDATA* game, Unit* unit, u32 mode) {
  if (!unit) return 0;
  // An item on the cursor blocks even neutral when it is asked for here. Neutral and
  // PlrModesEndMode start their modes without asking, so a running mode can still end.
  if (CursorItem(unit) && mode != PLRMODE_DEATH && mode != PLRMODE_DEAD) return 0;
  if (mode == PLRMODE_DEATH || mode == PLRMODE_NEUTRAL || mode == PLRMODE_TOWNNEUTRAL || mode == PLRMODE_DEAD)
    return 1;
  switch (unit->dwMode) {
    case 0:
    case 4:
    case 9:
    case 17:
      return 0;
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 14:
    case 16:
      return 1;
    case 7:
    case 8:
    case 10:
    case 11:
      // A hit or a block may break into these skill modes at any point; other modes have to wait
      // for the end test.
      return mode == PLRMODE_GETHIT || mode == PLRMODE_BLOCK || PlrModesModeEndPending(game, unit);
    case 12:
      return PlrModesModeEndPending(game, unit);
    case 13:
      // Class 0 can't leave mode 13 for a mode not granted above, and class 5 can't leave mode 15;
      // other classes may leave either freely.
      return UnitGetClassId(unit) != 0;
    case 15:
      return UnitGetClassId(unit) != 5;
    case 18: {
      const SkillsRecord* row = UsedSkillRow(unit);
      return (row && row->nSeqinput > 0) || PlrModesModeEndPending(game, unit);
    }
    default:
      return 1;
  }
}

i32 PlrModesCanAct(KGAMEDATA* game, Unit* unit, u32 mode, i32 checkSkill, i32 skill) {
  if (!unit || UnitHasState(unit, kStateFrozenAlive)) return 0;
  if (unit->dwMode == PLRMODE_DEATH || unit->dwMode == PLRMODE_DEAD) return 0;
  if (mode == PLRMODE_DEATH || !checkSkill) return 1;
  Skill* used = unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  const SkillsRecord* row = used ? SkillsGetSkillsTxt(used) : nullptr;
  if (!row) return 1;
  // The skill in use may be asked for again while it runs when its do function is one of these
  // two.
  if (skill == row->wSkill && (row->nSrvdofunc == kDoFuncNoInterrupt1 || row->nSrvdofunc == kDoFuncNoInterrupt2))
    return 1;
  const bool neutral = unit->dwMode == PLRMODE_NEUTRAL;
  if (RowFlag(row, kSkillFlagInterrupt)) {
    bool held = UnitHasState(unit, kStateStunned);
    if (!held && UnitHasState(unit, kStateHeld)) {
      StatList* list = StatsGetListWithState(unit, kStateHeld);
      // A chance of 30 holds the player on a roll under 30. The roll draws on the unit's own seed
      // and is made only when the player isn't already stunned, so reordering these tests would
      // change later rolls.
      held = static_cast<i32>(SeedRollAlt(&unit->tSeed, 100)) < StatsListGetBaseStat(list, STATS_HOLD_CHANCE, 0);
    }
    if (!held) return 1;
  } else if (!neutral) {
    // A skill that can't be interrupted yields to an attack mode alone, and only once the end test
    // passes.
    const bool attack = mode == 7 || mode == 8 || mode == 10 || mode == 11 || mode == 13 || mode == 18;
    return attack && PlrModesModeEndPending(game, unit) ? 1 : 0;
  }
  if (!neutral) return 0;
  // force must be 1: unforced, StartModeXY would call PlrModesCanAct again with the same used
  // skill and could come back here endlessly. Starting neutral clears that skill, which frees the
  // next action.
  StartModeXY(game, unit, PLRMODES_NO_SKILL, PLRMODE_NEUTRAL, 0, 0, 1);
  return 1;
}

void StartModeXY(KGAMEDATA* game, Unit* unit, i32 skill, u32 mode, i32 x, i32 y, BOOL force) {
  if (!game) Halt(__LINE__);
  if (!PlrModesCanChangeMode(game, unit, mode)) return;
  // force skips this test only; the mode change test above always applies.
  if (!force && !PlrModesCanAct(game, unit, mode, 1, skill)) return;
  const ModeRow& row = RowOf(mode);
  if (!row.xy) Halt(__LINE__);
  // The used skill has to be set before the start function runs, because the skill starts read it.
  // Neutral, moves and plain animations clear it again.
  SetUsedSkill(unit, skill);
  row.xy(game, unit, mode, x, y);
}

void StartModeID(KGAMEDATA* game, Unit* unit, i32 skill, u32 mode, u32 targetType, u32 targetId, BOOL force) {
  if (!game) Halt(__LINE__);
  Unit* target = SUnitFindUnit(game, targetType, targetId);
  if (!target) {
    LogPrintf("StartModeID: Bad Target");
    return;
  }
  if (!PlrModesCanChangeMode(game, unit, mode)) return;
  if (!force && !PlrModesCanAct(game, unit, mode, 1, skill)) return;
  if (UnitGetType(unit) == UNIT_PLAYER && unit->uTypeData) {
    PlayerData* d = UnitGetPlayerData(unit);
    // A new order at a unit drops the interaction stored for the end of an earlier walk.
    d->dwInteractPending = 0;
    d->dwInteractKind = 0;
  }
  const ModeRow& row = RowOf(mode);
  if (!row.id) Halt(__LINE__);
  SetUsedSkill(unit, skill);
  row.id(game, unit, mode, target);
}

void PlrModesStartNeutral(KGAMEDATA* game, Unit* unit, u32 mode, i32, i32) {
  GameRoom* room = UnitGetRoom(unit);
  // Where the unit stands decides, not the mode asked for; only a unit without a room keeps the
  // requested mode.
  if (room) mode = DungeonIsTownRoom(room) ? PLRMODE_TOWNNEUTRAL : PLRMODE_NEUTRAL;
  SUnitRemoveModeEvents(game, unit);
  SUnitSetMode(game, unit, mode);
  ClearUsedSkill(unit);
}

void PlrModesStartMove(KGAMEDATA* game, Unit* unit, u32 mode) {
  if (!game) Halt(__LINE__);
  UnitPath* path = PathOf(unit);
  // Undoes the path type an earlier knockback set, so that an ordinary walk doesn't keep it.
  PathRestorePreviousType(path);
  // This comes before the town test so that a run without stamina becomes a town walk in town.
  if (mode == PLRMODE_RUN && StatsGetUnitStat(unit, STATS_STAMINA, 0) == 0) mode = PLRMODE_WALK;
  if (mode == PLRMODE_WALK || mode == PLRMODE_TOWNWALK) mode = InTown(unit) ? PLRMODE_TOWNWALK : PLRMODE_WALK;
  if (mode == PLRMODE_KNOCKBACK) {
    PathSetType(path, kKnockbackPathType);
    PathSetDistance(path, kKnockbackDistance);
  }
  PathFindPath(path, unit, 0);
  ClearUsedSkill(unit);
  // No steps means there is nothing to walk, so neither the move mode nor its every-frame event is
  // started.
  if (PathGetStepCount(path) == 0) {
    Neutral(game, unit);
    return;
  }
  SUnitSetMode(game, unit, mode);
  // The old events go before the new one is added, or the removal would take it too.
  SUnitRemoveModeEvents(game, unit);
  SUnitSetEveryFrameModeEvent(game, unit);
}

void PlrModesStartMoveToUnit(KGAMEDATA* game, Unit* unit, u32 mode, Unit* target) {
  if (!game) Halt(__LINE__);
  // A second knockback during one under way is ignored, so the target and path of the first stand.
  if (mode == PLRMODE_KNOCKBACK && unit->dwMode == PLRMODE_KNOCKBACK) return;
  PathSetTargetUnit(PathOf(unit), target);
  PlrModesStartMove(game, unit, mode);
}

void PlrModesStartMoveToLocation(KGAMEDATA* game, Unit* unit, u32 mode, i32 x, i32 y) {
  if (!game) Halt(__LINE__);
  PathSetTargetCoords(PathOf(unit), x, y);
  PlrModesStartMove(game, unit, mode);
}

i32 PlrModesDrainRunStamina(Unit* unit) {
  if (InTown(unit)) return 1;
  const CharStatsRecord* cls = DataTablesGetCharStatsRecord(UnitGetClassId(unit));
  // Worked through: nRunDrain 20 gives 40, a worn nSpeed of 10 doubles it to 80, and a cut of 25
  // takes off 20, leaving 60. The result is never below 1, so running outside town always costs
  // something.
  i64 cost = 2 * static_cast<i64>(cls ? cls->nRunDrain : 0);
  if (Unit* worn = unit->pInventory ? INVENTORYGetItemFromBodyLoc(unit->pInventory, kBodyLocWorn) : nullptr) {
    const ItemsRecord* row = ITEMSGetItemsRecord(worn);
    if (row) cost *= row->nSpeed / 10 + 1;
  }
  const i32 cut = StatsGetUnitStat(unit, STATS_RUN_DRAIN_CUT, 0);
  if (cut != 0) cost -= cost * cut / 100;
  if (cost < 1) cost = 1;
  const i64 left = static_cast<i64>(StatsGetUnitStat(unit, STATS_STAMINA, 0)) - cost;
  if (left <= 0) {
    StatsSetUnitStat(unit, STATS_STAMINA, 0, 0);
    return 0;
  }
  StatsSetUnitStat(unit, STATS_STAMINA, static_cast<i32>(left), 0);
  return 1;
}

i32 PlrModesDoMove(KGAMEDATA* game, Unit* unit, u32, u32) {
  SUnitValidatePathTarget(game, unit);
  if (UnitHasState(unit, kStateTrail)) SkillsDropTrailMissile(game, unit);
  if (unit->dwMode == PLRMODE_RUN && !PlrModesDrainRunStamina(unit)) PlrModesStartMove(game, unit, PLRMODE_WALK);
  const i32 r = SUnitAdvancePath(game, unit);
  RecordHistory(unit);
  if (r != 2) return r;
  PlayerData* d = UnitGetType(unit) == UNIT_PLAYER && unit->uTypeData ? UnitGetPlayerData(unit) : nullptr;
  if (!d || !d->dwInteractPending) {
    Neutral(game, unit);
    return 2;
  }
  d->dwInteractPending = 0;
  // 0 and above is the number of a skill to use on the stored unit; a negative kind asks for an
  // interaction, with PLRMODES_PENDING_INTERACT_EX choosing its variant.
  const i32 marker = static_cast<i32>(d->dwInteractKind);
  if (marker >= 0) {
    Skill* s = SkillsGetUnitSkill(unit, marker);
    if (s) {
      StartModeID(game, unit, marker, static_cast<u32>(SkillsGetSkillMode(unit, s)), d->dwInteractUnitType,
                  d->dwInteractUnitId, 0);
      // The skill mode started above must not be ended, as a 2 would do through
      // PlrModesDoFrameEvent.
      return 1;
    }
    Neutral(game, unit);
    return 2;
  }
  Neutral(game, unit);
  PlrMsgInteract(game, unit, d->dwInteractUnitType, d->dwInteractUnitId, marker == PLRMODES_PENDING_INTERACT_EX);
  return 2;
}

namespace {

// The frame code of a moving skill's own every-frame event.
constexpr u32 kMoveStepCode = 0x100;

// While its used skill moves, a skill mode steps on an every-frame event of
// its own in place of the animation's events (a run outlasts its
// animation). Once the row clears the moving bit the events the row set
// stand, or, when it set none, the mode ends next frame.
void FollowMoveSkill(KGAMEDATA* game, Unit* unit, Skill* used, bool step) {
  if (SkillsGetFlags(used) & kSkillRecordMoving) {
    const bool rescheduled = EventGetNextFrameOfType(unit, SUNIT_EVENT_MODE_FRAME) != 0 ||
                             EventGetNextFrameOfType(unit, SUNIT_EVENT_MODE_END) != 0;
    if (step && !rescheduled) return;
    SUnitRemoveModeEvents(game, unit);
    EventAddEveryFrameToUnit(game, unit, SUNIT_EVENT_MODE_FRAME, kMoveStepCode, 0);
    return;
  }
  if (!step) return;
  EventRemoveUnitEventsOfType(game, unit, SUNIT_EVENT_MODE_FRAME, kMoveStepCode);
  if (EventGetNextFrameOfType(unit, SUNIT_EVENT_MODE_END) == 0)
    EventAddToUnit(game, unit, SUNIT_EVENT_MODE_END, game->nFrame + 1, 0, 0);
}

void StartSkill(KGAMEDATA* game, Unit* unit, u32 mode) {
  SUnitSetMode(game, unit, mode);
  SUnitResetAnimation(unit);
  // The order counts: clearing the events after scheduling would leave the new mode with none.
  SUnitRemoveModeEvents(game, unit);
  SUnitScheduleModeEvents(game, unit);
  // Clears a block left from an earlier skill; PlrModesDoSkillFrame calls no do function for an
  // animation event while the bit is set.
  unit->dwFlags &= ~kFlagNoDoFunc;
  SkillsUseSkill(game, unit);
  // SkillsUseSkill may have changed the mode or the used skill, so both are looked at again.
  if (Skill* used = unit->pSkills ? UnitGetUsedSkill(unit) : nullptr; used && unit->dwMode == mode)
    FollowMoveSkill(game, unit, used, false);
}

}  // namespace

void PlrModesStartSkillAtLocation(KGAMEDATA* game, Unit* unit, u32 mode, i32 x, i32 y) {
  PathSetTargetCoords(PathOf(unit), x, y);
  UnitSetTargetUnit(unit, nullptr);
  StartSkill(game, unit, mode);
}

void PlrModesStartSkillAtUnit(KGAMEDATA* game, Unit* unit, u32 mode, Unit* target) {
  if (!target) Halt(__LINE__);
  UnitSetTargetUnit(unit, target);
  StartSkill(game, unit, mode);
}

i32 PlrModesDoSkillFrame(KGAMEDATA* game, Unit* unit, u32 frameCode, u32 index) {
  Skill* used = unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  if (!used) return 2;
  const bool step = frameCode == kMoveStepCode;
  // A step event carries no animation frame, so index is used only for the animation's own events.
  if (!step) UnitSetAnimSeqFrame(unit, static_cast<i32>(index));
  const u32 mode = unit->dwMode;
  if (SkillsGetFlags(used) & kSkillRecordMoving) PlrModesRunMoveSkill(game, unit);
  else if (!step && !(unit->dwFlags & kFlagNoDoFunc) && (frameCode == 1 || frameCode == 2)) SkillsDoUsedSkill(game, unit);
  // The do function may have started another mode or skill, whose events must be left alone.
  if (unit->dwMode == mode && unit->pSkills && UnitGetUsedSkill(unit) == used) FollowMoveSkill(game, unit, used, step);
  return SUnitIsDead(unit) ? 2 : 1;
}

void PlrModesStartAnimation(KGAMEDATA* game, Unit* unit, u32 mode) {
  if (!unit) Halt(__LINE__);
  SUnitSetMode(game, unit, mode);
  SUnitResetAnimation(unit);
  ClearUsedSkill(unit);
  SUnitRemoveModeEvents(game, unit);
  SUnitScheduleModeEvents(game, unit);
}

void PlrModesDoFrameEvent(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2) {
  if (!unit) return;
  // The row is picked by the mode at this moment. PlrModesEndMode reads the mode afresh, since the
  // frame function may have changed it.
  if (RowOf(unit->dwMode).frame(game, unit, arg1, arg2) == 2) PlrModesEndMode(game, unit, arg1, arg2);
}

void PlrModesEndMode(KGAMEDATA* game, Unit* unit, u32, u32) {
  if (!unit) return;
  const u32 mode = unit->dwMode;
  // Looked up before the mode ends, since going neutral clears the used skill. Modes 7, 8 and 11
  // count with any skill, the rest only when the skill row has the durability flag.
  if (mode == 7 || mode == 8 || mode == 11 || RowFlag(UsedSkillRow(unit), kSkillFlagDurability)) {
    PlrModesAfterAttackItems(game, unit);
    PlrModesBreakWornOutItems(game, unit);
  }
  if (mode == PLRMODE_DEATH) {
    PlrModesStartDead(game, unit, PLRMODE_DEAD, 0, 0);
  } else if (mode == PLRMODE_KNOCKBACK) {
    if (!CursorItem(unit) && PlrModesCanAct(game, unit, PLRMODE_GETHIT, 1, PLRMODES_NO_SKILL))
      PlrModesStartAnimation(game, unit, PLRMODE_GETHIT);
  } else {
    Neutral(game, unit);
  }
}

namespace {
void DoFrame(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2) { PlrModesDoFrameEvent(game, unit, arg1, arg2); }
void EndModeEvent(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2) { PlrModesEndMode(game, unit, arg1, arg2); }
void Regenerate(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2) { PlrModesRegenerate(game, unit, arg1, arg2); }
void ExpireOverhead(KGAMEDATA* game, Unit* unit, u32, u32) { PlrModesExpireOverheadMessage(game, unit); }
void Periodic(KGAMEDATA* game, Unit* unit, u32, u32) { PlrModesPeriodicUpdate(game, unit); }
void ExpireTimedStats(KGAMEDATA* game, Unit* unit, u32, u32) { PlrModesExpireTimedStats(game, unit); }
void StateActive(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2) { SkillsOnStateActiveEvent(game, unit, arg1, arg2); }
void Pulse(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2) { SkillsOnPeriodicEvent(game, unit, arg1, arg2); }
void ItemAuraPulse(KGAMEDATA* game, Unit* unit, u32 arg1, u32 arg2) { SkillsOnItemAuraEvent(game, unit, arg1, arg2); }
void TradeStep(KGAMEDATA* game, Unit* unit, u32, u32) { PlrTradeOnTimer(game, unit); }
}  // namespace

// Indexed by event type, so the order must follow the event numbers; null marks a type with no
// default action.
const PlayerEventHandler EventDefaultHandlerTable[PLRMODES_EVENT_HANDLERS] = {
    DoFrame,       // 0 frame event of the mode
    EndModeEvent,  // 1 end of the mode
    nullptr,       // 2
    Regenerate,    // 3 regeneration
    nullptr,       // 4
    StateActive,   // 5 an aura state's active function
    ExpireOverhead,  // 6 end of an overhead message
    nullptr,       // 7
    Pulse,         // 8 pulse of a periodic skill or aura
    ItemAuraPulse,  // 9 pulse of an item aura
    nullptr,       // 10
    Periodic,      // 11 party and pet upkeep
    ExpireTimedStats,  // 12 ageing of timed stat lists
    TradeStep,     // 13 a trade step
    nullptr,       // 14
    nullptr,       // 15
};

void EventRunDefaultHandler(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  // A type outside the range is ignored, not reported, and so is one with a null entry.
  if (type < 0 || type > 14) return;
  if (PlayerEventHandler h = EventDefaultHandlerTable[type]) h(game, unit, arg1, arg2);
}

void PlrModesRunMoveSkill(KGAMEDATA* game, Unit* unit) {
  Skill* used = unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  if (!used || !(SkillsGetFlags(used) & kSkillRecordMoving)) return;
  SUnitValidatePathTarget(game, unit);
  // Arrival is marked before the do function runs, so that the skill can see it in the same step.
  // Once the moving bit is cleared, FollowMoveSkill takes the movement as over.
  if (SUnitAdvancePath(game, unit) == 2) SkillsSetFlags(used, SkillsGetFlags(used) | kSkillRecordArrived);
  SkillsDoUsedSkill(game, unit);
}
