/*
 * Makes groups of client missiles in set shapes, such as discs, rings, bursts, falling rocks and
 * strikes, around a unit or a point. The usual path is to roll offsets from the unit's seed, fill
 * a ClientMissileParams, change its position, aim, range or speed, and pass it to
 * ClientCreateMissile, whose result may be null. The rolls advance a seed kept in the unit, so
 * their number and order are part of the result. Height and fall are set on the new missile's
 * particle after creation. Several spawners also leave an offset, a square or a value in the new
 * missile's two scratch values.
 */
#include "VqClient/UNIT/MissilePatterns.h"

#include <cstdlib>
#include <set>

#include "Corbel/Src/LogManager.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Marks an empty 16-bit column; MissileCltSub turns it into -1.
constexpr u16 kNone16 = 0xFFFF;
// Tied to the numbers in ClientMissileFallingStrike, which starts 25 steps back and 400 up and
// comes down by 16 a frame: 25 * 16 = 400.
constexpr i32 kFallRange = 25;
constexpr i32 kBurstRow = 456, kObjectPieceRow = 377, kShardRow = 374, kDropNearRow = 285;
constexpr i32 kBoulderFirst = 635, kPairFirst = 615, kPairSecond = 616;
// The order matters to ClientMissileSwirl: the first four rows are rare picks and the last takes
// all the rest.
constexpr i32 kSwirlRows[5] = {608, 609, 610, 611, 607};

UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }
bool IsMover(const Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER); }
i32 Roll(Unit* u, i32 n) { return MissileCltRoll(u, n); }
i32 X(Unit* u) {
  i32 x, y;
  ClientUnitGetSquare(u, &x, &y);
  return x;
}
i32 Y(Unit* u) {
  i32 x, y;
  ClientUnitGetSquare(u, &x, &y);
  return y;
}
// False when the unit has no room, or when no room found from there holds the point.
bool InRoomNear(Unit* unit, i32 x, i32 y) {
  GameRoom* room = UnitGetRoom(unit);
  return room && RoomFindContainingPoint(room, x, y);
}
// Logged once per key, so a bad row does not flood the log each frame.
void LogOnce(const char* what, i32 key) {
  // The key holds the text's pointer, not its characters, so each call site must pass a lasting
  // literal.
  static std::set<std::pair<const char*, i32>> seen;
  // The size is tested first, so after 4096 keys nothing more is stored or logged.
  if (seen.size() < 4096 && seen.insert({what, key}).second) LogPrintf("%s (%d); nothing is created.", what, key);
}

}  // namespace

// Row 0 offsets run clockwise from the square below.
const MissileCltOffset kMissileRing16[16] = {
    {0, 2},  {1, 2},   {2, 2},   {2, 1},   {2, 0},   {2, -1}, {2, -2}, {1, -2},
    {0, -2}, {-1, -2}, {-2, -2}, {-2, -1}, {-2, 0},  {-2, 1}, {-2, 2}, {-1, 2},
};
// The same squares as every second entry of the ring of 16, in the same order.
const MissileCltOffset kMissileRing8At2[8] = {{0, 2}, {2, 2}, {2, 0}, {2, -2}, {0, -2}, {-2, -2}, {-2, 0}, {-2, 2}};
// Starts on the x axis and turns the other way round from the rings at distance 2, so indices
// can't be swapped between them.
const MissileCltOffset kMissileRing8At16[8] = {{16, 0},   {16, 16}, {0, 16},  {-16, 16},
                                               {-16, 0}, {-16, -16}, {0, -16}, {16, -16}};
// The eight squares around one, in the order of the eight directions.
const MissileCltOffset kMissileNeighbours[8] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
const MissileCltOffset kMissileBurst18[18] = {
    {2, -2}, {-2, -2}, {0, 2},  {0, 5},  {-3, 3}, {0, 3},  {3, 3},  {-1, 2}, {1, 1},
    {-1, -1}, {2, -1}, {-4, -2}, {-3, -2}, {-1, -3}, {0, -4}, {1, -3}, {3, -3}, {4, -2},
};
// The centre comes first, so a single missile lands on the spot itself.
const MissileCltOffset kMissileCross5[5] = {{0, 0}, {4, 0}, {0, 4}, {-4, 0}, {0, -4}};
const MissileCltOffset kMissileShards14[14] = {
    {-4, 6}, {2, 4}, {4, -4}, {-3, -2}, {-2, 1}, {3, 7}, {5, 0},
    {-3, 3}, {-5, -4}, {5, -3}, {-6, 4}, {-1, -5}, {0, 5}, {6, -3},
};
const MissileCltOffset kMissileOwnerCross[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
const MissileCltOffset kMissileSwirl[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

MissileCltOffset MissileCltCircle64(i32 index) {
  MissileCltOffset o{};
  ClientSkillRingOffset(index, &o.x, &o.y);
  return o;
}

// Null for a negative or too large number, so the -1 of an empty column can be passed straight in.
const MissilesRecord* MissileCltRow(i32 missile) {
  return missile >= 0 && missile < sgtDataTables.nNumMissiles ? DataTablesGetMissileRecord(missile) : nullptr;
}
// The class id is a missile row just for missiles; for other units it would pick an unrelated row,
// hence the type test.
const MissilesRecord* MissileCltRowOf(Unit* missile) {
  return missile && missile->eType == UNIT_MISSILE ? MissileCltRow(missile->dwClassId) : nullptr;
}
// Null unless the flag says there is an owner. A player or monster without that flag gives null
// too, so spawners that know the owner set it themselves.
Unit* MissileCltOwner(Unit* missile) {
  if (!missile || !(missile->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER)) return nullptr;
  return UnitGetOwnerUnit(missile);
}
i32 MissileCltSub(u16 value) { return value == kNone16 ? -1 : value; }
// Scratch A and B are the missile's two user values read as signed numbers. What they mean is up
// to each kind of missile: a count, an id, an offset or state bits.
i32 MissileGetScratchA(Unit* missile) { return static_cast<i32>(MissileGetUserValue1(missile)); }
i32 MissileGetScratchB(Unit* missile) { return static_cast<i32>(MissileGetUserValue2(missile)); }
void MissileSetScratchA(Unit* missile, i32 value) { MissileSetUserValue1(missile, static_cast<u32>(value)); }
void MissileSetScratchB(Unit* missile, i32 value) { MissileSetUserValue2(missile, static_cast<u32>(value)); }
// Gives 0 for a missile without missile data, so 0 can also mean that nothing is stored.
i32 MissileGetSubMissile(Unit* missile) { return MissileGetData(missile) ? MissileGetValueA(missile) : 0; }
i32 MissileGetRadius(Unit* missile) { return MissileGetData(missile) ? MissileGetValueB(missile) : 0; }
void MissileSetSubMissile(Unit* missile, i32 row) { MissileSetValueA(missile, row); }
void MissileSetRadius(Unit* missile, i32 radius) { MissileSetValueB(missile, radius); }
// The current frame counts down from the total: 50 in total with 38 left gives 12.
i32 MissileCltElapsed(Unit* missile) { return MissileGetTotalFrames(missile) - MissileGetCurrentFrame(missile); }
// A null unit or an n of 0 or less gives 0 and leaves the seed alone. Callers lean on this when a
// computed span shrinks to 0.
i32 MissileCltRoll(Unit* unit, i32 n) { return unit && n > 0 ? static_cast<i32>(SeedRoll(&unit->tSeed, n)) : 0; }

// The common start for nearly every spawn here. It resets the whole record, so callers may pass
// one uninitialised, but must make their own changes after the call.
void MissileCltParams(ClientMissileParams* p, Unit* spawner, i32 missile, u32 flags) {
  *p = ClientMissileParams{};
  p->flags = flags;
  p->owner = MissileCltOwner(spawner);
  p->source = spawner;
  p->missile = missile;
  // Skill and level are inherited from a missile; for any other spawner they keep their defaults.
  if (spawner && spawner->eType == UNIT_MISSILE) {
    p->skill = MissileGetSkill(spawner);
    p->level = MissileGetLevel(spawner);
  }
  // Filled in whatever the flags are, so callers can add offsets to x and y or aim from them.
  if (spawner) ClientUnitGetSquare(spawner, &p->x, &p->y);
}

Unit* MissileCltSpawn(Unit* m, i32 missile, u32 flags, i32 x, i32 y, i32 tx, i32 ty) {
  ClientMissileParams p;
  MissileCltParams(&p, m, missile, flags);
  // Without this flag x and y are ignored and the spawner's square stays. The target is copied
  // either way, and it counts as far as the flags ask for it.
  if (flags & CLT_MISSILE_AT_POINT) {
    p.x = x;
    p.y = y;
  }
  p.targetX = tx;
  p.targetY = ty;
  return ClientCreateMissile(&p);
}

void MissileCltFace(Unit* missile, i32 direction, bool freeze) {
  if (UnitPath* path = PathOf(missile)) {
    // Directions run from 0 to 63 and the mask wraps the rest: 70 becomes 6 and -1 becomes 63.
    PathSetDirection(path, direction & 63);
    if (freeze) PathSetTurnEnabled(path, 0);
  }
}

// Walks every square of a disc and gives each open one a missile with the given chance in percent.
// The list must hold at least one row, even with a count of 0.
void ClientMissileScatterOnDisc(Unit* unit, const i32* missiles, i32 count, i32 r, i32 range, i32 chance) {
  if (!unit || !missiles) return;
  i32 ux, uy;
  ClientUnitGetSquare(unit, &ux, &uy);
  for (i32 dy = -r; dy <= r; ++dy)
    for (i32 dx = -r; dx <= r; ++dx) {
      // Cuts the square down to a disc: with r = 2, (1, 1) gives 2 and stays, while (2, 1) gives 5
      // against 4 and is left out.
      if (dx * dx + dy * dy > r * r) continue;
      GameRoom* home = UnitGetRoom(unit);
      if (!home) return;
      // Built anew for each square, because the trace is handed pointers to both points.
      WorldPoint from{ux, uy}, to{ux + dx, uy + dy};
      // Squares whose line from the unit is stopped by 0x4 get nothing, so the effect does not
      // reach behind such obstacles.
      if (CollisionTraceLine(home, &from, &to, 0x4)) continue;
      GameRoom* room = RoomFindContainingPoint(home, ux + dx, uy + dy);
      // Tested for each square, because a disc near the edge of town can reach into it.
      if (!room || DungeonIsTownRoom(room)) continue;
      ClientMissileParams p;
      MissileCltParams(&p, unit, 0, CLT_MISSILE_AT_POINT);
      if (range != 0) {
        p.flags |= CLT_MISSILE_RANGE;
        // Varies the lifetime by 12 frames either way: a range of 25 gives 13 to 37. A range of 0
        // leaves the flag off altogether.
        p.range = Roll(unit, 0x7FFFFFFF) % 25 + range - 12;
      }
      const i32 pick = Roll(unit, 0x7FFFFFFF);
      // The pick is rolled before the chance is tested, so kept and dropped squares use up the
      // same number of rolls. A count of 0 or less takes the first row and avoids a modulo by 0.
      p.missile = count <= 0 ? missiles[0] : missiles[pick % count];
      // The roll is 0 to 99, so a chance of 100 keeps every square and 0 keeps none.
      if (Roll(unit, 0x7FFFFFFF) % 100 >= chance) continue;
      p.x = ux + dx;
      p.y = uy + dy;
      ClientCreateMissile(&p);
    }
}

void ClientMissileDropAtUnit(Unit* unit, i32 missile, i32 range, i32 loop) {
  // Needs a path whose moved flag is set, so a unit standing still leaves no trail.
  if (!unit || !PathOf(unit) || !PathTestMovedFlag(PathOf(unit))) return;
  ClientMissileParams p;
  MissileCltParams(&p, unit, missile, CLT_MISSILE_AT_POINT | CLT_MISSILE_VELOCITY);
  if (range > 0) {
    p.flags |= CLT_MISSILE_RANGE;
    p.range = range;
  }
  if (loop > 0) {
    p.flags |= CLT_MISSILE_LOOPS;
    // The level was taken over from the missile by MissileCltParams: level 1 gives 0 loops, level
    // 4 gives 6.
    p.loops = 2 * p.level - 2;
  }
  ClientCreateMissile(&p);
}

void ClientMissileRandomBurst(Unit* unit, i32 chance, i32 count, i32 s, i32 missile) {
  if (!unit || !MissileCltRow(missile)) return;
  // On the last frame, when the countdown is at 0, the burst comes for certain; on earlier frames
  // it comes about once in `chance`.
  if (MissileGetCurrentFrame(unit) != 0 && Roll(unit, chance) != 0) return;
  for (i32 i = 0; i < count; ++i) {
    ClientMissileParams p;
    MissileCltParams(&p, unit, missile, CLT_MISSILE_TARGET_POINT);
    // Pushes the aim away from the centre so that no piece falls short. With s = 5 the roll gives
    // -5 to 4, which becomes -10 to -6 or 5 to 9.
    auto push = [s](i32 v) { return v < 0 ? v - s : v + s; };
    p.targetX = p.x + push(Roll(unit, 2 * s) - s);
    p.targetY = p.y + push(Roll(unit, 2 * s) - s);
    ClientCreateMissile(&p);
  }
}

// Called as the missile ages, it makes one missile every `period` frames at a random square
// nearby, and returns null on the frames between.
Unit* ClientMissileSpawnPeriodic(Unit* unit, i32 r, i32 period, i32 missile) {
  if (!unit) return nullptr;
  // Keeps the modulo below from dividing by 0.
  if (period < 1) period = 1;
  const i32 elapsed = MissileCltElapsed(unit);
  if (elapsed % period != 0 || !MissileCltOwner(unit) || !UnitGetRoom(unit)) return nullptr;
  // Seeding from the square and the age makes the spot depend on these two and not on earlier
  // rolls.
  SeedInit(&unit->tSeed, static_cast<u32>(X(unit) + elapsed));
  const i32 k = r - 1;
  // With r = 5, k is 4 and each offset is 4 down to -3. With r = 1, k is 0, nothing is rolled and
  // the square is the unit's own.
  const i32 x = X(unit) + k - Roll(unit, 2 * k), y = Y(unit) + k - Roll(unit, 2 * k);
  GameRoom* room = RoomFindContainingPoint(UnitGetRoom(unit), x, y);
  if (!room || CollisionGetFlagsAt(room, x, y, 0x4)) return nullptr;
  ClientMissileParams p;
  MissileCltParams(&p, unit, missile, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET | CLT_MISSILE_RANDOM_FACING);
  p.x = x;
  p.y = y;
  return ClientCreateMissile(&p);
}

// Starts a missile in the air and gives it just the frames the fall takes. A missile without a row
// is removed, as it has neither height nor speed.
void ClientMissileFallFromParams(Unit* missile) {
  if (!missile) return;
  const MissilesRecord* row = MissileCltRowOf(missile);
  if (!row) {
    MissileClientRemove(missile);
    return;
  }
  // The speed is at least 1 and the height at least the speed, so there is no division by 0 and
  // the fall lasts one frame or more. A height of 400 at speed 16 takes 25 frames.
  const i32 v = row->nCltParam2 > 1 ? row->nCltParam2 : 1;
  const i32 h = row->nCltParam1 > v ? row->nCltParam1 : v;
  ParticleSetPosition(missile, 0, 0, h);
  ParticleSetVelocity(missile, 0, 0, -v, 1);
  MissileSetTotalFrames(missile, h / v);
  MissileSetCurrentFrame(missile, h / v);
}

void ClientMissileFall(Unit* missile) {
  if (!missile) return;
  const MissilesRecord* row = MissileCltRowOf(missile);
  if (!row) {
    MissileClientRemove(missile);
    return;
  }
  // Unlike ClientMissileFallFromParams, a speed of 0 or less leaves the missile as it is instead
  // of being raised to 1.
  if (row->nCltParam2 <= 0) return;
  ParticleSetPosition(missile, 0, 0, row->nCltParam1);
  ParticleSetVelocity(missile, 0, 0, -row->nCltParam2, 1);
  MissileSetTotalFrames(missile, row->nCltParam1 / row->nCltParam2);
  MissileSetCurrentFrame(missile, row->nCltParam1 / row->nCltParam2);
}

Unit* ClientMissileOffsetSpawn(Unit* unit, Unit* owner, i32 missile, i32 s) {
  if (!unit) return nullptr;
  ClientMissileParams p;
  MissileCltParams(&p, unit, missile, CLT_MISSILE_TARGET_OFFSET);
  // The owner passed in wins over the one the record took from the unit.
  if (owner) p.owner = owner;
  p.targetX = Roll(unit, 2 * s + 1) - s;
  p.targetY = Roll(unit, 2 * s + 1) - s;
  // An offset of 0, 0 gives no direction, so x is moved. With s = 1 the roll is empty and gives 0,
  // so x becomes 1.
  if (p.targetX == 0 && p.targetY == 0) p.targetX = Roll(unit, s - 1) + 1;
  Unit* made = ClientCreateMissile(&p);
  if (made) {
    // The offset stays with the missile, for later steps that need to know which way it was sent.
    MissileSetScratchA(made, p.targetX);
    MissileSetScratchB(made, p.targetY);
  }
  return made;
}

void ClientMissileDebris(Unit* owner, Unit* unit, i32 missile, i32 n) {
  const MissilesRecord* row = MissileCltRow(missile);
  if (!unit || !row || n < 1) return;
  // n is at least 1 here, so this is 7 pieces for n = 1 and 8 for anything larger.
  const i32 pieces = 7 * n < 8 ? 7 * n : 8;
  for (i32 i = 0; i < pieces; ++i) {
    ClientMissileParams p;
    MissileCltParams(&p, unit, missile, 0);
    if (owner) p.owner = owner;
    Unit* piece = ClientCreateMissile(&p);
    // A piece without a particle stays where it was made, and the loop goes on with the next.
    if (!piece || !ParticleCreate(piece)) continue;
    // The spread grows with n: n = 2 rolls 0 to 13, less 7, so -7 to 6.
    const i32 px = Roll(unit, 7 * n) - 7 * n / 2, py = Roll(unit, 7 * n) - 7 * n / 2;
    ParticleSetPosition(piece, px, py, row->nCltParam1);
    ParticleSetVelocity(piece, 0, 0, Roll(unit, row->nCltParam2), 1);
    ParticleSetAcceleration(piece, 0, 0, row->nCltParam3, 1);
  }
}

// One frame of a quake, with e its age and n its strength. Debris comes on every call, while the
// missile below is held to certain frames.
void ClientMissileQuakeStep(Unit* owner, Unit* unit, i32 missile, i32 e, i32 n) {
  const MissilesRecord* row = MissileCltRow(missile);
  if (!unit || !row) return;
  const i32 sub = MissileCltSub(row->wCltSubMissile1);
  if (sub > 0) ClientMissileDebris(owner, unit, sub, n);
  const i32 prog = MissileCltSub(row->wProgSound);
  // An exact frame, so the sound plays once as long as each frame is stepped once; a skipped frame
  // 315 means no sound.
  if (e == 315 && prog >= 1 && owner) SoundPlayAtUnit(static_cast<u32>(prog), owner, 0, 0, 0);
  // Odd frames make nothing. A weak quake, n below 3, is slower still and acts on every 16th
  // frame.
  if (e % 2 != 0 || (n < 3 && e % 16 != 0)) return;
  // The width of the scatter. n = 7 gives k = 3 and offsets -1 to 1; k = 1 leaves the missile on
  // the unit's square.
  const i32 k = n < 3 ? 1 : n < 6 ? 2 : n < 9 ? 3 : 4;
  ClientMissileParams p;
  MissileCltParams(&p, unit, missile, CLT_MISSILE_AT_POINT);
  if (owner) p.owner = owner;
  if (k > 1) {
    p.x += Roll(unit, k) - k / 2;
    p.y += Roll(unit, k) - k / 2;
  }
  ClientCreateMissile(&p);
}

void ClientMissileRockDrop(Unit* owner, Unit* unit, i32 missile, i32 r) {
  const MissilesRecord* row = MissileCltRow(missile);
  if (!unit || !row) return;
  const i32 last = MissileCltSub(row->wCltSubMissile1);
  // The sub-missile column ends a span of rows when it is larger than the given row; an empty one
  // is -1 and leaves the row alone.
  if (missile < last) missile = SeedRollBetween(unit, missile, last);
  // Looked up again after the pick, as height and speed must come from the rock really used.
  const MissilesRecord* rock = MissileCltRow(missile);
  if (!rock) return;
  GameRoom* home = UnitGetRoom(unit);
  if (!home) return;
  // Four tries to hit an open square within the circle. When all fail, no rock falls this time.
  for (i32 attempt = 0; attempt < 4; ++attempt) {
    const i32 dx = Roll(unit, 2 * r + 1) - r, dy = Roll(unit, 2 * r + 1) - r;
    if (dx * dx + dy * dy > r * r) continue;
    const i32 x = X(unit) + dx, y = Y(unit) + dy;
    GameRoom* room = RoomFindContainingPoint(home, x, y);
    if (!room || CollisionTestPattern(room, x, y, 0, 0x1)) continue;
    ClientMissileParams p;
    MissileCltParams(&p, unit, missile, CLT_MISSILE_AT_POINT);
    if (owner) p.owner = owner;
    p.x = x;
    p.y = y;
    Unit* made = ClientCreateMissile(&p);
    if (made && ParticleCreate(made)) {
      // For radius 6 both height and speed are doubled, so the rock comes down faster but takes as
      // long: 200 at 10 and 400 at 20 are both 20 frames.
      const i32 twice = r == 6 ? 2 : 1;
      ParticleSetPosition(made, 0, 0, rock->nCltParam1 * twice);
      ParticleSetVelocity(made, 0, 0, -rock->nCltParam2 * twice, 1);
    }
    // The first open square ends the search, even when no missile could be made there.
    return;
  }
}

void ClientMissileRockDropStep(Unit* owner, Unit* unit, i32 missile, i32 e) {
  // Frames 201 to 224 are the dense part, with two close rocks a frame. Otherwise one rock is
  // tried every fourth frame over a radius of 20.
  if (e >= 201 && e < 225) {
    ClientMissileRockDrop(owner, unit, missile, 6);
    ClientMissileRockDrop(owner, unit, missile, 6);
  } else if (e % 4 == 0) {
    ClientMissileRockDrop(owner, unit, missile, 20);
  }
}

Unit* ClientMissileFromUnitFacing(Unit* unit, i32 missile) {
  if (!unit) return nullptr;
  Unit* made = ClientCreateMissileFromUnit(unit, missile, 0, 0, MissileGetSkill(unit), MissileGetLevel(unit));
  if (made && PathOf(made)) PathSetDirection(PathOf(made), UnitGetDirection(unit));
  return made;
}

void ClientMissileCircleSpawnAt(Unit* unit, i32 x, i32 y, i32 r, i32 missile, i32 skill, i32 level, i32 skip,
                                i32 step) {
  if (!unit) return;
  // A player or monster owns what it spawns; a missile passes on its own owner, and without one
  // nothing is made.
  Unit* owner = IsMover(unit) ? unit : MissileCltOwner(unit);
  const MissilesRecord* row = MissileCltRow(missile);
  if (!owner || !row) return;
  if (step < 1) step = 1;
  for (i32 dy = -r; dy <= r; dy += step)
    for (i32 dx = -r; dx <= r; dx += step) {
      if (dx * dx + dy * dy > r * r) continue;
      // Keeps about one square in `skip`; 0 or less keeps them all and rolls nothing.
      if (skip > 0 && Roll(unit, skip) != 0) continue;
      if (!InRoomNear(unit, x + dx, y + dy)) continue;
      // Filled by hand because owner, skill and level come from the caller here and not from the
      // unit.
      ClientMissileParams p{};
      p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_ELAPSED;
      p.owner = owner;
      p.missile = missile;
      p.x = x + dx;
      p.y = y + dy;
      p.skill = skill;
      p.level = level;
      // A random start age keeps the missiles of the disc from all playing in step.
      p.elapsed = row->nRandStart >= 1 ? Roll(unit, row->nRandStart) : 0;
      ClientCreateMissile(&p);
    }
}

void ClientMissileCircleSpawn(Unit* unit, i32 r, i32 missile, i32 skill, i32 level, i32 skip, i32 step) {
  if (!unit) return;
  ClientMissileCircleSpawnAt(unit, X(unit), Y(unit), r, missile, skill, level, skip, step);
}

// Up to two rings from one square, the first at the speed of nParam1 and the second at that of
// nParam2. One record serves them all, with the aim changed between missiles.
void ClientMissileNova16(Unit* unit, i32 missile, i32 secondStep, i32 firstStep, i32 loops) {
  const MissilesRecord* row = MissileCltRow(missile);
  // Row 0 is refused here along with missing rows.
  if (!unit || missile == 0 || !row) return;
  ClientMissileParams p;
  MissileCltParams(&p, unit, missile,
                   CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET | CLT_MISSILE_VELOCITY | CLT_MISSILE_RAW_VELOCITY);
  if (loops > 0) {
    p.flags |= CLT_MISSILE_LOOPS;
    p.loops = loops;
  }
  // A step below 1 would never end the loop; 1 fires all sixteen.
  const i32 first = firstStep > 1 ? firstStep : 1;
  p.velocity = row->nParam1 * 128;
  for (i32 i = 0; i < 16; i += first) {
    p.targetX = kMissileRing16[i].x;
    p.targetY = kMissileRing16[i].y;
    ClientCreateMissile(&p);
  }
  if (secondStep <= 0) return;
  p.velocity = row->nParam2 * 128;
  // Starts at 1 so that the rings interleave: with both steps 2 the first takes the even entries
  // and the second the odd ones. A step of 0 or less has already left the function.
  for (i32 i = 1; i < 16; i += secondStep) {
    p.targetX = kMissileRing16[i].x;
    p.targetY = kMissileRing16[i].y;
    ClientCreateMissile(&p);
  }
}

void ClientMissileNova8(Unit* owner, Unit* unit, i32 missile, i32 skill, i32 level, i32 step) {
  const MissilesRecord* row = MissileCltRow(missile);
  if (!unit || !row) return;
  if (step < 1) step = 1;
  ClientMissileParams p{};
  p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET | CLT_MISSILE_VELOCITY | CLT_MISSILE_LOOPS |
            CLT_MISSILE_RAW_VELOCITY;
  p.owner = owner;
  p.missile = missile;
  ClientUnitGetSquare(unit, &p.x, &p.y);
  p.skill = skill;
  p.level = level;
  // One loop for each level after the first: level 1 gives 0, level 5 gives 4.
  p.loops = level - 1;
  p.velocity = row->nParam1 * 128;
  for (i32 i = 0; i < 8; i += step) {
    p.targetX = kMissileRing8At2[i].x;
    p.targetY = kMissileRing8At2[i].y;
    ClientCreateMissile(&p);
  }
}

void ClientMissileBurst(Unit* unit, i32 s, i32 velocity, i32 first, i32 second) {
  if (!unit || !MissileCltOwner(unit)) return;
  // `first` is a switch here; the pieces themselves are of kBurstRow.
  if (first >= 0) {
    for (i32 i = 0; i < s; ++i) {
      // s is both the number of pieces and the measure of their spread: s = 4 makes four tries,
      // each -8 to 8 squares away.
      const i32 x = X(unit) + Roll(unit, 4 * s + 1) - 2 * s, y = Y(unit) + Roll(unit, 4 * s + 1) - 2 * s;
      // Aims too close are dropped and not rolled again, so fewer than s pieces may appear.
      if (UnitGetDistanceToPoint(unit, x, y) <= 3) continue;
      ClientMissileParams p;
      MissileCltParams(&p, unit, kBurstRow,
                       CLT_MISSILE_VELOCITY | CLT_MISSILE_TARGET_POINT | CLT_MISSILE_ARC | CLT_MISSILE_FIT_DISTANCE);
      p.velocity = velocity;
      p.targetX = x;
      p.targetY = y;
      ClientCreateMissile(&p);
    }
  }
  if (second >= 0) {
    for (const MissileCltOffset& o : kMissileBurst18) {
      ClientMissileParams p;
      MissileCltParams(&p, unit, second, CLT_MISSILE_AT_POINT);
      p.x += o.x;
      p.y += o.y;
      ClientCreateMissile(&p);
    }
  }
}

void ClientMissileScatterFrom(i32 s, i32 missile, Unit* unit) {
  if (!unit) return;
  ClientMissileParams p;
  MissileCltParams(&p, unit, missile, CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT);
  p.targetX = p.x + Roll(unit, 2 * s) - s;
  p.targetY = p.y + Roll(unit, 2 * s) - s;
  ClientCreateMissile(&p);
}

Unit* ClientMissileFromObject(u32 objectId, Unit* unit, Unit* owner) {
  // The object is looked up by id on each call, as it may have gone since the id was taken.
  Unit* object = FindClientUnit(objectId, UNIT_OBJECT);
  if (!object || !unit) return nullptr;
  ClientMissileParams p;
  MissileCltParams(&p, unit, kObjectPieceRow, 0);
  if (owner) p.owner = owner;
  Unit* made = ClientCreateMissile(&p);
  if (!made) return nullptr;
  if (ParticleCreate(made)) {
    ParticleSetPosition(made, 0, 0, 0);
    // Rises by 2 a frame from the ground, with no acceleration to bring it down.
    ParticleSetVelocity(made, 0, 0, 2, 1);
    ParticleSetAcceleration(made, 0, 0, 0, 1);
  }
  // Keeps how far the unit stood from the object, measured when the piece was made.
  MissileSetScratchA(made, X(unit) - X(object));
  MissileSetScratchB(made, Y(unit) - Y(object));
  return made;
}

void ClientMissileShards(i32 value, Unit* unit) {
  const MissilesRecord* row = MissileCltRow(kShardRow);
  if (!unit || !MissileCltOwner(unit) || !row) return;
  for (const MissileCltOffset& o : kMissileShards14) {
    const i32 x = o.x, y = o.y;
    const i32 d = (x < y ? std::abs(y) + 2 * std::abs(x) : std::abs(x) + 2 * std::abs(y)) / 2;
    ClientMissileParams p;
    MissileCltParams(&p, unit, kShardRow, CLT_MISSILE_RANGE | CLT_MISSILE_ARC | CLT_MISSILE_TARGET_OFFSET);
    p.targetX = x;
    p.targetY = y;
    // Multiplying before dividing keeps the fraction: a range of 10 with d = 4 gives 40 / 6 = 6,
    // where 4 / 6 alone would be 0.
    p.range = row->nRange * d / 6;
    if (Unit* shard = ClientCreateMissile(&p)) {
      // Every shard carries the same value from the caller; the second scratch value differs, 10
      // to 44.
      MissileSetScratchA(shard, value);
      MissileSetScratchB(shard, Roll(unit, 35) + 10);
    }
  }
}

// One of the eight directions by the monster's class.
void MonsterGetMissileDirection(const Unit* monster, i32* dx, i32* dy) {
  // The lowest three bits of the class choose the direction: class 13 gives entry 5, which is (-1,
  // -1).
  const MissileCltOffset& o = kMissileNeighbours[(monster->dwClassId & 7)];
  *dx = o.x;
  *dy = o.y;
}

Unit* ClientMissileFallingStrike(Unit* owner, Unit* unit, i32 missile) {
  if (!owner || owner->eType != UNIT_MONSTER || !unit) return nullptr;
  i32 dx = 0, dy = 0;
  MonsterGetMissileDirection(owner, &dx, &dy);
  if (dx == 0 && dy == 0) {
    LogOnce("A falling strike's monster class has no fall direction", owner->dwClassId);
    return nullptr;
  }
  const MissilesRecord* row = MissileCltRow(missile);
  // The path below is built for 25 frames. With any other lifetime the missile would end before
  // the ground or go on past it, so such a row is logged and refused.
  if (!row || row->nRange != kFallRange) {
    LogOnce("A falling strike's missile row has a range other than 25", missile);
    return nullptr;
  }
  ClientMissileParams p;
  MissileCltParams(&p, unit, missile, CLT_MISSILE_AT_POINT);
  p.owner = owner;
  p.x += Roll(unit, 20) - 10;
  p.y += Roll(unit, 20) - 10;
  Unit* made = ClientCreateMissile(&p);
  if (!made || !ParticleCreate(made)) return made;
  // Starts 25 steps back along the direction and moves one step a frame, so it reaches its square
  // on frame 25, just as the height of 400 is used up at 16 a frame.
  i32 sx = -25 * dx, sy = -25 * dy;
  DungeonGameToScreenCoords(&sx, &sy);
  // The conversion overwrites its arguments, so the step is copied first. Particle offsets are in
  // screen units, hence both conversions.
  i32 vx = dx, vy = dy;
  DungeonGameToScreenCoords(&vx, &vy);
  ParticleSetPosition(made, sx, sy, 400);
  ParticleSetVelocity(made, vx, vy, -16, 1);
  return made;
}

Unit* ClientMissileSwirl(Unit* unit, Unit* owner) {
  if (!unit) return nullptr;
  const i32 first = Roll(unit, 0x7FFFFFFF), second = Roll(unit, 0x7FFFFFFF);
  const MissileCltOffset& s = kMissileSwirl[second & 3];
  // Picks 0 to 3 are one chance in 30 each; the other 26 all take the last row, 607.
  const i32 pick = first % 30;
  ClientMissileParams p;
  MissileCltParams(&p, unit, kSwirlRows[pick < 4 ? pick : 4], CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET);
  if (owner) p.owner = owner;
  p.x += s.x;
  p.y += s.y;
  // The aim is at a right angle to the offset, which sends the missile around the unit: from (1,
  // 0) it heads for (0, -1).
  p.targetX = s.y;
  p.targetY = -s.x;
  Unit* made = ClientCreateMissile(&p);
  if (!made) return nullptr;
  // The height, 0 to 124, comes from the same number as the row, so the two are linked and no
  // extra roll is spent.
  if (ParticleCreate(made)) ParticleSetPosition(made, 0, 0, first % 125);
  // The unit's square at this moment is kept as the centre of the swirl.
  MissileSetScratchA(made, X(unit));
  MissileSetScratchB(made, Y(unit));
  return made;
}

Unit* ClientMissileDropNear(Unit* unit, Unit* owner) {
  if (!unit) return nullptr;
  ClientMissileParams p;
  MissileCltParams(&p, unit, kDropNearRow, CLT_MISSILE_TARGET_OFFSET);
  if (owner) p.owner = owner;
  // Runs from 20 down to -19. If both axes come out 0, x is moved by 1 to 19 so that there is a
  // direction.
  p.targetX = 20 - Roll(unit, 40);
  p.targetY = 20 - Roll(unit, 40);
  if (p.targetX == 0 && p.targetY == 0) p.targetX = Roll(unit, 19) + 1;
  Unit* made = ClientCreateMissile(&p);
  if (!made) return nullptr;
  MissileSetScratchA(made, p.targetX);
  MissileSetScratchB(made, p.targetY);
  if (ParticleCreate(made)) ParticleSetPosition(made, 0, 0, -10);
  return made;
}

Unit* ClientMissileBoulder(Unit* unit, i32 x, i32 y) {
  GameRoom* home = unit ? UnitGetRoom(unit) : nullptr;
  // A null unit or a unit without a room ends up as a null room, which the next line refuses
  // together with blocked squares.
  GameRoom* room = home ? RoomFindContainingPoint(home, x, y) : nullptr;
  if (!room || CollisionTestBySize(room, x, y, 3, 0x1)) return nullptr;
  ClientMissileParams p;
  MissileCltParams(&p, unit, kBoulderFirst + Roll(unit, 3), CLT_MISSILE_AT_POINT | CLT_MISSILE_RANDOM_FACING);
  p.x = x;
  p.y = y;
  Unit* made = ClientCreateMissile(&p);
  if (!made) return nullptr;
  if (ParticleCreate(made)) {
    // Height, speed and lifetime belong together: 250 at 10 a frame is the 25 frames set below.
    // Change one and the boulder no longer lands as it ends.
    ParticleSetPosition(made, 0, 0, 250);
    ParticleSetVelocity(made, 0, 0, -10, 1);
  }
  MissileSetTotalFrames(made, 25);
  MissileSetCurrentFrame(made, 25);
  MissileSetAnimRate(made, 128);
  return made;
}

// Finds an open square near the point and puts two missiles on it. The result tells whether a
// square was found, not whether the missiles could be made.
i32 ClientMissilePairAt(Unit* owner, i32 x, i32 y, Unit* unit) {
  if (!unit) return 0;
  GameRoom* home = UnitGetRoom(unit);
  bool moved = false;
  for (i32 attempt = 0; attempt < 4 && !moved; ++attempt) {
    const i32 dx = 17 - Roll(unit, 34), dy = 17 - Roll(unit, 34);
    if (dx >= -1 && dx <= 1 && dy >= -1) continue;
    GameRoom* room = home ? RoomFindContainingPoint(home, x + dx, y + dy) : nullptr;
    if (!room || CollisionGetFlagsAt(room, x + dx, y + dy, 0x4)) continue;
    x += dx;
    y += dy;
    moved = true;
  }
  // With four failed tries nothing is made, not even at the point that was passed in.
  if (!moved) return 0;
  for (const i32 row : {kPairFirst, kPairSecond}) {
    ClientMissileParams p;
    MissileCltParams(&p, unit, row, CLT_MISSILE_AT_POINT);
    if (owner) p.owner = owner;
    p.x = x;
    p.y = y;
    ClientCreateMissile(&p);
  }
  return 1;
}

i32 ClientMissileToTargetCallback(ClientSkillSearchContext* search, Unit* target) {
  // The cast is unchecked, so a search that uses this callback must pass a
  // MissileCltTargetContext.
  auto* c = static_cast<MissileCltTargetContext*>(search->context);
  if (!c || c->made >= c->most) return 0;
  ClientMissileParams p;
  MissileCltParams(&p, c->source, c->missile, CLT_MISSILE_TARGET_POINT);
  ClientUnitGetSquare(target, &p.targetX, &p.targetY);
  // A missile that could not be made is not counted, so it does not use up one of the allowed
  // number.
  if (!ClientCreateMissile(&p)) return 0;
  ++c->made;
  return 1;
}

// A limit belongs to the next band: e = 124 gives 25 and e = 125 gives 10. After the shortest band
// the value goes up again.
i32 MissileCltCountdownA(i32 e) { return e < 125 ? 25 : e < 175 ? 10 : e < 300 ? 3 : 15; }
i32 MissileCltCountdownB(i32 e) { return e < 150 ? 20 : e < 200 ? 15 : e < 225 ? 10 : e < 375 ? 5 : 25; }
i32 MissileCltQuakeIntensity(i32 e, const MissilesRecord* row) {
  const i32 range = row ? row->nRange : 0;
  if (e < 30) return 1;
  if (e < 85) return (e - 15) / 4;
  if (e < range - 50) return 12;
  // Without a row the range is 0, so from e = 85 on the result is 1.
  if (e >= range) return 1;
  // Fades over the last 50 frames: with a range of 200, e = 150 gives 12, e = 170 gives 12 - 20 /
  // 4 = 7 and e = 199 gives 0.
  return 12 - (e - (range - 50)) / 4;
}
// Both ends are included: 3 and 5 roll 3, 4 or 5. An empty or reversed span gives lo and spends no
// roll.
i32 SeedRollBetween(Unit* unit, i32 lo, i32 hi) { return lo >= hi ? lo : lo + Roll(unit, hi - lo + 1); }

void MissileCltTrailPieceSetup(Unit* piece, u32 parentId) {
  Unit* parent = FindLocalClientUnit(parentId, UNIT_MISSILE);
  // The parent is looked for among the local units first, and then among the others.
  if (!parent) parent = FindClientUnit(parentId, UNIT_MISSILE);
  const MissilesRecord* row = MissileCltRowOf(piece);
  // The piece stays as it was made when its parent or its row can't be found.
  if (!piece || !parent || !row) return;
  if (ParticleCreate(piece))
    ParticleSetPosition(piece, 0, 0, Roll(parent, row->nCltParam2) - row->nCltParam2 / 2);
  if (UnitPath* path = PathOf(piece)) {
    // Takes the parent's direction and then stops turning, so the piece keeps facing the way the
    // parent did.
    PathSetDirection(path, UnitGetDirection(parent));
    PathSetTurnEnabled(path, 0);
  }
  // Starts at a random whole frame, stored times 256: frame 3 is 768. The roll comes from the
  // parent's seed, so pieces made one after another differ.
  piece->nAnimFrame = Roll(parent, row->nAnimLen) * 256;
}

void MissileCltRandomWalkSetup(Unit* missile, u32) {
  UnitPath* path = PathOf(missile);
  if (!path) return;
  // Must come before the path is found. Pieces with the same target x get the same seed, and the
  // result does not depend on earlier rolls.
  SeedInit(&missile->tSeed, static_cast<u32>(PathGetTargetX(path)));
  PathSetType(path, 10);
  const i32 frames = MissileGetTotalFrames(missile);
  // The distance follows the lifetime but stops at 255: 300 frames still give 255.
  PathSetMaxDistance(path, frames < 255 ? frames : 255);
  // Comes last, because the path is built from the type and distance set above.
  PathFindPath(path, missile, 0);
}
