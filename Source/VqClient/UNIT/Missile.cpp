/*
 * Makes, steps and ends the missiles the client shows. ClientCreateMissile turns a parameter block
 * into a local unit, and the other creators fill such a block for it. MissileCltDoDispatch picks
 * the row's step function; the default one ages and moves the missile, looks for collisions and
 * hands its end to MissileCltHitDispatch, which plays the effects, makes the explosion and removes
 * the unit. A missile may be gone after a hit or a failed Step, so callers must not touch it then.
 * The missile count and the map of lights are shared, and both must be kept right when a missile
 * is freed.
 */
#include "VqClient/UNIT/Missile.h"

#include <unordered_map>

#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/CUnitEvent.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kStateSlowed = 87, kStatSlowFactor = 161, kStatPierceA = 166, kStatPierceB = 156;
constexpr i32 kStatPierceCount = 328, kStatePierce = 69, kStateNextHit = 86;
constexpr i32 kOwnerSound = 314, kRandomFacingRow = 146;
constexpr u32 kFlagHittable = 0x4, kFlagCandidate = 0x8, kFlagInit = 0x20, kFlagDead = 0x10000;
constexpr u32 kFlagExInitSteps = 0x40000;
constexpr u16 kNone16 = 0xFFFF;
constexpr u16 kTerrainBits = 0x1 | 0x4;

bool gLights = true;
// Missiles the client holds; effects that spawn from their own pieces stop
// at the cap instead of doubling each frame.
i32 gMissiles = 0;
// Set at the first refusal and cleared once the count is below half the cap, so a crowded moment
// gives one log line instead of one per missile.
bool gCapLogged = false;
// Keyed by address, so an entry must go when its missile is freed; a later missile at that address
// would otherwise find the old light.
std::unordered_map<const Unit*, LightRecord*> gMissileLights;

const MissilesRecord* RowOf(Unit* missile) {
  return missile ? DataTablesGetMissileRecord(missile->dwClassId) : nullptr;
}
UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }
bool IsMover(const Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER); }
// The tables write "no sound" and "no missile" as 0xFFFF, which becomes -1 here.
i32 Sound16(u16 v) { return v == kNone16 ? -1 : v; }

Unit* OwnerOf(Unit* missile) {
  if (!missile || !(missile->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER)) return nullptr;
  return UnitGetOwnerUnit(missile);
}

// A unit's owner for a missile it sends: itself when it moves, else its owner.
Unit* FiringOwner(Unit* unit) {
  if (!unit) return nullptr;
  if (IsMover(unit)) return unit;
  return (unit->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER) ? UnitGetOwnerUnit(unit) : nullptr;
}

// Looks from the room of the owner, or of the player if there is none, and then through the whole
// act. With neither unit to start from, any point passes.
bool Reachable(Unit* owner, i32 x, i32 y) {
  Unit* anchor = owner ? owner : GetPlayerUnit();
  if (!anchor) return true;
  if (GameRoom* room = UnitGetRoom(anchor); room && RoomFindContainingPoint(room, x, y)) return true;
  WorldAct* act = ClientGetCurrentAct();
  return act && DungeonFindRoomInAct(act, x, y);
}

void RollPierce(Unit* owner, Unit* missile, const MissilesRecord* row) {
  if (!IsMover(owner) || !(row->dwFlags & MISSILE_PIERCE)) return;
  i32 chance = StatsGetUnitStat(owner, kStatPierceA, 0) + StatsGetUnitStat(owner, kStatPierceB, 0);
  if (chance == 0) return;
  // The seed comes from the owner's own stat, so the same stat and chance give the same count each
  // time.
  u32 seedValue = static_cast<u32>(StatsGetUnitBaseStat(owner, kStatPierceCount, 0));
  if (owner->eType == UNIT_PLAYER && owner != GetPlayerUnit()) {
    // Rolls run from 0 to 99, so a chance of 100 cannot fail and another player's missile gets the
    // full count of 4.
    chance = 100;
    seedValue = 0;
  }
  SeedRecord seed;
  SeedInit(&seed, seedValue);
  i32 count = 0;
  while (count < 4) {
    SeedStep(&seed);
    // The first failure ends the count: at chance 30, rolls of 12, 29 and 30 give 2.
    if (static_cast<i32>(seed.dwLow % 100) >= chance) break;
    ++count;
  }
  StatsSetUnitStat(missile, kStatPierceCount, count, 0);
}

void RemoveLight(Unit* missile, bool fade) {
  auto it = gMissileLights.find(missile);
  if (it == gMissileLights.end()) return;
  LightRecord* light = it->second;
  // The entry goes before the light is touched, so no path leaves the map pointing at a freed
  // light.
  gMissileLights.erase(it);
  // The light may have left the light list already. It is released only if it is still found
  // there, since the stored pointer alone does not prove that it exists.
  for (LightRecord* l = LightGetFirst(); l; l = l->next)
    if (l == light) {
      // Detaching lets the light outlive its missile; the other branch frees it at once.
      if (fade) LightDetach(light);
      else LightFree(light);
      return;
    }
}

void SetLight(Unit* missile, const MissilesRecord* row, const ClientMissileParams* p) {
  const bool off = !gLights || (p->flags & CLT_MISSILE_NO_LIGHT);
  if (off) {
    RemoveLight(missile, false);
    return;
  }
  // A row without light leaves an existing one in place, whereas lights being off, or the no-light
  // flag, takes it away above.
  if (row->nLight == 0 && !p->forceLight) return;
  RemoveLight(missile, false);
  if (LightRecord* light = LightCreate(missile, 1, row->nLight, 255, row->nRed, row->nGreen, row->nBlue))
    gMissileLights[missile] = light;
}

// Has to run while the missile still exists, because both the sound and the light are looked up by
// the unit.
void ReleaseTravel(Unit* missile, const MissilesRecord* row) {
  const i32 travel = Sound16(row->wTravelSound);
  if (travel >= 0)
    if (const u32 h = UnitSndFindPlaying(missile, travel)) SoundReleaseUnit(h, missile, 0);
  RemoveLight(missile, true);
}

void RemoveUnit(Unit* missile) {
  if (missile->dwFlags & UNIT_FLAG_LOCAL)
    RemoveLocalClientUnit(missile->dwUnitId, missile->eType);
  else
    RemoveClientUnit(missile->dwUnitId, missile->eType);
}

// The common test of the collision checks.
bool CommonTest(Unit* candidate, Unit* missile, Unit* owner, const MissilesRecord* row) {
  // Both bits are required. ClientCreateMissile clears the candidate bit on what it makes, so this
  // test refuses those missiles.
  if ((candidate->dwFlags & (kFlagCandidate | kFlagHittable)) != (kFlagCandidate | kFlagHittable)) return false;
  if (row->nNextHit && UnitHasState(candidate, kStateNextHit)) return false;
  // The unit met last, or the owner at the start, is not struck again until the missile has met
  // another.
  if (MissileIsTarget(missile, candidate)) return false;
  return !owner || ClientUnitCanTarget(owner, candidate) || row->nCollideFriend;
}

struct CollideContext {
  Unit* missile;
  Unit* owner;
  const MissilesRecord* row;
};

i32 CheckPlayerOrAlly(Unit* u, void* c) {
  auto* k = static_cast<CollideContext*>(c);
  if (u->eType == UNIT_PLAYER) return CommonTest(u, k->missile, k->owner, k->row);
  // Monsters of alignment 2 skip the common test here; MissileCltHitDispatch still checks the
  // next-hit state, the last target and the flags before anything happens.
  return u->eType == UNIT_MONSTER && UnitGetAlignment(u) == 2;
}
i32 CheckMonster(Unit* u, void* c) {
  auto* k = static_cast<CollideContext*>(c);
  return u->eType == UNIT_MONSTER && CommonTest(u, k->missile, k->owner, k->row);
}
i32 CheckMover(Unit* u, void* c) {
  auto* k = static_cast<CollideContext*>(c);
  return IsMover(u) && CommonTest(u, k->missile, k->owner, k->row);
}
i32 CheckMissile(Unit* u, void*) {
  const MissilesRecord* r = u->eType == UNIT_MISSILE ? RowOf(u) : nullptr;
  return r && (r->dwFlags & MISSILE_CAN_DESTROY);
}

struct CollisionRow {
  UnitTestFunc check;
  i32 mask;
};
// Indexed by collide type. The mask becomes the path's block mask in MissileClientInit, and the
// check picks units in Step; a null check means no unit is searched for. The bound of 9 is
// repeated in CollideType and MissileClientInit and must change with the table.
constexpr CollisionRow MissileCltCollisionTable[9] = {
    {nullptr, 0},      {CheckPlayerOrAlly, 0x84}, {CheckMonster, 0x104}, {CheckMover, 0x184}, {nullptr, 0},
    {CheckMonster, 0x104}, {nullptr, 0x4},        {CheckMissile, 0x40},  {CheckMover, 0x185}};

// A function slot outside its table: the default runs, logged once per row.
void LogSlotOnce(const char* column, i32 row, i32 slot) {
  static std::unordered_map<i32, i32> seen[2];
  // The fifth letter tells the two column names apart: H in pCltHitFunc, D in pCltDoFunc.
  auto& rows = seen[column[4] == 'H' ? 1 : 0];
  // The size limit bounds the memory; past 4096 rows nothing more is logged.
  if (rows.size() < 4096 && rows.emplace(row, slot).second)
    LogPrintf("Missile row %d has %s %d, outside its table; the default runs.", row, column, slot);
}

i32 CollideType(Unit* missile) {
  // The mode holds the row's collide type, set in MissileClientInit. A value outside the table
  // counts as 0, which collides with nothing.
  return missile->dwMode < 9 ? static_cast<i32>(missile->dwMode) : 0;
}

// Runs when the delay list made in MissileCltHitDispatch ends, and lets such missiles hit the unit
// again.
void ClearNextHit(Unit* linked, i32 state, StatList*) {
  if (linked) UnitSetState(linked, state, 0);
}

void Animate(Unit* missile, const MissilesRecord* row) {
  const i32 length = missile->nFrameCount;
  if (!row->nLoopAnim) {
    if (!UnitIsAnimFinished(missile)) UnitAdvanceAnimation(missile);
    return;
  }
  // The middle section repeats until just enough life is left for the tail. With length 20, start
  // 5 and stop 15, it loops while more than 6 frames remain, and at 15 * 256 the animation goes
  // back by 10 * 256.
  const bool subLoop = row->nSubLoop && MissileGetCurrentFrame(missile) > row->nAnimLen - row->nSubStop + 1;
  missile->nAnimFrame += missile->nAnimRate;
  if (subLoop) {
    if (missile->nAnimFrame >= row->nSubStop * 256) missile->nAnimFrame -= (row->nSubStop - row->nSubStart) * 256;
  } else if (length > 0 && missile->nAnimFrame >= length) {
    missile->nAnimFrame %= length;
  }
}

// Steps 2 to 11 of the default step; false once the missile ended.
bool Step(Unit* missile, const MissilesRecord* row) {
  const i32 elapsed = MissileGetTotalFrames(missile) - MissileGetCurrentFrame(missile);
  // Both values count frames left, so the missile is active once its remaining life has fallen to
  // the activate frame. Before that it moves and ages, but does not animate or collide.
  const bool active = MissileGetCurrentFrame(missile) <= MissileGetActivateFrame(missile);
  if (active && elapsed > row->nInitSteps) missile->dwFlagsEx &= ~kFlagExInitSteps;
  // Particles that have ended finish the missile as a wall hit, so its effects play.
  if (!ParticleIsRunning(missile)) {
    MissileCltHitDispatch(missile, nullptr, 1);
    return false;
  }
  if (active) Animate(missile, row);
  UnitPath* path = PathOf(missile);
  if (path && PathGetVelocity(path) != 0) PathAdvanceStep(missile, 0);
  const i32 left = MissileGetCurrentFrame(missile) - 1;
  MissileSetCurrentFrame(missile, left);
  if (left < 1) {
    // Running out of life is neither a unit nor a wall hit, so effects play only if the row has
    // nAlwaysExplode.
    MissileCltHitDispatch(missile, nullptr, 0);
    return false;
  }
  if (!active) return true;
  if (row->nCltSrcTown) {
    Unit* owner = OwnerOf(missile);
    if (!owner || DungeonIsTownRoom(UnitGetRoom(owner))) {
      // With its owner in town or gone, the missile keeps at most nCltSrcTown frames: 40 left with
      // a value of 8 become 8.
      if (MissileGetCurrentFrame(missile) >= row->nCltSrcTown) MissileSetCurrentFrame(missile, row->nCltSrcTown);
      if (!row->nLoopAnim && row->nAnimLen > row->nCltSrcTown)
        missile->nAnimFrame = (row->nAnimLen - row->nCltSrcTown) * 256;
    }
  }
  const i32 type = CollideType(missile);
  if (type == 0 || !path) return true;
  const u16 under = PathGetCollisionUnderUnit(path);
  // Terrain ends a missile of any type but 0. This comes before the unit search, so a wall wins
  // over a unit reached in the same step.
  if (under & kTerrainBits) {
    MissileCltHitDispatch(missile, nullptr, 1);
    return false;
  }
  // Type 6 collides with terrain alone. With nothing under the missile the unit search is skipped.
  if (type == 6 || !row->nClientCol || under == 0) return true;
  const CollisionRow& c = MissileCltCollisionTable[type];
  if (!c.check) return true;
  GameRoom* room = UnitGetRoom(missile);
  if (!room) return true;
  CollideContext context{missile, OwnerOf(missile), row};
  PathPoint squares[PATH_SAVED_STEPS];
  // Every square saved from this step is tested, not just the last, so a fast missile does not
  // jump over a unit.
  const i32 count = PathGetSavedSteps(path, squares);
  const i32 size = UnitGetSizeX(missile);
  for (i32 i = 0; i < count; ++i) {
    Unit* hit = UnitFindTouchingUnit(room, squares[i].wX, squares[i].wY, c.check, &context, size > 1 ? size : 1);
    if (hit && !ClientUnitIsDead(hit)) {
      MissileCltHitDispatch(missile, hit, 0);
      // Returned even if the missile pierced the unit or the hit was refused, so the caller does
      // nothing more with it this time.
      return false;
    }
  }
  return true;
}

}  // namespace

LightRecord* MissileCltGetLight(Unit* missile) {
  auto it = gMissileLights.find(missile);
  return it == gMissileLights.end() ? nullptr : it->second;
}
void MissileCltRemoveLight(Unit* missile) { RemoveLight(missile, false); }
LightRecord* MissileCltReplaceLight(Unit* missile, i32 radius, u8 intensity, u8 red, u8 green, u8 blue) {
  if (!missile) return nullptr;
  RemoveLight(missile, false);
  // The old light is already gone here, so with lights off the missile is left without one.
  if (!gLights) return nullptr;
  LightRecord* light = LightCreate(missile, 1, radius, intensity, red, green, blue);
  if (light) gMissileLights[missile] = light;
  return light;
}

i32 MissileCltCount() { return gMissiles; }

BOOL MissileLightsEnabled() { return gLights; }
void MissileLightsSetEnabled(BOOL on) { gLights = on != 0; }

// Counted in frames left, like the current frame, not in frames since the start.
i32 MissileGetActivateFrame(Unit* missile) { return MissileGetValueC(missile); }
void MissileSetActivateFrame(Unit* missile, i32 frame) { MissileSetValueC(missile, frame); }

Unit* ClientCreateMissile(ClientMissileParams* p) {
  if (!p) return nullptr;
  const MissilesRecord* row =
      p->missile >= 0 && p->missile < sgtDataTables.nNumMissiles ? DataTablesGetMissileRecord(p->missile) : nullptr;
  if (!row) return nullptr;
  i32 x = p->x, y = p->y;
  if (!(p->flags & CLT_MISSILE_AT_POINT)) {
    if (!p->source) return nullptr;
    ClientUnitGetSquare(p->source, &x, &y);
  }
  Unit* owner = p->owner;
  // Checked before anything is allocated, so a point outside the known rooms costs nothing to
  // refuse.
  if (!Reachable(owner, x, y)) return nullptr;
  i32 aimX = x, aimY = y;
  // The offset wins if both target flags are set. With neither, the aim is the start square, which
  // for a moving missile with an owner and no target is replaced by a point the owner faces.
  if (p->flags & CLT_MISSILE_TARGET_OFFSET) {
    aimX = x + p->targetX;
    aimY = y + p->targetY;
  } else if (p->flags & CLT_MISSILE_TARGET_POINT) {
    aimX = p->targetX;
    aimY = p->targetY;
  }
  i64 velocity;
  if (p->flags & CLT_MISSILE_VELOCITY)
    velocity = (p->flags & CLT_MISSILE_RAW_VELOCITY) ? p->velocity : static_cast<i64>(p->velocity) << 8;
  else
    velocity = static_cast<i64>(row->nVel + row->nVelLev * p->level / 8) << 8;
  i32 factor = 100;
  if (owner && (row->dwFlags & MISSILE_CAN_SLOW) && UnitHasState(owner, kStateSlowed)) {
    StatList* list = StatsGetListWithState(owner, kStateSlowed);
    factor = list ? StatsListGetBaseStatEx(list, kStatSlowFactor, 0) : 100;
    if (factor < 0) factor = 0;
    velocity = velocity * factor / 100;
  }
  // Three quarters of the speed are used, so 6912 becomes 5184. Large values divide first, which
  // loses the remainder below 100.
  if (velocity != 0) velocity = velocity > 0x100000 ? velocity / 100 * 75 : velocity * 75 / 100;
  Unit* target = p->target;
  if (velocity != 0) {
    i32 ox = 0, oy = 0;
    if (owner) ClientUnitGetSquare(owner, &ox, &oy);
    if (owner && !target && aimX == x && aimY == y) UnitGetFacingPoint(owner, &aimX, &aimY);
    if (owner && target && target != owner) {
      i32 tx, ty;
      ClientUnitGetSquare(target, &tx, &ty);
      // A target on the owner's own square gives no direction, so the missile follows the owner's
      // facing and stops tracking the unit.
      if (tx == ox && ty == oy) {
        UnitGetFacingPoint(owner, &aimX, &aimY);
        target = nullptr;
      }
    }
    i32 ax = aimX, ay = aimY;
    if (target) ClientUnitGetSquare(target, &ax, &ay);
    const i64 dx = static_cast<i64>(ax) - x, dy = static_cast<i64>(ay) - y;
    // A moving missile must aim less than 100 squares away on each axis: 99 is accepted, 100 gives
    // no missile.
    if (dx <= -100 || dx >= 100 || dy <= -100 || dy >= 100) return nullptr;
  }
  if (gMissiles >= CLT_MISSILE_CAP) {
    if (!gCapLogged) LogPrintf("The client holds %d missiles; row %d is not made.", gMissiles, p->missile);
    gCapLogged = true;
    return nullptr;
  }
  Unit* missile = ClientCreateLocalUnit(static_cast<u32>(p->missile), x, y, UNIT_MISSILE, 0);
  if (!missile) return nullptr;
  missile->nAnimFrame = 0;
  if (!missile->pStatList) StatsAllocUnitList(missile, 0, nullptr, nullptr, __FILE__, __LINE__);
  // Animation positions are in 256ths of a frame: a length of 20 gives 5120, and an nAnimSpeed of
  // 16 gives a rate of 256, one whole frame.
  missile->nFrameCount = row->nAnimLen * 256;
  MissileSetAnimRate(missile, row->nAnimSpeed * 16);
  i64 range;
  if (p->flags & CLT_MISSILE_RANGE) {
    range = p->range;
  } else {
    // Life in frames grows with level: nRange 30, nLevRange 2 and level 5 give 40. The loops flag
    // adds the length of the repeated section once per loop.
    range = row->nRange + static_cast<i64>(row->nLevRange) * p->level;
    if ((p->flags & CLT_MISSILE_LOOPS) && row->nSubLoop)
      range += static_cast<i64>(row->nSubStop - row->nSubStart) * p->loops;
  }
  if (factor != 0 && factor != 100) range += range * 100 / factor;
  if (p->flags & CLT_MISSILE_ELAPSED) {
    // Makes up for time already passed: the life is shortened and the animation starts as many
    // frames in.
    range -= p->elapsed;
    missile->nAnimFrame = p->elapsed * 256;
  }
  const i32 frames = static_cast<i32>(range < 0 ? 0 : range > 0x7FFF ? 0x7FFF : range);
  MissileSetTotalFrames(missile, frames);
  MissileSetCurrentFrame(missile, frames);
  // With 40 frames and nActivate 5 this stores 35, so the missile becomes active when 35 frames
  // are left.
  MissileSetActivateFrame(missile, frames - ((p->flags & CLT_MISSILE_ACTIVATE) ? p->activateOffset : row->nActivate));
  UnitPath* path = PathOf(missile);
  if (!path) {
    // The unit already exists at this point, so it is removed again rather than left in the world
    // without a path.
    RemoveLocalClientUnit(missile->dwUnitId, UNIT_MISSILE);
    return nullptr;
  }
  PathSetVelocity(path, 0);
  if (target) PathSetTargetUnit(path, target);
  else PathSetTargetCoords(path, aimX, aimY);
  // A missile that stands still keeps its target but has no path worked out.
  if (velocity != 0) {
    PathSetVelocity(path, static_cast<i32>(velocity > 0x7FFFFFFF ? 0x7FFFFFFF : velocity));
    PathFindPath(path, missile, 0);
  }
  if (row->nInitSteps) missile->dwFlagsEx |= kFlagExInitSteps;
  // The owner takes the place of the unit last met, so the missile does not strike it on leaving.
  MissileSetTarget(missile, owner);
  PathSetAcceleration(path, row->nAccel);
  PathSetMaxVelocity(path, row->nMaxVel * 256);
  if (p->flags & CLT_MISSILE_RANDOM_FACING) PathSetDirection(path, static_cast<i32>(SeedRoll(&missile->tSeed, 64)));
  ParticleCreate(missile);
  ParticleRestart(missile);
  if (p->flags & CLT_MISSILE_FIT_DISTANCE) {
    i32 distance = UnitGetDistanceToPoint(missile, aimX, aimY);
    if (distance == 0) distance = 1;
    // A velocity at or below 0 keeps the range as the frames.
    const u32 speed = velocity > 0 && velocity * 16 <= 0xFFFFFFFFll ? static_cast<u32>(velocity * 16) : 0;
    if (speed != 0) {
      // Sets the life to the time the flight takes. Distance 10 at velocity 5184 gives a speed of
      // 82944, and 10 * 65536 / 82944 is cut down to 7 frames.
      const u32 fitted = static_cast<u32>(static_cast<u64>(static_cast<u32>(distance)) * 65536u / speed);
      const i32 f = static_cast<i32>(fitted > 0x7FFF ? 0x7FFF : fitted);
      MissileSetCurrentFrame(missile, f);
      MissileSetTotalFrames(missile, f);
    }
  }
  if (p->flags & CLT_MISSILE_ARC) {
    // Comes after the fitting above, because the arc is spread over the total frames as they stand
    // now.
    ParticleStartArc(missile, MissileGetTotalFrames(missile), p->height);
    ParticleUpdate(missile);
    // Turns the aim into one of 64 directions, for example (100 + 45) & 63 = 17. Turning is then
    // switched off.
    PathSetDirection(path, (aimX + aimY) & 63);
    PathSetTurnEnabled(path, 0);
  }
  MissileSetSkill(missile, p->skill);
  MissileSetLevel(missile, p->level);
  if (owner) {
    UnitSetOwnerRef(missile, owner);
    missile->dwFlagsEx |= UNIT_FLAGEX_HAS_OWNER;
    // Writes the pierce count into the missile's stats, so it needs the stat list allocated above.
    RollPierce(owner, missile, row);
  }
  missile->dwFlags &= ~kFlagCandidate;
  SetLight(missile, row, p);
  // Owner, skill, level and light are in place by now. The callback must leave the missile alive,
  // as the code below goes on using it.
  if (p->callback) p->callback(missile, p->callbackArgument);
  const i32 travel = Sound16(row->wTravelSound);
  if (travel > 0) {
    SoundPlayAtUnit(travel, missile, 0, 0, 0);
    if (owner)
      if (const u32 h = UnitSndFindPlaying(owner, kOwnerSound)) SoundStopById(h);
  }
  if (owner) MonsterClientOnMissile(owner, missile);
  return missile;
}

Unit* ClientCreateMissileAtPoint(Unit* owner, i32 missile, i32 x, i32 y, i32 skill, i32 level) {
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_AT_POINT;
  p.owner = owner;
  p.missile = missile;
  p.x = x;
  p.y = y;
  p.skill = skill;
  p.level = level;
  return ClientCreateMissile(&p);
}

Unit* ClientCreateMissileFromUnit(Unit* source, i32 missile, i32 targetX, i32 targetY, i32 skill, i32 level) {
  // The source may itself be a missile, as when an explosion is made: the new one starts at the
  // source but belongs to the unit that sent it.
  Unit* owner = FiringOwner(source);
  if (!owner) return nullptr;
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_TARGET_POINT;
  p.owner = owner;
  p.source = source;
  p.missile = missile;
  p.targetX = targetX;
  p.targetY = targetY;
  p.skill = skill;
  p.level = level;
  return ClientCreateMissile(&p);
}

Unit* ClientCreateMissileArc(Unit* unit, i32 missile, i32 dx, i32 dy, i32 targetX, i32 targetY, i32 skill, i32 level,
                             i32 height) {
  Unit* owner = FiringOwner(unit);
  if (!owner) return nullptr;
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT | CLT_MISSILE_ARC | CLT_MISSILE_FIT_DISTANCE;
  p.owner = owner;
  p.missile = missile;
  ClientUnitGetSquare(unit, &p.x, &p.y);
  p.x += dx;
  p.y += dy;
  // A zero in either coordinate counts as no target, and the unit is asked for its own. If one is
  // still zero, nothing is made.
  if (targetX == 0 || targetY == 0) UnitGetTargetPoint(unit, &targetX, &targetY);
  if (targetX == 0 || targetY == 0) return nullptr;
  p.targetX = targetX;
  p.targetY = targetY;
  p.skill = skill;
  p.level = level;
  p.height = height == 0 ? 30 : height;
  return ClientCreateMissile(&p);
}

Unit* ClientCreateMissileToOwnerTarget(Unit* unit, i32 missile, i32 skill, i32 level) {
  Unit* owner = FiringOwner(unit);
  if (!owner) return nullptr;
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_TARGET_POINT | CLT_MISSILE_FIT_DISTANCE;
  p.owner = owner;
  p.source = unit;
  p.missile = missile;
  // The aim comes from the owner while the start is the passed unit, so a missile can send another
  // to where its owner is aiming.
  if (!UnitGetTargetPoint(owner, &p.targetX, &p.targetY)) return nullptr;
  p.skill = skill;
  p.level = level;
  return ClientCreateMissile(&p);
}

Unit* ClientCreateMissileFromMessage(const u8* m) {
  const i32 cls = KLoad16(m + 5);
  if (!DataTablesGetMissileRecord(cls) || cls >= sgtDataTables.nNumMissiles) {
    LogPrintf("Server message 0x73 names missile class %d, which the table lacks; it is dropped.", cls);
    return nullptr;
  }
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_FROM_SERVER | CLT_MISSILE_AT_POINT;
  p.owner = GetPlayerUnit();
  p.missile = cls;
  p.x = static_cast<i32>(KLoad32(m + 7));
  p.y = static_cast<i32>(KLoad32(m + 11));
  p.level = m[30];
  const i32 tx = static_cast<i32>(KLoad32(m + 15)), ty = static_cast<i32>(KLoad32(m + 19));
  // Both must be non-zero to count as a target. Otherwise the aim is left to ClientCreateMissile.
  if (tx != 0 && ty != 0) {
    p.flags |= CLT_MISSILE_TARGET_POINT;
    p.targetX = tx;
    p.targetY = ty;
  }
  Unit* missile = ClientCreateMissile(&p);
  if (!missile) return nullptr;
  missile->dwOwnerType = m[25];
  missile->dwOwnerId = KLoad32(m + 26);
  missile->dwFlagsEx |= UNIT_FLAGEX_HAS_OWNER;
  // Made with the controlled unit as its owner, it starts with that unit as
  // the one it has met; the unit that shot it takes that place, so that it
  // does not strike its own shooter on its first step.
  if (Unit* owner = OwnerOf(missile)) MissileSetTarget(missile, owner);
  // Replaces the count that RollPierce worked out from the controlled unit; zero leaves that count
  // as it is.
  if (m[31]) StatsSetUnitStat(missile, kStatPierceCount, m[31], 0);
  // Only the frames left are taken from the message. The total stays as made, so the elapsed time
  // in Step is the difference between the two.
  MissileSetCurrentFrame(missile, static_cast<i16>(KLoad16(m + 23)));
  if (missile->nFrameCount > 0)
    missile->nAnimFrame = static_cast<i32>(SeedRoll(&missile->tSeed, missile->nFrameCount >> 8)) << 8;
  return missile;
}

void MissileClientInit(Unit* missile, GameRoom* room, i32 x, i32 y) {
  const MissilesRecord* row = RowOf(missile);
  if (!row) return;
  MissileDataAlloc(missile, __FILE__, __LINE__);
  // Paired with MissileClientFree, which lowers the count only if the unit has missile data. A
  // unit without a row returns above with neither.
  ++gMissiles;
  UnitSetMode(missile, row->nCollideType);
  UnitPath* path = PathCreate(nullptr, room, x, y, missile, 1);
  if (path) {
    PathChangeFootprintFlag(path, row->nCollision ? 0x40 : 0);
    PathSetBlockMask(path, MissileCltCollisionTable[row->nCollideType < 9 ? row->nCollideType : 0].mask);
  }
  if (row->dwFlags & MISSILE_CAN_DESTROY) missile->dwFlags |= kFlagHittable;
  else missile->dwFlags &= ~kFlagHittable;
  missile->dwFlags &= ~(0x2u | kFlagCandidate);
  missile->dwFlags |= kFlagInit;
}

void MissileClientFree(Unit* missile) {
  if (MissileGetData(missile) && gMissiles > 0) --gMissiles;
  if (gMissiles < CLT_MISSILE_CAP / 2) gCapLogged = false;
  // The map is cleared here whatever way the missile ended, so no entry outlives its key.
  RemoveLight(missile, false);
  MissileDataFree(missile, __FILE__, __LINE__);
}

void MissileCltFlicker(Unit* missile) {
  const MissilesRecord* row = RowOf(missile);
  auto it = gMissileLights.find(missile);
  if (!row || !row->nFlicker || it == gMissileLights.end()) return;
  // Changes the light only on every fourth animation frame, and not while its radius is below the
  // row's own.
  if (((missile->nAnimFrame >> 8) & 3) != 0 || LightGetRadius(it->second) < row->nLight) return;
  // The new radius starts from the row's value: nLight 6 and nFlicker 3 give 6, 7 or 8.
  LightSetRadius(it->second, row->nLight + static_cast<i32>(SeedRoll(&missile->tSeed, row->nFlicker)));
}

void MissileCltDoDispatch(Unit* missile) {
  const MissilesRecord* row = RowOf(missile);
  if (!row) {
    RemoveUnit(missile);
    return;
  }
  if (row->nFlicker) MissileCltFlicker(missile);
  i32 x, y;
  ClientUnitGetSquare(missile, &x, &y);
  GameRoom* room = UnitGetRoom(missile);
  // A missile without a room is looked up by its square, so that the town test still has a room to
  // work on.
  if (!room) room = RoomFindContainingPoint(nullptr, x, y);
  if (!(row->dwFlags & MISSILE_TOWN) && DungeonIsTownRoom(room)) {
    MissileClientRemove(missile);
    return;
  }
  const i32 slot = row->nCltDoFunc;
  if (slot < 0 || slot >= CLT_MISSILE_DO_SLOTS) {
    LogSlotOnce("pCltDoFunc", missile->dwClassId, slot);
    MissileCltDo1(missile);
    return;
  }
  // An empty slot within the table does nothing, so such a missile neither moves nor ages here.
  // Only a slot outside it falls back to the default.
  if (MissileCltDoFuncTable[slot]) MissileCltDoFuncTable[slot](missile);
}

void MissileCltDo1(Unit* missile) {
  const MissilesRecord* row = RowOf(missile);
  if (!row) return;
  const u32 type = ClientGetGameType();
  Unit* owner = OwnerOf(missile);
  // Worked out before Step, which may remove the missile.
  const bool extra = (type == 0 || type == 1 || type == 6 || type == 8) && owner && owner == GetPlayerUnit();
  if (!Step(missile, row)) return;
  UnitPath* path = PathOf(missile);
  // True just after the first step, as with 40 total and 39 left. In these game types the player's
  // own moving missile then takes a second step at once.
  if (extra && MissileGetTotalFrames(missile) - MissileGetCurrentFrame(missile) == 1 && path &&
      PathGetVelocity(path) != 0)
    Step(missile, row);
}

Unit* MissileCltHitDispatch(Unit* missile, Unit* target, BOOL wall) {
  if (!missile) return nullptr;
  const MissilesRecord* row = RowOf(missile);
  if (!row) return nullptr;
  Unit* owner = OwnerOf(missile);
  if (target) {
    // Returns before the target is remembered, so the missile can still hit this unit once the
    // state has ended.
    if (row->nNextHit && UnitHasState(target, kStateNextHit)) return nullptr;
    if (MissileIsTarget(missile, target)) return nullptr;
    // Remembered even if a check below refuses the hit, so the same unit is not taken again on the
    // next step.
    MissileSetTarget(missile, target);
    if (!(target->dwFlags & kFlagHittable)) return nullptr;
    if (owner && !ClientUnitCanTarget(owner, target) && !row->nCollideFriend) return nullptr;
  }
  bool fliesOn = false;
  if (IsMover(owner) && target && (row->dwFlags & MISSILE_PIERCE) &&
      (UnitHasState(owner, kStatePierce) || StatsGetUnitStat(owner, kStatPierceB, 0) != 0))
    fliesOn = MissileCltPierceCheck(missile) != 0;
  Unit* explosion = nullptr;
  if (target || wall || row->nAlwaysExplode) {
    if (row->nNextHit && target) {
      // Keeps the target from being hit by missiles with nNextHit for nNextDelay frames. The
      // callback takes the state off when the list ends.
      StatList* list = StatsAllocList(nullptr, 2, static_cast<i32>(ClientGetGameFrame()) + row->nNextDelay,
                                      target->eType, target->dwUnitId, __FILE__, __LINE__);
      if (list) {
        StatsListSetState(list, kStateNextHit);
        StatsListSetRemoveCallback(list, ClearNextHit);
        StatsListLinkToUnit(target, list, 1);
        UnitSetState(target, kStateNextHit, 1);
      }
    }
    if (target) ClientUnitEventTrigger(0, target, missile, 0);
    const i32 slot = row->nCltHitFunc;
    if (slot < 0 || slot >= CLT_MISSILE_HIT_SLOTS) {
      LogSlotOnce("pCltHitFunc", missile->dwClassId, slot);
    } else if (MissileCltHitFuncTable[slot] && MissileCltHitFuncTable[slot](missile, target) == 0) {
      // The slot may have ended the missile itself (a missing row).
      return nullptr;
    }
    const i32 hitSound = Sound16(row->wHitSound);
    // The hit sound stays where the hit was: freeing the missile stops the
    // sounds it still holds, before this one had its first tick.
    if (hitSound >= 0)
      if (const SoundHandle h = SoundPlayAtUnit(hitSound, missile, 0, 0, 0)) SoundReleaseUnit(h, missile, 0);
    const i32 burst = Sound16(row->wExplosionMissile);
    if (burst >= 0) {
      explosion = ClientCreateMissileFromUnit(missile, burst, 0, 0, MissileGetSkill(missile), MissileGetLevel(missile));
      if (explosion) {
        // The explosion was created at the missile's square, so it is moved to the exact particle
        // position. Its particles are then stopped and started again from there.
        ParticleSetPosition(explosion, ParticleGetX(missile), ParticleGetY(missile), ParticleGetZ(missile));
        ParticleStop(explosion);
        ParticleRestart(explosion);
        const i32 facing = burst == kRandomFacingRow ? static_cast<i32>(SeedRoll(&explosion->tSeed, 64))
                                                     : static_cast<i32>(UnitGetDirection(missile));
        if (UnitPath* path = PathOf(explosion)) PathSetNewDirection(path, facing);
      }
    }
  }
  // Without nCollideKill a unit hit plays its effects but leaves the missile flying, with its
  // travel sound and light.
  if (target && !row->nCollideKill) return nullptr;
  ReleaseTravel(missile, row);
  if (!fliesOn) RemoveUnit(missile);
  return explosion;
}

// Uses up one pierce with each success, so it is not a plain query: a count of 2 lets the missile
// pass two units and end at the third.
BOOL MissileCltPierceCheck(Unit* missile) {
  const i32 left = StatsGetUnitStat(missile, kStatPierceCount, 0);
  if (left <= 0) return 0;
  StatsSetUnitStat(missile, kStatPierceCount, left - 1, 0);
  return 1;
}

void MissileClientRemove(Unit* missile) {
  if (!missile) return;
  if (const MissilesRecord* row = RowOf(missile)) ReleaseTravel(missile, row);
  RemoveUnit(missile);
}

void MissileCltDo43(Unit* missile) {
  Unit* owner = OwnerOf(missile);
  if (!owner) {
    MissileClientRemove(missile);
    return;
  }
  if (IsMover(owner) && ClientUnitIsDead(owner)) {
    MissileCltHitDispatch(missile, nullptr, 0);
    return;
  }
  // The missile stays on its owner. This function does not call Step, so it neither counts down
  // the life nor tests for collisions, and the missile lasts until the owner dies or is gone.
  PathCopyPosition(missile, owner);
  missile->nAnimFrame += missile->nAnimRate;
  if (missile->nFrameCount > 0) missile->nAnimFrame %= missile->nFrameCount;
}

// The result decides whether MissileCltHitDispatch goes on. For a player's missile on a monster it
// does so only if the monster is that player's own pet; for other pairs it stops, and without a
// target or owner it continues.
i32 MissileCltHit40(Unit* missile, Unit* target) {
  Unit* owner = OwnerOf(missile);
  if (!target || !owner) return 1;
  if (owner->eType == UNIT_PLAYER && target->eType == UNIT_MONSTER)
    return RosterGetPetOwnerId(target->dwUnitId) == static_cast<i32>(owner->dwUnitId) ? 1 : 0;
  return 0;
}
