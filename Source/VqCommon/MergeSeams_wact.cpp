// Temporary definitions of calls other branches build, so that acts and game
// rooms run before those branches land. Deleted at merge.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqCMPTile.h"

// seam: built by wtile
struct Environment {
  i32 nCycleIndex;
  i32 eTimeOfDay;
  i32 nCurrentAngle;
  i32 nIntensity;
  u32 dwCreateTick;
  u8 bRed, bGreen, bBlue;
  float fLightX, fLightY, fLightZ;
  i32 nCycleTime;
  i32 nSpeedIndex;
  u32 bDarkened;
  i32 nLastReportDegree;
};

namespace {
// seam: built by wtile (the normal table's start degrees and codes)
constexpr i32 kSeamStart[6] = {320, 340, 0, 160, 180, 200};
constexpr i32 kSeamCode[6] = {3, 3, 0, 1, 1, 2};
}  // namespace

// seam: built by wtile
Environment* EnvCreate(PoolSystem* pool) {
  auto* env = static_cast<Environment*>(MEM_POOL_ALLOC(pool, sizeof(Environment)));
  std::memset(env, 0, sizeof(*env));
  env->nCycleIndex = 2;
  env->nCycleTime = 128;
  env->nIntensity = 128;
  env->bRed = env->bGreen = env->bBlue = 255;
  return env;
}

// seam: built by wtile
void EnvFree(PoolSystem* pool, Environment* env) {
  if (env) MEM_POOL_FREE(pool, env);
}

// seam: built by wtile
i32 EnvServerTick(WorldAct* act, i32 actIndex) {
  if (!act) ERROR_HALT(__LINE__);
  Environment* e = act->ptEnvironment;
  if (!e) return 0;
  const i32 oldPhase = e->nCycleIndex, oldCode = e->eTimeOfDay;
  e->nCurrentAngle += 1;
  if (actIndex == 3)
    e->nCurrentAngle += 15;
  else if (kSeamCode[e->nCycleIndex] == 2)
    e->nCurrentAngle += actIndex == 2 ? 9 : 1;
  if (e->nCurrentAngle >= 360 * e->nCycleTime) e->nCurrentAngle = 0;
  const i32 next = (e->nCycleIndex + 1) % 6;
  if (e->nCurrentAngle > kSeamStart[next] * e->nCycleTime) {
    e->nCycleIndex = next;
    e->eTimeOfDay = kSeamCode[next];
    e->nCurrentAngle = kSeamStart[next] * e->nCycleTime;
  }
  const i32 degree = e->nCurrentAngle / e->nCycleTime;
  i32 changed = e->nCycleIndex != oldPhase || e->eTimeOfDay != oldCode;
  const i32 moved = degree - e->nLastReportDegree;
  if (moved > 16 || moved < -16) {
    e->nLastReportDegree = degree;
    changed = 1;
  }
  return changed;
}

// seam: built by wtile
void EnvGetCycleState(WorldAct* act, i32* phase, i32* angle, i32* darkened) {
  if (!act) ERROR_HALT(__LINE__);
  const Environment* e = act->ptEnvironment;
  if (phase) *phase = e ? e->nCycleIndex : 0;
  if (angle) *angle = e ? e->nCurrentAngle : 0;
  if (darkened) *darkened = e ? static_cast<i32>(e->bDarkened) : 0;
}

// seam: built by wtile
i32 EnvGetIntensity(WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  return act->ptEnvironment ? act->ptEnvironment->nIntensity : 0;
}

// seam: built by wtile
void EnvGetAmbientColor(WorldAct* act, u8* red, u8* green, u8* blue) {
  if (!act) ERROR_HALT(__LINE__);
  const Environment* e = act->ptEnvironment;
  if (!e) return;
  if (red) *red = e->bRed;
  if (green) *green = e->bGreen;
  if (blue) *blue = e->bBlue;
}

// seam: built by wtile
i32 EnvGetCycleTime(WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  return act->ptEnvironment ? act->ptEnvironment->nCycleTime : 0;
}

// seam: built by wcol
void CollisionRoomAlloc(PoolSystem*, GameRoom*) {}

// seam: built by wcol
void CollisionRoomFree(PoolSystem*, GameRoom* room) {
  if (room) room->ptCollision = nullptr;
}

// seam: built by wcol (no search: the point itself, unless a wall tile of
// the room blocks it)
GameRoom* CollisionFindFreeCoord(GameRoom* room, WorldPoint* point, i32, u16 mask, u32) {
  if (!room || !point || !room->ptTiles) return room;
  const RoomCoords& c = room->tRoomCoords;
  const RoomTileList& walls = room->ptTiles->tWalls;
  for (i32 i = 0; i < walls.nCount; ++i) {
    const DrlgTile& t = walls.ptTiles[i];
    const i32 dx = point->nX - (c.nGameX + t.nX * 5), dy = point->nY - (c.nGameY + t.nY * 5);
    if (dx < 0 || dy < 0 || dx > 4 || dy > 4) continue;
    if (VqCMPTileGetSubtileFlags(t.ptTile)[(4 - dy) * 5 + dx] & mask) return nullptr;
  }
  return room;
}

// seam: built by wpos
GameRoom* RoomFindContainingPoint(GameRoom* room, i32 x, i32 y) {
  if (!room) return nullptr;
  auto holds = [x, y](const GameRoom* r) {
    const RoomCoords& c = r->tRoomCoords;
    return x >= c.nGameX && x < c.nGameX + c.nSizeGameX && y >= c.nGameY && y < c.nGameY + c.nSizeGameY;
  };
  if (holds(room)) return room;
  for (u32 i = 0; i < room->nAdjacentRooms; ++i)
    if (room->ppAdjacentRooms[i] && holds(room->ppAdjacentRooms[i])) return room->ppAdjacentRooms[i];
  return nullptr;
}

// seam: built by wpos
void UnitRemoveFromWorld(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  // Units do not know their room yet: unlink it wherever its act lists it.
  for (GameRoom* room = unit->pAct ? unit->pAct->ptFirstGameRoom : nullptr; room; room = room->ptNextInAct)
    for (Unit** link = &room->ptUnitFirst; *link; link = &(*link)->ptRoomNext)
      if (*link == unit) {
        *link = unit->ptRoomNext;
        unit->ptRoomNext = nullptr;
        return;
      }
}
