/*
 * Places monsters in rooms: a request names a class, a room, a wanted point and flags, and
 * MonsterSpawn finds a spot, makes the unit, counts it, aligns it and adds modifiers, quest
 * notices and minions. The short spawn functions fill in a request and go through that one path. A
 * leader is a unit that owns itself, and Follow ties others to it. Spot searches roll the room's
 * seed, party size and formation the new unit's, so an added or dropped roll shifts later results.
 * Callers must tell a real unit from MONSTER_SPAWN_FITS, a marker that must not be dereferenced.
 */
#include "VqGame/MONSTER/MonsterSpawn.h"

#include <algorithm>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiThinkSkills.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr u32 kUnitFlagNoDrop = 0x20000;
constexpr u32 kUnitFlagUniqueInfo = 0x800;
constexpr u16 kDataUniqueInfo = 0x1;
constexpr u32 kTileFlagSpawn = 0x4;
constexpr u16 kTileCentreBlock = 0x100;
constexpr u16 kTileTestMask = 0x1C09;
// Compared with the row's wBaseId, not with the class number.
constexpr i32 kFormationFamily = 261;

bool RowFlag(const MonStatsRecord* row, i32 bit) { return row && (row->dwFlags & (1u << bit)); }

// 0xFFFF counts as no class and is refused before the table is asked; a class without a row fails
// as well.
bool ValidClass(i32 cls) { return cls >= 0 && cls != 0xFFFF && DataTablesGetMonStatsRecord(cls); }


struct Rect {
  i32 x0, y0, x1, y1;  // x1, y1 outside
  bool Holds(i32 x, i32 y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The search area in squares. A generator room's clip edges are in tiles of 5 squares, so edges 4
// and 6 give 20 and 30, which holds x from 20 to 29. Without a generator the whole room is the
// area.
Rect BoundsOf(const MonsterSpawnRequest* r) {
  if (r->pGenerator) {
    const GeneratorRoom* g = r->pGenerator;
    return {g->nClipX0 * 5, g->nClipY0 * 5, g->nClipX1 * 5, g->nClipY1 * 5};
  }
  RoomCoords c{};
  DungeonGetRoomCoords(r->pRoom, &c);
  return {c.nGameX, c.nGameY, c.nGameX + c.nSizeGameX, c.nGameY + c.nSizeGameY};
}

bool Qualifies(const MonsterSpawnRequest* r, const Rect& bounds, const MonStats2Record* row2, u16 mask, i32 x,
               i32 y) {
  if (!bounds.Holds(x, y)) return false;
  // With a generator the rectangle alone is not enough: the room's value at the square must also
  // be the generator's id.
  if (r->pGenerator && DungeonGetRoomTileValueAt(r->pRoom, x, y) != r->pGenerator->nId) return false;
  if (!AiCanSpawnAt(r->pGame, r->pRoom, r->nClass, x, y)) return false;
  // This flag waives just the collision test; the bounds, the generator's id and the class's check
  // above still hold.
  if (r->wFlags & MONSTER_SPAWN_IGNORE_COLLISION) return true;
  return CollisionTestBySize(r->pRoom, x, y, row2->nSizeX, mask) == 0;
}

bool Coin(SeedRecord* seed) {
  SeedStep(seed);
  return SeedGetLow(seed) & 1;
}

// Walks square rings around the wanted point, 3 squares apart, until Qualifies accepts a square. A
// radius of 2 means rings at distance 3 and 6, a negative radius means the point alone, and 0
// leaves no ring to walk, so the search fails. outX and outY are written on success alone.
bool RingSearch(const MonsterSpawnRequest* r, const MonStats2Record* row2, u16 mask, i32* outX, i32* outY) {
  const Rect bounds = BoundsOf(r);
  SeedRecord* seed = &r->pRoom->tSeed;
  const i32 last = r->nRadius < 0 ? 0 : 3 * r->nRadius;
  for (i32 ring = r->nRadius < 0 ? 0 : 3; ring <= last; ring += 3) {
    i32 ox = 0, oy = 0, dx = 0, dy = 0;
    // Random start on a side of the ring: one offset is the full distance, the other is below it,
    // so the start is not a corner. On ring 3 that may be (3, 1), which the two sign coins can
    // turn into (-3, 1). Ring 0 takes the same three coins, so an exact try moves the room's seed
    // too.
    if (Coin(seed)) {
      ox = ring;
      oy = ring >= 1 ? static_cast<i32>(SeedRoll(seed, ring)) : 0;
      dy = 1;
    } else {
      ox = ring >= 1 ? static_cast<i32>(SeedRoll(seed, ring)) : 0;
      oy = ring;
      dx = 1;
    }
    if (Coin(seed)) ox = -ox;
    if (Coin(seed)) oy = -oy;
    i32 x = r->nX + ox, y = r->nY + oy;
    const i32 left = r->nX - ring, top = r->nY - ring, right = r->nX + ring, bottom = r->nY + ring;
    // A ring at distance d is a square with sides of 2d steps, 8d in all: 24 steps for ring 3.
    const i32 steps = ring == 0 ? 1 : 8 * ring;
    for (i32 s = 0; s < steps; ++s) {
      if (ring == 0) {
        // Ring 0 has no direction to go, so the step below stays on the wanted point.
        dx = dy = 0;
      } else if (x == left && y == top) {
        // Each corner turns the walk along the next side, clockwise when y grows downward.
        dx = 1, dy = 0;
      } else if (x == right && y == top) {
        dx = 0, dy = 1;
      } else if (x == right && y == bottom) {
        dx = -1, dy = 0;
      } else if (x == left && y == bottom) {
        dx = 0, dy = -1;
      }
      // The step comes before the test, so the start square is not the first one looked at.
      x += dx;
      y += dy;
      if (Qualifies(r, bounds, row2, mask, x, y)) {
        *outX = x;
        *outY = y;
        return true;
      }
    }
  }
  return false;
}

// Answers the centre of a floor tile that has the spawn flag, starting from a random tile,
// whatever point, radius or generator the request holds. The tile needs an unblocked centre and
// space for size 2 at one of four points 3 squares away.
bool TileSearch(const MonsterSpawnRequest* r, i32* outX, i32* outY) {
  i32 n = 0;
  DrlgTile* tiles = DungeonGetRoomFloorTiles(r->pRoom, &n);
  if (!tiles || n <= 0) return false;
  RoomCoords c{};
  DungeonGetRoomCoords(r->pRoom, &c);
  // The walk wraps round from start and ends at the tile just before it. With 5 tiles and a roll
  // of 3 it looks at 3, 4, 0 and 1; with a single tile it looks at none.
  i32 start = static_cast<i32>(SeedRoll(&r->pRoom->tSeed, n));
  if (start == 0) start = 1;
  const i32 stop = (start - 1 + n) % n;
  static constexpr i32 kTests[4][2] = {{0, -3}, {3, 0}, {0, 3}, {-3, 0}};
  for (i32 i = start % n; i != stop; i = (i + 1) % n) {
    const DrlgTile& t = tiles[i];
    if (!(t.dwFlags & kTileFlagSpawn)) continue;
    // Tile coordinates become squares near the tile's middle: tile 10 gives 10 * 5 + 3 = 53.
    const i32 cx = (c.nTileX + t.nX) * 5 + 3, cy = (c.nTileY + t.nY) * 5 + 3;
    if (CollisionGetFlagsAt(r->pRoom, cx, cy, kTileCentreBlock)) continue;
    // One open side is enough, and the answer is the centre, not the point that passed the test.
    for (const auto& d : kTests) {
      if (CollisionTestBySize(r->pRoom, cx + d[0], cy + d[1], 2, kTileTestMask) == 0) {
        *outX = cx;
        *outY = cy;
        return true;
      }
    }
  }
  return false;
}

// Classes with spawnCol 1 take a random tile, apart from 153 and 258 to 263, which keep to the
// ring search around the wanted point.
bool UsesTileSearch(i32 cls, const MonStats2Record* row2) {
  if (row2->nSpawnCol != 1) return false;
  return cls != 153 && !(cls >= 258 && cls <= 263);
}

void AddModifier(KGAMEDATA* game, Unit* unit, i32 modifier, i32 apply) {
  MonsterUniqueAddModifier(game, unit, modifier, apply);
}

// Keyed by the row's base id, so classes that share a base share these modifiers.
void FamilyModifiers(KGAMEDATA* game, Unit* unit, i32 family) {
  switch (family) {
    case 24: AddModifier(game, unit, 13, 0); break;
    case 91: AddModifier(game, unit, 20, 0); break;
    case 96: AddModifier(game, unit, 10, 0); break;
    case 211:
      AddModifier(game, unit, 11, 0);
      AddModifier(game, unit, 22, 1);
      break;
    case 436: AddModifier(game, unit, 34, 0); break;
    case 461: AddModifier(game, unit, 33, 0); break;
    case 501: AddModifier(game, unit, 35, 0); break;
    default:
      if ((family >= 326 && family <= 330) || family == 354) AddModifier(game, unit, 14, 0);
      else if (family >= 340 && family <= 343) AddModifier(game, unit, 15, 0);
      else if (family >= 540 && family <= 542) AddModifier(game, unit, 22, 1);
      break;
  }
}

void Mods(KGAMEDATA* game, Unit* unit, std::initializer_list<i32> list) {
  for (i32 m : list) AddModifier(game, unit, m, 1);
}

// Runs even when the request skips FamilyModifiers. In six families one class from 704 to 709 gets
// its own modifiers and sends no quest notice: class 708 of family 211 gets 6 and 18 here, while
// the rest of that family sends kinds 13 and 9 instead.
void ClassHooks(KGAMEDATA* game, Unit* unit, i32 family, i32 cls) {
  auto quest = [&](i32 kind) { QuestsNotifySpecialUnit(game, unit, kind); };
  switch (family) {
    case 156: if (cls == 707) Mods(game, unit, {23, 6, 29}); else { Mods(game, unit, {22}); quest(6); } break;
    case 175: break;  // stand-in (quests): the family's quest object comes with the quest layer
    case 211: if (cls == 708) Mods(game, unit, {6, 18}); else { quest(13); quest(9); } break;
    case 229: quest(8); break;
    case 242: if (cls == 704) Mods(game, unit, {22, 30, 17, 8, 6}); else { quest(20); Mods(game, unit, {22}); } break;
    case 243: if (cls == 705) Mods(game, unit, {22, 8, 6}); else { Mods(game, unit, {22}); quest(23); } break;
    case 250:
      quest(12);
      unit->dwFlags |= kUnitFlagUniqueInfo;
      MonsterSetDataFlags(unit, kDataUniqueInfo, 1);
      break;
    case 256: if (cls == 706) Mods(game, unit, {6, 18}); else { Mods(game, unit, {22}); quest(22); } break;
    case 267: Mods(game, unit, {12, 22}); quest(2); break;
    case 284: Mods(game, unit, {23, 22}); break;
    case 292: AddModifier(game, unit, 31, 0); break;
    case 366: quest(19); unit->dwFlags |= kUnitFlagNoDrop; Mods(game, unit, {22}); break;
    case 402: Mods(game, unit, {22}); break;
    case 407: quest(17); break;
    case 409: quest(24); break;
    case 434: quest(32); break;
    case 526: quest(34); Mods(game, unit, {22}); break;
    case 544: if (cls == 709) Mods(game, unit, {22, 18, 8, 6}); else { quest(36); Mods(game, unit, {22}); } break;
    default:
      if (family >= 340 && family <= 343) unit->dwFlags |= kUnitFlagNoDrop;
      break;
  }
}

// Two sets of six offsets from the leader; MonsterSpawnClassMinions picks the set by flag and
// walks it backwards from a random entry.
constexpr i32 kFormation[2][6][2] = {
    {{-1, -4}, {1, 4}, {1, -3}, {-1, 3}, {0, 2}, {0, -2}},
    {{-3, -1}, {3, 1}, {2, -1}, {-2, 1}, {1, 0}, {-1, 0}},
};

// Makes both sides of the link: the follower's owner and the leader's follower entry. It reads the
// leader and needs real units, so callers filter out MONSTER_SPAWN_FITS first.
void Follow(KGAMEDATA* game, Unit* leader, Unit* follower) {
  AiGeneralSetOwner(game, follower, leader->dwUnitId, UNIT_MONSTER, 0, 0);
  AiGeneralAddFollower(game, leader, follower);
}

// The room's monster record standing on the square, null when none does.
const PresetUnit* PresetMonsterAt(GameRoom* room, i32 x, i32 y) {
  // Preset positions are relative to the room, so its origin is added before they are compared.
  RoomCoords origin{};
  DungeonGetRoomCoords(room, &origin);
  for (const PresetUnit* p = DungeonGetRoomPresetUnits(room); p; p = p->ptNext)
    if (p->nUnitType == static_cast<i32>(UNIT_MONSTER) && origin.nGameX + p->nX == x && origin.nGameY + p->nY == y)
      return p;
  return nullptr;
}

// The first entry is the leader (kind 1) and the other three follow it (kind 3).
const MonsterSpawnTemplateEntry kClass340Entries[] = {{1, 1, 1}, {1, -1, 3}, {-1, -1, 3}, {-1, 1, 3}};

}  // namespace

// Flag 1 raises the class after each entry, so from 340 the leader is 340 at (+1, +1), followed by
// 341 at (+1, -1), 342 at (-1, -1) and 343 at (-1, +1).
const MonsterSpawnTemplate kMonsterClass340Group = {4, 1, kClass340Entries};

// The bits that block a square in RingSearch; TileSearch works with masks of its own.
u16 MonsterSpawnCollisionMask(i32 spawnCol) {
  switch (spawnCol) {
    case 1: return 0x1C0;
    case 2: return 0x3F11;
    case 3: return 0;
    default: return 0x3C01;
  }
}

// Answers (0, 0) for no unit, and for a player, monster or missile without a path. An exact ring
// search from there gives null, since MonsterSpawn takes a coordinate of 0 as no spot.
void MonsterSpawnUnitSquare(Unit* unit, i32* x, i32* y) {
  *x = *y = 0;
  if (!unit) return;
  const u32 t = unit->eType;
  if ((t == UNIT_PLAYER || t == UNIT_MONSTER || t == UNIT_MISSILE) && !unit->hPath) return;
  UnitGetCoords(unit, x, y);
}

// Stores the pointer itself, so the generator room has to outlive its use through
// MonsterGetHomeRoom.
void MonsterSetHomeRoom(Unit* unit, GeneratorRoom* generator) {
  if (!unit || unit->eType != UNIT_MONSTER || !unit->uTypeData) return;
  static_cast<MonsterData*>(unit->uTypeData)->pHomeRoom = generator;
}

GeneratorRoom* MonsterGetHomeRoom(const Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER || !unit->uTypeData) return nullptr;
  return static_cast<const MonsterData*>(unit->uTypeData)->pHomeRoom;
}

namespace {

// The generator room under a square of the room; a room built without
// generator rooms holds none.
GeneratorRoom* GeneratorRoomAt(GameRoom* room, i32 x, i32 y) {
  GameRoom* holder = room ? RoomFindContainingPoint(room, x, y) : nullptr;
  const DrlgRoom* drlg = holder ? holder->ptDrlgRoom : nullptr;
  if (!drlg || !drlg->ptLogic) return nullptr;
  return LogicGetAreaAtGame(drlg, x, y);
}

}  // namespace

// The order matters: the spot is found before anything is made, the unit is counted, housed and
// aligned before the hooks act on it, and minions come last because they gather round a finished
// leader.
Unit* MonsterSpawn(MonsterSpawnRequest* r) {
  if (!r || !r->pGame) return nullptr;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(r->nClass);
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(r->nClass);
  if (!row || !row2 || !r->pRoom) return nullptr;
  const u16 mask = MonsterSpawnCollisionMask(row2->nSpawnCol);
  i32 x = 0, y = 0;
  GameRoom* room = r->pRoom;
  bool found = false;
  if (UsesTileSearch(r->nClass, row2)) {
    found = TileSearch(r, &x, &y);
    if (found) {
      // The tile's centre may belong to another room than the requested one, and the unit has to
      // be created, counted and matched to presets in the room that holds it.
      GameRoom* holder = RoomFindContainingPoint(r->pRoom, x, y);
      if (holder) room = holder;
    }
  } else {
    found = RingSearch(r, row2, mask, &x, &y);
  }
  if (!found || x == 0 || y == 0) return nullptr;
  // A test leaves here with nothing made or counted, but its search has already rolled the room's
  // seed.
  if (r->wFlags & MONSTER_SPAWN_TEST) return MONSTER_SPAWN_FITS;
  // The request's id takes effect with MONSTER_SPAWN_GIVEN_ID; without that flag 0 is passed.
  const u32 create = SUNIT_CREATE_PLACE | ((r->wFlags & MONSTER_SPAWN_GIVEN_ID) ? u32(SUNIT_CREATE_GIVEN_ID) : 0u);
  Unit* unit = SUnitCreate(r->pGame, UNIT_MONSTER, r->nClass, x, y, room, create, r->nMode,
                           (r->wFlags & MONSTER_SPAWN_GIVEN_ID) ? r->dwUnitId : 0);
  if (!unit) return nullptr;
  MonsterSetPresetRecord(unit, PresetMonsterAt(room, x, y));
  // Either the caller or the class's own row can ask for this.
  const BOOL notCounted = (r->wFlags & MONSTER_SPAWN_NOT_COUNTED) || RowFlag(row, MONSTATS_FLAG_NEVERCOUNT);
  MonsterRegionCountSpawn(MonsterRegionsOf(r->pGame), room, unit, notCounted);
  // Without a generator in the request, the home is looked up from the square the unit was given,
  // and may be null.
  MonsterSetHomeRoom(unit, r->pGenerator ? r->pGenerator : GeneratorRoomAt(room, x, y));
  // The row's numbers and the alignments are crossed: 1 becomes 2, 2 becomes 1, and other values
  // become 0.
  switch (row->nAlign) {
    case 1:
      SUnitSetAlignment(unit, 2, 1);
      unit->dwFlags |= kUnitFlagNoDrop;
      break;
    case 2: SUnitSetAlignment(unit, 1, 1); break;
    default: SUnitSetAlignment(unit, 0, 1); break;
  }
  if (!(r->wFlags & MONSTER_SPAWN_NO_FAMILY_MODS)) FamilyModifiers(r->pGame, unit, row->wBaseId);
  ClassHooks(r->pGame, unit, row->wBaseId, r->nClass);
  // MonsterSpawnClassMinions sets this flag on its own spawns, which keeps a minion class that
  // lists minions itself from spawning on without end.
  if (!(r->wFlags & MONSTER_SPAWN_NO_MINIONS)) MonsterSpawnClassMinions(r, unit);
  return unit;
}

// Spawns the party named in the class's row. A minion that finds no spot is dropped rather than
// retried, so the party can come out smaller than the count.
void MonsterSpawnClassMinions(MonsterSpawnRequest* r, Unit* unit) {
  if (!r || !unit) return;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(unit->dwClassId));
  if (!row || !ValidClass(row->wMinion[0])) return;
  KGAMEDATA* game = r->pGame;
  // Equal or reversed limits give the minimum without a roll. Otherwise both ends are possible: 2
  // and 4 give 2 plus a roll below 3, so 2 to 4.
  const i32 count = row->nPartyMin >= row->nPartyMax
                        ? row->nPartyMin
                        : row->nPartyMin + static_cast<i32>(SeedRoll(&unit->tSeed, row->nPartyMax - row->nPartyMin + 1));
  const BOOL keep = RowFlag(row, MONSTATS_FLAG_BOSSXFER);
  if (row->wBaseId == kFormationFamily) {
    // The formation family leads its minions whether or not its row has MONSTATS_FLAG_SETBOSS.
    AiGeneralSetOwner(game, unit, unit->dwUnitId, UNIT_MONSTER, 1, keep);
    const i32 set = (r->wFlags & MONSTER_SPAWN_FORMATION_0) ? 0 : 1;
    SeedStep(&unit->tSeed);
    i32 index = static_cast<i32>(SeedGetLow(&unit->tSeed) % 6);
    i32 ux = 0, uy = 0;
    MonsterSpawnUnitSquare(unit, &ux, &uy);
    for (i32 i = 0; i < count; ++i) {
      Unit* m = MonsterSpawnExact(game, UnitGetRoom(unit), ux + kFormation[set][index][0],
                                  uy + kFormation[set][index][1], row->wMinion[0], 1, MONSTER_SPAWN_NO_MINIONS);
      if (m && m != MONSTER_SPAWN_FITS) Follow(game, unit, m);
      // Adding 5 modulo 6 is one step back: from 2 the order is 2, 1, 0, 5, 4, 3, and a seventh
      // minion wants the first place again. The index moves on after a failed spawn too.
      index = (index + 5) % 6;
    }
    return;
  }
  // Without this flag the minions still appear near the unit but are not tied to it as followers.
  const bool boss = RowFlag(row, MONSTATS_FLAG_SETBOSS);
  if (boss) AiGeneralSetOwner(game, unit, unit->dwUnitId, UNIT_MONSTER, 1, keep);
  const bool alternate = ValidClass(row->wMinion[1]);
  for (i32 i = 0; i < count; ++i) {
    // With a second valid class the two alternate, so five minions are three of the first class
    // and two of the second.
    const i32 cls = alternate && (i & 1) ? row->wMinion[1] : row->wMinion[0];
    Unit* m = MonsterSpawnNearUnit(game, unit, cls, 1, 4, MONSTER_SPAWN_NO_MINIONS);
    if (boss && m && m != MONSTER_SPAWN_FITS) Follow(game, unit, m);
  }
}

// The null generator opens the whole room to the search and leaves the home to be found from the
// square.
Unit* MonsterSpawnAt(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 mode, i32 radius, u16 flags) {
  MonsterSpawnRequest r{game, room, nullptr, classId, mode, 0, x, y, radius, flags};
  return MonsterSpawn(&r);
}

// The generator limits a ring search to its own area and also becomes the unit's home.
Unit* MonsterSpawnInGeneratorRoom(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 x, i32 y,
                                  i32 classId, u32 mode, i32 radius, u16 flags) {
  MonsterSpawnRequest r{game, room, generator, classId, mode, 0, x, y, radius, flags};
  return MonsterSpawn(&r);
}

// Radius -1 tries the point alone. Classes that UsesTileSearch accepts land on a random tile even
// so.
Unit* MonsterSpawnExact(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 mode, u16 flags) {
  return MonsterSpawnAt(game, room, x, y, classId, mode, -1, flags);
}

// The id counts only if flags hold MONSTER_SPAWN_GIVEN_ID; flag bits above the low 16 are cut off.
Unit* MonsterSpawnWithId(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 mode, u32 unitId,
                         i32 radius, u32 flags) {
  MonsterSpawnRequest r{game, room, nullptr, classId, mode, unitId, x, y, radius, static_cast<u16>(flags)};
  return MonsterSpawn(&r);
}

Unit* MonsterSpawnAtUnit(KGAMEDATA* game, GeneratorRoom* generator, Unit* unit, i32 classId, u32 mode, i32 radius,
                         u16 flags) {
  if (!unit) return nullptr;
  i32 x = 0, y = 0;
  MonsterSpawnUnitSquare(unit, &x, &y);
  return MonsterSpawnInGeneratorRoom(game, UnitGetRoom(unit), generator, x, y, classId, mode, radius, flags);
}

Unit* MonsterSpawnNearUnit(KGAMEDATA* game, Unit* unit, i32 classId, u32 mode, i32 radius, u16 flags) {
  if (!unit) return nullptr;
  i32 x = 0, y = 0;
  MonsterSpawnUnitSquare(unit, &x, &y);
  return MonsterSpawnAt(game, UnitGetRoom(unit), x, y, classId, mode, radius, flags);
}

i32 MonsterGetLevelVariant(GameRoom* room, i32 classId) { return MonsterGetLevelClassOfFamily(room, classId); }

Unit* MonsterSpawnLevelVariantNearUnit(KGAMEDATA* game, Unit* unit, i32 classId, u32 mode, i32 radius, u16 flags) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (!room || DungeonGetLevelIdUnlessFlagged(room) == 0) return nullptr;
  return MonsterSpawnNearUnit(game, unit, MonsterGetLevelVariant(room, classId), mode, radius, flags);
}

// Answers 1 when at least one spawn succeeds; a failure does not end the loop. A test's marker
// counts as a success but is not made a follower.
BOOL MonsterSpawnFollowersNearUnit(KGAMEDATA* game, Unit* leader, i32 classId, u32 mode, i32 radius, i32 count,
                                   u16 flags) {
  BOOL any = 0;
  for (i32 i = 0; i < count; ++i) {
    Unit* m = MonsterSpawnNearUnit(game, leader, classId, mode, radius, flags);
    if (!m) continue;
    any = 1;
    if (m != MONSTER_SPAWN_FITS) Follow(game, leader, m);
  }
  return any;
}

Unit* MonsterSpawnLeaderAt(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 mode, i32 radius,
                           BOOL keepGroup, u16 flags) {
  Unit* m = MonsterSpawnAt(game, room, x, y, classId, mode, radius, flags);
  if (m && m != MONSTER_SPAWN_FITS) AiGeneralSetOwner(game, m, m->dwUnitId, UNIT_MONSTER, 1, keepGroup);
  return m;
}

// Places followers round a given point instead of round the leader. The leader still supplies the
// room, so squares outside that room are refused.
BOOL MonsterSpawnFollowersAt(KGAMEDATA* game, Unit* leader, i32 x, i32 y, i32 classId, u32 mode, i32 radius,
                             i32 count, u16 flags) {
  if (!leader) return 0;
  BOOL any = 0;
  for (i32 i = 0; i < count; ++i) {
    Unit* m = MonsterSpawnAt(game, UnitGetRoom(leader), x, y, classId, mode, radius, flags);
    if (!m) continue;
    any = 1;
    if (m != MONSTER_SPAWN_FITS) Follow(game, leader, m);
  }
  return any;
}

BOOL MonsterSpawnFromTemplate(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, Unit* owner, i32 classId, u32 mode,
                              const MonsterSpawnTemplate* tmpl, u16 flags) {
  if (!tmpl) return 0;
  const bool test = flags & MONSTER_SPAWN_TEST;
  BOOL any = 0;
  Unit* leader = nullptr;
  i32 cls = classId;
  for (u32 i = 0; i < tmpl->nCount; ++i, cls += (tmpl->dwFlags & 1) ? 1 : 0) {
    const MonsterSpawnTemplateEntry& e = tmpl->pEntries[i];
    const i32 px = x + e.nDx, py = y + e.nDy;
    // A test treats each entry as kind 4, so the answer is 0 as soon as one does not fit. Each
    // entry is tested by itself, with none of the others standing.
    const u32 kind = test ? 4 : e.nKind;
    Unit* m = nullptr;
    switch (kind) {
      case 0: m = MonsterSpawnExact(game, room, px, py, cls, mode, flags); break;
      case 1:
      case 2:
        // Kind 2 differs from kind 1 in keeping the group. Later kind 3 entries join the latest
        // leader; before any leader stands they are skipped, though the class number still rises.
        m = MonsterSpawnLeaderAt(game, room, px, py, cls, mode, -1, kind == 2, 0);
        if (m) leader = m;
        break;
      case 3:
        if (leader && MonsterSpawnFollowersAt(game, leader, px, py, cls, mode, -1, 1, 0)) any = 1;
        break;
      case 4:
        m = MonsterSpawnExact(game, room, px, py, cls, mode, flags);
        // A required entry that fails ends the whole template, and units made by earlier entries
        // stay.
        if (!m) return 0;
        break;
      case 5:
        if (!owner) break;
        // The caller's flags are not passed on here, nor for kind 3 above.
        m = MonsterSpawnExact(game, room, px, py, cls, mode, 0);
        if (m) AiGeneralSetOwner(game, m, owner->dwUnitId, owner->eType, 0, 0);
        break;
      default: break;
    }
    if (m) any = 1;
  }
  return any;
}

// Other classes are refused because the template counts its classes up from the one given, here
// 340 to 343.
BOOL MonsterSpawnClass340Group(KGAMEDATA* game, GameRoom* room, Unit* unit, i32 classId, u16 flags) {
  if (classId != 340 || !unit) return 0;
  i32 x = 0, y = 0;
  MonsterSpawnUnitSquare(unit, &x, &y);
  return MonsterSpawnFromTemplate(game, room, x, y, nullptr, classId, 8, &kMonsterClass340Group, flags);
}

BOOL MonsterSpawnRandomFromLevel(KGAMEDATA* game, GameRoom* room, i32 x, i32 y) {
  if (!game || !room) return 0;
  const LevelsRecord* level = DataTablesGetLevelsRecord(DungeonGetLevelId(room));
  i32 n = 0;
  while (level && n < NUM_LEVEL_MONSTERS && level->wMon[n] != 0xFFFF && !(level->wMon[n] & 0x8000)) ++n;
  if (n == 0) {
    // The Part halts on an empty list; the level simply spawns nothing.
    LogPrintf("level %d: no monster list to spawn from", DungeonGetLevelId(room));
    return 0;
  }
  // The index moves before it is used, so with 4 classes and a roll of 3 the order is 0, 1, 2, 3.
  i32 at = static_cast<i32>(SeedRoll(&room->tSeed, n));
  for (i32 k = 0; k < n; ++k) {
    at = (at + 1) % n;
    const i32 cls = level->wMon[at];
    if (!RowFlag(DataTablesGetMonStatsRecord(cls), MONSTATS_FLAG_ISSPAWN)) continue;
    // The first class with the spawn flag settles the result: if no spot is found for it, no other
    // class is tried.
    Unit* m = MonsterSpawnAt(game, room, x, y, cls, 1, 5, 0);
    return m ? 1 : 0;
  }
  LogPrintf("level %d: no spawnable class in its monster list", DungeonGetLevelId(room));
  return 0;
}
