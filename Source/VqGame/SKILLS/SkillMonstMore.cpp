// More monster skill rows: the damage a thorny defender returns, the corpse
// the AI looks for, the channelled volley, the grab and its release, the
// remembered spawn, and missiles aimed across, around and by distance.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/SKILLS/SkillAssassin.h"
#include "VqGame/SKILLS/SkillMonst.h"
#include "VqGame/SKILLS/SkillNec.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kStatThorns = 131, kStatLife = 6, kStatMaxLife = 7;
constexpr u16 kReflectResult = 0x4021;
constexpr u32 kReflectHitClass = 141;
constexpr i32 kStateChannel = 12, kStateHolding = 143, kStateCorpseUsed = 104;
// The grab and SrvStRestoreSelf clear these three target bits as a group, and a release sets all
// three again, so a bit added here changes all of those paths.
constexpr u32 kTargetFlags = 0x2 | 0x4 | 0x8, kSpawnedAtSpotFlags = 0x04020000;
constexpr i32 kHolderFamily = 492, kHeldFamilyA = 435, kHeldFamilyB = 441;
constexpr i32 kHoldEvent = 5, kChannelEvent = 0, kModeEndEvent = 1, kChannelEndEvent = 2;
constexpr i32 kHoldAiRow = 16;
constexpr i32 kAiEvent = 2;
// Caps a volley missile's frames, and with them its path distance.
constexpr i32 kMostRange = 255;

// A null unit, or one with no skill list, gives null, so a caller that has tested the result has
// also proved the unit non-null. SrvDoChannelledVolley reads unit->hPath on that basis.
Skill* Used(Unit* unit) { return unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr; }
// A non-null target proves both game and unit, which is why several callers test only the target
// before using them.
Unit* Target(KGAMEDATA* game, Unit* unit) { return game && unit ? SUnitGetTargetUnit(game, unit) : nullptr; }
// State 0 counts as no state, so a row that leaves the field at zero is refused along with ids
// past the table.
bool ValidState(i32 state) { return state > 0 && state < StatesGetNumStates(); }
// Missile 0 means none, and before the tables are loaded every id is refused.
bool RowMissile(i32 missile) { return sgptDataTables && missile >= 1 && missile < sgptDataTables->nNumMissiles; }

i32 Later(KGAMEDATA* game, i64 frames) {
  // The sum is made in 64 bits and held to 0..INT32_MAX, so a huge delay from a skill calc
  // saturates instead of wrapping into the past. Frame 1000 plus 13 gives 1013.
  return static_cast<i32>(std::clamp<i64>(i64{game->nFrame} + frames, 0, INT32_MAX));
}

// Comparing base ids lets every variant of a monster match one constant. Anything that is not a
// monster gives -1, which equals none of the family constants.
i32 Family(Unit* unit) { return unit && unit->eType == UNIT_MONSTER ? MonsterGetBaseId(unit) : -1; }

// Players and monsters with a nonzero special class qualify; any other kind of unit takes the full
// thorns percentage.
bool SpecialAttacker(Unit* unit) {
  if (!unit) return false;
  if (unit->eType == UNIT_PLAYER) return true;
  return unit->eType == UNIT_MONSTER && MonsterGetSpecialClass(unit) != 0;
}

// Travels through the void pointer of the unit search. nRadius is the clamped radius, the same one
// handed to the search itself, so filter and search agree.
struct CorpseSearch {
  KGAMEDATA* pGame;
  Unit* pUnit;
  i32 nRadius;
};

// A selectable corpse hostile to the searcher within the search square.
i32 HostileCorpse(Unit* candidate, void* argument) {
  auto* s = static_cast<CorpseSearch*>(argument);
  // Each axis is tested alone, so the area is a square with its edge included: with radius 10 an
  // offset of (10, 10) passes and (11, 0) fails.
  if (!candidate || std::abs(UnitGetX(candidate) - UnitGetX(s->pUnit)) > s->nRadius ||
      std::abs(UnitGetY(candidate) - UnitGetY(s->pUnit)) > s->nRadius)
    return 0;
  return UnitIsSelectableCorpse(candidate) && SUnitsAreHostile(s->pGame, s->pUnit, candidate) ? 1 : 0;
}

// The holder's every-frame event of its held skill.
void DropHoldEvent(KGAMEDATA* game, Unit* unit) { EventRemoveUnitEventsOfType(game, unit, kHoldEvent, 0); }

}  // namespace

// ---- the thorns and the corpse search ----

i32 SkillsReflectedPercent(Unit* attacker, i32 thorns) {
  // Zero or negative thorns reflect nothing, which also keeps the rounding below on positive
  // numbers.
  if (thorns < 1) return 0;
  // Special attackers take an eighth, rounded to the nearest whole percent: thorns 100 gives 104 /
  // 8 = 13, thorns 4 gives 1 and thorns 3 gives 0. The 64-bit sum keeps the added 4 from
  // overflowing.
  return SpecialAttacker(attacker) ? static_cast<i32>((i64{thorns} + 4) / 8) : thorns;
}

// Sends a share of the damage in record back with the roles swapped: the defender is the dealer in
// both calls at the end. The incoming record is only read; the reflected hit is built in a fresh
// one.
void SkillsReflectMeleeDamage(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record) {
  if (!game || !attacker || !defender || !record || attacker == defender) return;
  const i32 p = SkillsReflectedPercent(attacker, StatsGetUnitStat(defender, kStatThorns, 0));
  // Both a zero percentage and an attacker already dead end it here, so a corpse is not hit again.
  if (p <= 0 || SUnitIsDead(attacker)) return;
  DamageRecord back{};
  // The product is taken in 64 bits before the division: 500 damage at 13 percent returns 65. A
  // negative nDam is raised to 0 and cannot heal the attacker.
  back.nDam = static_cast<i32>(std::clamp<i64>(i64{record->nDam} * p / 100, 0, INT32_MAX));
  back.wResultFlags = kReflectResult;
  back.dwHitClass = kReflectHitClass;
  back.bHitClassSet = 1;
  SUnitDmgApplyDamage(game, defender, attacker, 1, &back);
  SUnitDmgApplyHitResult(game, defender, attacker, &back);
}

// Collects the corpses that HostileCorpse accepts, lets the cull thin them, and returns the first
// one left, or null when there is none. No choice by distance is made here. The radius is held to
// 0..64.
Unit* SkillsFindHostileCorpse(KGAMEDATA* game, Unit* unit, i32 radius) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!game || !room) return nullptr;
  CorpseSearch s{game, unit, std::clamp(radius, 0, 64)};
  UnitFindData data{};
  UnitFindAllocData(game->pMemPool, &data, room, UnitGetX(unit), UnitGetY(unit), s.nRadius, HostileCorpse, &s);
  UnitFindCullRange(&data);
  // The unit pointer is copied out before the array that holds it is freed.
  Unit* found = data.nCount > 0 ? data.phUnitsArray[0] : nullptr;
  UnitFindFreeData(&data);
  return found;
}

// ---- the channelled volley ----

i32 SrvStChannelStart(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  if (!game || !row || !used) return 0;
  // Var1 keeps the absolute frame at which the channel ends, at least one frame ahead. A calc of
  // 50 at frame 1000 stores 1050, which SrvDoChannelledVolley compares with the current frame.
  SkillsSetSkillVar1(used, Later(game, std::max(SkillsEvalCalc(unit, row->nCalc1, skillId, level), 1)));
  // The volley goes on only while this state is present, so clearing it elsewhere ends the channel
  // before its time.
  if (!UnitHasState(unit, kStateChannel)) UnitSetState(unit, kStateChannel, 1);
  return 1;
}

// Fires one missile of the channel, then books what follows: another channel event while time
// remains, or the end event. It relies on SrvStChannelStart having stored the end frame and set
// the state.
i32 SrvDoChannelledVolley(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  if (!game || !row || !used || !unit->hPath || !RowMissile(row->nSrvmissilea)) return 0;
  const MissilesRecord* mr = DataTablesGetMissileRecord(row->nSrvmissilea);
  if (!mr) return 0;
  auto* path = static_cast<UnitPath*>(unit->hPath);
  // The path is re-aimed on each shot, so the volley follows a moving target. Without a target,
  // the coordinates already in the path are used for the missile below.
  if (Unit* target = Target(game, unit)) {
    PathSetTargetCoords(path, UnitGetX(target), UnitGetY(target));
    PathSetTargetUnit(path, target);
  }
  MissileCreateParams m{};
  m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_VELOCITY | MISSILE_CREATE_TARGET_POINT;
  m.hOwner = unit;
  m.nMissile = row->nSrvmissilea;
  m.nX = UnitGetX(unit);
  m.nY = UnitGetY(unit);
  m.nTargetX = PathGetTargetX(path);
  m.nTargetY = PathGetTargetY(path);
  m.nSkill = skillId;
  m.nSkillLevel = level;
  // The per-level part counts in eighths: nVel 16, nVelLev 4 and level 6 give 16 + 24 / 8 = 19.
  m.nVelocity = static_cast<i32>(mr->nVel + i64{mr->nVelLev} * level / 8);
  if (Unit* missile = MissilesCreateMissile(game, &m)) {
    // One number, held to 1..255, serves as both the missile's reach and its life, so the two run
    // out together. A calc of 300 becomes 255, and a zero or negative sum still gives one frame.
    const i32 frames = static_cast<i32>(
        std::clamp<i64>(i64{SkillsEvalCalc(unit, row->nCalc2, skillId, level)} + mr->nParam2, 1, kMostRange));
    if (missile->hPath) PathSetMaxDistance(static_cast<UnitPath*>(missile->hPath), frames);
    // Total and current are set alike so that the count starts full.
    MissileSetTotalFrames(missile, frames);
    MissileSetCurrentFrame(missile, frames);
  }
  SkillsSetMonsterChannelFrame(row, unit);
  // With an end frame of 1050, a shot at 1049 books the next for 1052, and the shot at 1052 books
  // the end for 1065. The mode-end event is removed while the channel goes on.
  if (game->nFrame < SkillsGetSkillVar1(used) && UnitHasState(unit, kStateChannel)) {
    EventRemoveUnitEventsOfType(game, unit, kModeEndEvent, 0);
    EventAddToUnit(game, unit, kChannelEvent, Later(game, 3), 0, 0);
  } else {
    // Any channel event still waiting is dropped first, so no further shot is queued behind the
    // end event.
    EventRemoveUnitEventsOfType(game, unit, kChannelEvent, 0);
    EventAddToUnit(game, unit, kChannelEndEvent, Later(game, 13), 0, 0);
  }
  return 1;
}

// ---- the grab ----

BOOL SkillsCanGrab(Unit* holder, Unit* held) {
  // The relation runs one way: only one family can hold and only two can be held. Null units and
  // players get family -1 and fail, so callers need no null test of their own.
  const i32 f = Family(held);
  return Family(holder) == kHolderFamily && (f == kHeldFamilyA || f == kHeldFamilyB) ? 1 : 0;
}

// Links the two units as each other's owner, which lets SkillsBreakGrab start from either side.
// All checks come before the first change, so a return of 0 leaves both units as they were.
i32 SkillsGrabUnit(KGAMEDATA* game, Unit* unit, Unit* target, i32 skillId, i32 level) {
  if (!game || !SkillsCanGrab(unit, target)) return 0;
  UnitSetState(unit, kStateHolding, 1);
  UnitSetOwner(unit, target);
  UnitSetOwner(target, unit);
  // The old event goes before the new one is added; otherwise a second grab would leave two events
  // running every frame.
  DropHoldEvent(game, unit);
  EventAddEveryFrameToUnit(game, unit, kHoldEvent, static_cast<u32>(skillId), static_cast<u32>(level));
  // The cleared bits and the AI row set next are a pair that SkillsReleaseUnit puts back together.
  unit->dwFlags &= ~kTargetFlags;
  MonsterAIAssignOwn(game, unit, kHoldAiRow);
  return 1;
}

// Undoes the grab from the holder's side. held may be null when the other unit no longer exists;
// the holder's own link, state and event are cleared all the same.
i32 SkillsReleaseUnit(KGAMEDATA* game, Unit* unit, Unit* held) {
  if (!game || !unit) return 0;
  UnitSetState(unit, kStateHolding, 0);
  UnitSetOwner(unit, nullptr);
  if (held) UnitSetOwner(held, nullptr);
  DropHoldEvent(game, unit);
  const i64 life = StatsGetUnitStat(unit, kStatLife, 0), most = StatsGetUnitStat(unit, kStatMaxLife, 0);
  // A holder below a tenth of its full life dies on release: with a maximum of 1000, life 99 gives
  // 990 < 1000 and kills, while life 100 survives. The killed unit returns before its target bits
  // and AI row are restored.
  if (life * 10 < most) {
    SUnitDmgKillUnit(game, unit, nullptr, 0);
    return 1;
  }
  unit->dwFlags |= kTargetFlags;
  MonsterAIAssignOwn(game, unit, 0);
  return 1;
}

// Cuts the grab when called for either the holder or the held unit. The owner link finds the
// partner, and the family test in both directions keeps ordinary ownership, such as that of a
// summon, untouched.
void SkillsBreakGrab(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit || unit->eType != UNIT_MONSTER || !(unit->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER)) return;
  Unit* other = SUnitFindUnit(game, unit->dwOwnerType, unit->dwOwnerId);
  // Only a holder and the unit it holds own each other this way.
  if (!other || (!SkillsCanGrab(unit, other) && !SkillsCanGrab(other, unit))) return;
  for (Unit* u : {unit, other}) {
    // The partner may have lost its own link already, so each side is tested before its link,
    // event and state are cleared.
    if (!(u->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER)) continue;
    UnitSetOwner(u, nullptr);
    DropHoldEvent(game, u);
    UnitSetState(u, kStateHolding, 0);
  }
}

// One skill does both halves: a unit that has an owner releases, a unit without one grabs its
// target, and with no target it is only a teleport.
i32 SrvDoGrabOrRelease(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row || !ValidState(row->nAurastate)) return 0;
  if (unit->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER) {
    Unit* held = SUnitFindUnit(game, unit->dwOwnerType, unit->dwOwnerId);
    i32 x = 0, y = 0;
    // The point (0, 0) counts as no destination. The move comes before the release because the
    // release may kill the unit, and a failed move does not stop the release.
    if (SkillsGetTargetPoint(game, unit, &x, &y) && (x || y)) SUnitTeleport(game, unit, nullptr, x, y, 0, 0);
    return SkillsReleaseUnit(game, unit, held);
  }
  Unit* target = Target(game, unit);
  if (!target) return SrvDoTeleportToPathTarget(game, unit, skillId, level);
  // A target that already has an owner is refused, since grabbing it would overwrite that link.
  if ((target->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER) || SUnitIsDead(target)) return 0;
  // The unit must first stand at the target; if the teleport fails, nothing is linked.
  if (!SUnitTeleport(game, unit, UnitGetRoom(target), UnitGetX(target), UnitGetY(target), 1, 0)) return 0;
  // The result is not passed on: a target of the wrong family is not grabbed, yet the skill still
  // counts as done because the unit has moved.
  SkillsGrabUnit(game, unit, target, skillId, level);
  return 1;
}

// ---- summons ----

i32 SrvStRememberSpawn(KGAMEDATA*, Unit* unit, i32 skillId, i32) {
  Skill* used = Used(unit);
  if (!used) return 0;
  // Mode starts at 1, which holds if the spawn lookup does not set it.
  i32 mode = 1, x = 0, y = 0;
  const i32 monster = MonsterGetSpawnInfo(unit, 1, skillId, 0, &mode, &x, &y);
  if (monster < 0) return 0;
  // The four variables carry monster, x, y and mode to SrvDoSpawnRemembered, which must read them
  // in the same order. Var1 is also the channel's end frame, so its meaning depends on the skill
  // in use.
  SkillsSetSkillVar1(used, monster);
  SkillsSetSkillVar2(used, x);
  SkillsSetSkillVar3(used, y);
  SkillsSetSkillVar4(used, mode);
  return 1;
}

i32 SrvDoSpawnRemembered(KGAMEDATA* game, Unit* unit, i32 skillId, i32) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Skill* used = Used(unit);
  GameRoom* here = unit ? UnitGetRoom(unit) : nullptr;
  if (!game || !row || !used || !here) return 0;
  const i32 monster = SkillsGetSkillVar1(used), x = SkillsGetSkillVar2(used), y = SkillsGetSkillVar3(used);
  // The stored mode is a plain integer, so it is held to 0..15 before the unsigned cast; a
  // negative one would otherwise turn into a huge value.
  const u32 mode = static_cast<u32>(std::clamp(SkillsGetSkillVar4(used), 0, 15));
  // Only coordinates were remembered, so the room is looked up again from where the unit stands
  // now. If no room contains the point, nothing is spawned.
  GameRoom* room = RoomFindContainingPoint(here, x, y);
  if (!room || !DataTablesGetMonStatsRecord(monster)) return 0;
  Unit* spawn = MonsterSpawnAt(game, room, x, y, monster, mode, -1, 0);
  // The second try differs from the first only in passing 4 in place of -1, and is made only when
  // the first gives no unit.
  if (!spawn) spawn = MonsterSpawnAt(game, room, x, y, monster, mode, 4, 0);
  if (!spawn) return 0;
  spawn->dwFlags |= kSpawnedAtSpotFlags;
  UnitSetOwner(spawn, unit);
  const i32 overlays = sgptDataTables ? sgptDataTables->nNumOverlay : 0;
  // Overlay 0 is accepted here, unlike in SrvDoOrderAttack, where the range starts at 1.
  if (row->nSumoverlay >= 0 && row->nSumoverlay < overlays) UnitSetOverlay(spawn, row->nSumoverlay, 0);
  return 1;
}

i32 SrvStRestoreSelf(KGAMEDATA* game, Unit* unit, i32, i32) {
  if (!unit || unit->eType != UNIT_MONSTER) return 0;
  SkillsReviveUnit(game, unit);
  // Cleared after the revive, so the three bits end up off whatever the revive did to the flags.
  unit->dwFlags &= ~kTargetFlags;
  if (unit->hPath) PathChangeFootprintFlag(static_cast<UnitPath*>(unit->hPath), 0x100);
  return 1;
}

// ---- missiles and areas ----

i32 SkillsTimedMissileFrames(i32 distance, i32 frames) {
  // A distance below 1 counts as 1, and 64-bit values keep the products below from overflowing.
  const i64 d = std::max(distance, 1), t = frames;
  // From distance 10 up, the time grows in proportion, with 12 leaving it unchanged: 24 frames at
  // distance 10 give 20, at 24 give 48. Nearer targets keep at least about half: 24 frames at
  // distance 1 give 1 + 12 = 13. The result is held to the signed 16-bit range.
  return static_cast<i32>(std::clamp<i64>(d >= 10 ? d * t / 12 : d * t / 24 + t / 2, INT16_MIN, INT16_MAX));
}

i32 SrvDoTimedMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  i32 x = 0, y = 0;
  if (!game || !unit || !row || !RowMissile(row->nSrvmissilea) || !SkillsGetTargetPoint(game, unit, &x, &y)) return 0;
  // Set before the missile is made, so the flag stands even when no missile results.
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  Unit* missile = SkillsFireMissile(game, unit, skillId, level, row->nSrvmissilea, 0, 0);
  if (!missile) return 0;
  const i32 speed = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  // A calc of zero or less leaves the missile's own animation speed alone.
  if (speed > 0) UnitSetAnimSpeed(missile, speed);
  // The missile has to exist first, because its own total frames are the base that the distance
  // scales.
  const i32 frames = SkillsTimedMissileFrames(UnitGetDistanceToPoint(unit, x, y), MissileGetTotalFrames(missile));
  MissileSetTotalFrames(missile, frames);
  MissileSetCurrentFrame(missile, frames);
  return 1;
}

// Starts the missiles at the skill's target point, not at the unit, and sends them out along the
// four axes in turn. A count below 1 returns 0, while a missing target point returns 1 with
// nothing fired.
i32 SrvDoFourWayBurst(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row || !RowMissile(row->nSrvmissilea)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  const i32 n = std::min(SkillsEvalCalc(unit, row->nCalc1, skillId, level), SKILLS_SPREAD_MAX);
  if (n < 1) return 0;
  i32 x = 0, y = 0;
  if (!SkillsGetTargetPoint(game, unit, &x, &y)) return 1;
  static constexpr i32 kAim[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  for (i32 i = 0; i < n; ++i) {
    MissileCreateParams m{};
    // The target fields are offsets from the start point here, so the small kAim pairs act as
    // directions and not as map positions.
    m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
    m.hOwner = unit;
    m.nMissile = row->nSrvmissilea;
    m.nX = x;
    m.nY = y;
    // The aims repeat after four: a count of 6 sends two missiles each along (0, 1) and (0, -1),
    // and one each along (1, 0) and (-1, 0).
    m.nTargetX = kAim[i % 4][0];
    m.nTargetY = kAim[i % 4][1];
    m.nSkill = skillId;
    m.nSkillLevel = level;
    MissilesCreateMissile(game, &m);
  }
  return 1;
}

i32 SrvDoMonsterOffsetMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  return SkillsFireFamilyMissile(game, unit, row->nSrvmissilea, skillId, level);
}

// Builds one damage record and hands it to the radius call, so the flags, class and amounts are
// worked out once for the whole area. The record must be complete before that call.
i32 SrvDoAreaDamage(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  DamageRecord record{};
  record.dwHitFlags = 1u | static_cast<u32>(row->nHitFlags);
  record.wResultFlags = static_cast<u16>(row->nResultFlags);
  // A zero hit class leaves bHitClassSet off, so the record does not claim a class it was not
  // given.
  if (row->nHitClass) {
    record.dwHitClass = static_cast<u32>(row->nHitClass);
    record.bHitClassSet = 1;
  }
  SkillsFillPhysicalDamage(unit, &record, skillId, level);
  SkillsFillElementalDamage(unit, &record, skillId, level);
  const i32 radius = std::clamp(SkillsEvalCalc(unit, row->nAurarangecalc, skillId, level), 0, 64);
  SkillsDamageUnitsInRadius(game, unit, 0, 0, radius, &record, SKILLS_FILTER_DEFAULT);
  return 1;
}

i32 SrvDoConsumeCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row || !ValidState(row->nAurastate)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  Unit* corpse = Target(game, unit);
  // The corpse is tested at the moment of use, since it may have stopped being selectable after it
  // was targeted. The action flag is already set by then.
  if (!corpse || !UnitIsSelectableCorpse(corpse)) return 0;
  UnitSetState(corpse, kStateCorpseUsed, 1);
  UnitMarkChanged(corpse);
  // The unit is passed as both source and receiver: the corpse is spent, and the timed state goes
  // to the one consuming it.
  SkillsSetAuraLengthState(game, unit, unit, row->nAurastate, skillId, level);
  return 1;
}

// Aims a row of missiles at evenly spaced points on a line through the target, square to the
// direction of fire. A count of zero fires nothing but still returns 1.
i32 SrvDoMissileRowAcross(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  i32 x = 0, y = 0;
  if (!game || !unit || !row || !RowMissile(row->nSrvmissilea)) return 0;
  if (!SkillsGetTargetPoint(game, unit, &x, &y)) return 1;
  i32 dx = x - UnitGetX(unit), dy = y - UnitGetY(unit);
  SkillsScaleUpDirection(&dx, &dy);
  // From here on, dx and dy are no longer the aim but the step from one missile's target to the
  // next.
  SkillsPerpendicularStep(&dx, &dy);
  const i32 n = std::clamp(SkillsEvalCalc(unit, row->nCalc1, skillId, level), 0, SKILLS_SPREAD_MAX);
  // Moves back half the row so that it straddles the target. With x = 100, dx = 2 and n = 4 the
  // targets are 96, 98, 100 and 102, so an even count leans one half step to the near side.
  i32 ax = x - n * dx / 2, ay = y - n * dy / 2;
  for (i32 i = 0; i < n; ++i) {
    MissileCreateParams m{};
    // No start point is given, only the unit as origin; each missile gets its own target on the
    // row.
    m.dwFlags = MISSILE_CREATE_TARGET_POINT;
    m.hOwner = unit;
    m.hOrigin = unit;
    m.nMissile = row->nSrvmissilea;
    m.nTargetX = ax;
    m.nTargetY = ay;
    m.nSkill = skillId;
    m.nSkillLevel = level;
    MissilesCreateMissile(game, &m);
    ax += dx;
    ay += dy;
  }
  if (UnitHasState(unit, kStateChannel)) {
    // Both fields take the frame number shifted up eight bits, so a channelling unit is put at
    // sequence frame 8 with a frame count of 6.
    unit->nSeqFrame = 8 << 8;
    unit->nFrameCount = 6 << 8;
  }
  return 1;
}

namespace {
// A missile at the target whose data words carry the perpendicular of the
// aim, (-dy, dx).
i32 MissileWithDirection(KGAMEDATA* game, Unit* unit, i32 missile, i32 skillId, i32 level, bool offset) {
  // Shared by the two skills below; offset chooses whether the aim is passed as a relative step or
  // the missile is fired through SkillsFireMissileToTarget. Callers check game and unit, while the
  // missile id is checked here.
  i32 x = 0, y = 0;
  if (!RowMissile(missile) || !SkillsGetTargetPoint(game, unit, &x, &y)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  const i32 dx = x - UnitGetX(unit), dy = y - UnitGetY(unit);
  Unit* m = nullptr;
  if (offset) {
    MissileCreateParams p{};
    p.dwFlags = MISSILE_CREATE_TARGET_OFFSET;
    p.hOwner = unit;
    p.hOrigin = unit;
    p.nMissile = missile;
    p.nTargetX = dx;
    p.nTargetY = dy;
    p.nSkill = skillId;
    p.nSkillLevel = level;
    m = MissilesCreateMissile(game, &p);
  } else {
    m = SkillsFireMissileToTarget(game, missile, unit, skillId, level, 0, 0, 0, 0, 0);
  }
  if (m) {
    // A target 3 right and 4 down of the unit stores (-4, 3), the aim turned a quarter. The values
    // go in after creation, so they are skipped when no missile was made.
    MissileSetValueA(m, -dy);
    MissileSetValueB(m, dx);
  }
  return 1;
}
}  // namespace

i32 SrvDoPerpendicularMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  if (!game || !unit || !DataTablesGetSkillsRecord(skillId)) return 0;
  // The id comes from SkillsGetChargedMissile and not from the skill row; an id out of range is
  // refused by the helper.
  return MissileWithDirection(game, unit, SkillsGetChargedMissile(unit, skillId), skillId, level, true);
}

i32 SrvDoMissileWithDirection(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !row) return 0;
  return MissileWithDirection(game, unit, row->nSrvmissilea, skillId, level, false);
}

// Works on a hit already rolled but not yet applied: the owner is healed from it first, then the
// hit is resolved. The heal needs a monster and a hit that landed, but the resolve happens either
// way.
i32 SrvDoHealOwnerFromHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Unit* target = Target(game, unit);
  DamageRecord* pending = target ? SUnitDmgGetPendingHit(unit, target) : nullptr;
  if (!row || !pending) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  if ((pending->wResultFlags & DMG_RESULT_HIT) && unit->eType == UNIT_MONSTER) {
    Unit* owner = AiGeneralGetOwner(game, unit);
    // A monster with no owner heals itself.
    if (!owner) owner = unit;
    // Damage beyond the target's remaining life earns nothing, so this must be read before the hit
    // is resolved. 80 damage on a target with 50 life at 20 percent heals 10.
    const i64 taken = std::min<i64>(pending->nDam, StatsGetUnitStat(target, kStatLife, 0));
    const i64 gain = taken * SkillsEvalCalc(unit, row->nCalc1, skillId, level) / 100;
    const i64 most = std::max<i64>(StatsGetUnitStat(owner, kStatMaxLife, 0), 1);
    // The floor of 1 means a negative calc cannot kill the owner, and the ceiling keeps the heal
    // within maximum life.
    StatsSetUnitStat(owner, kStatLife,
                     static_cast<i32>(std::clamp<i64>(StatsGetUnitStat(owner, kStatLife, 0) + gain, 1, most)), 0);
  }
  SUnitDmgResolvePendingHit(game, unit, target);
  return 1;
}

// ---- the leech hit and the rebirth mark ----

namespace {
constexpr i32 kStateRebirth = 110, kRebirthDefault = 551;
// 551 is also the fallback monster of a rebirth, so members of that family cannot be marked.
constexpr i32 kUnmarkedFamilyA = 546, kUnmarkedFamilyB = 551;
constexpr i32 kStatLifeSteal = 60, kStatManaSteal = 62;
}  // namespace

// Rolls the hit, and only on success fills in damage and adds the life and mana amounts. The fills
// come before the percentage, which scales what they put in nDam.
i32 SrvStLeechHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Unit* target = Target(game, unit);
  if (!row || !target) return 0;
  DamageRecord record{};
  SkillsRollSkillHit(game, unit, target, row, skillId, level, &record, 0);
  // A miss still returns 1: the skill was used, only without damage.
  if (!(record.wResultFlags & DMG_RESULT_HIT)) return 1;
  // Added to the flags with OR, so whatever the roll left in them is kept.
  record.dwHitFlags |= 2u | static_cast<u32>(row->nHitFlags);
  if (row->nHitClass) {
    record.dwHitClass = static_cast<u32>(row->nHitClass);
    record.bHitClassSet = 1;
  }
  SkillsFillPhysicalDamage(unit, &record, skillId, level);
  SkillsFillElementalDamage(unit, &record, skillId, level);
  const i64 pct = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  // A calc of 25 turns 200 damage into 250, and one below -100 gives 0, never negative damage.
  record.nDam = static_cast<i32>(std::clamp<i64>(i64{record.nDam} * (100 + pct) / 100, 0, INT32_MAX));
  // Life, and mana after it, are flat additions that may be negative; the clamp only keeps them
  // within 32 bits.
  record.nLife = static_cast<i32>(std::clamp<i64>(
      i64{record.nLife} + SkillsEvalCalc(unit, row->nCalc2, skillId, level), INT32_MIN, INT32_MAX));
  record.nMana = static_cast<i32>(std::clamp<i64>(
      i64{record.nMana} + SkillsEvalCalc(unit, row->nCalc3, skillId, level), INT32_MIN, INT32_MAX));
  SUnitDmgCheckFatal(game, unit, target, &record, 128);
  return 1;
}

BOOL SkillsCanMarkForRebirth(KGAMEDATA*, Unit* unit) {
  // A unit that already carries the mark is refused, so marks do not stack.
  if (!unit || unit->eType != UNIT_MONSTER || SUnitIsDead(unit) || UnitHasState(unit, kStateRebirth)) return 0;
  // A class without a monster row gives -1, which matches neither excluded family, leaving the
  // alignment test to decide.
  const i32 f = DataTablesGetMonStatsRecord(static_cast<i32>(unit->dwClassId)) ? Family(unit) : -1;
  return f != kUnmarkedFamilyA && f != kUnmarkedFamilyB && UnitGetAlignment(unit) != 2 ? 1 : 0;
}

// Passed by SrvDoMarkForRebirth as the state's callback. It switches the state off in all cases
// but spawns only if the unit is dead, so a mark that ends on a living unit has no effect.
void SkillsRebirthOnDeath(Unit* unit, i32 state, StatList* list) {
  if (!unit) return;
  // Read before the state is switched off, so the skill id does not depend on the list outlasting
  // that call. Without a list the id is 0.
  const i32 skillId = list ? StatsListGetStat(list, 350, 0) : 0;
  UnitSetState(unit, state, 0);
  KGAMEDATA* game = unit->pGame;
  if (!game || !SUnitIsDead(unit)) return;
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  // The row's summon is used only if such a monster exists; otherwise the default is tried, and it
  // too must have a row.
  i32 monster = row && DataTablesGetMonStatsRecord(row->nSummon) ? row->nSummon : kRebirthDefault;
  if (!DataTablesGetMonStatsRecord(monster)) return;
  // A missing row or a mode of 16 and above falls back to mode 1.
  const u32 mode = row && row->nSummode < 16 ? static_cast<u32>(row->nSummode) : 1;
  MonsterSpawnNearUnit(game, unit, monster, mode, 1, 0);
}

i32 SrvDoMarkForRebirth(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  Unit* target = Target(game, unit);
  if (!target || !SkillsCanMarkForRebirth(game, target)) return 0;
  // The length is 0 here, in the place where CurseTarget passes a calculated one, and the callback
  // carries the spawn.
  TimedStateParams t{unit, target, skillId, level, 0, -1, 0, kStateRebirth, SkillsRebirthOnDeath};
  StatList* list = SkillsSetUnitStateStats(&t);
  // Leaves the skill id where SkillsRebirthOnDeath looks for it; both must use the same stat.
  if (list) StatsListSetStatValue(list, 350, skillId, 0);
  return list ? 1 : 0;
}

// ---- corpses set off, orders, groups and the transform ----

namespace {

constexpr i32 kStateSearched = 118, kStateTransformed = 142;
constexpr i32 kStatTransformRow = 355;
constexpr i32 kCorpseBlastSkill = 285;
constexpr i32 kTransformFamily = 453, kTransformAi = 15;
constexpr u32 kAttackOrder = 1;
constexpr i32 kGroupSpread = 18, kGroupThinkDelay = 15;
constexpr i32 kCorpseSearchMost = 64;
constexpr u32 kTransformListFlags = 2;

struct CorpseRing {
  Unit* pUnit;
  i32 nRadius;
};

// The same square test as HostileCorpse, but without asking for hostility, and the searching unit
// itself is left out.
i32 CorpseAround(Unit* candidate, void* argument) {
  auto* s = static_cast<CorpseRing*>(argument);
  if (!candidate || candidate == s->pUnit || std::abs(UnitGetX(candidate) - UnitGetX(s->pUnit)) > s->nRadius ||
      std::abs(UnitGetY(candidate) - UnitGetY(s->pUnit)) > s->nRadius)
    return 0;
  return UnitIsSelectableCorpse(candidate) ? 1 : 0;
}

i32 CorpseRadius(const SkillsRecord* row, i32 level) {
  const SkillsRecord* blast = DataTablesGetSkillsRecord(kCorpseBlastSkill);
  // A nonzero nParam5 makes the row supply its own radius and step; otherwise they come from the
  // corpse blast skill's nParam1 and nParam2.
  const SkillsRecord* by = row->nParam5 ? row : blast;
  if (!by) return 0;
  const i32 base = by == row ? row->nParam5 : blast->nParam1, step = by == row ? row->nParam6 : blast->nParam2;
  // The first level gets the plain base: base 5 with step 1 at level 4 gives 8. Levels below 1
  // count as 1, and the result is held to 0..64.
  const i64 r = i64{base} + (i64{std::max(level, 1)} - 1) * step;
  return static_cast<i32>(std::clamp<i64>(r, 0, kCorpseSearchMost));
}

bool Enabled(i32 row) {
  const MonStatsRecord* m = DataTablesGetMonStatsRecord(row);
  // The shift binds tighter than the AND, so this reads a single bit. A missing row counts as not
  // enabled.
  return m && (m->dwFlags >> MONSTATS_FLAG_ENABLED & 1u);
}

void CurseTarget(Unit* unit, Unit* target, const SkillsRecord* row, i32 skillId, i32 level) {
  TimedStateParams t{unit, target, skillId, level, SkillsEvalCalc(unit, row->nAuralencalc, skillId, level), -1, 0,
                     row->nAuratargetstate, nullptr};
  // The list exists only if the state was set, and the aura stats are written into it so that they
  // belong to that state.
  if (StatList* list = SkillsSetUnitStateStats(&t)) SkillsSetAuraStatsInList(list, unit, skillId, level);
}

// Turns the target into a monster of the summon's class. False comes only before the class change
// has succeeded, so the caller can still curse the target instead.
bool Transform(KGAMEDATA* game, Unit* unit, Unit* target, const SkillsRecord* row, i32 skillId, i32 level) {
  i32 mode = 0, size = 0, position = 0;
  const i32 summon = SkillsGetSummonMonster(unit, skillId, level, &mode);
  DataTablesGetMonStatsPair(static_cast<i32>(target->dwClassId), &size, &position);
  // The position found for the target's class is the number of links followed from the summon's
  // row, so position 2 lands two links along. A negative result on either side refuses the change.
  const i32 into = summon < 0 ? -1 : SkillsNextInClass(summon, position);
  if (into < 0 || !Enabled(into)) return false;
  if (!MonsterChangeClass(game, target, into, static_cast<u32>(std::min<i32>(row->nSummode, 15)))) return false;
  MonsterAIAssignOwn(game, target, kTransformAi);
  MonsterModeRequest r{};
  MonsterModeFillRequest(&r, static_cast<u32>(std::min<i32>(row->nSummode, 15)), target, nullptr, 0, 0);
  MonsterModeSet(game, &r, 0);
  UnitSetState(target, kStateTransformed, 1);
  // The new row id is kept in a list tied to the state and recorded under the caster's type and
  // id. If no list can be made, the transformation still stands.
  if (StatList* list = StatsAllocList(target->pMemPool, kTransformListFlags, 0, unit->eType, unit->dwUnitId, __FILE__,
                                      __LINE__)) {
    StatsListSetState(list, kStateTransformed);
    StatsListSetStatValue(list, kStatTransformRow, into, 0);
    StatsListLinkToUnit(target, list, 1);
  }
  if (row->nSumumod >= 1 && row->nSumumod <= 42) MonsterUniqueAddModifier(game, target, row->nSumumod, 1);
  return true;
}

}  // namespace

i32 SkillsNextInClass(i32 row, i32 steps) {
  const MonStatsRecord* m = DataTablesGetMonStatsRecord(row);
  if (!m) return -1;
  // With no steps to take, the answer is the base id of the class, which need not be the row
  // passed in.
  if (steps < 1) return m->wBaseId;
  const i32 rows = sgptDataTables ? sgptDataTables->nNumMonStats : 0;
  // The table size also bounds the walk, so links that form a ring cannot hold it longer than one
  // pass over the table's count.
  for (i32 i = 0; i < steps && i < rows; ++i) {
    const MonStatsRecord* at = DataTablesGetMonStatsRecord(row);
    // A link that leads to no row gives -1 instead of the last good row, so callers can tell a
    // chain that was too short.
    if (!at || !DataTablesGetMonStatsRecord(at->wNextInClass)) return -1;
    row = at->wNextInClass;
  }
  return row;
}

i32 SrvStCorpseMissileFromOwner(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!game || !row || !unit || unit->eType != UNIT_MONSTER) return 0;
  Unit* owner = AiGeneralGetOwner(game, unit);
  Unit* target = Target(game, unit);
  // A monster that has no owner, or counts as its own, cannot use this, since the missile is made
  // in the owner's name.
  if (!owner || owner == unit || !target) return 0;
  if (!UnitHasState(target, kStateSearched)) {
    UnitSetState(target, kStateSearched, 1);
    UnitMarkChanged(target);
  }
  // The target is marked before this test, so a row without a missile still uses up the corpse and
  // reports success.
  if (!RowMissile(row->nSrvmissile)) return 1;
  MissileCreateParams p{};
  // The missile belongs to the owner, not to the monster using the skill, and has the target as
  // its origin.
  p.hOwner = owner;
  p.hOrigin = target;
  p.nMissile = row->nSrvmissile;
  p.nX = UnitGetX(target);
  p.nY = UnitGetY(target);
  p.nSkill = skillId;
  p.nSkillLevel = level;
  MissilesCreateMissile(game, &p);
  return 1;
}

i32 SrvDoOrderAttack(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Unit* target = row && unit && unit->eType == UNIT_MONSTER ? Target(game, unit) : nullptr;
  if (!target) return 0;
  AiCommand order{};
  order.dwId = kAttackOrder;
  // The target goes into the order as type and id, not as a pointer, so it must be looked up again
  // by whoever acts on it.
  order.adwParams[0] = target->eType;
  order.adwParams[1] = target->dwUnitId;
  // An absolute frame, at least one ahead: a calc of 0 at frame 500 gives 501.
  order.adwParams[2] = static_cast<u32>(Later(game, std::max(SkillsEvalCalc(unit, row->nCalc1, skillId, level), 1)));
  AiGeneralBroadcastCommand(game, unit, &order);
  const i32 overlays = sgptDataTables ? sgptDataTables->nNumOverlay : 0;
  if (row->nSrvoverlay >= 1 && row->nSrvoverlay < overlays) UnitSetOverlay(target, row->nSrvoverlay, 0);
  return 1;
}

// Scatters a group around the target, or around the unit when it has none. Points that fall
// outside a room, and spawns that fail, are skipped without another try, so fewer may appear than
// were counted.
i32 SrvDoSpawnGroup(KGAMEDATA* game, Unit* unit, i32, i32) {
  GameRoom* here = unit ? UnitGetRoom(unit) : nullptr;
  if (!game || !here) return 0;
  i32 mode = 1, x = 0, y = 0;
  const i32 monster = MonsterGetSpawnInfo(unit, 1, 0, 0, &mode, &x, &y);
  if (!DataTablesGetMonStatsRecord(monster)) return 0;
  Unit* target = Target(game, unit);
  const i32 cx = UnitGetX(target ? target : unit), cy = UnitGetY(target ? target : unit);
  // Difficulty 2 with a roll of 1 gives 2 + 1 + 2 = 5 monsters.
  const i32 count = std::clamp(i32{game->bDifficulty} + static_cast<i32>(SeedRoll(&unit->tSeed, 3)) + 2, 0, 64);
  for (i32 i = 0; i < count; ++i) {
    // Taking off half the spread centres the offset: a roll of 0 lands 9 below the centre and a
    // roll of 9 on it.
    const i32 sx = cx + static_cast<i32>(SeedRoll(&unit->tSeed, kGroupSpread)) - kGroupSpread / 2;
    const i32 sy = cy + static_cast<i32>(SeedRoll(&unit->tSeed, kGroupSpread)) - kGroupSpread / 2;
    GameRoom* room = RoomFindContainingPoint(here, sx, sy);
    Unit* spawn = room ? MonsterSpawnAt(game, room, sx, sy, monster, static_cast<u32>(std::clamp(mode, 0, 15)), 0, 0)
                       : nullptr;
    if (!spawn) continue;
    spawn->dwFlags |= kSpawnedAtSpotFlags;
    // The AI event the spawn already has is replaced by one 15 frames on, so the group does not
    // act at once.
    EventRemoveUnitEventsOfType(game, spawn, kAiEvent, 0);
    EventAddToUnit(game, spawn, kAiEvent, Later(game, kGroupThinkDelay), 0, 0);
    UnitSetOwner(spawn, unit);
  }
  return 1;
}

i32 SrvDoExplodeCorpsesAround(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!game || !row || !room) return 0;
  CorpseRing ring{unit, CorpseRadius(row, level)};
  UnitFindData data{};
  UnitFindAllocData(game->pMemPool, &data, room, UnitGetX(unit), UnitGetY(unit), ring.nRadius, CorpseAround, &ring);
  UnitFindCullRange(&data);
  std::vector<u32> ids;
  std::vector<u32> types;
  // Only ids and types are kept, since each blast may free units that a stored pointer would still
  // name.
  for (i32 i = 0; i < data.nCount; ++i) {
    ids.push_back(data.phUnitsArray[i]->dwUnitId);
    types.push_back(data.phUnitsArray[i]->eType);
  }
  UnitFindFreeData(&data);
  // Found first, set off after: a blast may free what a search still holds.
  for (size_t i = 0; i < ids.size(); ++i) {
    // Looked up afresh each time; a corpse gone through an earlier blast is skipped.
    Unit* corpse = SUnitFindUnit(game, types[i], ids[i]);
    if (!corpse) continue;
    // The corpse is made the path's target before each blast, because SrvDoCorpseExplosion is not
    // passed one. The blast runs as the corpse blast skill, at this skill's level.
    if (unit->hPath) PathSetTargetUnit(static_cast<UnitPath*>(unit->hPath), corpse);
    SrvDoCorpseExplosion(game, unit, kCorpseBlastSkill, level);
  }
  return 1;
}

// Each use on a living target either transforms it or curses it. The curse is also the fallback
// when a transformation is chosen but cannot be carried out.
i32 SrvDoTransformOrCurse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  Unit* target = row && ValidState(row->nAuratargetstate) ? Target(game, unit) : nullptr;
  if (!target || SUnitIsDead(target)) return 0;
  // The calc is the percentage held back for the curse: at 30, a roll of 29 curses and a roll of
  // 30 transforms. The roll stands after the cheaper tests, so the unit's seed advances only for
  // targets that could transform; moving it changes later rolls.
  const bool transforms = target->eType == UNIT_MONSTER && Family(target) == kTransformFamily &&
                          !UnitHasState(target, row->nAuratargetstate) &&
                          static_cast<i32>(SeedRoll(&unit->tSeed, 100)) >= SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  if (!transforms || !Transform(game, unit, target, row, skillId, level)) CurseTarget(unit, target, row, skillId, level);
  return 1;
}
