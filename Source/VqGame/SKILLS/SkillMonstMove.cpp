// The monsters' moving, spawning, healing, draining and cursing skill rows,
// and the trail a walking monster in state 22 leaves behind.
#include <algorithm>
#include <cstdlib>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/SKILLS/SkillMonst.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/SKILLS/SkillsMonster.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// These bits are cleared and set as one group. SkillsIsAlliedKin accepts a unit only while it has
// the three of them, so a submerged monster gets no kin state.
constexpr u32 kTargetFlags = 0x2 | 0x4 | 0x8;
constexpr u32 kSpawnedFlag = 0x04000000, kSpawnedAtSpotFlags = 0x04020000;
constexpr u32 kTeleportedFlag = 0x10000;
// The reserved bit holds a square for a leap's landing or a coming spawn. Whoever lays it must
// take it off at the same point and with the same size, so both are kept or recomputed from the
// skill's variables.
constexpr u16 kBurrowBit = 0x1000, kReservedBit = 0x100;
constexpr i32 kModeEndEvent = 1;
// A path aimed at an object keeps its id as x and 2 as y.
constexpr i32 kObjectAnchorY = 2;
constexpr i32 kStateLocked = 1;
// Progress of a leap, kept in the used skill's flags: the start function arms it, the first
// SrvDoMonsterLeap call swaps that for the air flags, and the landing clears them. Later calls
// recognise the flight by kLeapFlying.
constexpr u32 kLeapArmed = 0x80, kLeapFlying = 0x100, kLeapAirFlags = 0x101;
constexpr i32 kLeaperFamily = 78;
// The first limit caps spawn counts, the drain's bite count and the kin search radius alike, so
// raising it changes three unrelated things. The second is exclusive: placements 1 to 4 are tried.
constexpr i32 kMostSpawns = 64, kMostPlacement = 5;
constexpr i32 kTrailMissile = 143, kTrailSkill = 173;
constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatVelocityPercent = 67;
constexpr i32 kCorpseMode = 12, kSpawnMode = 8;

struct Offset {
  i8 dx, dy;
};
// Two squares away in each of the eight directions.
constexpr Offset kRing2[8] = {{-2, -2}, {0, -2}, {2, -2}, {2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0}};

// The curses one roll picks: the skill whose state and length they take,
// then what each lays.
struct RandomCurse {
  // State, duration and radius are computed from this skill's row, not from the row of the skill
  // being cast.
  i16 nSkill;
  struct {
    // A value of -1 marks an empty slot.
    i16 nStat;
    i32 nValue;  // 0x7FFF: the caster skill's "Param7"
  } aStats[4];
  struct {
    // A kind of -1 marks an empty slot. The row number is handed on as the event's function.
    i8 nKind, nRow;
  } aEvents[2];
  bool bRefresh;
};
// Stands in the table for a value known only at cast time; SrvDoRandomCurse swaps it for the
// casting skill's own nParam7.
constexpr i32 kParam7 = 0x7FFF;
constexpr RandomCurse kRandomCurses[5] = {
    {66, {{36, -100}, {-1, 0}, {-1, 0}, {-1, 0}}, {{-1, 0}, {-1, 0}}, false},
    {72, {{25, -50}, {-1, 0}, {-1, 0}, {-1, 0}}, {{-1, 0}, {-1, 0}}, false},
    {82, {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}, {{5, 4}, {-1, 0}}, false},
    {87, {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}, {{1, 5}, {2, 5}}, false},
    {91, {{67, kParam7}, {25, -50}, {36, -50}, {68, kParam7}}, {{-1, 0}, {-1, 0}}, true},
};

// Gives null for a null unit as well as for one without skills, so callers that test the result
// need no separate unit check.
Skill* Used(Unit* unit) { return unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr; }
Unit* Target(KGAMEDATA* game, Unit* unit) { return game && unit ? SUnitGetTargetUnit(game, unit) : nullptr; }
UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }
// State 0 is refused here, so a row whose state column is 0 counts as having no state.
bool ValidState(i32 state) { return state > 0 && state < StatesGetNumStates(); }

i32 Clamp32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

// The search starts from the room the unit stands in, so a unit without a room finds nothing,
// whatever the point.
GameRoom* RoomAt(Unit* unit, i32 x, i32 y) {
  GameRoom* here = UnitGetRoom(unit);
  return here ? RoomFindContainingPoint(here, x, y) : nullptr;
}

void SetLife(Unit* unit, i64 life) {
  // The upper bound is raised to at least 1 because std::clamp needs ordered bounds. With a
  // maximum of 0 the life becomes 1, so this helper cannot bring a unit to zero life.
  const i64 most = StatsGetUnitStat(unit, kStatMaxLife, 0);
  StatsSetUnitStat(unit, kStatLife, static_cast<i32>(std::clamp<i64>(life, 1, std::max<i64>(most, 1))), 0);
}

// The frame count raised to the next whole frame plus one.
void HoldFrame(Unit* unit) { unit->nFrameCount = Clamp32(((i64{unit->nFrameCount} >> 8) + 2) << 8); }

// The hit a landing or a bite delivers: the to-hit roll, the row's words.
void RollHit(KGAMEDATA* game, Unit* unit, Unit* target, const SkillsRecord* row, i32 skillId, i32 level,
             DamageRecord* record) {
  *record = {};
  // The roll comes first. On a miss the function leaves with just the roll's result flags in the
  // record, and no damage is filled in.
  record->wResultFlags = SUnitDmgRollHit(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
  if (!(record->wResultFlags & DMG_RESULT_HIT)) return;
  record->wResultFlags |= static_cast<u16>(row->nResultFlags);
  record->dwHitFlags |= static_cast<u32>(row->nHitFlags);
  if (row->nHitClass) {
    record->dwHitClass = static_cast<u32>(row->nHitClass);
    record->bHitClassSet = 1;
  }
  record->nDamPct = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  SkillsFillElementalDamage(unit, record, skillId, level);
}

// The record applied at once; a target left without life gets flag 0x2.
void ApplyNow(KGAMEDATA* game, Unit* unit, Unit* target, DamageRecord* record) {
  SUnitDmgApplyDamage(game, unit, target, 1, record);
  // The life must be read between the two calls: after the damage has been taken off, and before
  // the hit result is applied with the flags in this record.
  if (StatsGetUnitStat(target, kStatLife, 0) <= 0) record->wResultFlags |= 0x2;
  SUnitDmgApplyHitResult(game, unit, target, record);
}

Unit* Remembered(KGAMEDATA* game, i32 type, i32 id) {
  // Skills keep a target as type and id instead of a pointer, since the unit may be gone some
  // frames later. A type out of range is refused before the cast to unsigned, where -1 would
  // become a huge number.
  if (type < 0 || type > UNIT_MISSILE) return nullptr;
  return SUnitFindUnit(game, static_cast<u32>(type), static_cast<u32>(id));
}

}  // namespace

// ---- becoming untargetable and surfacing ----

i32 SrvStClearTargetFlags(KGAMEDATA*, Unit* unit, i32, i32) {
  if (unit) unit->dwFlags &= ~kTargetFlags;
  return 1;
}

i32 SrvStSetTargetFlags(KGAMEDATA*, Unit* unit, i32, i32) {
  if (unit) unit->dwFlags |= kTargetFlags;
  return 1;
}

i32 SrvStBecomeUntargetable(KGAMEDATA*, Unit* unit, i32, i32) {
  if (!unit) return 1;
  unit->dwFlags &= ~kTargetFlags;
  if (unit->hPath) PathSetUnitCorpseCollision(unit, 1);
  return 1;
}

i32 SrvStSubmerge(KGAMEDATA*, Unit* unit, i32, i32) {
  if (!unit) return 1;
  unit->dwFlags &= ~kTargetFlags;
  // Takes the burrow bit off the squares around the present position. A unit without a room still
  // loses its target flags.
  if (GameRoom* room = UnitGetRoom(unit)) CollisionRemoveUnitFootprint(room, UnitGetX(unit), UnitGetY(unit), 5, kBurrowBit);
  return 1;
}

i32 SrvStResurface(KGAMEDATA* game, Unit* unit, i32, i32) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  // The unit is teleported onto its own coordinates. If that fails, the function returns before
  // the flags are restored, so the monster stays untargetable.
  if (!game || !room || !SUnitTeleport(game, unit, room, UnitGetX(unit), UnitGetY(unit), 0, 0)) return 0;
  unit->dwFlags |= kTargetFlags;
  // The room is read again, because the teleport may have changed it since the first lookup.
  if (GameRoom* now = UnitGetRoom(unit)) CollisionAddUnitFootprint(now, UnitGetX(unit), UnitGetY(unit), 1, kBurrowBit);
  return 1;
}

i32 SrvDoFreezeAnimationAtStart(KGAMEDATA*, Unit* unit, i32, i32) {
  if (!unit) return 0;
  unit->nAnimEvent = 0;
  // Below 0x100 the animation is still in frame 0, the upper bits being the whole frame. Once past
  // it, the speed is left alone.
  if (unit->nAnimFrame < 0x100) UnitSetAnimSpeed(unit, 0);
  return 1;
}

// ---- paths and sequence frames ----

i32 SrvStPathToTarget(KGAMEDATA* game, Unit* unit, i32, i32) {
  Unit* target = Target(game, unit);
  UnitPath* path = PathOf(unit);
  Skill* used = Used(unit);
  if (!target || !path || !used) return 0;
  PathSetMaxDistance(path, 5);
  PathSetType(path, 2);
  PathSetTargetUnit(path, target);
  // Path type 2 is tried first. A search that succeeds but yields no steps counts as a failure
  // too, and type 1 then gets one try before the skill is refused.
  if (!PathFindPath(path, unit, 0) || PathGetStepCount(path) <= 0) {
    PathSetType(path, 1);
    if (!PathFindPath(path, unit, 0) || PathGetStepCount(path) <= 0) return 0;
  }
  SkillsSetFlags(used, SKILLS_RECORD_MOVING);
  return 1;
}

i32 SrvDoSetSequenceFrame(KGAMEDATA*, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  if (!row || !used) return 0;
  i32 frame = 0;
  // The same function serves both ends of a move: before arrival the frame comes from calc 1, and
  // on arrival from calc 2. Clearing the flags makes the arrival count once.
  if (SkillsGetFlags(used) & SKILLS_RECORD_ARRIVED) {
    SkillsSetFlags(used, 0);
    frame = SkillsEvalCalc(unit, row->nCalc2, skillId, level);
  } else {
    frame = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  }
  UnitSetAnimSeqFrame(unit, std::clamp(frame, 0, 255));
  return 1;
}

i32 SrvDoTeleportToPathTarget(KGAMEDATA* game, Unit* unit, i32, i32) {
  UnitPath* path = PathOf(unit);
  if (!game || !path) return 0;
  const i32 x = PathGetTargetX(path), y = PathGetTargetY(path);
  GameRoom* room = RoomAt(unit, x, y);
  // The point may lie outside the rooms reachable from a monster's own room. Its owner's room is
  // then used, which lets a follower catch up with an owner far away.
  if (!room && unit->eType == UNIT_MONSTER)
    if (Unit* owner = AiGeneralGetOwner(game, unit)) room = UnitGetRoom(owner);
  if (!SUnitTeleport(game, unit, room, x, y, 0, 0)) return 0;
  UnitMarkChanged(unit);
  unit->dwFlagsEx |= kTeleportedFlag;
  return 1;
}

// ---- the leap ----

i32 SrvStMonsterLeap(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  UnitPath* path = PathOf(unit);
  // Used has already ruled out a null unit here, so the state test can read it.
  if (!game || !row || !used || !path || UnitHasState(unit, kStateLocked)) return 0;
  Unit* target = Target(game, unit);
  i32 x = 0, y = 0;
  if (target) {
    // The landing point lies as far behind the target as the leaper stands in front of it: from x
    // 10 with the target at 14, it is 2 * 14 - 10 = 18.
    x = Clamp32(2 * i64{UnitGetX(target)} - UnitGetX(unit));
    y = Clamp32(2 * i64{UnitGetY(target)} - UnitGetY(unit));
  } else {
    x = PathGetTargetX(path);
    y = PathGetTargetY(path);
    // Overwrites the id an earlier leap may have left; otherwise SrvDoMonsterLeap would look up
    // that old target.
    SkillsSetSkillVar4(used, -1);
  }
  GameRoom* room = RoomAt(unit, x, y);
  // Leaves before the hit is rolled or a square is reserved, so a refused leap has no collision
  // bit to clean up.
  if (!room) return 0;
  if (target) {
    DamageRecord record;
    // The hit is rolled before takeoff, from where the unit stands now. In flight,
    // SrvDoMonsterLeap rolls nothing and just has the pending hit resolved.
    RollHit(game, unit, target, row, skillId, level, &record);
    SUnitDmgCheckFatal(game, unit, target, &record, 128);
    SkillsSetSkillVar3(used, static_cast<i32>(target->eType));
    SkillsSetSkillVar4(used, static_cast<i32>(target->dwUnitId));
  }
  // Keeps the landing squares for this unit during the flight. The size is limited to 1 to 3, and
  // the landing code repeats the same expression to free the same squares.
  CollisionAddSmallFootprint(room, x, y, std::clamp(PathGetUnitSize(unit), 1, 3), kReservedBit);
  SUnitClearStateAndMaybeKill(unit, 1);
  // SrvDoMonsterLeap compares the unit's position with these two values to detect the landing, and
  // also frees the reserved squares by them.
  SkillsSetSkillVar1(used, x);
  SkillsSetSkillVar2(used, y);
  SkillsSetFlags(used, kLeapArmed);
  return 1;
}

i32 SrvDoMonsterLeap(KGAMEDATA* game, Unit* unit, i32, i32) {
  Skill* used = Used(unit);
  UnitPath* path = PathOf(unit);
  if (!game || !used || !path) return 0;
  EventRemoveUnitEventsOfType(game, unit, kModeEndEvent, 0);
  // The hit event is handled ahead of the flags and leaves them untouched, so the leap goes on
  // from the same stage at the next call.
  if (unit->nAnimEvent == 2) {
    unit->nAnimEvent = 0;
    if (Unit* target = Remembered(game, SkillsGetSkillVar3(used), SkillsGetSkillVar4(used)))
      SUnitDmgResolvePendingHit(game, unit, target);
    return 1;
  }
  const u32 flags = SkillsGetFlags(used);
  const i32 x = SkillsGetSkillVar1(used), y = SkillsGetSkillVar2(used);
  const bool leaper = MonsterGetBaseId(unit) == kLeaperFamily;
  if (flags & kLeapArmed) {
    SkillsSetFlags(used, kLeapAirFlags);
    // In the air the path has no block mask and no footprint flag, so the unit can pass over what
    // would stop a walker. The landing puts both back; leaving early without that would keep the
    // unit in this condition.
    PathSetBlockMask(path, 0);
    PathChangeFootprintFlag(path, 0);
    PathSetTargetCoords(path, x, y);
    PathSetType(path, 9);
    PathSetVelocity(path, SkillsGetBaseWalkVelocity(unit));
    PathFindPath(path, unit, 0);
    return 1;
  }
  // Neither armed nor in flight means there is no leap left to carry on, so leftover flags are
  // dropped.
  if (!(flags & kLeapFlying)) {
    SkillsSetFlags(used, 0);
    return 1;
  }
  // Until both coordinates match the landing point, the sequence is set back to frame 8 for base
  // class 78 and to frame 0 for others, which repeats the flight pose for as long as the path
  // takes.
  if (UnitGetX(unit) != x || UnitGetY(unit) != y) {
    unit->nSeqFrame = (leaper ? 8 : 0) << 8;
    HoldFrame(unit);
    return 1;
  }
  SkillsSetFlags(used, 0);
  SUnitClearStateAndMaybeKill(unit, 0);
  // The reservation comes off before the footprint flag is set to the same bit. The unit now
  // stands on those squares, so in the reverse order the removal could wipe its own mark.
  if (GameRoom* room = UnitGetRoom(unit))
    CollisionRemoveSmallFootprint(room, x, y, std::clamp(PathGetUnitSize(unit), 1, 3), kReservedBit);
  PathChangeFootprintFlag(path, kReservedBit);
  PathSetBlockMask(path, 0x3C01);
  PathRestorePreviousType(path);  // the monster's own kind of path again
  // Only base class 78 goes on to a second move; other monsters finish the leap here.
  Unit* target = leaper ? Remembered(game, SkillsGetSkillVar3(used), SkillsGetSkillVar4(used)) : nullptr;
  if (target) {
    SkillsSetFlags(used, SKILLS_RECORD_MOVING);
    unit->nSeqFrame = 12 << 8;
    HoldFrame(unit);
    PathSetMaxDistance(path, 5);
    PathSetTargetUnit(path, nullptr);
    // This is x + 2 * (x - target), a point on the far side of the landing spot from the target.
    // Landed at 18 with the target at 14, the unit heads for 54 - 28 = 26, with the distance set
    // to 5.
    PathSetTargetCoords(path, Clamp32(3 * i64{x} - 2 * i64{UnitGetX(target)}),
                        Clamp32(3 * i64{y} - 2 * i64{UnitGetY(target)}));
    PathSetType(path, 8);
    PathSetDistance(path, 5);
    PathFindPath(path, unit, 0);
  }
  return 1;
}

// ---- the formation ----

i32 SrvDoSpawnFormation(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  i32 mode = 0;
  // A null game or unit also gives -1, so the next test covers it and the lines below may use
  // both.
  const i32 monster = game && unit ? SkillsGetSummonMonster(unit, skillId, level, &mode) : -1;
  if (monster < 0) return 0;
  Unit* anchor = Target(game, unit);
  if (!anchor && unit->hPath && PathGetTargetY(PathOf(unit)) == kObjectAnchorY)
    anchor = SUnitFindUnit(game, UNIT_OBJECT, static_cast<u32>(PathGetTargetX(PathOf(unit))));
  GameRoom* room = anchor ? UnitGetRoom(anchor) : nullptr;
  // The room tested is the anchor's, not the caster's: an anchor in town refuses the skill even if
  // the caster stands outside.
  if (!room || DungeonIsTownRoom(room)) return 0;
  MonsterSpawnClass340Group(game, room, anchor, monster, 0);
  return 1;
}

// ---- the charge ----

i32 SrvStChargeTarget(KGAMEDATA* game, Unit* unit, i32, i32) {
  Skill* used = Used(unit);
  Unit* target = Target(game, unit);
  if (!used || !target || !unit->hPath) return 0;
  SkillsSetFlags(used, 0);
  // The charge keeps the id in variable 1 and the type in variable 2, the reverse of the leap's
  // order in 3 and 4. SrvDoMonsterCharge must read them back in this order.
  SkillsSetSkillVar1(used, static_cast<i32>(target->dwUnitId));
  SkillsSetSkillVar2(used, static_cast<i32>(target->eType));
  // The path aims at the point where the target stands now, not at the unit, so the charge does
  // not follow a target that steps aside.
  PathSetTargetUnit(PathOf(unit), nullptr);
  PathSetTargetCoords(PathOf(unit), UnitGetX(target), UnitGetY(target));
  return 1;
}

i32 SrvDoMonsterCharge(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  if (!game || !row || !used) return 0;
  // Arrival is tested before the frame numbers, so the jump to the closing part of the sequence
  // wins over whatever frame the unit is in.
  if (SkillsGetFlags(used) & SKILLS_RECORD_ARRIVED) {
    SkillsSetFlags(used, 0);
    unit->nFrameCount = Clamp32(i64{row->nParam1} * 256);
    unit->nSeqFrame = Clamp32(i64{row->nParam2} << 8);
    return 1;
  }
  const i32 frame = unit->nAnimFrame >> 8;
  if (frame == row->nParam3) {
    UnitPath* path = PathOf(unit);
    if (!path) return 0;
    // Velocity has eight fraction bits and is at least one whole unit before the percentage. A
    // calc of 12 gives 3072, and a velocity stat of 50 then halves it to 1536.
    const i64 base = std::max<i64>(i64{SkillsEvalCalc(unit, row->nCalc1, skillId, level)} * 256, 256);
    PathSetVelocity(path, Clamp32(base * StatsGetUnitStat(unit, kStatVelocityPercent, 0) / 100));
    PathSetType(path, 1);
    PathFindPath(path, unit, 0);
    SkillsSetFlags(used, SKILLS_RECORD_MOVING);
    return 1;
  }
  if (frame == row->nParam4) {
    unit->nFrameCount = Clamp32(i64{row->nParam5} * 256);
    unit->nSeqFrame = Clamp32(i64{row->nParam6} << 8);
    return 1;
  }
  if (unit->nAnimEvent != 1) return 1;
  Unit* target = Remembered(game, SkillsGetSkillVar2(used), SkillsGetSkillVar1(used));
  // Out of range, the animation event stays set, so a later call can still deliver the blow once
  // the target is near enough. It is cleared just below, which limits the charge to one roll per
  // event.
  if (!target || !UnitIsInAttackRange(unit, target, 0)) return 1;
  unit->nAnimEvent = 0;
  DamageRecord record{};
  SkillsRollSkillHit(game, unit, target, row, skillId, level, &record, 0);
  if (!(record.wResultFlags & DMG_RESULT_HIT)) return 1;
  // Replaces the hit flags the roll may have written, where RollHit adds to them.
  record.dwHitFlags = static_cast<u32>(row->nHitFlags) | 0x20;
  if (row->nHitClass) {
    record.dwHitClass = static_cast<u32>(row->nHitClass);
    record.bHitClassSet = 1;
  }
  SkillsFillPhysicalDamage(unit, &record, skillId, level);
  SkillsFillElementalDamage(unit, &record, skillId, level);
  ApplyNow(game, unit, target, &record);
  return 1;
}

// ---- the drain ----

i32 SrvStRollHitCount(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  Unit* target = Target(game, unit);
  if (!row || !used || !target) return 0;
  SeedRecord seed{};
  // The seed is built from the two unit ids, so the same pair gets the same draw again, and the
  // unit's own seed is not advanced.
  SeedInit(&seed, target->dwUnitId + unit->dwUnitId);
  const i64 lo = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  const i64 hi = SkillsEvalCalc(unit, row->nCalc2, skillId, level);
  const i64 n = lo + SeedRoll(&seed, static_cast<i32>(std::clamp<i64>(hi - lo, 0, INT32_MAX)));
  // The count is kept within 1 to 64: a result of 0 still gives one bite, and 200 gives 64.
  SkillsSetSkillVar1(used, static_cast<i32>(std::clamp<i64>(n, 1, kMostSpawns)));
  SkillsSetSkillVar2(used, static_cast<i32>(target->dwUnitId));
  SkillsSetSkillVar3(used, static_cast<i32>(target->eType));
  return 1;
}

// Delivers one bite per call and rewinds the sequence while bites remain. The target is the one
// SrvStRollHitCount stored, even if the unit's current target has changed since.
i32 SrvDoDrainBite(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  if (!game || !row || !used) return 0;
  Unit* target = Remembered(game, SkillsGetSkillVar3(used), SkillsGetSkillVar2(used));
  if (!target || !UnitIsInAttackRange(unit, target, 0)) return 0;
  // Damage is brought down to whole points for the rolls and scaled up again below. With a minimum
  // of 5 and a roll of 2, the life drain is 7 * 256 = 1792 and the poison value 14.
  const i64 mn = SkillsGetMinDamage(unit, skillId, level, 1) >> 8;
  const i64 mx = SkillsGetMaxDamage(unit, skillId, level, 1) >> 8;
  const i32 span = static_cast<i32>(std::clamp<i64>(mx - mn, 0, INT32_MAX));
  DamageRecord record{};
  SkillsFillPhysicalDamage(unit, &record, skillId, level);
  SkillsFillElementalDamage(unit, &record, skillId, level);
  // Poison, life and mana get separate rolls from the unit's seed. Their order fixes which draw
  // goes where, so reordering them changes the results for a given seed.
  const i64 r1 = SeedRoll(&unit->tSeed, span), r2 = SeedRoll(&unit->tSeed, span), r3 = SeedRoll(&unit->tSeed, span);
  record.nPois = Clamp32((r1 + mn) * 2);
  record.nPLen = SkillsGetElementalLength(unit, skillId, level, 1);
  record.nLife = Clamp32((r2 + mn) * 256);
  record.nMana = Clamp32((r3 + mn) * 256);
  // The hit is set without a to-hit roll: a bite in range lands.
  record.wResultFlags = DMG_RESULT_HIT;
  // Healing is a share of the physical damage in the record before it is applied to the target:
  // 2560 at a calc of 50 heals 1280. SetLife keeps it within maximum life.
  const i64 heal = i64{record.nDam} * SkillsEvalCalc(unit, row->nCalc3, skillId, level) / 100;
  SetLife(unit, i64{StatsGetUnitStat(unit, kStatLife, 0)} + heal);
  ApplyNow(game, unit, target, &record);
  const i32 left = SkillsGetSkillVar1(used);
  // A count of 3 gives three bites: the first leaves 2, the second leaves 1, and the third returns
  // here without rewinding.
  if (left - 1 < 1) return 1;
  SkillsSetSkillVar1(used, left - 1);
  unit->nSeqFrame = Clamp32(i64{row->nParam1} << 8);
  HoldFrame(unit);
  return 1;
}

// ---- spawning ----

i32 SrvDoSpawnBroodAndDie(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row) return 0;
  i32 mode = 1;
  const i32 monster = MonsterGetSpawnInfo(unit, 1, skillId, 0, &mode, nullptr, nullptr);
  if (monster < 0 || !DataTablesGetMonStatsRecord(monster)) return 0;
  if (!Used(unit)) return 0;
  UnitSetAnimSpeed(unit, 0);
  const i32 n = std::clamp(SkillsEvalCalc(unit, row->nCalc1, skillId, level), 0, kMostSpawns);
  if (n > 0) {
    i32 made = 0;
    // The first spawn uses the mode from the spawn data and placement -1; the later ones use
    // kSpawnMode and the numbered placements. If it fails, the loop still tries for the full
    // count.
    if (Unit* first = MonsterSpawnNearUnit(game, unit, monster, static_cast<u32>(std::clamp(mode, 0, 15)), -1, 0)) {
      first->dwFlags |= kSpawnedFlag;
      ++made;
    }
    i32 placement = 1;
    // A failure moves on to the next placement while a success stays with it, so the fourth
    // failure ends the loop. With n at 3 there are at most 6 tries.
    for (i32 tries = 0; tries < 2 * n && made < n && placement < kMostPlacement; ++tries) {
      if (Unit* next = MonsterSpawnNearUnit(game, unit, monster, kSpawnMode, placement, 0)) {
        next->dwFlags |= kSpawnedFlag;
        ++made;
      } else {
        ++placement;
      }
    }
  }
  // The spawner dies by its own hand even if the count was 0 or no spawn found room. The early
  // returns above leave it alive.
  SUnitDmgKillUnit(game, unit, unit, 1);
  return 1;
}

i32 SrvDoSpawnTowardTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32) {
  if (!game || !unit) return 0;
  i32 mode = 1;
  const i32 monster = MonsterGetSpawnInfo(unit, 1, skillId, 0, &mode, nullptr, nullptr);
  if (monster < 0 || !DataTablesGetMonStatsRecord(monster)) return 0;
  Unit* target = Target(game, unit);
  GameRoom* room = UnitGetRoom(unit);
  if (!target || !room) return 0;
  // The 64-step direction is reduced to eight, and the mask keeps the index inside kRing2.
  // Direction 3, for example, puts the spawn at x + 2 on the same y.
  const i32 d = DirectionConvert64To8(UnitGetDirectionToPoint(unit, UnitGetX(target), UnitGetY(target))) & 7;
  unit->nAnimEvent = 0;
  Unit* spawn = MonsterSpawnAt(game, room, UnitGetX(unit) + kRing2[d].dx, UnitGetY(unit) + kRing2[d].dy, monster,
                               static_cast<u32>(std::clamp(mode, 0, 15)), -1, 0);
  if (!spawn) return 0;
  spawn->dwFlags |= kSpawnedFlag;
  return 1;
}

i32 SrvStReserveSpawnSpot(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  if (!game || !SrvStRememberSpawn(game, unit, skillId, level)) return 0;
  Skill* used = Used(unit);
  // SrvStRememberSpawn has filled the skill's variables by now; SrvDoSpawnAtReservedSpot reads
  // them as monster, x, y and mode.
  const i32 x = SkillsGetSkillVar2(used), y = SkillsGetSkillVar3(used);
  if (GameRoom* room = RoomAt(unit, x, y)) CollisionAddSmallFootprint(room, x, y, 1, kReservedBit);
  SUnitClearStateAndMaybeKill(unit, 1);
  EventRemoveUnitEventsOfType(game, unit, kModeEndEvent, 0);
  return 1;
}

i32 SrvDoSpawnAtReservedSpot(KGAMEDATA* game, Unit* unit, i32 skillId, i32) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  if (!game || !unit || !row || !used) return 0;
  EventRemoveUnitEventsOfType(game, unit, kModeEndEvent, 0);
  SUnitClearStateAndMaybeKill(unit, 0);
  const i32 x = SkillsGetSkillVar2(used), y = SkillsGetSkillVar3(used);
  GameRoom* room = RoomAt(unit, x, y);
  // A zero coordinate counts as no spot.
  if (!room || !x || !y) return 0;
  // The square is freed before the spawn, so that the reservation does not stand in its way, and
  // before the monster check, so that a bad id does not leave it blocked.
  CollisionRemoveSmallFootprint(room, x, y, 1, kReservedBit);
  const i32 monster = SkillsGetSkillVar1(used);
  if (!DataTablesGetMonStatsRecord(monster)) return 0;
  Unit* spawn = MonsterSpawnAt(game, room, x, y, monster, static_cast<u32>(std::clamp(SkillsGetSkillVar4(used), 0, 15)),
                               1, 0);
  if (!spawn) return 0;
  spawn->dwFlags |= kSpawnedAtSpotFlags;
  const i32 overlays = sgptDataTables ? sgptDataTables->nNumOverlay : 0;
  if (row->nSumoverlay >= 0 && row->nSumoverlay < overlays) UnitSetOverlay(spawn, row->nSumoverlay, 0);
  return 1;
}

// ---- healing and feeding ----

i32 SrvDoHealSelfPercent(KGAMEDATA*, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || !row) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  if (unit->nAnimFrame < 0x100) UnitSetAnimSpeed(unit, 0);
  const i64 v = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  if (v < 1) return 1;
  const i64 life = StatsGetUnitStat(unit, kStatLife, 0);
  const i64 most = StatsGetUnitStat(unit, kStatMaxLife, 0);
  // The gain is a percentage of present life, not of the maximum: 200 life at 50 becomes 300,
  // capped at the maximum. A badly hurt monster therefore gains little.
  StatsSetUnitStat(unit, kStatLife, static_cast<i32>(std::clamp<i64>(life + life * v / 100, 0, most)), 0);
  return 1;
}

i32 SrvDoHealTargetRandomPercent(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Unit* target = Target(game, unit);
  if (!row || !target) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  // The upper limit is settled first and then bounds the lower one, which keeps the span from
  // going negative: calcs of 80 and 30 both end as 30.
  const i32 hi = std::clamp(SkillsEvalCalc(unit, row->nCalc2, skillId, level), 0, 100);
  const i32 lo = std::clamp(SkillsEvalCalc(unit, row->nCalc1, skillId, level), 0, hi);
  const i64 p = lo + SeedRoll(&unit->tSeed, hi - lo);
  SetLife(target, StatsGetUnitStat(target, kStatLife, 0) + i64{StatsGetUnitStat(target, kStatMaxLife, 0)} * p / 100);
  return 1;
}

i32 SrvDoEatCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Unit* corpse = Target(game, unit);
  if (!row || !corpse || corpse->eType != UNIT_MONSTER || MonsterGetSpecialClass(corpse) != 0 ||
      UnitGetMode(corpse) != kCorpseMode)
    return 0;
  // The maximum life must be read before the corpse is removed below.
  const i64 m = StatsGetUnitStat(corpse, kStatMaxLife, 0);
  if (GameRoom* room = UnitGetRoom(corpse)) DungeonAddRoomPendingEntry(room, UNIT_MONSTER, corpse->dwUnitId);
  // The target is dropped first, so the unit does not keep pointing at a removed corpse.
  UnitSetTargetUnit(unit, nullptr);
  SUnitRemove(game, corpse);
  if (m < 1) return 1;
  SetLife(unit, StatsGetUnitStat(unit, kStatLife, 0) + m * SkillsEvalCalc(unit, row->nCalc1, skillId, level) / 100);
  return 1;
}

// ---- curses ----

i32 SrvDoRandomCurse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* own = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !own) return 0;
  const RandomCurse& pick = kRandomCurses[SeedRoll(&unit->tSeed, 5) % 5];
  const SkillsRecord* row = DataTablesGetSkillsRecord(pick.nSkill);
  if (!row || !ValidState(row->nAuratargetstate)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  CurseContext curse{};
  curse.pGame = game;
  curse.pCaster = unit;
  curse.bRefreshAnim = pick.bRefresh;
  curse.nSkill = pick.nSkill;
  curse.nLevel = level;
  curse.nDuration = std::max(SkillsEvalCalc(unit, row->nAuralencalc, pick.nSkill, level), 1);
  // The context may have more slots than the table's four stats and two events; the surplus is
  // marked empty with -1, as in the table.
  for (i32 i = 0; i < CURSE_STATS; ++i) {
    curse.anStats[i] = i < 4 ? pick.aStats[i].nStat : -1;
    curse.anValues[i] = i < 4 ? (pick.aStats[i].nValue == kParam7 ? own->nParam7 : pick.aStats[i].nValue) : 0;
  }
  curse.nState = row->nAuratargetstate;
  for (i32 i = 0; i < CURSE_EVENTS; ++i) {
    curse.anEvents[i] = i < 2 ? pick.aEvents[i].nKind : -1;
    curse.anEventFuncs[i] = i < 2 ? pick.aEvents[i].nRow : 0;
  }
  const i32 radius = std::clamp(SkillsEvalCalc(unit, row->nAurarangecalc, pick.nSkill, level), 0, 64);
  // Returns the walk's own result, unlike most skill functions here, which return 1 once they have
  // acted.
  return SkillsForEachUnitAroundTarget(game, 3, unit, radius, SkillsCurseUnit, &curse);
}

i32 SrvDoStateOnAlliedKin(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  i32 x = 0, y = 0;
  if (!game || !unit || !row || !SkillsGetTargetPoint(game, unit, &x, &y)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  // The radius grows by two per level: an nParam4 of 8 at level 5 gives 18.
  const i32 radius = static_cast<i32>(std::clamp<i64>(i64{row->nParam4} + 2 * i64{level}, 0, kMostSpawns));
  UnitFindData* found = SkillsAllocUnitFind(game, unit, x, y, radius);
  if (!found) return 1;
  for (i32 i = 0; i < found->nCount; ++i) {
    Unit* kin = found->phUnitsArray[i];
    if (!kin || kin == unit || !SkillsIsAlliedKin(game, unit, kin)) continue;
    SkillsSetStateFromParams(unit, kin, skillId, level, 68, 25, nullptr);
  }
  // The search result is owned here and must be freed, so the loop skips units with continue and
  // has no return.
  SkillsFreeUnitFind(game, found);
  return 1;
}

BOOL SkillsIsAlliedKin(KGAMEDATA* game, Unit* caster, Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER || SUnitIsDead(unit) || SUnitsAreHostile(game, caster, unit)) return 0;
  if ((unit->dwFlags & kTargetFlags) != kTargetFlags) return 0;
  // Kin are picked by class id in two ranges, both ends included.
  const u32 c = unit->dwClassId;
  return (c >= 141 && c <= 145) || (c >= 396 && c <= 400) ? 1 : 0;
}

// Draws as SrvDoRandomCurse does, so it uses up one roll of the seed passed in.
i32 SkillsRandomCurseSkill(SeedRecord* seed) { return kRandomCurses[SeedRoll(seed, 5) % 5].nSkill; }

// ---- the trail ----

Unit* SkillsDropMoveTrailMissile(KGAMEDATA* game, Unit* unit) {
  UnitPath* path = PathOf(unit);
  // No missile is made unless the path reports movement, so a monster standing still adds nothing
  // to the trail.
  if (!game || !path || !PathTestMovedFlag(path)) return nullptr;
  const Offset o = kRing2[DirectionConvert64To8(PathGetNewDirection(path)) & 7];
  const i32 x = UnitGetX(unit) + o.dx, y = UnitGetY(unit) + o.dy;
  Skill* skill = unit->pSkills ? SkillsGetUnitSkill(unit, kTrailSkill) : nullptr;
  MissileCreateParams m{};
  m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
  m.hOwner = unit;
  m.nMissile = kTrailMissile;
  m.nX = x;
  m.nY = y;
  // Start and aim lie on one line in the path's new direction: from x 10 in direction 3, the
  // missile starts at 12 and aims at 16.
  m.nTargetX = x + 2 * o.dx;
  m.nTargetY = y + 2 * o.dy;
  m.nSkill = kTrailSkill;
  m.nSkillLevel = skill ? SkillsGetLevel(unit, skill, 1) : 0;
  return MissilesCreateMissile(game, &m);
}
