/*
 * Turns a pattern request into one or more creation records and hands each to
 * MissSrvCreateMissile, the one place here that calls MissilesCreateMissile. A pattern fills one
 * MissileCreateParams and then changes the aim or the position between calls, so owner, skill and
 * level stay the same across it. Rings move the aim around a fixed start, while the scatter and
 * the disc move the start itself. The frame budget is kept in KGAMEDATA, but the spawn watcher and
 * the spawn source belong to the calling thread. A creation may be refused at any point of a
 * pattern, and the loops simply go on to the next entry.
 */
#include "VqGame/MISSILES/MissSpawn.h"

#include <algorithm>
#include <cstdio>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnitTarget.h"

// The entries walk once round the edge of a 5 by 5 square, each next to the one before. The order
// matters because Ring picks entries by a fixed step: step 4 takes {0, 2}, {2, 0}, {0, -2} and
// {-2, 0}, a quarter turn apart.
constexpr MissSrvOffset MissSrvNovaOffsets[MISS_NOVA_ENTRIES] = {
    {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {2, -1}, {2, -2}, {1, -2},
    {0, -2}, {-1, -2}, {-2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2}, {-1, 2},
};
constexpr MissSrvOffset MissSrvRing8Offsets[MISS_RING8_ENTRIES] = {
    {0, 2}, {2, 2}, {2, 0}, {2, -2}, {0, -2}, {-2, -2}, {-2, 0}, {-2, 2},
};
constexpr MissSrvOffset MissSrvWideRingOffsets[MISS_RING8_ENTRIES] = {
    {16, 0}, {16, 16}, {0, 16}, {-16, 16}, {-16, 0}, {-16, -16}, {0, -16}, {16, -16},
};
constexpr MissSrvOffset MissSrvScatterOffsets[MISS_SCATTER_ENTRIES] = {
    {2, -2}, {-2, -2}, {0, 2}, {0, 5}, {-3, 3}, {0, 3}, {3, 3}, {-1, 2}, {1, 1},
    {-1, -1}, {2, -1}, {-4, -2}, {-3, -2}, {-1, -3}, {0, -4}, {1, -3}, {3, -3}, {4, -2},
};

MissSrvOffset MissSrvCircleOffset(i32 d) {
  // The skills' nova table is this same circle.
  i32 dx = 0, dy = 0;
  SkillsGetNovaOffset(d, &dx, &dy);
  // The narrowing to i8 keeps the value whole because a circle of radius 30 stays well within -128
  // to 127.
  return {static_cast<i8>(dx), static_cast<i8>(dy)};
}

namespace {

thread_local MissSpawnWatcher* tSpawnWatcher = nullptr;
thread_local Unit* tSpawnSource = nullptr;

}  // namespace

void MissSrvSetSpawnWatcher(MissSpawnWatcher* watcher) { tSpawnWatcher = watcher; }
// Returning the former source lets a caller put it back when its own work ends, so nested missile
// functions each report the right source.
Unit* MissSrvSetSpawnSource(Unit* source) {
  Unit* was = tSpawnSource;
  tSpawnSource = source;
  return was;
}

Unit* MissSrvCreateMissile(KGAMEDATA* game, MissileCreateParams* params) {
  if (!game || !params) return nullptr;
  // The first call in a new frame opens a fresh budget. The comparison is for inequality, so no
  // other code has to reset the counters at a frame's end.
  if (game->nMissileBudgetFrame != game->nFrame) {
    game->nMissileBudgetFrame = game->nFrame;
    game->nMissilesMadeByFunctions = 0;
    game->bMissileBudgetLogged = 0;
  }
  if (game->nMissilesMadeByFunctions >= MISS_CREATE_LIMIT_PER_FRAME) {
    // The refusal is logged once per frame; without the flag a runaway row would print a line for
    // each further attempt.
    if (!game->bMissileBudgetLogged) {
      game->bMissileBudgetLogged = 1;
      std::fprintf(stderr, "missiles: %d made by missile functions in frame %d, row %d refused\n",
                   MISS_CREATE_LIMIT_PER_FRAME, game->nFrame, params->nMissile);
    }
    return nullptr;
  }
  Unit* made = MissilesCreateMissile(game, params);
  // A creation that failed costs nothing from the budget and is not reported to the watcher.
  if (made) {
    ++game->nMissilesMadeByFunctions;
    if (tSpawnWatcher && tSpawnWatcher->pfnSpawn) tSpawnWatcher->pfnSpawn(tSpawnWatcher->pContext, tSpawnSource, made);
  }
  return made;
}

// The owner is the source's owner, not the source itself. If there is none, hOwner is null and
// MissilesCreateMissile refuses the record, so callers need no test of their own for that.
MissileCreateParams MissSrvParamsFrom(KGAMEDATA* game, Unit* source, i32 row, u32 flags) {
  MissileCreateParams p{};
  p.dwFlags = flags;
  p.hOwner = SUnitGetOwner(game, source);
  p.hOrigin = source;
  p.nMissile = row;
  p.nX = UnitGetX(source);
  p.nY = UnitGetY(source);
  p.nTargetX = p.nX;
  p.nTargetY = p.nY;
  p.nSkill = MissileGetSkill(source);
  p.nSkillLevel = MissileGetLevel(source);
  return p;
}

Unit* MissSrvCreateAtPoint(KGAMEDATA* game, Unit* source, i32 row) {
  MissileCreateParams p = MissSrvParamsFrom(game, source, row, MISSILE_CREATE_AT_POINT);
  // With no origin, MissilesSetDamageFromOwner hands the owner to MissileSetDamageStats instead of
  // the source missile. The position is not lost, since MISSILE_CREATE_AT_POINT makes the creator
  // read nX and nY.
  p.hOrigin = nullptr;
  return MissSrvCreateMissile(game, &p);
}

i32 MissSrvClampRadius(i32 radius) { return std::clamp(radius, 0, MISS_RADIUS_MAX); }
i32 MissSrvClampCount(i32 count) { return std::clamp(count, 0, MISS_COUNT_MAX); }

i32 MissSrvRowOf(u16 column) {
  // The signed reading makes a column of 0xFFFF into -1, which the range test then turns into
  // "none".
  const i32 row = static_cast<i16>(column);
  if (row < 0 || !sgptDataTables || row >= sgptDataTables->nNumMissiles) return -1;
  return row;
}

namespace {

// The product is formed in 64 bits and clamped, so a large table value cannot wrap. A param of 8
// gives 1024, which the raw velocity flag keeps from being multiplied by 256 again; the creator's
// 75 percent then leaves 768.
i32 RawVelocity(i32 param) { return static_cast<i32>(std::clamp<i64>(i64{param} * 128, INT32_MIN, INT32_MAX)); }

bool ValidRow(i32 row) { return sgptDataTables && row >= 0 && row < sgptDataTables->nNumMissiles; }

// One record serves the whole ring and only its aim changes. The step is raised to at least 1,
// because 0 or a negative step would never reach the end of the table.
void Ring(KGAMEDATA* game, MissileCreateParams* p, const MissSrvOffset* table, i32 entries, i32 first, i32 step) {
  for (i32 i = first; i < entries; i += std::max(step, 1)) {
    p->nTargetX = table[i].nX;
    p->nTargetY = table[i].nY;
    MissSrvCreateMissile(game, p);
  }
}

}  // namespace

namespace {

// The rings' record: centred on the centre, its velocity "Param1" x 128.
MissileCreateParams RingParams(Unit* owner, Unit* centre, i32 row, i32 skill, i32 level, u32 flags) {
  // The row must already have passed ValidRow, as its record is read here without a null test.
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET | MISSILE_CREATE_VELOCITY |
              MISSILE_CREATE_RAW_VELOCITY | flags;
  p.hOwner = owner;
  p.hOrigin = centre;
  p.nMissile = row;
  p.nX = UnitGetX(centre);
  p.nY = UnitGetY(centre);
  p.nSkill = skill;
  p.nSkillLevel = level;
  p.nVelocity = RawVelocity(DataTablesGetMissileRecord(row)->nParam1);
  return p;
}

}  // namespace

// Makes up to two interleaved rings. The first starts at entry 0 with the "Param1" speed, the
// second at entry 1 with the "Param2" speed. With both steps 2, the eight even entries fly at one
// speed and the eight odd ones at the other; a step2 of 0 or below leaves the second ring out. The
// result 1 means the request was valid, not that missiles were made.
i32 MissSrvSpawnNova(KGAMEDATA* game, Unit* owner, Unit* centre, i32 row, i32 skill, i32 level, i32 step2, i32 step1,
                     i32 loops) {
  if (!ValidRow(row) || !owner || !centre) return 0;
  MissileCreateParams p = RingParams(owner, centre, row, skill, level, loops > 0 ? u32{MISSILE_CREATE_LOOPS} : 0u);
  p.nLoops = loops > 0 ? loops : 0;
  Ring(game, &p, MissSrvNovaOffsets, MISS_NOVA_ENTRIES, 0, std::max(step1, 1));
  if (step2 > 0) {
    p.nVelocity = RawVelocity(DataTablesGetMissileRecord(row)->nParam2);
    Ring(game, &p, MissSrvNovaOffsets, MISS_NOVA_ENTRIES, 1, step2);
  }
  return 1;
}

i32 MissSrvSpawnRing8(KGAMEDATA* game, Unit* owner, Unit* centre, i32 row, i32 skill, i32 level, i32 step) {
  if (!ValidRow(row)) return 0;
  if (!owner || !centre) return 1;
  MissileCreateParams p = RingParams(owner, centre, row, skill, level, MISSILE_CREATE_LOOPS);
  // The loops lengthen the range in MissilesCreateMissile when the row has nSubLoop: level 1 adds
  // nothing, level 5 adds four times the sub-loop's length.
  p.nLoops = level - 1;
  Ring(game, &p, MissSrvRing8Offsets, MISS_RING8_ENTRIES, 0, step);
  return 1;
}

// Returns the last missile that was really made, so a refused final entry does not hide earlier
// ones; null means none was made. A row past the table is left for MissilesCreateMissile to
// refuse.
Unit* MissSrvSpawnScatter(Unit* missile, KGAMEDATA* game, i32 row, i32 range, i32 step) {
  if (row < 0 || !missile) return nullptr;
  MissileCreateParams p = MissSrvParamsFrom(game, missile, row, 0);
  p.dwFlags = MISSILE_CREATE_AT_POINT;
  if (range > 0) {
    p.dwFlags |= MISSILE_CREATE_RANGE;
    p.nRange = range;
  }
  p.hOrigin = nullptr;
  Unit* last = nullptr;
  const i32 x = UnitGetX(missile), y = UnitGetY(missile);
  for (i32 i = 0; i < MISS_SCATTER_ENTRIES; i += std::max(step, 1)) {
    p.nX = x + MissSrvScatterOffsets[i].nX;
    p.nY = y + MissSrvScatterOffsets[i].nY;
    if (Unit* made = MissSrvCreateMissile(game, &p)) last = made;
  }
  return last;
}

void MissSrvSpawnDisc(KGAMEDATA* game, Unit* missile, i32 radius, i32 row, i32 range) {
  GameRoom* room = missile ? UnitGetRoom(missile) : nullptr;
  if (!room) return;
  // The clamp bounds the double loop below at 65 by 65 squares, and a negative radius becomes 0,
  // which leaves just the centre.
  radius = MissSrvClampRadius(radius);
  MissileCreateParams p = MissSrvParamsFrom(game, missile, row, 0);
  p.dwFlags = MISSILE_CREATE_AT_POINT;
  if (range > 0) {
    p.dwFlags |= MISSILE_CREATE_RANGE;
    p.nRange = range;
  }
  p.hOrigin = nullptr;
  const i32 x = UnitGetX(missile), y = UnitGetY(missile);
  const i64 r2 = i64{radius} * radius;
  for (i32 dx = -radius; dx <= radius; ++dx) {
    for (i32 dy = -radius; dy <= radius; ++dy) {
      // Compares squared distances to avoid a root. Radius 1 keeps five squares, as a corner has 1
      // + 1 = 2, which is above 1.
      if (i64{dx} * dx + i64{dy} * dy > r2) continue;
      const WorldPoint from{x + dx, y + dy};
      // The trace runs outward from the square to twice its offset: for dx 3, from x + 3 to x + 6.
      // A hit on the way drops the square.
      WorldPoint to{x + 2 * dx, y + 2 * dy};
      if (CollisionTraceLine(room, &from, &to, 0x4)) continue;
      GameRoom* holder = RoomFindContainingPoint(room, from.nX, from.nY);
      if (!holder || DungeonIsTownRoom(holder)) continue;
      p.nX = from.nX;
      p.nY = from.nY;
      MissSrvCreateMissile(game, &p);
    }
  }
}

// Leaves one standing missile at the source's square when its path is flagged as moved, so a
// missile at rest does not pile them up.
void MissSrvSpawnTrail(KGAMEDATA* game, Unit* missile, i32 row, i32 range, i32 loops) {
  auto* path = missile ? static_cast<UnitPath*>(missile->hPath) : nullptr;
  if (!path || !PathTestMovedFlag(path)) return;
  Unit* owner = SUnitGetOwner(game, missile);
  if (!owner) return;
  MissileCreateParams p = MissSrvParamsFrom(game, missile, row, 0);
  p.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_VELOCITY;
  // The explicit 0 replaces the row's own velocity. The creator then skips the aim checks and the
  // path search.
  p.nVelocity = 0;
  if (range > 0) {
    p.dwFlags |= MISSILE_CREATE_RANGE;
    p.nRange = range;
  }
  if (loops > 0) p.dwFlags |= MISSILE_CREATE_LOOPS;
  // Level 1 gives 0 and level 4 gives 6. The creator reads this only when MISSILE_CREATE_LOOPS was
  // set above.
  p.nLoops = 2 * MissileGetLevel(missile) - 2;
  MissSrvCreateMissile(game, &p);
}

Unit* MissSrvSpawnRandomNear(KGAMEDATA* game, Unit* missile, i32 period, i32 radius, i32 row, u16 mask) {
  if (period == 0 || !missile) return nullptr;
  // The current frame counts down from the total, so the difference is the age. Period 5 lets ages
  // 0, 5, 10 and so on through.
  const i32 age = MissileGetTotalFrames(missile) - MissileGetCurrentFrame(missile);
  if (age % period != 0) return nullptr;
  Unit* owner = SUnitGetOwner(game, missile);
  GameRoom* room = UnitGetRoom(missile);
  if (!owner || !room) return nullptr;
  const i32 x = UnitGetX(missile), y = UnitGetY(missile);
  // Seeding from x plus the age makes the spot repeatable: the same column and age give the same
  // rolls, whatever the seed was used for before.
  SeedInit(&missile->tSeed, static_cast<u32>(x + age));
  const i32 r1 = std::max(MissSrvClampRadius(radius) - 1, 0);
  const i32 dx = static_cast<i32>(SeedRoll(&missile->tSeed, 2 * r1)) - r1;
  const i32 dy = static_cast<i32>(SeedRoll(&missile->tSeed, 2 * r1)) - r1;
  if (CollisionGetFlagsAt(room, x + dx, y + dy, mask)) return nullptr;
  MissileCreateParams p = MissSrvParamsFrom(game, missile, row, 0);
  p.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
  p.hOrigin = nullptr;
  p.nX = x + dx;
  p.nY = y + dy;
  // A zero offset aims at the new missile's own square. If its row has a velocity,
  // MissilesCreateMissile shifts that aim by one square on each axis.
  p.nTargetX = p.nTargetY = 0;
  return MissSrvCreateMissile(game, &p);
}

void MissSrvOpenPortal(KGAMEDATA* game, Unit* missile, i32 destinationLevel) {
  if (!missile) return;
  MissileSetUserValue1(missile, 1);
  GameRoom* room = UnitGetRoom(missile);
  SkillsCreatePortalObject(game, SUnitGetOwner(game, missile), room, UnitGetX(missile), UnitGetY(missile),
                           destinationLevel, nullptr, 60, 1);
  // The portal is requested even when the missile has no room; the test guards only this flag.
  if (room) DungeonSetRoomUnTileAllowed(room, 1);
}

void MissSrvFollowOwner(KGAMEDATA* game, Unit* missile) {
  Unit* owner = SUnitGetOwner(game, missile);
  auto* path = missile ? static_cast<UnitPath*>(missile->hPath) : nullptr;
  if (!owner || !path) return;
  // The owner's room goes along with the owner's coordinates, so room and position agree after the
  // owner has crossed into another room.
  PathSetUnitPosition(path, 0, UnitGetRoom(owner), UnitGetX(owner), UnitGetY(owner));
}
