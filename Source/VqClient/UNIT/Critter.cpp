// Critters of the client. Their rolls come from the room's and their own
// seeds, so a run with the same seed places and moves them alike.
#include "VqClient/UNIT/Critter.h"

#include "VqClient/ENGINE/Particle.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Borrowed pointers, filled and cleared by the CritterPlayer functions below and read by
// NearestPlayer. A player has to be removed here before its unit is freed.
Unit* gPlayers[CRITTER_PLAYER_SLOTS] = {};

constexpr u16 kPlaceMask = 0x3F11;
// Start value of the nearest searches: any real distance is lower, so the first candidate is
// taken.
constexpr i32 kFar = 0x7FFFFFFF;
constexpr u32 kModeDeath = 0, kModeNeutral = 1, kModeDead = 12, kPlayerDeath = 0, kPlayerDead = 17;

UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }
i32* Timer(Unit* c) { return MonsterClientGetTimer(c); }
i32* State(Unit* c) { return MonsterClientGetCritterState(c); }
// Each roll advances the critter's own seed, so adding, dropping or reordering rolls changes
// everything the critter does afterwards for a given seed.
u32 Roll(Unit* c, i32 n) { return SeedRoll(&c->tSeed, n); }
u32 Random(Unit* c) { return Roll(c, 100); }
bool Dead(Unit* u) { return u->dwMode == kModeDeath || u->dwMode == kModeDead; }
bool Neutral(Unit* u) { return u->dwMode == kModeNeutral; }

void Square(Unit* u, i32* x, i32* y) { ClientUnitGetSquare(u, x, y); }

i32 SizeOf(i32 classId) {
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(classId);
  return row2 ? row2->nSizeX : 1;
}

bool Rows(i32 classId) { return DataTablesGetMonStatsRecord(classId) && DataTablesGetMonStats2Record(classId); }

// A command of the critter's own, with its path's type and reach.
void Send(Unit* c, u32 command, i32 p0, i32 p1, i32 speed) {
  // Slot 2 stays zero. The reach is read from the path here, so a caller that wants another one
  // must set it on the path before sending.
  UnitPath* path = PathOf(c);
  ClientModeParams p{};
  p.p[0] = p0;
  p.p[1] = p1;
  p.p[3] = path ? PathGetType(path) : 0;
  p.p[4] = speed;
  p.p[5] = path ? PathGetMaxDistance(path) : 0;
  MonsterClientSetMode(c, command, &p);
}

// A corpse never stands up by its own timer (a dying copy of a split death
// is a client-only monster too).
void Stand(Unit* c) {
  if (Dead(c)) return;
  i32 x, y;
  Square(c, &x, &y);
  Send(c, 7, x, y, 0);
}
void Die(Unit* c) {
  i32 x, y;
  Square(c, &x, &y);
  Send(c, 8, x, y, 0);
}
void WalkToUnit(Unit* c, Unit* target, u32 command, i32 speed) {
  // Having no target is sent as type 6, the first value past the six unit types, with id -1.
  Send(c, command, target ? static_cast<i32>(target->eType) : 6, target ? static_cast<i32>(target->dwUnitId) : -1,
       speed);
}
void WalkToPoint(Unit* c, i32 x, i32 y, u32 command, i32 speed) { Send(c, command, x, y, speed); }
void Wander(Unit* c, i32 distance, u32 command, i32 speed) {
  i32 x, y;
  Square(c, &x, &y);
  // Both axes move by the full distance, so the goal lies on a diagonal: from (100, 50) with
  // distance 4 it may be (104, 46), never (104, 50).
  const i32 sx = (Roll(c, 2) & 1) ? distance : -distance;
  const i32 sy = (Roll(c, 2) & 1) ? distance : -distance;
  Send(c, command, x + sx, y + sy, speed);
}
i32 Sign(i32 v) { return (v > 0) - (v < 0); }
// Away from the threat; 0 when the first square that way is blocked.
i32 Flee(Unit* threat, Unit* c, i32 distance, u32 command, i32 speed) {
  i32 tx, ty, x, y;
  Square(threat, &tx, &ty);
  Square(c, &x, &y);
  // Only the direction counts, not how far the threat is. Threat at (10, 10), critter at (12, 9),
  // distance 8: the step is (1, -1) and the goal (20, 1).
  const i32 dx = Sign(x - tx), dy = Sign(y - ty);
  GameRoom* room = UnitGetRoom(c);
  GameRoom* next = room ? RoomFindContainingPoint(room, x + dx, y + dy) : nullptr;
  const u16 mask = static_cast<u16>(PathGetBlockMask(PathOf(c)));
  // On 0 no command has been sent. Skittish then wanders instead; the other callers ignore the
  // answer, and as they set no timer the critter decides again on its next step.
  if (!next || CollisionTestBySize(next, x + dx, y + dy, 1, mask)) return 0;
  Send(c, command, x + dx * distance, y + dy * distance, speed);
  return 1;
}
bool SameSquare(Unit* a, Unit* b) {
  if (!a || !b) return false;
  i32 ax, ay, bx, by;
  Square(a, &ax, &ay);
  Square(b, &bx, &by);
  return ax == bx && ay == by;
}

struct Nearest {
  Unit* unit = nullptr;
  i32 distance = kFar;
};

i32 FindNearest(Unit* c, Unit* other, void* a, void*) {
  auto* best = static_cast<Nearest*>(a);
  if (other == c || Dead(c)) return 0;
  const bool player = other->eType == UNIT_PLAYER;
  // Classes 149 and 556 run on Skittish themselves; leaving them out keeps such critters from
  // scaring one another.
  const bool monster = other->eType == UNIT_MONSTER && other->dwClassId != 149 && other->dwClassId != 556;
  if (!player && !monster) return 0;
  const i32 d = UnitGetDistance(c, other);
  if (d < best->distance) {
    best->unit = other;
    best->distance = d;
  }
  // Zero keeps ClientUnitsForEachNear walking, so all near units are compared; among equal
  // distances the first one met stays.
  return 0;
}

i32 FindCorpse(Unit* c, Unit* other, void* a, void*) {
  const bool deadPlayer = other->eType == UNIT_PLAYER && (other->dwMode == kPlayerDeath || other->dwMode == kPlayerDead);
  const bool deadMonster = other->eType == UNIT_MONSTER && other != c && Dead(other);
  if (!deadPlayer && !deadMonster) return 0;
  const i32 d = UnitGetDistance(c, other);
  Unit* control = GetPlayerUnit();
  // The corpse must be 3 to 25 away from the critter and at least 8 away from the controlled
  // player, so the critter is not led to the player's feet.
  if (d < 3 || d > 25 || (control && UnitGetDistance(control, other) < 8)) return 0;
  // Each suitable corpse gets its own roll and overwrites an earlier choice, so the last one to
  // win is kept. If none wins, the caller's pointer stays null.
  if (Roll(c, 2) != 0) *static_cast<Unit**>(a) = other;
  return 0;
}

Unit* NearestPlayer(Unit* c, i32* distance) {
  Unit* best = nullptr;
  for (Unit* p : gPlayers) {
    if (!p || p->dwMode == kModeDeath || p->dwMode == kModeDead) continue;
    const i32 d = UnitGetDistance(c, p);
    // The caller's distance is both the limit and the result: it is left unchanged when null is
    // returned.
    if (d < *distance) {
      best = p;
      *distance = d;
    }
  }
  return best;
}

// The fleeing kinds: away from what comes near, else a short stroll.
void Skittish(Unit* c, i32 limit, i32 fleeDistance, u32 command, i32 speed, i32 wanderDistance) {
  if (!Neutral(c)) return;
  Nearest near;
  ClientUnitsForEachNear(c, &near, nullptr, FindNearest);
  // With nothing near, neither a command nor a timer is set, so the search runs again on the next
  // step.
  if (!near.unit) return;
  UnitPath* path = PathOf(c);
  PathSetBlockMask(path, 0x3C01);
  if (near.distance < limit) {
    // Flight uses a looser mask than strolling, without the 0x3000 bits. It has to be set before
    // Flee, which reads the mask back from the path to test the first square.
    PathSetBlockMask(path, 0xC01);
    if (!Flee(near.unit, c, fleeDistance, command, speed)) Wander(c, wanderDistance, command, speed);
  } else if (Random(c) < 30) {
    Wander(c, 2, 1, 0);
  } else {
    CritterSetTimer(5, c);
  }
}

void Act149(Unit* c, Unit*, i32) { Skittish(c, 4, 4, 12, 120, 4); }
void Act556(Unit* c, Unit*, i32) {
  i32 x, y;
  Square(c, &x, &y);
  // Comes before the neutral test inside Skittish, so a critter that is on the move is caught here
  // as well.
  if (GameRoom* room = UnitGetRoom(c); room && (CollisionGetFlagsAt(room, x, y, 0xFFFF) & 0x1C0)) {
    Die(c);
    return;
  }
  Skittish(c, 6, 6, 1, 120, 6);
}
void Act159(Unit* c, Unit* player, i32 distance) {
  if (!Neutral(c)) return;
  if (distance < 5) {
    if (Random(c) < 66)
      Flee(player, c, 8, 1, 30);
    else
      Wander(c, 12, 1, 30);
  } else {
    Wander(c, 9, 1, 0);
  }
}
void Act227(Unit* c, Unit* player, i32) {
  if (Dead(c)) return;
  if (SameSquare(c, player)) {
    Die(c);
    return;
  }
  if (!Neutral(c)) return;
  if (Random(c) < 40) {
    CritterSetTimer(20, c);
    Stand(c);
  } else {
    Wander(c, 4, 1, 0);
  }
}
void Act151(Unit* c, Unit* player, i32 distance) {
  if (Dead(c)) return;
  if (distance < 2 && SameSquare(c, player)) {
    Die(c);
    return;
  }
  if (!Neutral(c)) return;
  if (distance < 4) {
    Flee(player, c, 6, 1, 0);
    return;
  }
  Unit* corpse = nullptr;
  // With the player at 7 or nearer no corpse is looked for, and the critter only stands or
  // wanders.
  if (distance > 7) ClientUnitsForEachNear(c, &corpse, nullptr, FindCorpse);
  i32* state = State(c);
  // State 0 is free to look for a corpse, state 1 has set out for one. In state 1 it stands, and
  // each decision has a chance of 20 in 100 to return to 0.
  if (*state == 0) {
    if (corpse) {
      WalkToUnit(c, corpse, 0, 6);
      *state = 1;
    } else if (Random(c) < 75) {
      CritterSetTimer(30, c);
      Stand(c);
    } else {
      Wander(c, 5, 1, 0);
    }
    return;
  }
  if (Random(c) < 20) *state = 0;
  CritterSetTimer(32, c);
  Stand(c);
}
void Act318(Unit* c, Unit* player, i32 distance) {
  if (Dead(c)) return;
  if (SameSquare(c, player)) {
    Die(c);
    return;
  }
  if (!Neutral(c)) return;
  if (distance <= 1) {
    Flee(player, c, 4, 1, 0);
  } else if (Random(c) < 75) {
    CritterSetTimer(32, c);
    Stand(c);
  } else {
    Wander(c, 4, 1, 0);
  }
}
void Act157(Unit* c, Unit*, i32) {
  // Works from the controlled unit, not from the nearest player it is given.
  Unit* control = GetPlayerUnit();
  if (!control) return;
  i32* state = State(c);
  // State 1 means a flight was already started, so a new critter is not removed for being far
  // away. The removal frees c, so nothing may touch it afterwards, in CritterTimerStep's callers
  // either.
  if (*state == 1 && UnitGetDistance(c, control) > 25) {
    RemoveLocalClientUnit(c->dwUnitId, UNIT_MONSTER);
    return;
  }
  *state = 1;
  // A line past the player, out to twice as far beyond it.
  SeedStep(&c->tSeed);
  const bool xLong = (c->tSeed.dwLow & 1) != 0;
  const i32 r = static_cast<i32>(Roll(c, 40));
  // One axis is offset by the full 40 and the other by the roll, each with a random sign, so the
  // line passes beside the player rather than through it.
  i32 ox = xLong ? 40 : r, oy = xLong ? r : 40;
  if (Roll(c, 2) & 1) ox = -ox;
  if (Roll(c, 2) & 1) oy = -oy;
  i32 px, py, x, y;
  Square(control, &px, &py);
  Square(c, &x, &y);
  px += ox;
  py += oy;
  // Must come before WalkToPoint, because Send copies the path's reach into the command.
  PathSetMaxDistance(PathOf(c), 90);
  // Three times the way from critter to aim point: critter at x 100 and aim at 120 give 160, which
  // is 20 to the aim and 40 beyond it.
  WalkToPoint(c, 3 * px - 2 * x, 3 * py - 2 * y, 1, 0);
}
void Act574(Unit* c, Unit*, i32) {
  if (!GetPlayerUnit()) {
    CritterSetTimer(5, c);
    return;
  }
  // No timer is set here, so this roll is made again on each step and about one step in twenty
  // makes a missile.
  if (Random(c) >= 5) return;
  const i32 missile = 570 + static_cast<i32>(SeedRandomMask(&c->tSeed, 4));
  i32 x, y;
  Square(c, &x, &y);
  const i32 mx = x + static_cast<i32>(Roll(c, 60)) - 30, my = y + static_cast<i32>(Roll(c, 60)) - 30;
  Unit* m = ClientCreateMissileAtPoint(c, missile, mx, my, 0, 1);
  if (!m) return;
  // Half of the missiles start at -100 and move up to 300, the others start at 300 and move down
  // to -100. The flag of ParticleSetLimitAbove has to match the direction.
  if (Roll(c, 2) & 1) {
    ParticleSetPosition(m, 0, 0, -100);
    ParticleSetVelocity(m, 0, 0, 6, 1);
    ParticleSetLimit(m, 0, 0, 300, 1);
    ParticleSetLimitAbove(m, 1);
  } else {
    ParticleSetPosition(m, 0, 0, 300);
    ParticleSetVelocity(m, 0, 0, -6, 1);
    ParticleSetLimit(m, 0, 0, -100, 1);
    ParticleSetLimitAbove(m, 0);
  }
  ParticleUpdate(m);
  MissileSetTotalFrames(m, 60);
  MissileSetCurrentFrame(m, 60);
  MissileSetScratchA(m, 100);
  MissileSetScratchB(m, 300);
}
void Zoo(Unit* c, Unit* player, i32) {
  if (Dead(c) || !Neutral(c)) return;
  // A class without a walk mode can only stand, so the moving choices below are kept from it.
  if (!DataTablesMonsterHasMode(c->dwClassId, MONMODE_WALK)) {
    CritterSetTimer(20, c);
    Stand(c);
    return;
  }
  const u32 r = Random(c);
  // The bounds are cumulative: 40 in 100 stand, 20 approach the player, 20 flee and 20 wander.
  // Without a player, the middle two fall to wandering.
  if (r < 40) {
    CritterSetTimer(20, c);
    Stand(c);
  } else if (r < 60 && player) {
    WalkToUnit(c, player, 0, 6);
  } else if (r < 80 && player) {
    Flee(player, c, 8, 1, 4);
  } else {
    Wander(c, 8, 1, 4);
  }
}

}  // namespace

i32 ClientUnitsForEachNear(Unit* unit, void* a, void* b, ClientUnitNearFn callback) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!room || !callback) return 0;
  GameRoom** near = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &near, &count);
  auto walk = [&](GameRoom* r) -> i32 {
    for (Unit* u = r ? r->ptUnitFirst : nullptr; u;) {
      // Read first, so the callback may take the unit it is given out of the room's chain.
      Unit* next = u->ptRoomNext;
      // The first nonzero answer ends the whole walk, over the remaining rooms too, and becomes
      // the result.
      if (const i32 answer = callback(unit, u, a, b)) return answer;
      u = next;
    }
    return 0;
  };
  if (const i32 answer = walk(room)) return answer;
  for (u32 i = 0; i < count; ++i)
    if (near[i] != room)
      if (const i32 answer = walk(near[i])) return answer;
  return 0;
}

void CritterSpawnRoom(GameRoom* room) {
  const i32 level = room ? DungeonGetLevelId(room) : 0;
  const LevelsRecord* row = level > 0 ? DataTablesGetLevelsRecord(level) : nullptr;
  if (!row) return;
  for (i32 i = 0; i < NUM_LEVEL_AMBIENT; ++i) {
    // Read as signed: 0xFFFF becomes -1 and ends the list, so entries behind it are not used.
    const i32 cls = static_cast<i16>(row->wCMon[i]);
    if (cls < 0) break;
    SeedStep(&room->tSeed);
    // The remainder runs from 0 to 99, so a chance of 30 passes for 0 to 29 and a chance of 0
    // never does.
    if (static_cast<i32>(room->tSeed.dwLow % 100) >= row->nCPct[i]) continue;
    const MonStatsRecord* mon = DataTablesGetMonStatsRecord(cls);
    if (!mon) continue;
    i32 n = static_cast<i32>(SeedRoll(&room->tSeed, mon->nMaxGrp - mon->nMinGrp)) + mon->nMinGrp;
    // Zero leaves the group size alone, other amounts multiply it: a group of 3 with amount 2
    // makes 6 attempts, each of which may find no place.
    if (row->nCAmt[i] != 0) n *= row->nCAmt[i];
    for (i32 k = 0; k < n; ++k) CritterSpawnOne(room, cls);
  }
}

Unit* CritterSpawnOne(GameRoom* room, i32 classId) {
  if (!room || !Rows(classId)) return nullptr;
  DungeonRect r{};
  DungeonGetRoomGameRect(room, &r);
  const i32 w = r.nRight - r.nLeft, h = r.nBottom - r.nTop;
  // The modulo below divides by w - 1 and h - 1, so a side of 1 would divide by zero. A width of
  // 40 gives offsets 0 to 38.
  if (w < 2 || h < 2) return nullptr;
  const i32 size = SizeOf(classId);
  for (i32 t = 0; t < 10; ++t) {
    SeedStep(&room->tSeed);
    const i32 x = r.nLeft + static_cast<i32>(room->tSeed.dwLow % static_cast<u32>(w - 1));
    SeedStep(&room->tSeed);
    const i32 y = r.nTop + static_cast<i32>(room->tSeed.dwLow % static_cast<u32>(h - 1));
    if (CollisionTestBySize(room, x, y, size, kPlaceMask)) continue;
    // The first free square ends the tries, even when the creation itself returns null.
    return ClientCreateLocalUnit(static_cast<u32>(classId), x, y, UNIT_MONSTER, 0);
  }
  return nullptr;
}

i32 ClientSpawnMonstersNear(Unit* unit, i32 classId, i32 count) {
  GameRoom* last = unit ? UnitGetRoom(unit) : nullptr;
  if (!last || !Rows(classId) || count < 1) return 0;
  const i32 size = SizeOf(classId);
  i32 x0, y0, made = 0;
  Square(unit, &x0, &y0);
  // Ten tries are shared by the whole request, not given to each monster, so fewer than count may
  // be made and never more than ten.
  for (i32 t = 0; t < 10 && made < count; ++t) {
    // Offsets run from -2 to 2 on each axis, and the rolls advance the seed of the unit itself.
    const i32 x = x0 + static_cast<i32>(SeedRoll(&unit->tSeed, 5)) - 2;
    const i32 y = y0 + static_cast<i32>(SeedRoll(&unit->tSeed, 5)) - 2;
    GameRoom* room = RoomFindContainingPoint(last, x, y);
    if (!room) continue;
    // The next search starts from the room found last; a point in no room leaves it as it was.
    last = room;
    if (CollisionTestBySize(room, x, y, size, kPlaceMask)) continue;
    if (ClientCreateLocalUnit(static_cast<u32>(classId), x, y, UNIT_MONSTER, 0)) ++made;
  }
  return made;
}

void CritterPlayerAdd(Unit* unit) {
  if (!unit || unit->eType != UNIT_PLAYER) return;
  // All slots are checked for the unit before a free one is filled, since a removal can leave a
  // gap ahead of its existing entry. When all slots are taken, the unit is not added.
  for (Unit*& slot : gPlayers)
    if (slot == unit) return;
  for (Unit*& slot : gPlayers) {
    if (!slot) {
      slot = unit;
      return;
    }
  }
}
void CritterPlayerRemove(Unit* unit) {
  for (Unit*& slot : gPlayers)
    if (slot == unit) slot = nullptr;
}
void CritterPlayerReset() {
  for (Unit*& slot : gPlayers) slot = nullptr;
}
Unit* CritterPlayerAt(i32 slot) { return slot >= 0 && slot < CRITTER_PLAYER_SLOTS ? gPlayers[slot] : nullptr; }

void CritterSetTimer(i32 frames, Unit* critter) {
  if (i32* t = Timer(critter)) *t = frames < CRITTER_TIMER_MAX ? frames : CRITTER_TIMER_MAX;
}

void CritterTimerStep(Unit* critter) {
  i32* timer = Timer(critter);
  if (!timer) return;
  // A timer of 20 is counted down by 20 calls and the 21st decides. A behaviour that leaves the
  // timer at zero therefore decides again on the very next call.
  if (*timer > 0) {
    --*timer;
    return;
  }
  i32 distance = kFar;
  Unit* player = NearestPlayer(critter, &distance);
  if (!player) player = GetPlayerUnit();
  if (!player) {
    CritterSetTimer(25, critter);
    Stand(critter);
    return;
  }
  // Far critters sleep longer: distance 50 asks for 35 steps, subject to the timer's cap. The
  // fallback to the controlled unit leaves distance at kFar and also ends here, so the behaviours
  // below get a player at most 30 away.
  if (distance > 30) {
    CritterSetTimer(distance - 15, critter);
    Stand(critter);
    return;
  }
  const i32 cls = critter->dwClassId;
  // The flag is tested before the class, so a flagged class never reaches its own case below.
  if (DataTablesMonStatsHasFlag(cls, MONSTATS_FLAG_ZOO)) {
    Zoo(critter, player, distance);
    return;
  }
  switch (cls) {
    case 149:
    case 268:
      Act149(critter, player, distance);
      break;
    case 151:
    case 269:
    case 283:
    case 339:
      Act151(critter, player, distance);
      break;
    case 157:
    case 158:
    case 319:
      Act157(critter, player, distance);
      break;
    case 159:
      Act159(critter, player, distance);
      break;
    case 227:
      Act227(critter, player, distance);
      break;
    // These classes get no command at all, unlike unknown ones, which are told to stand.
    case 278:
    case 279:
    case 280:
    case 281:
    case 282:
      break;
    case 318:
      Act318(critter, player, distance);
      break;
    case 556:
      Act556(critter, player, distance);
      break;
    case 574:
      Act574(critter, player, distance);
      break;
    default:
      Stand(critter);
      break;
  }
}
