/*
 * Builds a missile unit from a creation record and its missiles row, ends missiles again, and
 * describes them to clients. MissilesCreateMissile makes its checks on owner, row, room and aim
 * before the unit exists, so those refusals leave nothing to undo. It then sets the frame counts
 * and the path, and after that the stats, owner and pierces, and registers the frame event near
 * the end, when the missile is ready to be driven. Velocities are held in 1/256 of the row's unit,
 * and the current frame starts at the total and runs down. Damage and pierces are worked out from
 * the owner at creation.
 */
#include "VqGame/MISSILES/Missiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/MISSILES/MissMode.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMove.h"

namespace {

constexpr i32 kFrameEvent = MISSILE_FRAME_EVENT;
// An aim must be less than this far from the start on each axis: 99 squares pass, 100 are refused.
constexpr i32 kMaxAimAxis = 100;
constexpr i32 kStateSlowMissiles = 87;
constexpr i32 kStatSlowMissiles = 161;
constexpr i32 kStatToHit = 19;
constexpr i32 kStatPierceA = 166;
constexpr i32 kStatPierceB = 156;
constexpr i32 kStatDamageRate = 327;
// The same stat has two uses: on the owner its base value seeds the pierce rolls, on the missile
// it holds the number of pierces rolled.
constexpr i32 kStatPierceCount = 328;
constexpr u32 kFlagCanDestroy = 0x4;
constexpr u32 kFlagsClearedAtInit = 0x2 | 0x8;
constexpr i32 kFootprintCollision = 0x40;
constexpr i32 kMaxPierces = 4;
constexpr u32 kPierceMultiplier = 0x6AC690C5u;


// Only players and monsters may own missiles; a null unit fails too, which saves callers a
// separate test.
bool Mover(const Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER); }

i32 ClampI32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

// A collide type the table does not have is logged once per missiles row.
i32 CollideTypeOf(const MissilesRecord* row, i32 missile) {
  const i32 type = row->nCollideType;
  if (type >= 0 && type < MISSILE_COLLIDE_ROWS) return type;
  static thread_local u32 logged[64] = {};
  // The 64 words form a bitmap of 2048 bits, indexed by the low 11 bits of the row. Row 70 is bit
  // 6 of word 2. The mask keeps any row number inside the array.
  const u32 bit = static_cast<u32>(missile) & 2047u;
  if (!(logged[bit >> 5] & (1u << (bit & 31)))) {
    logged[bit >> 5] |= 1u << (bit & 31);
    std::fprintf(stderr, "missiles row %d: collide type %d is none of 0-8, collides as 0\n", missile, type);
  }
  return 0;
}

}  // namespace

// A type outside the table gives mask 0 instead of reading past it. MissilesCreateMissile passes a
// type that CollideTypeOf has already brought into range.
i32 MissilesGetCollisionMask(i32 collideType) {
  if (collideType < 0 || collideType >= MISSILE_COLLIDE_ROWS) return 0;
  return MissileCollisionTable[collideType].nMask;
}

// The missile data must be allocated here before any of the MissileSet calls in
// MissilesCreateMissile can store into it.
void MissilesInitUnit(KGAMEDATA* game, Unit* unit, u32 id) {
  unit->dwUnitId = id;
  MissileDataAlloc(unit, __FILE__, __LINE__);
  unit->dwFlags &= ~kFlagsClearedAtInit;
  EventFreeUnitEvents(game, unit);
}

void MissilesFreeUnit(KGAMEDATA* game, Unit* unit) {
  MissileDataFree(unit, __FILE__, __LINE__);
  EventRemoveAllUnitEvents(game, unit);
}

void MissilesRemoveAll(KGAMEDATA* game) {
  if (!game) return;
  Unit** table = SUnitGetTable(game, UNIT_MISSILE);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b) {
    for (Unit* u = table[b]; u;) {
      // The next link is read before the removal, because the removed unit can no longer be relied
      // on to lead to the rest of its bucket.
      Unit* next = SUnitGetNextInHash(u);
      SUnitRemove(game, u);
      u = next;
    }
  }
}

// Counts successes in a row, up to four, and stops at the first failure. The rolls use a local
// seed taken from the owner's stat, so they do not disturb the owner's or the game's random
// sequence, and an unchanged stat gives the same rolls again.
void MissilesRollPierce(Unit* owner, Unit* missile) {
  if (!Mover(owner) || !missile) return;
  const MissilesRecord* row = DataTablesGetMissileRecord(static_cast<i32>(missile->dwClassId));
  if (!row || !(row->dwFlags & MISSILE_PIERCE)) return;
  const i64 chance = i64{StatsGetUnitStat(owner, kStatPierceA, 0)} + StatsGetUnitStat(owner, kStatPierceB, 0);
  // Without any chance the stat is left unset. A negative sum goes on, but fails the first roll
  // and stores 0.
  if (chance == 0) return;
  SeedRecord seed{};
  SeedInit(&seed, static_cast<u32>(StatsGetUnitBaseStat(owner, kStatPierceCount, 0)));
  i32 count = 0;
  while (count < kMaxPierces) {
    const u64 next = u64{seed.dwLow} * kPierceMultiplier + seed.dwHigh;
    seed.dwLow = static_cast<u32>(next);
    seed.dwHigh = static_cast<u32>(next >> 32);
    // The roll is 0 to 99 and succeeds when below the chance. A chance of 30 passes on 29 and
    // stops on 30; 100 or more passes each time, so the count reaches the limit of 4.
    if (static_cast<i64>(seed.dwLow % 100u) >= chance) break;
    ++count;
  }
  StatsSetUnitStat(missile, kStatPierceCount, count, 0);
}

void MissilesSetDamageFromOwner(Unit* owner, Unit* origin, Unit* missile, i32 level) {
  if (!owner || !missile) return;
  const bool player = owner->eType == UNIT_PLAYER;
  // For a player the weapon stats are selected only for the calculation and restored below. An
  // early return between the two calls would leave the selection in place.
  if (player) PlayerSelectSkillWeaponStats(owner, 0);
  MissileDamageRecord record{};
  MissilesCalcDamage(&record, owner, origin, missile, level);
  MissileSetDamageStats(origin ? origin : owner, missile, &record, level);
  if (player) PlayerRestoreWeaponStats(owner, 0);
}

Unit* MissilesCreateMissile(KGAMEDATA* game, MissileCreateParams* p) {
  if (!game || !p || !Mover(p->hOwner) || !sgptDataTables) return nullptr;
  if (p->nMissile < 0 || p->nMissile >= sgptDataTables->nNumMissiles) return nullptr;
  const MissilesRecord* row = DataTablesGetMissileRecord(p->nMissile);
  if (!row) return nullptr;
  Unit* owner = p->hOwner;
  i32 x = p->nX, y = p->nY;
  // Without this flag the missile starts at its origin's square, so the origin is required; with
  // it, nX and nY are used and the origin may be null.
  if (!(p->dwFlags & MISSILE_CREATE_AT_POINT)) {
    if (!p->hOrigin) return nullptr;
    x = UnitGetX(p->hOrigin);
    y = UnitGetY(p->hOrigin);
  }
  // The search begins at the owner's room, so a start point it cannot find from there makes no
  // missile.
  GameRoom* room = RoomFindContainingPoint(UnitGetRoom(owner), x, y);
  if (!room) return nullptr;
  i64 ax = x, ay = y;
  // An offset wins when both target flags are set. With neither, the aim stays on the start
  // square.
  if (p->dwFlags & MISSILE_CREATE_TARGET_OFFSET) {
    ax = i64{x} + p->nTargetX;
    ay = i64{y} + p->nTargetY;
  } else if (p->dwFlags & MISSILE_CREATE_TARGET_POINT) {
    ax = p->nTargetX;
    ay = p->nTargetY;
  }
  // 64 bits: table values and overrides never wrap.
  i64 velocity = 0;
  if (p->dwFlags & MISSILE_CREATE_VELOCITY)
    velocity = (p->dwFlags & MISSILE_CREATE_RAW_VELOCITY) ? i64{p->nVelocity} : i64{p->nVelocity} * 256;
  else
    velocity = (i64{row->nVelLev} * p->nSkillLevel / 8 + row->nVel) * 256;
  // The slowing stat is a percentage of the speed: 50 halves it. It applies to a velocity given by
  // the caller as well as to the row's.
  if ((row->dwFlags & MISSILE_CAN_SLOW) && UnitHasState(owner, kStateSlowMissiles))
    if (StatList* slow = StatsGetListWithState(owner, kStateSlowMissiles))
      velocity = i64{StatsListGetBaseStat(slow, kStatSlowMissiles, 0)} * velocity / 100;
  // Three quarters of the speed is kept, for caller velocities too: 4352 becomes 3264. The clamp
  // makes the later cast to i32 exact.
  velocity = std::clamp<i64>(velocity * 75 / 100, INT32_MIN, INT32_MAX);
  Unit* target = p->hTarget;
  // A moving missile needs a direction, so an aim on the start square is shifted by (1, 1). A
  // target sharing the owner's square is dropped for the shifted point, unless it is the owner. A
  // standing missile skips all this, including the distance limit.
  if (velocity != 0) {
    if (!target && ax == x && ay == y) {
      ax += 1;
      ay += 1;
    } else if (target && target != owner && UnitGetX(target) == UnitGetX(owner) && UnitGetY(target) == UnitGetY(owner)) {
      target = nullptr;
      ax += 1;
      ay += 1;
    }
    const i64 aimX = target ? UnitGetX(target) : ax, aimY = target ? UnitGetY(target) : ay;
    if (std::llabs(aimX - x) >= kMaxAimAxis || std::llabs(aimY - y) >= kMaxAimAxis) return nullptr;
  }
  const i32 collideType = CollideTypeOf(row, p->nMissile);
  Unit* missile = SUnitCreate(game, UNIT_MISSILE, p->nMissile, x, y, room, SUNIT_CREATE_PLACE, row->nCollideType, 0);
  if (!missile) return nullptr;
  i64 range = 0;
  if (p->dwFlags & MISSILE_CREATE_RANGE) {
    range = p->nRange;
  } else {
    range = i64{row->nRange} + i64{row->nLevRange} * p->nSkillLevel;
    // Each loop adds one pass of the sub-loop: nSubStart 5, nSubStop 15 and three loops add 30
    // frames.
    if ((p->dwFlags & MISSILE_CREATE_LOOPS) && row->nSubLoop)
      range += (i64{row->nSubStop} - row->nSubStart) * p->nLoops;
  }
  // Skipped frames shorten the life and advance the animation by the same amount. The sequence
  // frame is in 1/256 frames, so skipping 4 stores 1024.
  if (p->dwFlags & MISSILE_CREATE_SKIP_FRAMES) {
    range -= p->nSkipFrames;
    missile->nSeqFrame = ClampI32(i64{p->nSkipFrames} << 8);
  }
  // The clamp keeps the count within 16 bits, the width in which MissilesSendMissileToClient sends
  // the current frame.
  const i32 frames = static_cast<i32>(std::clamp<i64>(range, INT16_MIN, INT16_MAX));
  MissileSetTotalFrames(missile, frames);
  MissileSetCurrentFrame(missile, frames);
  const i32 activate = (p->dwFlags & MISSILE_CREATE_ACTIVATE) ? p->nActivateFrames : row->nActivate;
  // Stored as a value of the falling frame count: 100 frames with 10 to activate give 90, the
  // count left after ten frames.
  MissileSetValueC(missile, ClampI32(i64{frames} - activate));
  auto* path = static_cast<UnitPath*>(missile->hPath);
  if (!path) {
    // No path to fly on: nothing is left half made.
    SUnitRemove(game, missile);
    return nullptr;
  }
  // The velocity stays 0 while the target, footprint and block mask are set. PathFindPath comes
  // after them, so the search works with the final settings.
  PathSetVelocity(path, 0);
  if (target) PathSetTargetUnit(path, target);
  else PathSetTargetCoords(path, ClampI32(ax), ClampI32(ay));
  if (row->nCollision) PathChangeFootprintFlag(path, kFootprintCollision);
  PathSetBlockMask(path, MissilesGetCollisionMask(collideType));
  if (row->dwFlags & MISSILE_CAN_DESTROY) missile->dwFlags |= kFlagCanDestroy;
  if (velocity != 0) {
    PathSetVelocity(path, static_cast<i32>(velocity));
    PathFindPath(path, missile, 0);
  }
  // The missile data's target starts as the owner; the unit or point being flown at is held by the
  // path.
  MissileSetTarget(missile, owner);
  PathSetAcceleration(path, row->nAccel);
  PathSetMaxVelocity(path, row->nMaxVel * 256);
  if (p->dwFlags & MISSILE_CREATE_TIME_TO_TARGET) {
    const u32 d = static_cast<u32>(std::max(UnitGetDistanceToPoint(missile, ClampI32(ax), ClampI32(ay)), 1));
    // This is distance times 4096 over velocity, in whole frames: 20 squares at 4096 give 20, at
    // 3264 give 25. Only the current frame is replaced, the total stays, and velocity 0 gives 0.
    const u32 left = velocity != 0 ? static_cast<u32>((u64{d} * 65536u) / (static_cast<u64>(velocity) * 16u)) : 0u;
    MissileSetCurrentFrame(missile, static_cast<i32>(std::min<u32>(left, INT16_MAX)));
  }
  // The stat list must exist before the init callback and the damage step, which may write stats.
  if (!missile->pStatList) StatsAllocUnitList(missile, 0, nullptr, nullptr, __FILE__, __LINE__);
  // The callback runs before skill and level are stored, so any values it sets for those two are
  // replaced by the record's.
  if (p->pfnInit) p->pfnInit(missile, p->pInitArg);
  MissileSetSkill(missile, p->nSkill);
  MissileSetLevel(missile, p->nSkillLevel);
  MissilesSetDamageFromOwner(owner, p->hOrigin, missile, p->nSkillLevel);
  UnitSetOwner(missile, owner);
  missile->dwFlags &= ~0x8u;
  MissilesRollPierce(owner, missile);
  // Set after the damage stats, so that step cannot overwrite the caller's figure.
  if (p->dwFlags & MISSILE_CREATE_TOHIT) StatsSetUnitStat(missile, kStatToHit, p->nToHit, 0);
  if (p->dwFlags & MISSILE_CREATE_FLAG_2) MissileSetFlags(missile, MissileGetFlags(missile) | MISSILEDATA_FLAG_SPECIAL);
  // Called once the missile has its damage, owner and pierces, so a modifier finds them in place
  // and can change them.
  if (owner->eType == UNIT_MONSTER) MonsterModifierEvent(game, owner, MONSTER_MOD_EVENT_MISSILE, missile);
  StatsSetUnitStat(missile, kStatDamageRate, row->nDamageRate, 0);
  // The frame event drives a created missile; one the unit creator made
  // alone has no frame budget to spend.
  EventAddEveryFrameToUnit(game, missile, kFrameEvent, 0, 0);
  // The clients that see its room are shown it now, made whole: the frame's
  // end clears the placement's room mark before its first step could.
  UnitSetCollisionFlag(missile, 1);
  SUnitUpdateVisibility(game, missile, nullptr);
  return missile;
}

// Sends nothing unless the row has MISSILE_CLIENT_SEND and the missile is flagged as having an
// owner, since the message names the owner.
void MissilesSendMissileToClient(ClientRecord* client, KGAMEDATA*, Unit* missile, i32 withTarget) {
  if (!client || !missile || missile->eType != UNIT_MISSILE) return;
  const MissilesRecord* row = DataTablesGetMissileRecord(static_cast<i32>(missile->dwClassId));
  if (!row || !(row->dwFlags & MISSILE_CLIENT_SEND) || !UnitTestFlagEx(missile, UNIT_FLAGEX_HAS_OWNER)) return;
  auto* path = static_cast<UnitPath*>(missile->hPath);
  // Zeroing the whole message fixes the bytes that are not written below: 1 to 4, and the target
  // in 15 to 22 when none is asked for or the missile has no path.
  u8 m[MISSILES_INTRO_SIZE] = {};
  m[0] = MISSILES_INTRO_ID;
  KStore16(m + 5, static_cast<u16>(missile->dwClassId));
  KStore32(m + 7, static_cast<u32>(UnitGetX(missile)));
  KStore32(m + 11, static_cast<u32>(UnitGetY(missile)));
  if (withTarget && path) {
    KStore32(m + 15, static_cast<u32>(PathGetTargetX(path)));
    KStore32(m + 19, static_cast<u32>(PathGetTargetY(path)));
  }
  KStore16(m + 23, static_cast<u16>(MissileGetCurrentFrame(missile)));
  m[25] = static_cast<u8>(missile->dwOwnerType);
  KStore32(m + 26, missile->dwOwnerId);
  // Only the low byte of the level is sent, so level 300 would arrive as 44.
  m[30] = static_cast<u8>(MissileGetLevel(missile));
  m[31] = static_cast<u8>(StatsGetUnitStat(missile, kStatPierceCount, 0));
  SCmdAppendToClient(client, m, sizeof(m));
}
