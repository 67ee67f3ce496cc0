// The monster modes: the table of what each of the sixteen modes does at its
// start, its frames and its end, the request every caller asks a mode
// through, and the handler of a monster's timed events.
#include <algorithm>
#include <cstdint>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterDeath.h"
#include "VqGame/PLAYER/PlrModesUpkeep.h"
#include "VqGame/SKILLS/SkillSor.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/SKILLS/SkillsMonster.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kModes = 16;
constexpr i32 kEventModeFrame = 0;
constexpr i32 kEventModeEnd = 1;
constexpr i32 kEventAi = 2;
constexpr i32 kEventRegen = 3;
constexpr i32 kEventOverhead = 6;
constexpr i32 kEventTimedStats = 12;
constexpr i32 kEventForgetTarget = 10;
constexpr i32 kEventModifier = 7;
constexpr i32 kEventTypes = 15;

constexpr i32 kStateIgnored = 1;    // a living monster in it skips most events
constexpr i32 kStateWalkEffectA = 13;  // states whose skill acts every walking frame
constexpr i32 kStateWalkEffectB = 22;
constexpr i32 kStateSlowThink = 21;
// MonsterModeSet halts on a unit in this state, so it must be cleared before a mode is asked for.
constexpr i32 kStateFrozenAlive = 54;
constexpr u32 kFlagChanged = 0x1;
// Cleared when a skill mode starts; while it is clear, action codes 1 and 2 still perform the
// skill. In mode 14 it is also what marks the attack frame.
constexpr u32 kFlagSequenceEvent = 0x40;
constexpr u32 kFlagLevelFromStat = 0x200;
constexpr u32 kFlagModeSet = 0x80000;
constexpr u32 kSpeedListFlag = 0x4000;
constexpr u32 kSkillMoving = 0x1;   // skill flags: the skill moves the unit,
constexpr u32 kSkillArrived = 0x2;  // and its path has ended
constexpr i32 kStatVelocity = 67;
constexpr i32 kStatLevel = 12;

MonsterData* DataOf(Unit* monster) {
  return monster && monster->eType == UNIT_MONSTER ? static_cast<MonsterData*>(monster->uTypeData) : nullptr;
}
const MonStatsRecord* RowOf(Unit* unit) {
  MonsterData* d = DataOf(unit);
  return d ? d->pMonStatsTxt : nullptr;
}
i32 FamilyOf(Unit* unit) {
  const MonStatsRecord* row = RowOf(unit);
  return row ? row->wBaseId : -1;
}
UnitPath* PathOf(Unit* unit) { return static_cast<UnitPath*>(unit->hPath); }
bool IsDead(Unit* unit) { return unit->dwMode == 0 || unit->dwMode == 12; }
bool HasAnim(Unit* unit, u32 mode) { return DataTablesMonsterHasMode(static_cast<i32>(unit->dwClassId), mode); }

void SetMode(KGAMEDATA* game, Unit* unit, u32 mode) { SUnitSetMode(game, unit, mode); }

void ClearUsedSkill(Unit* unit) {
  if (unit->pSkills) SkillsSetUsedSkillOfList(unit->pSkills, nullptr);
}
Skill* UsedSkill(Unit* unit) { return unit->pSkills ? SkillsGetUsedSkillOfList(unit->pSkills) : nullptr; }

// ---- stand-ins for what the AI core, skills, missiles and death bring ----

// Thinking at once, unless the monster is alive and carries state 1.
void ThinkNow(KGAMEDATA* game, Unit* unit) {
  if (!IsDead(unit) && UnitHasState(unit, kStateIgnored)) return;
  MonsterAIThink(game, unit);
}

void ScheduleThink(KGAMEDATA* game, Unit* unit, i32 frames) {
  EventAddToUnit(game, unit, kEventAi, game->nFrame + frames, 0, 0);
}

// ---- path preparation and speed ----

// The request's path with the one-shot overrides; the game counts each
// search by the path type it kept (0: none).
void PreparePath(KGAMEDATA* game, MonsterModeRequest* r) {
  Unit* unit = r->pUnit;
  UnitPath* path = PathOf(unit);
  MonsterModeRecord* rec = MonsterGetModeRecord(unit);
  i32 kind = r->nPathKind, speed = r->nSpeedBonus, distance = r->nMaxDistance;
  // One-shot overrides win over the request where they are not 0 and are wiped at once, even if no
  // path is then searched. Mode 3 never comes here, so a get hit leaves them for the mode after
  // it.
  if (rec) {
    if (rec->nPathKind) kind = rec->nPathKind;
    if (rec->nOverrideSpeed) speed = rec->nOverrideSpeed;
    if (rec->nMaxDistance) distance = rec->nMaxDistance;
    rec->nPathKind = rec->nOverrideSpeed = 0;
    rec->nMaxDistance = 0;
  }
  i32 result = 0;
  if (kind == MONSTER_PATH_NONE) {
    speed = 0;
  } else if (path) {
    const i32 type = kind == MONSTER_PATH_DEFAULT ? PATH_TYPE_TOWARD_UNIT : kind;
    PathSetMaxDistance(path, distance ? distance : 5);
    PathSetType(path, type);
    if (PathFindPath(path, unit, 0) > 0) {
      UnitMarkChanged(unit);
      unit->dwFlags |= kFlagChanged;
      result = type;
    } else if (type == PATH_TYPE_TOWARD || type == PATH_TYPE_PLAYER || type == PATH_TYPE_CHARGE ||
               type == PATH_TYPE_TOWARD_UNIT) {
      // A failed direct approach is retried by following walls. If that finds nothing either, the
      // steps are cleared, which makes WalkStart refuse the mode, yet the search still counts as
      // wall following.
      UnitMarkChanged(unit);
      unit->dwFlags |= kFlagChanged;
      PathSetType(path, PATH_TYPE_WALL_FOLLOW);
      if (PathFindPath(path, unit, 0) <= 0) PathClearSteps(path);
      result = PATH_TYPE_WALL_FOLLOW;
    } else {
      PathClearSteps(path);
    }
    if (result >= 0 && result < static_cast<i32>(GAME_PATH_RESULT_TYPES)) ++game->adwPathSearches[result];
    if (result != 0) ++game->dwPathSearchTotal;
  }
  // Kept for ApplySpeedBonus, which MonsterModeSet calls only once the mode has started.
  if (rec) rec->nSpeedBonus = speed;
}

void ApplySpeedBonus(KGAMEDATA* game, Unit* unit) {
  MonsterModeRecord* rec = MonsterGetModeRecord(unit);
  if (!rec || !rec->nSpeedBonus) return;
  // The bonus has one list of its own, found by its flag and overwritten, so bonuses replace each
  // other instead of adding up. Bonus 0 changes nothing.
  StatList* list = StatsGetListWithFlag(unit, kSpeedListFlag);
  if (!list) {
    list = StatsAllocList(game->pMemPool, kSpeedListFlag | 0x4, 0, UNIT_MONSTER, unit->dwUnitId, __FILE__, __LINE__);
    StatsListLinkToUnit(unit, list, 1);
  }
  StatsListSetStat(list, kStatVelocity, rec->nSpeedBonus, 0);
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
}

// ---- slot functions ----

i32 NeutralStart(KGAMEDATA* game, MonsterModeRequest* r);

// The AI's delay: the difficulty's column under the level-rules condition,
// else the first; 15 frames for 0.
i32 AiDelay(KGAMEDATA* game, Unit* unit) {
  const MonStatsRecord* row = RowOf(unit);
  if (!row) return 15;
  const bool rules = game->bGameType || game->bLadder;
  const i32 d = rules ? std::clamp<i32>(game->bDifficulty, 0, 2) : 0;
  return row->nAiDel[d] ? row->nAiDel[d] : 15;
}

i32 NeutralStart(KGAMEDATA* game, MonsterModeRequest* r) {
  Unit* unit = r->pUnit;
  SetMode(game, unit, 1);
  // A think event already set for a later frame is kept, so asking for neutral repeatedly does not
  // put thinking off. At frame 100 with a delay of 15, one pending for 110 stays; with none after
  // 100, frame 115 is set.
  if (EventGetNextFrameOfType(unit, kEventAi) <= game->nFrame)
    ScheduleThink(game, unit, UnitHasState(unit, kStateSlowThink) ? 45 : AiDelay(game, unit));
  return 1;
}

// For modes with nothing to do per frame: the first frame event removes the others of its type,
// and the end event is left in place.
i32 CancelFrame(KGAMEDATA* game, Unit* unit) {
  EventRemoveUnitEventsOfType(game, unit, kEventModeFrame, 0);
  return 1;
}

// The path's target while it is still in the game (a removed unit's pointer
// is dropped), else null.
Unit* LiveTarget(KGAMEDATA* game, Unit* unit) { return unit->hPath ? SUnitGetTargetUnit(game, unit) : nullptr; }

// A request aimed at the current path target, with the clear-skill flag.
void RequestAtPathTarget(KGAMEDATA* game, Unit* unit, u32 mode, u8 kind) {
  MonsterModeRequest r{};
  r.dwMode = mode;
  r.pUnit = unit;
  // MonsterModeSet overwrites the path's target with what the request holds, so the present target
  // and coordinates are copied in to survive the change.
  if (UnitPath* path = PathOf(unit)) {
    r.pTarget = LiveTarget(game, unit);
    r.nX = PathGetTargetX(path);
    r.nY = PathGetTargetY(path);
  }
  r.nPathKind = kind;
  MonsterModeSet(game, &r, 1);
}
void RequestNeutral(KGAMEDATA* game, Unit* unit) { RequestAtPathTarget(game, unit, 1, MONSTER_PATH_NONE); }

void BackToNeutral(KGAMEDATA* game, Unit* unit) {
  const MonStatsRecord* row = RowOf(unit);
  const u32 mode = unit->dwMode;
  // These classes keep their mode and think at once instead of going neutral: family 110 stays
  // after mode 8 but not after mode 4, while 230, 231 and 403 stay after any mode.
  if (row && row->nSplEndGeneric) {
    const i32 f = row->wBaseId;
    const bool stays = (f == 110 && mode == 8) || (f == 247 && mode == 14) || (f == 136 && (mode == 10 || mode == 11)) ||
                       f == 230 || f == 231 || (f == 118 && mode == 2) || f == 403;
    if (stays) {
      ThinkNow(game, unit);
      return;
    }
  }
  // A finished walk or run only changes the mode number and thinks, without going through
  // MonsterModeSet, so the used skill and the path's target are still there for the thinking.
  if (mode == 2 || mode == 15) {
    SetMode(game, unit, 1);
    ThinkNow(game, unit);
    return;
  }
  if (UnitHasState(unit, kStateFrozenAlive)) {
    // The state has to go before the request below, and clearing it can kill. A unit that died
    // here must be left alone, or the neutral request would put a corpse back on its feet.
    SUnitClearStateAndMaybeKill(unit, 0);
    if (IsDead(unit)) return;
  }
  ClearUsedSkill(unit);
  RequestNeutral(game, unit);
}

i32 WalkStart(KGAMEDATA* game, MonsterModeRequest* r) {
  Unit* unit = r->pUnit;
  // Returning 0 makes MonsterModeSet fall back to neutral, so a unit with no steps to walk never
  // enters the mode. The path must have been prepared before this.
  if (!unit->hPath || PathGetStepCount(PathOf(unit)) <= 0) return 0;
  SetMode(game, unit, r->dwMode);
  return 1;
}

i32 WalkFrame(KGAMEDATA* game, Unit* unit) {
  if (UnitHasState(unit, kStateWalkEffectA)) SkillsDropTrailMissile(game, unit);
  if (UnitHasState(unit, kStateWalkEffectB)) SkillsDropMoveTrailMissile(game, unit);
  if (SUnitAdvancePath(game, unit) == 2) {
    BackToNeutral(game, unit);
    return 2;
  }
  return 1;
}

i32 GetHitStart(KGAMEDATA* game, MonsterModeRequest* r) {
  Unit* unit = r->pUnit;
  if (IsDead(unit)) return 1;
  if (!HasAnim(unit, 3)) return 0;
  SetMode(game, unit, 3);
  return 1;
}

i32 PlainStart(KGAMEDATA* game, MonsterModeRequest* r) {
  SetMode(game, r->pUnit, r->dwMode);
  return 1;
}

i32 S4Start(KGAMEDATA* game, MonsterModeRequest* r) {
  SetMode(game, r->pUnit, 11);
  // The standard row for mode 11 is not animated and has no end function, so this think event is
  // what takes the monster out of it.
  ScheduleThink(game, r->pUnit, 15);
  return 1;
}

i32 AttackStart(KGAMEDATA* game, MonsterModeRequest* r) {
  Unit* unit = r->pUnit;
  // A moving attack with no steps is refused, except for family 110; otherwise the path is
  // searched once more with the type PreparePath left on it.
  if (MonsterModeIsMoving(r->dwMode, unit) && unit->hPath) {
    UnitPath* path = PathOf(unit);
    if (PathGetStepCount(path) <= 0 && FamilyOf(unit) != 110) return 0;
    PathFindPath(path, unit, 0);
  }
  SetMode(game, unit, r->dwMode);
  // A skill mode starts with its action still to do.
  unit->dwFlags &= ~kFlagSequenceEvent;
  // With a used skill set, the skill does the work on later frames; without one, AttackFrame turns
  // to the class's missile or a melee hit.
  if (UsedSkill(unit)) SkillsUseSkill(game, unit);
  return 1;
}

// Modes without a missile column give -1, which Hit treats as a melee attack.
i32 MissileSlotOf(u32 mode) {
  switch (mode) {
    case 4: return MONSTATS_MISS_A1;
    case 5: return MONSTATS_MISS_A2;
    case 7: return MONSTATS_MISS_C;
    case 8: return MONSTATS_MISS_S1;
    case 9: return MONSTATS_MISS_S2;
    case 10: return MONSTATS_MISS_S3;
    case 11: return MONSTATS_MISS_S4;
    case 14: return MONSTATS_MISS_SQ;
    default: return -1;
  }
}

void MeleeHit(KGAMEDATA* game, Unit* unit) {
  Unit* target = LiveTarget(game, unit);
  if (!target) return;
  DamageRecord record{};
  record.wResultFlags = SUnitDmgRollHit(game, unit, target, 0, 0);
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
  if (SUnitDmgGetPendingHit(unit, target)) SUnitDmgResolvePendingHit(game, unit, target);
}

void Hit(KGAMEDATA* game, Unit* unit) {
  const MonStatsRecord* row = RowOf(unit);
  const i32 slot = MissileSlotOf(unit->dwMode);
  const i32 missile = row && slot >= 0 ? row->awMissiles[slot] : 0xFFFF;
  // 0xFFFF is an empty column. An id outside the missile table, or no table at all, is handled the
  // same way, so unusable data ends in a melee hit.
  if (missile == 0xFFFF || missile < 0 || !sgptDataTables || missile >= sgptDataTables->nNumMissiles) {
    MeleeHit(game, unit);
    return;
  }
  const DifficultyLevelsRecord* diff = DataTablesGetDifficultyLevelsRecord(std::clamp<i32>(game->bDifficulty, 0, 2));
  // The stat's level if bit 0x200 is set, else the difficulty's bonus plus 1: a bonus of 3 gives
  // level 4, and a missing record gives 1.
  const i32 level = (unit->dwFlags & kFlagLevelFromStat) ? StatsGetUnitStat(unit, kStatLevel, 0)
                                                          : (diff ? diff->nMonsterSkillBonus : 0) + 1;
  UnitPath* path = PathOf(unit);
  Unit* target = LiveTarget(game, unit);
  const i32 tx = target ? UnitGetX(target) : path ? PathGetTargetX(path) : 0;
  const i32 ty = target ? UnitGetY(target) : path ? PathGetTargetY(path) : 0;
  SkillsFireMonsterMissile(game, unit, missile, level, tx, ty);
  if (row->wBaseId != 63) return;
  // Table data: the extra count is taken within 0..32.
  const i32 extra = std::clamp<i32>(row->nAiParam[2][std::clamp<i32>(game->bDifficulty, 0, 2)], 0, 32);
  SeedRecord seed;
  // Seeded from a constant and the unit id, so a monster repeats the same pattern at each attack
  // and its own seed is not advanced.
  SeedSet(&seed, 0x53454953u, unit->dwUnitId);
  i32 ox = 5, oy = 5;
  for (i32 i = 0; i < extra; ++i) {
    SeedStep(&seed);
    // The signs carry over between rounds, so each extra missile is aimed at one of four corners,
    // 5 away on both axes. Low bits 1 and 0 give (-5, 5); 1 and 1 after that give (5, -5).
    if (SeedGetLow(&seed) & 1) ox = -ox;
    SeedStep(&seed);
    if (SeedGetLow(&seed) & 1) oy = -oy;
    SkillsFireMonsterMissile(game, unit, missile, 1, tx + ox, ty + oy);
  }
  if (path) PathSetTargetUnit(path, target);
}

// A moving skill steps its path; on arrival the skill is marked. Whether the
// path ended here.
bool StepMovingSkill(KGAMEDATA* game, Unit* unit, Skill* skill) {
  if (!(SkillsGetFlags(skill) & kSkillMoving) || SUnitAdvancePath(game, unit) != 2) return false;
  SkillsSetFlags(skill, SkillsGetFlags(skill) | kSkillArrived);
  return true;
}

// The skill's do step: on arriving, at code 4, and at the action frame
// (code 1 or 2) while the mode's action is still to do.
void SkillFrame(KGAMEDATA* game, Unit* unit, Skill* skill) {
  const bool arrived = StepMovingSkill(game, unit, skill);
  if (arrived) SkillsDoUsedSkill(game, unit);
  // MonsterEventDispatch stored this code if the frame event carried one. The arrival test below
  // keeps an action frame with code 1 or 2 from performing the skill a second time when the path
  // ends on it.
  const u8 code = unit->nAnimEvent;
  if (code == 4 || (!arrived && !(unit->dwFlags & kFlagSequenceEvent) && (code == 1 || code == 2)))
    SkillsDoUsedSkill(game, unit);
}

i32 AttackFrame(KGAMEDATA* game, Unit* unit) {
  if (Skill* s = UsedSkill(unit)) {
    SkillFrame(game, unit, s);
    UnitAdvanceAnimation(unit);
    return 1;
  }
  // Only moving attacks step the path and the animation here, as they get an event every frame;
  // others are called for their scheduled frames alone. When the animation runs out, the hit test
  // is skipped.
  if (MonsterModeIsMoving(unit->dwMode, unit)) {
    SUnitAdvancePath(game, unit);
    UnitAdvanceAnimation(unit);
    if (UnitIsAnimFinished(unit)) return 2;
  }
  if (MonsterAttackFrameReached(unit)) Hit(game, unit);
  return 1;
}

i32 S3Frame(KGAMEDATA* game, Unit* unit) {
  SUnitAdvancePath(game, unit);
  UnitAdvanceAnimation(unit);
  if (UnitIsAnimFinished(unit)) {
    MonsterModeRequest r{};
    r.dwMode = 11;
    r.pUnit = unit;
    r.nPathKind = MONSTER_PATH_NONE;
    // Passing 0 keeps the used skill, so that a class whose mode 11 has an attack row, such as
    // 417, can start it there.
    MonsterModeSet(game, &r, 0);
    return 2;
  }
  return 1;
}

// Mode 10 is left by S3Frame, which asks for mode 11 itself, so its end has nothing to do.
void NothingEnd(KGAMEDATA*, Unit*) {}

void KnockbackEnd(KGAMEDATA* game, Unit* unit) {
  if (unit->hPath) PathRestorePreviousType(PathOf(unit));
  if (!HasAnim(unit, 3)) {
    ScheduleThink(game, unit, 1);
    return;
  }
  if (FamilyOf(unit) == 78) {
    ScheduleThink(game, unit, UnitHasState(unit, kStateSlowThink) ? 45 : 15);
    return;
  }
  ClearUsedSkill(unit);
  unit->wLastHitWord = 160;
  MonsterModeRequest r{};
  r.dwMode = 3;
  r.pUnit = unit;
  r.nPathKind = MONSTER_PATH_NONE;
  MonsterModeSet(game, &r, 0);
}

i32 KnockbackStart(KGAMEDATA* game, MonsterModeRequest* r) {
  Unit* unit = r->pUnit;
  // Both animations are needed, because a knockback ends by asking for mode 3.
  if (!HasAnim(unit, 3) || !HasAnim(unit, 13)) return 0;
  if (unit->dwMode == 0) return 1;
  if (UnitPath* path = PathOf(unit)) {
    PathSetType(path, PATH_TYPE_KNOCKBACK_SERVER);
    PathSetMaxDistance(path, FamilyOf(unit) == 78 ? 10 : 5);
    PathFindPath(path, unit, 0);
  }
  SetMode(game, unit, 13);
  return 1;
}

i32 KnockbackFrame(KGAMEDATA* game, Unit* unit) {
  SUnitAdvancePath(game, unit);
  UnitAdvanceAnimation(unit);
  if (UnitIsAnimFinished(unit)) {
    KnockbackEnd(game, unit);
    return 2;
  }
  return 1;
}

i32 SequenceStart(KGAMEDATA* game, MonsterModeRequest* r) {
  Unit* unit = r->pUnit;
  SetMode(game, unit, 14);
  unit->dwFlags &= ~kFlagSequenceEvent;
  // The skill start shared with the player modes; the sequence plays either way.
  SkillsUseSkill(game, unit);
  return 1;
}

i32 SequenceFrame(KGAMEDATA* game, Unit* unit) {
  if (UnitIsAnimFinished(unit)) {
    BackToNeutral(game, unit);
    return 2;
  }
  if (Skill* s = UsedSkill(unit)) SkillFrame(game, unit, s);
  UnitAdvanceAnimation(unit);
  return 1;
}

i32 RunStart(KGAMEDATA* game, MonsterModeRequest* r) { return WalkStart(game, r); }

// Family 78 plays its dying animation out (moving on its path) before it
// lies dead; every other family is dead at its first dying frame. Either way
// the death end runs once (the end event is dropped with it).
i32 DyingFrame(KGAMEDATA* game, Unit* unit) {
  if (FamilyOf(unit) == 78) {
    SUnitAdvancePath(game, unit);
    UnitAdvanceAnimation(unit);
    if (!UnitIsAnimFinished(unit)) return 1;
  }
  MonsterDeathEnd(game, unit);
  return 2;
}

// Ends an attack in mode 8 instead of neutral, still on the same target, and thinks at once. The
// path kind has to follow whether mode 8 moves for this class, as PreparePath searches for every
// kind but NONE.
void SecondAttackEnd(KGAMEDATA* game, Unit* unit) {
  ClearUsedSkill(unit);
  RequestAtPathTarget(game, unit, 8, MonsterModeIsMoving(8, unit) ? MONSTER_PATH_DEFAULT : MONSTER_PATH_NONE);
  ThinkNow(game, unit);
}

// The sixteen standard rows by mode, then the special rows A-E.
const MonsterModeRow kModeTable[kModes + 5] = {
    {MonsterDeathStart, DyingFrame, MonsterDeathEnd, 1}, // 0 DT: dying
    {NeutralStart, CancelFrame, nullptr, 0},           // 1 NU: neutral
    {WalkStart, WalkFrame, nullptr, 1},                // 2 WL: walk
    {GetHitStart, CancelFrame, BackToNeutral, 1},      // 3 GH: get hit
    {AttackStart, AttackFrame, BackToNeutral, 1},      // 4 A1: attack 1
    {AttackStart, AttackFrame, BackToNeutral, 1},      // 5 A2: attack 2
    {PlainStart, CancelFrame, BackToNeutral, 1},       // 6 BL: block
    {AttackStart, AttackFrame, BackToNeutral, 1},      // 7 SC: cast
    {AttackStart, AttackFrame, BackToNeutral, 1},      // 8 S1
    {AttackStart, AttackFrame, BackToNeutral, 1},      // 9 S2
    {PlainStart, S3Frame, NothingEnd, 0},              // 10 S3
    {S4Start, CancelFrame, nullptr, 0},                // 11 S4
    {MonsterDeadStart, CancelFrame, nullptr, 0},       // 12 DD: dead
    {KnockbackStart, KnockbackFrame, KnockbackEnd, 1}, // 13 KB: knockback
    {SequenceStart, SequenceFrame, BackToNeutral, 1},  // 14 SQ: sequence
    {RunStart, WalkFrame, nullptr, 1},                 // 15 RN: run
    {AttackStart, AttackFrame, BackToNeutral, 1},      // special A
    {AttackStart, AttackFrame, BackToNeutral, 1},      // special B
    {AttackStart, AttackFrame, SecondAttackEnd, 1},    // special C
    {AttackStart, AttackFrame, SecondAttackEnd, 1},    // special D
    {AttackStart, AttackFrame, BackToNeutral, 1},      // special E
};
constexpr i32 kSpecialA = 16, kSpecialB = 17, kSpecialC = 18, kSpecialD = 19, kSpecialE = 20;

// Whether a mode moves: 0 never, 1 always, 2 by the class's move bit.
constexpr u8 kMoving[kModes] = {0, 0, 1, 0, 2, 2, 0, 2, 2, 2, 2, 2, 0, 1, 0, 1};

void ScheduleModeEvents(KGAMEDATA* game, Unit* unit) {
  const MonsterModeRow* row = MonsterModeTableLookup(unit, unit->dwMode);
  // Rows marked 0 get no frame or end events here, so neutral and dead monsters wait for other
  // event types.
  if (!row || !row->bAnimated) return;
  if (MonsterModeIsMoving(unit->dwMode, unit)) {
    SUnitScheduleModeEvents(game, unit);
    SUnitSetEveryFrameModeEvent(game, unit);
  } else {
    SUnitScheduleModeEvents(game, unit);
  }
}

}  // namespace

const MonsterModeRow* MonsterModeTableLookup(Unit* unit, u32 mode) {
  const MonStatsRecord* row = RowOf(unit);
  // Null for anything but a monster of a valid class and a mode under 16; MonsterModeSet answers
  // that by starting neutral.
  if (!row || mode >= kModes || DataTablesValidateMonStatsId(static_cast<i32>(unit->dwClassId)) < 0) return nullptr;
  if (!row->nSplGetModeChart) return &kModeTable[mode];
  switch (unit->dwClassId) {
    case 243: case 333: case 705:
      if (mode == 11) return &kModeTable[kSpecialA];
      if (mode == 10) return &kModeTable[kSpecialB];
      break;
    case 403:
      if (mode == 4 || mode == 5) return &kModeTable[kSpecialC];
      if (mode == 8 || mode == 9) return &kModeTable[kSpecialD];
      break;
    case 417: case 418:
      if (mode == 11) return &kModeTable[kSpecialE];
      break;
    case 543: case 544: case 570: case 709:
      // Only the functions of mode 7 are borrowed. The unit still stands in mode 10, so the
      // missile column and the moving bit are those of mode 10.
      if (mode == 10) return &kModeTable[7];
      break;
    default: break;
  }
  return &kModeTable[mode];
}

i32 MonsterModeIsMoving(u32 mode, Unit* unit) {
  if (mode >= kModes) return 0;
  // A 2 in the table leaves it to the class: mode 8 moves when bit 0x100 of dwModeMoves is set. A
  // null unit or a missing record counts as standing still.
  if (kMoving[mode] != 2) return kMoving[mode];
  const MonStats2Record* row2 = DataOf(unit) ? DataTablesGetMonStats2Record(static_cast<i32>(unit->dwClassId)) : nullptr;
  return row2 && (row2->dwModeMoves & (1u << mode)) ? 1 : 0;
}

BOOL MonsterAttackFrameReached(Unit* unit) {
  if (!unit) return 0;
  if (unit->dwMode == 14) return (unit->dwFlags & kFlagSequenceEvent) ? 1 : 0;
  return unit->nAnimEvent == 1 ? 1 : 0;
}

void MonsterModeFillRequest(MonsterModeRequest* request, u32 mode, Unit* unit, Unit* target, i32 x, i32 y) {
  if (mode >= kModes) ERROR_HALT(__LINE__);
  if (!request) return;
  // The used skill is wiped here, so a caller who wants a skill mode sets its skill after this
  // call, not before.
  if (unit) ClearUsedSkill(unit);
  *request = {};
  request->dwMode = mode;
  request->pUnit = unit;
  request->pTarget = target;
  request->nX = x;
  request->nY = y;
  request->nPathKind = MonsterModeIsMoving(mode, unit) ? MONSTER_PATH_DEFAULT : MONSTER_PATH_NONE;
}

// For modes read from class data: a number out of range goes neutral, where MonsterModeFillRequest
// would halt, and 0 tells the caller so. The mode is unsigned, so a stored -1 arrives as
// 4294967295 and is caught too.
BOOL MonsterModeFillDataRequest(MonsterModeRequest* request, u32 mode, Unit* unit, Unit* target, i32 x, i32 y) {
  if (mode < kModes) {
    MonsterModeFillRequest(request, mode, unit, target, x, y);
    return 1;
  }
  LogPrintf("[MonsterModeSet] class %d asked for mode %u from its data; it goes neutral",
            unit ? static_cast<i32>(unit->dwClassId) : -1, mode);
  MonsterModeFillRequest(request, 1, unit, target, x, y);
  return 0;
}

// Changes the mode in two halves. Target, path and attack stats are made ready before the row's
// start function runs, since starts such as WalkStart judge the path they find. Animation, speed,
// skill and events are settled after it, by the mode really entered. The result is 0 when the
// request was refused or replaced by neutral, and 1 otherwise, also for a corpse left as it is.
i32 MonsterModeSet(KGAMEDATA* game, MonsterModeRequest* request, BOOL clearSkill) {
  if (!request || !DataOf(request->pUnit)) return 0;
  Unit* unit = request->pUnit;
  const u32 mode = request->dwMode;
  if (mode >= kModes) ERROR_HALT(__LINE__);
  if (UnitHasState(unit, kStateFrozenAlive)) ERROR_HALT(__LINE__);
  if (!IsDead(unit) && unit->hPath) PathRecalcUnitFootprint(unit);
  MonsterData* d = DataOf(unit);
  // Neutral is never noted as the last mode. A value of 16 or more is reduced by 16 instead of
  // replaced, so 21 becomes 5. A knockback that runs on into get hit stays noted as 13 when mode 3
  // is left.
  if (unit->dwMode != 1) {
    if (d->nLastMode >= 16) d->nLastMode -= 16;
    else if (!(d->nLastMode == 13 && unit->dwMode == 3)) d->nLastMode = static_cast<i32>(unit->dwMode);
  }
  // Get hit keeps the path's target, so BackToNeutral can carry it on afterwards.
  if (mode != 3) {
    if (UnitPath* path = PathOf(unit)) {
      // A target unit wins over coordinates. Either is set before PreparePath, whose search
      // depends on it.
      if (request->pTarget) PathSetTargetUnit(path, request->pTarget);
      else {
        PathSetTargetUnit(path, nullptr);
        PathSetTargetCoords(path, request->nX, request->nY);
      }
      PathSetNDist(path, 20);
    }
    PreparePath(game, request);
    MonsterSetAttackStats(unit, mode);
    MonsterModifierEvent(game, unit, MONSTER_MOD_EVENT_BEFORE_MODE, reinterpret_cast<void*>(static_cast<uintptr_t>(mode)));
  }
  const MonsterModeRow* row = MonsterModeTableLookup(unit, mode);
  if (!row || !row->pfnStart) {
    NeutralStart(game, request);
    return 0;
  }
  i32 result = row->pfnStart(game, request);
  // A refused start ends in neutral and the setup below runs for mode 1, though 0 is still
  // returned. A corpse is left alone unless mode 0 or 12 was asked for, as NeutralStart would
  // stand it up again.
  if (!result) {
    ClearUsedSkill(unit);
    if (mode != 0 && mode != 12 && IsDead(unit)) return 1;
    NeutralStart(game, request);
  }
  unit->dwFlags |= kFlagModeSet;
  SUnitResetAnimation(unit);
  ApplySpeedBonus(game, unit);
  MonsterModifierEvent(game, unit, MONSTER_MOD_EVENT_MODE_STARTED, nullptr);
  if (clearSkill && unit->dwMode == mode) ClearUsedSkill(unit);
  // The old mode's events go before new ones are added; otherwise they would run the new mode's
  // functions, as the dispatcher looks the row up by the current mode.
  SUnitRemoveModeEvents(game, unit);
  if (!MonsterModeTableLookup(unit, unit->dwMode)) {
    NeutralStart(game, request);
    return 0;
  }
  ScheduleModeEvents(game, unit);
  if (unit->dwMode == 3 && unit->hPath) {
    PathSetType(PathOf(unit), 0);
    PathSetMaxDistance(PathOf(unit), 0);
  }
  return result;
}

void MonsterModeSetOverrides(Unit* monster, i32 pathKind, i32 speedBonus, i32 maxDistance) {
  MonsterModeRecord* rec = MonsterGetModeRecord(monster);
  if (!rec) return;
  // A 0 leaves an earlier override standing, so several calls can build one up. It lasts until the
  // next mode other than 3 is prepared.
  if (pathKind) rec->nPathKind = pathKind;
  if (speedBonus) rec->nOverrideSpeed = speedBonus;
  // Capped before it is narrowed to a byte: 100 becomes 77.
  if (maxDistance) rec->nMaxDistance = static_cast<u8>(std::min(maxDistance, 77));
}

void MonsterModeClearOverrides(Unit* monster) {
  MonsterModeRecord* rec = MonsterGetModeRecord(monster);
  if (!rec) return;
  // nSpeedBonus is left alone: it belongs to the mode already prepared, not to the next one.
  rec->nPathKind = rec->nOverrideSpeed = 0;
  rec->nMaxDistance = 0;
}

void MonsterEventDispatch(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  if (!unit || type < 0 || type >= kEventTypes) return;
  // These five types run even for a living monster in state 1; the others are dropped for it, not
  // delayed. A dead monster is not held back by that state.
  const bool always = type == 3 || type == 4 || type == 5 || type == 8 || type == 12;
  if (!always && !IsDead(unit) && UnitHasState(unit, kStateIgnored)) return;
  switch (type) {
    case kEventModeFrame: {
      const MonsterModeRow* row = MonsterModeTableLookup(unit, unit->dwMode);
      // A frame event carries its frame's code; an every-frame one none.
      if (arg1) unit->nAnimEvent = static_cast<u8>(arg1);
      if (row && row->pfnFrame) row->pfnFrame(game, unit);
      break;
    }
    case kEventModeEnd: {
      const MonsterModeRow* row = MonsterModeTableLookup(unit, unit->dwMode);
      if (row && row->pfnEnd) row->pfnEnd(game, unit);
      break;
    }
    case kEventAi:
      MonsterAIThink(game, unit, arg1, arg2);
      break;
    case kEventRegen:
      MonsterRegenTick(game, unit);
      break;
    case kEventOverhead:
      PlrModesExpireOverheadMessage(game, unit);
      break;
    case kEventModifier:
      MonsterModifierEvent(game, unit, MONSTER_MOD_EVENT_PERIODIC, nullptr);
      break;
    case kEventTimedStats:
      StatsUpdateTimedLists(unit, game->nFrame);
      break;
    case SKILLS_EVENT_STATE_ACTIVE:
      SkillsOnStateActiveEvent(game, unit, arg1, arg2);
      break;
    case SKILLS_EVENT_PULSE:
      SkillsOnPeriodicEvent(game, unit, arg1, arg2);
      break;
    case SKILLS_EVENT_ITEM_AURA:
      SkillsOnItemAuraEvent(game, unit, arg1, arg2);
      break;
    case kEventForgetTarget:
      MonsterAISetRememberedTarget(unit, 0, 0);
      break;
    default:
      break;
  }
}
