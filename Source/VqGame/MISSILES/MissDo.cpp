/*
 * Per-frame server behaviours for missiles, one MissSrvDo method to a behaviour. A method usually
 * reads the missile's data row, acts (spawns sub-missiles, re-aims the path, heals, damages, drops
 * items) and then hands over to Step, whose move-and-collide result it returns; MISSILE_ENDED is
 * returned early when a needed row, column, skill or owner is missing. The acting part comes
 * before the move, so spawns use the square the missile stands on at the start of the frame. State
 * between frames sits in the missile's two user values and its seed, and what those values mean
 * differs from one behaviour to the next, so whoever creates the missile must fill them to match.
 */
#include "VqGame/MISSILES/MissDo.h"

#include <algorithm>
#include <cstdlib>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/MISSILES/MissMode.h"
#include "VqGame/MISSILES/MissSpawn.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/SKILLS/SkillNec.h"
#include "VqGame/SKILLS/SkilPal.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/Quests.h"

namespace {

constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatMana = 8, kStatMaxMana = 9;
// Collision flag that resting and looping missiles leave on the squares they stand on.
constexpr u16 kFootprint = 0x40;
constexpr u16 kSpawnMask = 0x5;
// kSpawnMask plus the kFootprint bit, so this mask also covers the squares that missiles have
// marked.
constexpr u16 kSpawnMaskClear = 0x45;
constexpr i32 kRestoreSkill = 124;
constexpr u32 kRestoreFilter = 0x3002;
constexpr u16 kTreasureEvent = 92;
// Four-character item code packed with the first letter in the lowest byte and padded with a
// space.
constexpr u32 kGoldCode = 'g' | ('l' << 8) | ('d' << 16) | (' ' << 24);
constexpr u32 kObjectType = 2;

const MissilesRecord* RowOf(Unit* m) {
  return m ? DataTablesGetMissileRecord(static_cast<i32>(m->dwClassId)) : nullptr;
}
UnitPath* PathOf(Unit* m) { return m ? static_cast<UnitPath*>(m->hPath) : nullptr; }
// A missile without a path has no moved flag and so counts as never entering a new square; trails
// then spawn nothing.
bool NewSquare(Unit* m) {
  UnitPath* path = PathOf(m);
  return path && PathTestMovedFlag(path);
}
// The current frame counts down to the end of the missile's life, so its age is the total minus
// that frame: total 50 with 30 left gives 20.
i32 Elapsed(Unit* m) { return MissileGetTotalFrames(m) - MissileGetCurrentFrame(m); }
// True at age 0 as well, so a periodic action fires on the first frame. A period of 0 or less is
// raised to 1, which avoids a division by zero and means every frame.
bool Every(Unit* m, i32 period) { return Elapsed(m) % std::max(period, 1) == 0; }
i32 Step(KGAMEDATA* game, Unit* m) { return MissileSrvMoveAndCollide(game, m); }
// Columns are unsigned 16-bit, and a negative result means that no row is named. Callers that also
// cast the column to i16 see 0xFFFF as -1.
i32 Sub(u16 column) { return MissSrvRowOf(column); }
// A column that may name row 0 too: "≠ 0" rows want a row above 0.
bool Some(u16 column) { return static_cast<i16>(column) != 0 && Sub(column) >= 0; }

const SkillsRecord* SkillOf(Unit* m) { return DataTablesGetSkillsRecord(MissileGetSkill(m)); }
// Evaluates the formula for the owner, whose stats and skills should count; once the owner is gone
// the missile itself stands in. Skill and level come from the missile in both cases.
i32 SkillCalc(KGAMEDATA* game, Unit* m, i32 calc) {
  Unit* owner = SUnitGetOwner(game, m);
  return SkillsEvalCalc(owner ? owner : m, calc, MissileGetSkill(m), MissileGetLevel(m));
}

MissileCreateParams From(KGAMEDATA* game, Unit* m, i32 row, u32 flags) {
  return MissSrvParamsFrom(game, m, row, flags);
}
Unit* AtPoint(KGAMEDATA* game, Unit* m, i32 row) { return MissSrvCreateAtPoint(game, m, row); }
// The record twice, aimed at (field 1, field 2) and its negation.
void MirroredPair(KGAMEDATA* game, Unit* m, MissileCreateParams* p) {
  // User values are stored unsigned; the casts bring back negative components. Values of 3 and -2
  // aim the first missile at (3, -2) and the second at (-3, 2).
  const i32 a = static_cast<i32>(MissileGetUserValue1(m)), b = static_cast<i32>(MissileGetUserValue2(m));
  for (i32 sign : {1, -1}) {
    p->nTargetX = sign * a;
    p->nTargetY = sign * b;
    MissSrvCreateMissile(game, p);
  }
}

// Shared by the life and mana behaviours. It acts on the single frame where the age equals param
// 1, and a dead or missing owner merely skips the gain while the missile flies on.
i32 HealFromSkill(KGAMEDATA* game, Unit* m, i32 stat, i32 maxStat) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row || !skill) return MISSILE_ENDED;
  Unit* owner = SUnitGetOwner(game, m);
  if (owner && !SUnitIsDead(owner) && Elapsed(m) == row->nParam1) {
    const i64 value = StatsGetUnitStat(owner, stat, 0), most = StatsGetUnitStat(owner, maxStat, 0);
    if (value < most) {
      // Calc 1 is a percentage of the maximum, worked out in 64 bits so the product can't
      // overflow. With a maximum of 200, a value of 180 and a calc of 15, the gain is 30 and the
      // clamp stops at 200.
      const i64 add = most * SkillCalc(game, m, skill->nCalc1) / 100;
      StatsSetUnitStat(owner, stat, static_cast<i32>(std::clamp<i64>(value + add, 0, most)), 0);
      // The overlay number is checked against the table size before use; 0 means no overlay.
      if (row->wProgOverlay >= 1 && sgptDataTables && row->wProgOverlay < sgptDataTables->nNumOverlay)
        UnitSetOverlay(owner, row->wProgOverlay, 0);
    }
  }
  return Step(game, m);
}

i32 SkillRandomSpawn(KGAMEDATA* game, Unit* m, u16 mask) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row || !skill) return MISSILE_ENDED;
  // Calc 2 goes in before calc 1: calc 1 takes the place where MissSrvDoRandomSpawn passes its
  // radius.
  MissSrvSpawnRandomNear(game, m, SkillCalc(game, m, skill->nCalc2), SkillCalc(game, m, skill->nCalc1),
                         Sub(row->wSubMissile1), mask);
  return Step(game, m);
}

// The pulse's owner eats the corpse; the argument is the missile's id.
void RestoreOne(Unit* unit, i32 level, i32 missileId, i32 noRoll) {
  // The callback gets the missile as an id, not a pointer, so it is looked up again for each
  // corpse. If the missile or its owner can't be found, the corpse is left alone.
  KGAMEDATA* game = unit ? unit->pGame : nullptr;
  Unit* m = game ? SUnitFindUnit(game, UNIT_MISSILE, static_cast<u32>(missileId)) : nullptr;
  if (Unit* owner = m ? SUnitGetOwner(game, m) : nullptr)
    SkillsConsumeCorpseHeal(game, owner, unit, kRestoreSkill, level, noRoll);
}
void RestoreRolled(Unit* unit, i32 level, i32 missileId) { RestoreOne(unit, level, missileId, 0); }
void RestoreSure(Unit* unit, i32 level, i32 missileId) { RestoreOne(unit, level, missileId, 1); }

}  // namespace

i32 MissSrvDoTrailCalc(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  // Row 0 is accepted here, and a negative column only skips the trail: the missile still moves,
  // where MissSrvDoTrail would end it.
  if (static_cast<i16>(row->wSubMissile1) >= 0) {
    const i32 n = MissilesEvalCalc(m, SUnitGetOwner(game, m), row->nSrvCalc1, -1, 0);
    MissSrvSpawnTrail(game, m, Sub(row->wSubMissile1), 0, n);
  }
  return Step(game, m);
}

// Marks the square only while the velocity is 0, so a flying missile leaves no flags behind.
// MissSrvDoRandomBurst also finishes through this method.
i32 MissSrvDoMarkSquare(KGAMEDATA* game, Unit* m) {
  UnitPath* path = PathOf(m);
  if (path && PathGetVelocity(path) == 0)
    if (GameRoom* room = UnitGetRoom(m)) CollisionSetFlagsAt(room, UnitGetX(m), UnitGetY(m), kFootprint);
  return Step(game, m);
}

i32 MissSrvDoLoopAnim(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  if (GameRoom* room = UnitGetRoom(m))
    CollisionAddSmallFootprint(room, UnitGetX(m), UnitGetY(m), UnitGetSizeX(m), kFootprint);
  // The animation frame is fixed point with 8 fraction bits, so the whole frame is the value
  // shifted right by 8.
  const i32 f = m->nAnimFrame >> 8, start = row->nSubStart, stop = row->nSubStop;
  const i32 left = MissileGetCurrentFrame(m);
  i32 frame = f;
  // One frame before the loop starts, the animation jumps ahead at random so that neighbouring
  // missiles don't run in step: start 5 and stop 9 turn frame 4 into 4 to 7. Near the end of life
  // it is set to start - 3, then pulled back two frames on each call, not below 0.
  if (f == start - 1) frame = f + static_cast<i32>(SeedRoll(&m->tSeed, stop - start));
  else if (left == start) frame = start - 3;
  else if (left < start) frame = std::max(f - 2, 0);
  // Written only on a change, since the write clears the fraction bits and would otherwise hold
  // back an animation that advances by less than a frame.
  if (frame != f) m->nAnimFrame = std::max(frame, 0) << 8;
  return Step(game, m);
}

i32 MissSrvDoTrail(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  // All four are required: without an owner, a sub-missile, a data row or a path the missile ends
  // instead of flying on without its trail.
  if (!row || !SUnitGetOwner(game, m) || static_cast<i16>(row->wSubMissile1) < 0 || !PathOf(m)) return MISSILE_ENDED;
  if (NewSquare(m)) {
    MissileCreateParams p =
        From(game, m, Sub(row->wSubMissile1), MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT);
    p.hOrigin = nullptr;
    MissSrvCreateMissile(game, &p);
  }
  return Step(game, m);
}

i32 MissSrvDoTrailSquare(KGAMEDATA* game, Unit* m) { return MissSrvDoTrail(game, m); }

// Steers towards the path's target while bit 0 of user value 1 is set; with the bit clear the
// missile flies straight. It ends when the owner is dead or missing, or when it enters a town
// room.
i32 MissSrvDoHoming(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  Unit* owner = SUnitGetOwner(game, m);
  if (!row || !owner || SUnitIsDead(owner) || DungeonIsTownRoom(UnitGetRoom(m))) return MISSILE_ENDED;
  if (MissileGetUserValue1(m) & 1u) {
    // The target is validated before it is read, and its life and hostility are tested anew each
    // frame because both can change in flight.
    SUnitValidatePathTarget(game, m);
    Unit* target = SUnitGetTargetUnit(game, m);
    if (target && !SUnitIsDead(target) && SUnitsAreHostile(game, owner, target)) {
      const i32 p = row->nParam1 < 1 ? 5 : row->nParam1;
      const i32 d = UnitGetDistance(m, target);
      // The path is searched again every p frames and only at distances 4 to 24; nearer or
      // farther, the missile keeps its present path. With p 5 that happens at 20 and 15 frames
      // left, not at 19.
      if (MissileGetCurrentFrame(m) % p == 0 && d >= 4 && d <= 24)
        if (UnitPath* path = PathOf(m)) PathFindPath(path, m, 0);
    }
  }
  return Step(game, m);
}

i32 MissSrvDoHomingTrail(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row || static_cast<i16>(row->wSubMissile1) < 0) return MISSILE_ENDED;
  // The trail missile is made before homing runs, so it is still placed on a frame where homing
  // then ends the missile.
  if (NewSquare(m)) {
    MissileCreateParams p = From(game, m, Sub(row->wSubMissile1), MISSILE_CREATE_AT_POINT);
    MissSrvCreateMissile(game, &p);
  }
  return MissSrvDoHoming(game, m);
}

i32 MissSrvDoRandomSpawn(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  // Higher levels lower the first number and widen the radius. Level 20 with param 3 of 5 gives q
  // 4: a param 2 of 10 becomes 6 (never under 3) and a clamped radius of 3 becomes 7. The widening
  // is added after the clamp and is at least 2.
  const i32 q = MissileGetLevel(m) / std::max(row->nParam3, 1);
  MissSrvSpawnRandomNear(game, m, std::max(row->nParam2 - q, 3), MissSrvClampRadius(row->nParam1) + std::max(q, 2),
                         Sub(row->wSubMissile1), kSpawnMask);
  return Step(game, m);
}

i32 MissSrvDoTrailPoint(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  if (NewSquare(m) && Sub(row->wSubMissile1) >= 0) AtPoint(game, m, Sub(row->wSubMissile1));
  return Step(game, m);
}

i32 MissSrvDoSkillRandomSpawn(KGAMEDATA* game, Unit* m) { return SkillRandomSpawn(game, m, kSpawnMask); }

// Demands a sub-missile row above 0 before spawning, a check that the plain variant leaves out.
i32 MissSrvDoSkillRandomSpawnClear(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row || !Some(row->wSubMissile1)) return MISSILE_ENDED;
  return SkillRandomSpawn(game, m, kSpawnMaskClear);
}

i32 MissSrvDoGuided(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  UnitPath* path = PathOf(m);
  // The missile's own target comes first, then whatever the owner's path is aimed at, so the
  // missile can follow the owner's changing aim. With neither it flies straight on.
  Unit* target = path ? PathGetTargetUnit(path) : nullptr;
  if (!target)
    if (Unit* owner = SUnitGetOwner(game, m))
      if (UnitPath* op = PathOf(owner)) target = PathGetTargetUnit(op);
  if (!target || !path) return Step(game, m);
  const i32 p = row->nParam1 < 1 ? 5 : row->nParam1;
  if (MissileGetCurrentFrame(m) % p == 0 && UnitGetDistance(m, target) <= row->nParam2) {
    // Instead of aiming at the target itself, the path is aimed s squares towards it on each axis,
    // which makes the missile turn gradually. From (10, 10) to a target at (30, 10) with s 4, the
    // next aim is (14, 10).
    const i32 s = std::clamp(row->nParam3, 1, MISS_RADIUS_MAX);
    auto toward = [s](i32 from, i32 to) { return from + (to > from ? s : to < from ? -s : 0); };
    PathSetTargetCoords(path, toward(UnitGetX(m), UnitGetX(target)), toward(UnitGetY(m), UnitGetY(target)));
    PathFindPath(path, m, 0);
  }
  return Step(game, m);
}

// Leaves one pet on each new square. User value 1 holds the unit id of the leading monster and
// user value 2 the number of pets still to make; at 0 the missile ends on its next call.
i32 MissSrvDoSummon(KGAMEDATA* game, Unit* m) {
  Unit* owner = SUnitGetOwner(game, m);
  if (!owner || MissileGetUserValue2(m) == 0) return MISSILE_ENDED;
  if (NewSquare(m)) {
    const i32 skillId = MissileGetSkill(m), level = MissileGetLevel(m);
    i32 mode = 1;
    const i32 monster = SkillsGetSummonMonster(owner, skillId, level, &mode);
    if (monster < 0) return 0;
    const SkillsRecord* skill = SkillOf(m);
    i32 petType = skill ? skill->nPettype : 0;
    // A pet type past the end of the table falls back to 0, as does one that can't be checked
    // because the tables aren't loaded.
    if (!sgptDataTables || petType >= sgptDataTables->nNumPetType) petType = 0;
    Unit* leader = SUnitFindUnit(game, UNIT_MONSTER, MissileGetUserValue1(m));
    if (!leader) return Step(game, m);
    PetCreateParams pp{};
    pp.dwFlags = 13;
    pp.hOwner = owner;
    pp.nMonster = monster;
    pp.nMode = mode;
    pp.nX = UnitGetX(m);
    pp.nY = UnitGetY(m);
    pp.nPetType = petType;
    Unit* pet = SkillsCreatePet(game, &pp);
    if (!pet) return Step(game, m);
    // The pet's AI is tied to the leader, while UnitSetOwner below gives the unit itself to the
    // missile's owner; the two links are separate and both are set.
    AiGeneralSetOwner(game, pet, leader->dwUnitId, leader->eType, 0, 0);
    AiGeneralAddFollower(game, leader, pet);
    MonsterUniqueAddModifier(game, pet, 15, 1);
    SkillsApplySummonColumns(game, owner, pet, skillId, level, 0);
    UnitSetOwner(pet, owner);
    TargetsAddUnit(game, pet, 0, 9);
    // Counted down only once a pet exists, so a missing leader or a failed creation doesn't use up
    // a pet.
    MissileSetUserValue2(m, MissileGetUserValue2(m) - 1);
  }
  return Step(game, m);
}

i32 MissSrvDoRunSkill(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  if (Every(m, row->nParam1)) {
    // Checked only on frames when the skill is due; a missile without a valid skill or level ends
    // there.
    if (MissileGetSkill(m) < 1 || MissileGetLevel(m) < 1) return MISSILE_ENDED;
    SkillsRunDoRow(game, m, row->nParam2, MissileGetSkill(m), MissileGetLevel(m));
  }
  return Step(game, m);
}

i32 MissSrvDoRotatingEmitter(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row || static_cast<i16>(row->wSubMissile1) < 0 || !SUnitGetOwner(game, m)) return MISSILE_ENDED;
  if (Every(m, row->nParam1)) {
    // Direction in 64 steps to a full circle. The second modulo lifts negative remainders into 0
    // to 63.
    const i32 d = ((static_cast<i32>(MissileGetUserValue1(m)) % 64) + 64) % 64;
    MissileCreateParams p = From(game, m, Sub(row->wSubMissile1), MISSILE_CREATE_TARGET_OFFSET);
    const MissSrvOffset o = MissSrvCircleOffset(d);
    p.nTargetX = o.nX;
    p.nTargetY = o.nY;
    MissSrvCreateMissile(game, &p);
    // Turned after the shot, so the first shot uses the starting direction. A step of 8 takes 60
    // to 4 and a step of -8 takes 4 to 60; the 64-bit sum can't overflow.
    MissileSetUserValue1(m, static_cast<u32>(((i64{row->nParam2} + d) % 64 + 64) % 64));
  }
  return Step(game, m);
}

i32 MissSrvDoSpiral(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  UnitPath* path = PathOf(m);
  if (path && Elapsed(m) < row->nParam1 && Every(m, row->nParam2)) {
    const i64 a = static_cast<i32>(MissileGetUserValue1(m)), b = static_cast<i32>(MissileGetUserValue2(m));
    // Turns the stored offset by 45 degrees and shortens it by the square root of 2: (8, 0)
    // becomes (4, 4), then (0, 4), then (-2, 2). The path winds inward until param 1 frames have
    // passed. The 64-bit inputs keep the sum and difference from overflowing.
    const i32 dx = static_cast<i32>((a - b) / 2), dy = static_cast<i32>((a + b) / 2);
    PathSetTargetCoords(path, UnitGetX(m) + dx, UnitGetY(m) + dy);
    PathFindPath(path, m, 0);
    MissileSetUserValue1(m, static_cast<u32>(dx));
    MissileSetUserValue2(m, static_cast<u32>(dy));
  }
  return Step(game, m);
}

i32 MissSrvDoSpawnAndPortal(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  const i32 f = MissileGetCurrentFrame(m);
  // Spawning pauses for the first and last param 1 frames, both ends excluded: a range of 100 and
  // param 1 of 20 spawn from 79 down to 21 frames left.
  if (static_cast<i16>(row->wSubMissile1) > 0 && row->nParam1 < f && f < row->nRange - row->nParam1)
    MissSrvSpawnRandomNear(game, m, row->nParam2, row->nParam3, Sub(row->wSubMissile1), kSpawnMask);
  // The portal waits for the late part of the missile's life and is attempted only while user
  // value 1 is 0; a negative param 4 means no portal.
  if (row->nParam4 >= 0 && MissileGetUserValue1(m) == 0 && i64{f} <= i64{row->nParam5} + row->nParam1)
    MissSrvOpenPortal(game, m, row->nParam4);
  return Step(game, m);
}

// User value 1 is the chest's unit id; user value 2 turns on the scattering of gold. The chest
// drops its treasure first, gold follows at intervals, and the chest gets its event on the last
// frame.
i32 MissSrvDoTreasure(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  const i32 f = MissileGetCurrentFrame(m);
  Unit* chest = SUnitFindUnit(game, kObjectType, MissileGetUserValue1(m));
  if (f == 1 && chest) SUnitSetEventId(chest, kTreasureEvent, 0);
  // Frames count down, so a range of 100 and param 1 of 20 open the chest with 80 frames left.
  // Gold is switched on even if the chest can't be found.
  if (f == row->nRange - row->nParam1) {
    if (chest) {
      ObjOperateParams open{game, chest, nullptr, &chest->tSeed, static_cast<i32>(chest->dwClassId)};
      ObjectDropMissileTreasure(&open);
    }
    MissileSetUserValue2(m, 1);
  }
  if (MissileGetUserValue2(m) && f % std::max(4 * row->nParam2, 1) == 0) {
    const i32 r = MissSrvClampRadius(row->nParam3);
    // Each axis rolls 0 to 2r and subtracts r, so a radius of 3 gives -3 to 3. The braces fix the
    // order of the two rolls, x before y, which keeps the seed's sequence the same.
    WorldPoint at{UnitGetX(m) + static_cast<i32>(SeedRoll(&m->tSeed, 2 * r + 1)) - r,
                  UnitGetY(m) + static_cast<i32>(SeedRoll(&m->tSeed, 2 * r + 1)) - r};
    WorldPoint drop{};
    i32 classId = -1;
    if (GameRoom* room = ItemsFindDropCoord(UnitGetRoom(m), &at, &drop, 1, 0);
        room && DataTablesGetItemsRecordFromCode(kGoldCode, &classId) && classId >= 0) {
      // Reached only with a free square and a known gold class. The room returned by the search,
      // not the missile's, is used for the item level and the placement, since the square may lie
      // across a room border.
      ItemCreateParams p{};
      p.hSource = m;
      p.hGame = game;
      p.nItemLevel = DataTablesGetLevelMonsterLevel(DungeonGetLevelId(room), game->bDifficulty, game->bExpansion);
      p.nClassId = classId;
      p.nMode = ITEM_MODE_ON_GROUND;
      p.nX = drop.nX;
      p.nY = drop.nY;
      p.hRoom = room;
      p.wCreateFlags = SUNIT_CREATE_PLACE;
      p.wItemFormat = ItemsGetGameFormat(game);
      ItemsCreateItem(game, &p, 0);
    }
  }
  return Step(game, m);
}

i32 MissSrvDoRestorePulse(KGAMEDATA* game, Unit* m) {
  const i32 f = MissileGetCurrentFrame(m);
  // The missile's unit id travels in the request as the argument that RestoreOne uses to find the
  // missile again.
  SkillsRangeRequest r{kRestoreFilter, m, kRestoreSkill, UnitGetX(m), UnitGetY(m), 0, 1, static_cast<i32>(m->dwUnitId),
                       nullptr};
  // As frames count down, corpses are rolled for from 24 to 2 frames left, and the last frame
  // takes the rest without a roll. On earlier frames no callback is set and no search is run.
  if (f >= 2 && f < 25) r.pfnCallback = RestoreRolled;
  else if (f == 1) r.pfnCallback = RestoreSure;
  if (r.pfnCallback) SkillsRunRangeRequest(game, &r);
  return Step(game, m);
}

i32 MissSrvDoFollowOwner(KGAMEDATA* game, Unit* m) {
  Unit* owner = SUnitGetOwner(game, m);
  if (owner && !SUnitIsDead(owner)) {
    MissSrvFollowOwner(game, m);
    // Resetting the countdown every frame keeps the missile alive as long as its owner lives. The
    // result of Step is ignored for the same reason: a collision doesn't end it.
    MissileSetCurrentFrame(m, 10);
    Step(game, m);
    return MISSILE_GO_ON;
  }
  // With the owner dead or gone, the missile collides with no target once before it ends.
  MissileSrvCollide(game, m, nullptr, 1);
  return MISSILE_ENDED;
}

i32 MissSrvDoFollowOwnerTrail(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  if (Some(row->wSubMissile1) && NewSquare(m)) AtPoint(game, m, Sub(row->wSubMissile1));
  return MissSrvDoFollowOwner(game, m);
}

i32 MissSrvDoSideEmitter(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  UnitPath* path = PathOf(m);
  if (!row || !Some(row->wSubMissile1) || !path) return MISSILE_ENDED;
  // Stores the aim turned by 90 degrees: from (10, 10) towards (14, 13) it is (-3, 4), so the
  // mirrored pair leaves on both sides of the flight line. It is taken in the first two frames
  // only, because the distance to the target shrinks as the missile flies.
  if (Elapsed(m) < 2) {
    MissileSetUserValue1(m, static_cast<u32>(UnitGetY(m) - PathGetTargetY(path)));
    MissileSetUserValue2(m, static_cast<u32>(PathGetTargetX(path) - UnitGetX(m)));
  }
  if (NewSquare(m)) {
    MissileCreateParams p = From(game, m, Sub(row->wSubMissile1),
                                 MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET | MISSILE_CREATE_LOOPS);
    p.hOrigin = nullptr;
    p.nLoops = row->nParam1;
    MirroredPair(game, m, &p);
  }
  return Step(game, m);
}

i32 MissSrvDoTrailLoops(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row || !Some(row->wSubMissile1)) return MISSILE_ENDED;
  if (NewSquare(m)) {
    MissileCreateParams p = From(game, m, Sub(row->wSubMissile1), MISSILE_CREATE_AT_POINT);
    p.hOrigin = nullptr;
    // The loop flag and count are set together; a param 1 of 0 or less leaves the sub-missile its
    // own looping.
    if (row->nParam1 > 0) {
      p.dwFlags |= MISSILE_CREATE_LOOPS;
      p.nLoops = row->nParam1;
    }
    MissSrvCreateMissile(game, &p);
  }
  return Step(game, m);
}

i32 MissSrvDoPeriodicPointMissile(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row || !Some(row->wSubMissile1)) return MISSILE_ENDED;
  if (Every(m, row->nParam1)) AtPoint(game, m, Sub(row->wSubMissile1));
  return Step(game, m);
}

i32 MissSrvDoAreaDamage(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row || !skill) return MISSILE_ENDED;
  // Params in the missile row win over the skill's formulas, and both are held to at least 1. The
  // radius below follows the same rule.
  const i32 p = row->nParam1 >= 1 ? row->nParam1 : std::max(SkillCalc(game, m, skill->nCalc4), 1);
  if (Every(m, p)) {
    Unit* owner = SUnitGetOwner(game, m);
    DamageRecord record{};
    // Built once per pulse with no target, then shared by all units in the radius. The row's hit
    // and result flags are added on top of those the build has set.
    MissileSrvBuildDamage(game, owner, m, nullptr, &record);
    const i32 radius =
        MissSrvClampRadius(row->nParam2 >= 1 ? row->nParam2 : std::max(SkillCalc(game, m, skill->nAurarangecalc), 1));
    record.dwHitFlags |= static_cast<u32>(row->nHitFlags);
    record.wResultFlags |= static_cast<u16>(row->nResultFlags);
    SkillsDamageUnitsInRadius(game, owner ? owner : m, UnitGetX(m), UnitGetY(m), radius, &record,
                              static_cast<u32>(skill->nAurafilter));
  }
  return Step(game, m);
}

i32 MissSrvDoRandomLob(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row || static_cast<i16>(row->wSubMissile1) < 0 || !skill) return MISSILE_ENDED;
  // Without an owner nothing more is thrown, but the missile lives out its flight.
  if (!SUnitGetOwner(game, m)) return Step(game, m);
  const i32 r = MissSrvClampRadius(row->nParam2 >= 1 ? row->nParam2
                                                     : std::max(SkillCalc(game, m, skill->nAurarangecalc), 1));
  const i32 p = row->nParam1 >= 1 ? row->nParam1 : std::max(SkillCalc(game, m, skill->nCalc4), 1);
  const i32 e = Elapsed(m);
  // Both ends are excluded: with param 3 of 10, param 4 of 40 and a period of 10, lobs go out at
  // ages 20 and 30.
  if (row->nParam3 < e && e < row->nParam4 && e % p == 0) {
    // The random sequence is carried in user value 1: seeded from it, rolled twice, and the low
    // word saved for the next lob. Skipping the save would send every lob to the same offset.
    SeedInit(&m->tSeed, MissileGetUserValue1(m));
    const i32 dx = static_cast<i32>(SeedRollAlt(&m->tSeed, 2 * r + 1)) - r;
    const i32 dy = static_cast<i32>(SeedRollAlt(&m->tSeed, 2 * r + 1)) - r;
    MissileSetUserValue1(m, SeedGetLow(&m->tSeed));
    MissileCreateParams c =
        From(game, m, Sub(row->wSubMissile1), MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_TIME_TO_TARGET | 0x100u);
    c.nTargetX = UnitGetX(m) + dx;
    c.nTargetY = UnitGetY(m) + dy;
    MissSrvCreateMissile(game, &c);
  }
  return Step(game, m);
}

i32 MissSrvDoHealOwner(KGAMEDATA* game, Unit* m) { return HealFromSkill(game, m, kStatLife, kStatMaxLife); }
i32 MissSrvDoRestoreOwnerMana(KGAMEDATA* game, Unit* m) { return HealFromSkill(game, m, kStatMana, kStatMaxMana); }

i32 MissSrvDoTrackedSpray(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  const SkillsRecord* skill = SkillOf(m);
  if (!row || static_cast<i16>(row->wSubMissile1) < 0 || !skill) return MISSILE_ENDED;
  // User value 1 is the tracked unit's type and user value 2 its id. Looking it up every frame
  // notices when the unit is gone.
  Unit* tracked = SUnitFindUnit(game, MissileGetUserValue1(m), MissileGetUserValue2(m));
  Unit* owner = SUnitGetOwner(game, m);
  if (!tracked || !owner || SUnitIsDead(owner) || MissileGetCurrentFrame(m) < 0) {
    MissileSrvCollide(game, m, nullptr, 1);
    return MISSILE_ENDED;
  }
  MissSrvFollowOwner(game, m);
  if (Every(m, row->nParam1) && (tracked->eType == UNIT_PLAYER || tracked->eType == UNIT_MONSTER)) {
    MissileCreateParams p = From(game, m, Sub(row->wSubMissile1), MISSILE_CREATE_TARGET_OFFSET);
    // The missile itself follows its owner, but its shots belong to the tracked unit and take
    // their spread from that unit's seed.
    p.hOwner = tracked;
    const i32 r = MissSrvClampRadius(row->nParam2);
    p.nTargetX = static_cast<i32>(SeedRollAlt(&tracked->tSeed, 2 * r + 1)) - r;
    p.nTargetY = static_cast<i32>(SeedRollAlt(&tracked->tSeed, 2 * r + 1)) - r;
    Unit* made = MissSrvCreateMissile(game, &p);
    const i32 state = skill->nAuratargetstate;
    // The new shot gets the frame at which the owner's state expires in its user value 1; without
    // that state the value is left as created.
    if (made && state > 0 && UnitHasState(owner, state))
      if (StatList* list = StatsGetListWithState(owner, state))
        MissileSetUserValue1(made, static_cast<u32>(StatsListGetExpireFrame(list)));
  }
  Step(game, m);
  return MISSILE_GO_ON;
}

i32 MissSrvDoMirrorPair(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row || static_cast<i16>(row->wSubMissile1) < 0) return MISSILE_ENDED;
  if (!SUnitGetOwner(game, m)) {
    MissileSrvCollide(game, m, nullptr, 1);
    return MISSILE_ENDED;
  }
  if (NewSquare(m)) {
    MissileCreateParams p = From(game, m, Sub(row->wSubMissile1), MISSILE_CREATE_TARGET_OFFSET);
    MirroredPair(game, m, &p);
  }
  return Step(game, m);
}

// Picks one of up to three sub-missiles and sets it off on the spot. Marking the square and moving
// are left to MissSrvDoMarkSquare.
i32 MissSrvDoRandomBurst(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  const u16 subs[3] = {row->wSubMissile1, row->wSubMissile2, row->wSubMissile3};
  const i32 pars[3] = {row->nParam2, row->nParam3, row->nParam4};
  // Counts usable columns from the front and stops at the first gap, so a valid third column is
  // ignored when the second is empty. The period test of at least 1 also guards the modulo below.
  i32 n = 0;
  while (n < 3 && Sub(subs[n]) >= 0 && pars[n] >= 1) ++n;
  if (n == 0) return MISSILE_ENDED;
  if (Elapsed(m) >= row->nParam1) {
    // Seeding from the x position makes the pick repeat while the missile stays on the same
    // column, so a resting missile keeps one sub-missile and its period.
    SeedInit(&m->tSeed, static_cast<u32>(UnitGetX(m)));
    SeedStep(&m->tSeed);
    const u32 low = SeedGetLow(&m->tSeed);
    // For 1 or 2 choices the mask gives the same result as the remainder; 3 choices need the
    // remainder.
    const i32 i = (n & (n - 1)) == 0 ? static_cast<i32>(low & static_cast<u32>(n - 1)) : static_cast<i32>(low % n);
    if (Elapsed(m) % pars[i] == 0) {
      MissileCreateParams p = From(game, m, Sub(subs[i]), 0);
      // The new missile is collided at once, so it takes effect here without flying, and is
      // removed if that ends it.
      if (Unit* made = MissSrvCreateMissile(game, &p))
        if (MissileSrvCollide(game, made, nullptr, 1) == MISSILE_ENDED) SUnitRemove(game, made);
    }
  }
  return MissSrvDoMarkSquare(game, m);
}

i32 MissSrvDoWander(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  UnitPath* path = PathOf(m);
  if (path && Every(m, row->nParam1)) {
    SeedInit(&m->tSeed, MissileGetUserValue1(m));
    const u32 v2 = MissileGetUserValue2(m);
    // User value 2 packs the heading as two signed 16-bit halves, y in the high half and x in the
    // low. The casts restore the sign.
    const i32 a = static_cast<i16>(v2 >> 16), b = static_cast<i16>(v2 & 0xFFFFu);
    SeedStep(&m->tSeed);
    const bool bit = SeedGetLow(&m->tSeed) & 1u;
    // Turns the heading about 14 degrees to one side or the other, chosen by a random bit: x 8 and
    // y 0 become (8, 2) or (8, -2).
    i32 x = ((bit ? -a : a) + 4 * b) / 4, y = (4 * a + (bit ? b : -b)) / 4;
    // A component that rounds to 0 becomes 1, so the heading can't collapse to zero and leave the
    // missile without a direction.
    if (x == 0) x = 1;
    if (y == 0) y = 1;
    PathSetTargetCoords(path, UnitGetX(m) + x, UnitGetY(m) + y);
    PathFindPath(path, m, 0);
    MissileSetUserValue1(m, SeedGetLow(&m->tSeed));
    // The mask on x keeps the sign bits of a negative x out of the half that holds y.
    MissileSetUserValue2(m, (static_cast<u32>(y) << 16) | (static_cast<u32>(x) & 0xFFFFu));
  }
  return Step(game, m);
}

void MissSrvQuestTrigger(KGAMEDATA* game, Unit* m) {
  constexpr i32 kQuest = 36;
  if (!game) return;
  GameRoom* room = UnitGetRoom(m);
  if (!room) return;
  // A game whose quests are not up yet has no quest to ask (the test would
  // halt there), as a game without that quest.
  const QuestSystem* quests = game->pQuestSystem;
  if (quests && quests->bFirstPlayer && QuestsTestQuestFlag(game, kQuest)) A5Q6SpawnNpc521(game, room, m);
  // Runs whether or not the quest test passed; only a missing game or room prevents it.
  DungeonSetRoomUnTileAllowed(room, 1);
}

i32 MissSrvDoQuestTrigger(KGAMEDATA* game, Unit* m) {
  // Fires once, when 100 or fewer frames are left; user value 1 is the latch and is set before the
  // trigger runs.
  if (MissileGetUserValue1(m) == 0 && MissileGetCurrentFrame(m) < 101) {
    MissileSetUserValue1(m, 1);
    MissSrvQuestTrigger(game, m);
  }
  return Step(game, m);
}

i32 MissSrvDoTimedSubMissiles(KGAMEDATA* game, Unit* m) {
  const MissilesRecord* row = RowOf(m);
  if (!row) return MISSILE_ENDED;
  const u16 subs[3] = {row->wSubMissile1, row->wSubMissile2, row->wSubMissile3};
  const i32 at[3] = {row->nParam1, row->nParam2, row->nParam3};
  // Each column fires at its own exact age, and columns with equal times fire on the same frame.
  // Here a column must be above 0, so row 0 can't be spawned and an empty column is skipped
  // without ending the missile.
  for (i32 i = 0; i < 3; ++i)
    if (static_cast<i16>(subs[i]) > 0 && Sub(subs[i]) >= 0 && Elapsed(m) == at[i]) AtPoint(game, m, Sub(subs[i]));
  return Step(game, m);
}
