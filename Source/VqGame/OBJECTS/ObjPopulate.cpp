/*
 * Places objects in rooms, mostly by rolling a position, testing it against the collision map and
 * creating a unit there. Rows 1 to 9 of the populate table place objects for a room from a density
 * and a chance; rows 10 to 18 each make one object for a virtual class, reached through
 * ObjectsCreateVirtual. The theme table lays objects or items out over a given rectangle. Rolls
 * come from the region's seed, the room's seed or, for virtual shrines, the new object's seed.
 * Since each roll advances its seed, adding, removing or reordering rolls changes the placements
 * that follow.
 */
#include "VqGame/OBJECTS/ObjPopulate.h"

#include <algorithm>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/OBJECTS/ObjLocal.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/OBJECTS/objrgn.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// The eight neighbours of a square, read in pairs by one roll of 0 to 7: 0 is (-1, -1) and 4 is
// (1, 0). There is no (0, 0), so each step moves.
constexpr i32 kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr i32 kDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr i32 kCompanionClass = 103;
constexpr i32 kMixedClass = 7, kMixedOther = 11;

// The room's rectangle twice: by name for the arithmetic here, and as an array in the order x, y,
// width, height for the spot tests.
struct Rect {
  i32 x, y, w, h;
  i32 a[4];
};

Rect RoomRect(GameRoom* room) {
  RoomCoords c{};
  DungeonGetRoomCoords(room, &c);
  return Rect{c.nGameX, c.nGameY, c.nSizeGameX, c.nSizeGameY, {c.nGameX, c.nGameY, c.nSizeGameX, c.nSizeGameY}};
}

// Gives 0 to n - 1, which the array lookups below depend on.
i32 Roll(SeedRecord* s, i32 n) { return static_cast<i32>(SeedRoll(s, n)); }
// The region's seed. The shrine and sparse placements use the room's own seed instead, so the two
// groups don't disturb each other's rolls.
SeedRecord* ObjSeed(KGAMEDATA* g) { return ObjRgnGetSeed(g); }

const ObjectsRecord* Row(i32 cls) { return DataTablesGetObjectsRecord(cls); }
// A missing row or a size of 0 counts as one square, so the spot tests have an area to check.
i32 SizeX(i32 cls) { return Row(cls) ? std::max<i32>(1, Row(cls)->nSizeX) : 1; }
i32 SizeY(i32 cls) { return Row(cls) ? std::max<i32>(1, Row(cls)->nSizeY) : 1; }

// Gives null for a missing room or an invalid class, so callers test the result before using the
// object.
Unit* Create(KGAMEDATA* g, i32 cls, i32 x, i32 y, GameRoom* room, u32 mode = 0) {
  if (!room || !ObjectsClassIsValid(cls)) return nullptr;
  return SUnitCreate(g, UNIT_OBJECT, cls, x, y, room, SUNIT_CREATE_PLACE, mode, 0);
}

void SelectableByMode(Unit* o) {
  // The selectable column follows the mode the object was created in; the mask keeps the index
  // within 0 to 7.
  ObjSetSelectable(o, ObjectGetTxt(o)->nSelectable[o->dwMode & 7] != 0);
}

// The roll is 0 to 99 and must exceed the chance to fail, so a chance of 30 passes on 0 to 30,
// which is 31 of 100, and 99 or more passes on every roll.
bool ChanceFails(SeedRecord* s, i32 chance) { return Roll(s, 100) > chance; }

// A density above 128 is only possible from a caller other than the group
// placement; it places nothing.
bool DensityBad(i32 density, i32 cls) {
  if (density <= 128) return false;
  ObjLogOnce(kObjLogDensity, cls, "populated with a density above 128: nothing placed");
  return true;
}


// The classes one cluster may mix. Only the first count members are real, the rest of the array is
// zero. The tries limit the starting spots, bigStep picks the distance between members, and wide
// picks the spot test for the members after the first.
struct Pool {
  i32 members[5];
  i32 count;
  i32 tries;
  bool bigStep;
  bool wide;
};

// Finds the pool for a requested class. Membership is not enough: 28 is a member of the second
// pool, but asking for class 28 gives null and places nothing.
const Pool* PoolOf(i32 cls) {
  static constexpr Pool kPools[] = {
      {{79, 53, 1}, 3, 12, true, true}, {{3, 28}, 2, 18, true, true}, {{4, 9, 52, 94, 95}, 5, 12, false, false},
      {{89, 284}, 2, 12, true, true},   {{208, 209}, 2, 12, false, false},
  };
  switch (cls) {
    case 1: case 79: return &kPools[0];
    case 3: return &kPools[1];
    case 4: return &kPools[2];
    case 89: return &kPools[3];
    case 208: case 209: return &kPools[4];
    default: return nullptr;
  }
}

// Grows a cluster from (x, y): step(d) moves the point, test accepts it and
// place makes the next member; returns the members placed after the first.
template <typename Step, typename Test, typename Place>
i32 Grow(SeedRecord* s, i32* x, i32* y, i32 tries, Step step, Test test, Place place, i32 limit) {
  i32 placed = 0;
  bool last = true;
  for (i32 c = 1;;) {
    // The chance to go on shrinks as the cluster grows. The first three members need no luck,
    // since c / 2 is 0 or 1; the fourth and fifth go on one time in two, the sixth and seventh one
    // time in three.
    if ((c >> 1) > 0 && Roll(s, c >> 1) != 0) break;
    if (!last || placed >= limit) break;
    last = false;
    for (i32 t = 0; t < tries; ++t) {
      const i32 d = Roll(s, 8);
      // Moves the point even when the spot is then refused, so the tries form a walk away from the
      // last member and not a search around it.
      step(d, x, y);
      if (test(*x, *y)) {
        last = true;
        break;
      }
    }
    if (!last) break;
    // A refusal by place ends the cluster, and that member is not counted in the result.
    if (!place(*x, *y)) break;
    ++c;
    ++placed;
  }
  return placed;
}

// ---- rows 1..9 ----

Unit* ObjPopulateCluster(KGAMEDATA* g, GameRoom* room, i32 density, i32 cls, i32 chance) {
  SeedRecord* s = ObjSeed(g);
  // The chance is rolled before the pool is looked up, so the seed advances even for a class
  // without a pool.
  if (ChanceFails(s, chance)) return nullptr;
  const Pool* pool = PoolOf(cls);
  if (!pool) return nullptr;
  const Rect r = RoomRect(room);
  // The number of clusters, not of objects. It drops only when a starting spot is accepted, while
  // the tries drop on every round, so a crowded room can't keep the loop going.
  i32 budget = ObjDensityCount(r.w, r.h, density);
  const i32 sx = SizeX(cls), sy = SizeY(cls);
  Unit* last = nullptr;
  for (i32 tries = pool->tries; tries > 0 && budget >= 1; --tries) {
    const i32 member = pool->members[Roll(s, pool->count)];
    // The size is taken off the range to keep the object inside the room. It is the size of the
    // requested class, also when another pool member is created.
    i32 x = r.x + Roll(s, r.w - sx - 1), y = r.y + Roll(s, r.h - sy - 1);
    if (!ObjTestSpotWide(r.a, x, y, sx, room, sy)) continue;
    last = Create(g, member, x, y, room);
    auto test = [&](i32 px, i32 py) {
      return pool->wide ? ObjTestSpotWide(r.a, px, py, sx, room, sy) != 0 : ObjTestSpotTight(r.a, px, py, room, sx, sy) != 0;
    };
    auto step = [&](i32 d, i32* px, i32* py) {
      // A big step is 10 to 18 squares, (5 + 0 to 4) * 2, and a small one is 2. The length is
      // rolled once, so a diagonal step is equally long on both axes.
      const i32 len = pool->bigStep ? (5 + Roll(s, 5)) * 2 : 2;
      *px += len * kDx[d];
      *py += len * kDy[d];
    };
    auto place = [&](i32 px, i32 py) {
      if (Unit* u = Create(g, pool->members[Roll(s, pool->count)], px, py, room)) last = u;
      // Growth goes on even when the creation failed, only the returned object stays the earlier
      // one.
      return true;
    };
    // At least 12 tries per member: a budget of 2 gives 4 * 3 = 12, a budget of 6 gives 18. The
    // limit is far out of reach, so the rolls in Grow end the cluster.
    Grow(s, &x, &y, std::max(budget, 4) * 3, step, test, place, 1 << 20);
    --budget;
  }
  return last;
}

// This and the next function give the region's two spot tests one signature, so that the spawn
// functions can take either.
bool ShrineSpotFree(KGAMEDATA* g, i32 level, i32 x, i32 y) { return ObjRgnShrineSpotFree(g, level, x, y) != 0; }
bool SparseSpotFree(KGAMEDATA* g, i32 level, i32 x, i32 y) { return ObjRgnSparseSpotFree(g, level, x, y) != 0; }
using ContextTest = bool (*)(KGAMEDATA* g, i32 context, i32 x, i32 y);

bool AcceptSpot(GameRoom* room, const Rect& r, i32 x, i32 y, i32 sx, i32 sy) {
  // Keeps the spot one square inside the room: with x at 40 and a width of 10, 41 to 48 pass. A
  // coordinate of 0 is refused.
  if (x == 0 || y == 0 || x < r.x + 1 || x >= r.x + r.w - 1 || y < r.y + 1 || y >= r.y + r.h - 1) return false;
  // Three clear squares are wanted on each side, so a 2 by 2 object needs a free area of 8 by 8.
  return !CollisionTestRect(room, x - 3, y - 3, sx + 6, sy + 6, 0x3F11);
}

Unit* SpawnByOrientation(KGAMEDATA* g, i32 cls, i32 sx, i32 sy, GameRoom* room, i32 orientation, i32 context,
                         ContextTest test) {
  const Rect r = RoomRect(room);
  // Keeps the ranges of the rolls below positive.
  if (r.w < sx + 2 || r.h < sy + 2) return nullptr;
  SeedRecord* s = &room->tSeed;
  for (i32 t = 0; t < 5; ++t) {
    i32 x, y;
    // Orientation 1 puts the object near the edge with the lowest y, in the middle half of the
    // width: a width of 40 gives offsets 10 to 29. Orientation 2 does the same along the lowest x,
    // and other values use the whole room.
    if (orientation == 1) {
      x = r.x + r.w / 4 + Roll(s, r.w / 2);
      y = r.y + static_cast<i32>(SeedRandomBetween(s, 1, 2));
    } else if (orientation == 2) {
      x = r.x + static_cast<i32>(SeedRandomBetween(s, 1, 2));
      y = r.y + r.h / 4 + Roll(s, r.h / 2);
    } else {
      x = r.x + Roll(s, r.w - sx - 1);
      y = r.y + Roll(s, r.h - sy - 1);
    }
    if (AcceptSpot(room, r, x, y, sx, sy) && test(g, context, x, y)) return Create(g, cls, x, y, room);
  }
  return nullptr;
}

Unit* ObjPopulateShrine(KGAMEDATA* g, GameRoom* room, i32, i32 cls, i32 chance) {
  const i32 level = DungeonGetLevelIdUnlessFlagged(room);
  // Rolled before the region is asked, so the room's seed advances the same way whether or not a
  // shrine is due.
  const i32 r = Roll(&room->tSeed, 100);
  // A shrine that is due skips the chance, but not the limit on spots below.
  const bool forced = ObjRgnShrineDue(g, level) != 0;
  if (!forced && r > chance) return nullptr;
  if (ObjRgnShrineSpotsFull(g, level)) return nullptr;
  const ObjectsRecord* row = Row(cls);
  if (!row) return nullptr;
  Unit* o = nullptr;
  // Each round tries five spots, so a due shrine gets up to 150 and an ordinary one up to 15.
  for (i32 t = 0; t < (forced ? 30 : 3) && !o; ++t)
    o = SpawnByOrientation(g, cls, SizeX(cls), SizeY(cls), room, row->nOrientation, level, ShrineSpotFree);
  if (!o) return nullptr;
  SelectableByMode(o);
  // Shrines of code 2 are the ones the region counts. If one was due and another kind came up, the
  // object is turned into code 2 and then counted.
  if (ObjData(o)->nObjectCode1 == 2) {
    ObjRgnCountShrine(g, level);
  } else if (forced) {
    ObjectConvertToParmClass(o);
    ObjData(o)->nObjectCode1 = 2;
    // The code and the shrine record describe the same row and have to change together.
    ObjectSetShrineRecord(o, DataTablesGetShrinesRecord(2));
    ObjRgnCountShrine(g, level);
  }
  // Remembers the spot so that the region can take it into account when later shrines are placed.
  ObjRgnAddShrineSpot(g, level, UnitGetX(o), UnitGetY(o));
  return o;
}

Unit* ObjPopulateScatter(KGAMEDATA* g, GameRoom* room, i32 density, i32 cls, i32 chance) {
  // The chance comes first, so a refused density still uses up one roll.
  if (ChanceFails(ObjSeed(g), chance) || DensityBad(density, cls)) return nullptr;
  const Rect r = RoomRect(room);
  const i32 count = ObjDensityCount(r.w, r.h, density);
  Unit* last = nullptr;
  for (i32 i = 0; i < count; ++i) {
    last = ObjSpawnAtRandomSpot(g, cls, SizeX(cls), SizeY(cls), room);
    if (last) SelectableByMode(last);
  }
  return last;
}

Unit* ObjPopulateScatterCompanion(KGAMEDATA* g, GameRoom* room, i32 density, i32 cls, i32 chance) {
  Unit* last = ObjPopulateScatter(g, room, density, cls, chance);
  // One companion at most for the whole call, offered to the returned object and not to each one
  // placed.
  if (last) ObjMaybeAddCompanion(g, last);
  return last;
}

// The requested class is ignored: sizes and spacing come from class 7, and each object is either
// class 7 or 11.
Unit* ObjPopulateMixedCluster(KGAMEDATA* g, GameRoom* room, i32 density, i32, i32 chance) {
  SeedRecord* s = ObjSeed(g);
  if (ChanceFails(s, chance) || DensityBad(density, kMixedClass)) return nullptr;
  const ObjectsRecord* row = Row(kMixedClass);
  if (!row) return nullptr;
  const Rect r = RoomRect(room);
  const i32 sx = SizeX(kMixedClass), sy = SizeY(kMixedClass);
  i32 budget = ObjDensityCount(r.w, r.h, density), tries = budget * 2, made = 0;
  Unit* last = nullptr;
  while (budget >= 1 && tries >= 1) {
    --tries;
    // Class 7 two times in three for the first member, and three times in four for those grown
    // from it. It is rolled before the spot test, so a refused spot uses the roll as well.
    const i32 cls = Roll(s, 3) != 0 ? kMixedClass : kMixedOther;
    i32 x = r.x + Roll(s, r.w), y = r.y + Roll(s, r.h);
    if (!ObjTestSpotTight(r.a, x, y, room, sx, sy)) continue;
    if (Unit* u = Create(g, cls, x, y, room)) last = u;
    // The limit of 8 covers the whole call, across clusters, and counts accepted spots even where
    // the creation failed.
    if (++made >= 8) return last;
    auto step = [&](i32 d, i32* px, i32* py) {
      *px += row->nXSpace * kDx[d];
      *py += row->nYSpace * kDy[d];
    };
    auto test = [&](i32 px, i32 py) { return ObjTestSpotTight(r.a, px, py, room, sx, sy) != 0; };
    auto place = [&](i32 px, i32 py) {
      if (Unit* u = Create(g, (Roll(s, 4) & 3) != 0 ? kMixedClass : kMixedOther, px, py, room)) last = u;
      // False at the eighth member stops Grow, and the test after it then leaves the function.
      return ++made < 8;
    };
    Grow(s, &x, &y, 15, step, test, place, 1 << 20);
    if (made >= 8) return last;
    --budget;
  }
  return last;
}

Unit* ObjPopulatePoolCluster(KGAMEDATA* g, GameRoom* room, i32 density, i32 cls, i32 chance) {
  SeedRecord* s = ObjSeed(g);
  if (ChanceFails(s, chance) || DensityBad(density, cls)) return nullptr;
  const ObjectsRecord* row = Row(cls);
  if (!row) return nullptr;
  static constexpr i32 kPool[5] = {4, 9, 52, 94, 95};
  const Rect r = RoomRect(room);
  const i32 sx = SizeX(cls), sy = SizeY(cls);
  i32 budget = ObjDensityCount(r.w, r.h, density);
  if (budget < 1) return nullptr;
  // The tries for growing start at four per cluster left and fall with the budget: a budget of 3
  // gives 12, then 8, then 4.
  i32 tries = budget * 2, m = budget * 4, members = 0;
  Unit* last = nullptr;
  while (tries >= 1 && budget >= 1) {
    --tries;
    i32 pick = cls == 46 ? 46 : kPool[Roll(s, 5)];
    i32 x = r.x + Roll(s, r.w), y = r.y + Roll(s, r.h);
    if (!ObjTestSpotTight(r.a, x, y, room, sx, sy)) continue;
    // The class is picked again once the spot is accepted, and the whole cluster shares this
    // second pick. Class 46 is not mixed and rolls no class at all.
    if (cls != 46) pick = kPool[Roll(s, 5)];
    if (Unit* u = Create(g, pick, x, y, room)) last = u;
    auto step = [&](i32 d, i32* px, i32* py) {
      *px += row->nXSpace * kDx[d];
      *py += row->nYSpace * kDy[d];
    };
    auto test = [&](i32 px, i32 py) { return ObjTestSpotTight(r.a, px, py, room, sx, sy) != 0; };
    auto place = [&](i32 px, i32 py) {
      if (Unit* u = Create(g, pick, px, py, room)) last = u;
      // Counts only the grown members, over all clusters; the first object of each cluster comes
      // on top of the 8.
      return ++members < 8;
    };
    Grow(s, &x, &y, std::max(m, 4), step, test, place, 1 << 20);
    if (members >= 8) return last;
    --budget;
    m -= 4;
  }
  return last;
}

Unit* ObjPopulateFormation(KGAMEDATA* g, GameRoom* room, i32, i32 cls, i32 chance) {
  SeedRecord* s = ObjSeed(g);
  if (ChanceFails(s, chance)) return nullptr;
  // How many offsets of each formation are real. Shorter rows are filled up with zeros, and
  // reading those would put extra members on the centre.
  static constexpr i32 kCounts[4] = {6, 5, 5, 7};
  static constexpr i32 kOffsets[4][7][2] = {
      {{-4, 0}, {0, 0}, {4, 0}, {8, 0}, {0, 4}, {0, -4}},
      {{-8, 0}, {-4, 0}, {0, 0}, {4, 0}, {8, 0}},
      {{0, -8}, {0, -4}, {0, 0}, {0, 4}, {0, 8}},
      {{-7, -5}, {-5, -3}, {-3, -1}, {0, 0}, {3, -1}, {5, -3}, {7, -5}},
  };
  const i32 f = Roll(s, 4);
  const Rect r = RoomRect(room);
  const i32 sx = SizeX(cls), sy = SizeY(cls);
  for (i32 t = 0; t < 8; ++t) {
    const i32 x = r.x + Roll(s, r.w - sx - 1), y = r.y + Roll(s, r.h - sy - 1);
    // The centre is tested with a fixed size of 5 by 5, which asks for some open ground before the
    // members are tested one by one.
    if (!ObjTestSpotWide(r.a, x, y, 5, room, 5)) continue;
    Unit* last = nullptr;
    for (i32 k = 0; k < kCounts[f]; ++k) {
      const i32 px = x + kOffsets[f][k][0], py = y + kOffsets[f][k][1];
      // A blocked member is left out and the others are still placed, so a formation can have
      // gaps.
      if (!ObjTestSpotWide(r.a, px, py, sx, room, sy)) continue;
      // Creates class 57 or 58 at even odds; the requested class only supplies the size for the
      // tests.
      if (Unit* u = Create(g, 57 + (Roll(s, 2) & 1), px, py, room)) {
        last = u;
        ObjMaybeAddCompanion(g, u);
      }
    }
    // The first accepted centre ends the search, even if no member fitted around it and the result
    // is null.
    return last;
  }
  return nullptr;
}

// Like SpawnByOrientation for a free position: five spots from the room's seed, each passing the
// collision test before the region's test is asked.
Unit* SpawnChecked(KGAMEDATA* g, i32 cls, i32 sx, i32 sy, GameRoom* room, i32 context, ContextTest test) {
  const Rect r = RoomRect(room);
  if (r.w < 2 || r.h < 2 || r.w <= sx || r.h <= sy) return nullptr;
  SeedRecord* s = &room->tSeed;
  for (i32 t = 0; t < 5; ++t) {
    const i32 x = r.x + Roll(s, r.w - sx - 1), y = r.y + Roll(s, r.h - sy - 1);
    if (AcceptSpot(room, r, x, y, sx, sy) && test(g, context, x, y)) return Create(g, cls, x, y, room);
  }
  return nullptr;
}

Unit* ObjPopulateSparse(KGAMEDATA* g, GameRoom* room, i32 density, i32 cls, i32 chance) {
  if (DensityBad(density, cls)) return nullptr;
  const i32 level = DungeonGetLevelIdUnlessFlagged(room);
  // A full region returns before the chance is rolled, so it leaves the room's seed untouched.
  if (ObjRgnSparseSpotsFull(g, level) || ChanceFails(&room->tSeed, chance)) return nullptr;
  // The enlarged size keeps these objects apart from others: size 2 is tested as 5, and AcceptSpot
  // adds three on each side to make 11.
  Unit* o = SpawnChecked(g, cls, 2 * SizeX(cls) + 1, 2 * SizeY(cls) + 1, room, level, SparseSpotFree);
  if (!o) return nullptr;
  SelectableByMode(o);
  ObjRgnAddSparseSpot(g, level, UnitGetX(o), UnitGetY(o));
  return o;
}

Unit* ObjPopulateSingle(KGAMEDATA* g, GameRoom* room, i32 density, i32 cls, i32 chance) {
  if (DensityBad(density, cls) || ChanceFails(&room->tSeed, chance)) return nullptr;
  const Rect r = RoomRect(room);
  const i32 count = ObjDensityCount(r.w, r.h, density);
  // The density sets the number of attempts here, not of objects: a count of 6 means up to 30
  // spots, and the first success ends it.
  for (i32 i = 0; i < count; ++i)
    if (Unit* o = ObjSpawnAtRandomSpot(g, cls, SizeX(cls), SizeY(cls), room)) {
      SelectableByMode(o);
      return o;
    }
  return nullptr;
}

// ---- rows 10..18: the virtual classes ----

Unit* ObjCreateVirtualShrine(KGAMEDATA* g, GameRoom* room, i32 cls, i32 x, i32 y, u32 mode) {
  // The shrine rows for classes 574 to 579, the upper bound excluded: {2, 5} rolls 2 to 4, and {7,
  // 8} can only give 7.
  static constexpr i32 kRange[6][2] = {{2, 5}, {7, 8}, {8, 10}, {12, 13}, {1, 4}, {14, 15}};
  if (cls < 574 || cls > 579) return nullptr;
  // The unit is an ordinary object of class 136; the virtual class only selects the range of
  // shrine rows.
  Unit* o = Create(g, 136, x, y, room, mode);
  if (!o) return nullptr;
  const i32 low = kRange[cls - 574][0], high = kRange[cls - 574][1];
  i32 s = low + Roll(&o->tSeed, high - low);
  // Row 4 is replaced by row 2, so class 574 gives row 2 two times in three and row 3 otherwise.
  if (s == 5 || s == 4) s = 2;
  if (s >= DataTablesGetShrinesCount()) {
    ObjLogOnce(kObjLogShrineList, cls, "its shrine row is past the shrines table: the shrine gives the refill");
    s = 0;
  }
  ObjData(o)->nObjectCode1 = static_cast<u8>(s);
  ObjectSetShrineRecord(o, DataTablesGetShrinesRecord(s));
  return o;
}

Unit* ObjCreateActVariant(KGAMEDATA* g, GameRoom* room, i32 cls, i32 x, i32 y, u32) {
  static constexpr i32 kOther[13] = {5, 6, 139, 140, 141, 144, 176, 177, 198, 240, 241, 242, 243};
  static constexpr i32 kAct2Lair[4] = {387, 389, 390, 391};
  static constexpr i32 kAct3Lair[4] = {329, 330, 331, 332};
  SeedRecord* s = ObjSeed(g);
  const i32 level = DungeonGetLevelId(room);
  // Acts count from 0, so 1 is the second act. Levels 74 and 83 have their own lists.
  const i32 act = DungeonGetActFromLevelId(level);
  i32 pick;
  if (act == 1)
    pick = level == 74 ? kAct2Lair[Roll(s, 4) & 3] : ((Roll(s, 2) & 1) ? 88 : 87);
  else if (act == 2)
    pick = level == 83 ? kAct3Lair[Roll(s, 4) & 3] : ((Roll(s, 2) & 1) ? 183 : 181);
  else
    pick = kOther[Roll(s, 13)];
  // Replaces the pick after the roll, so the seed advances as it does for any other class.
  if (cls == 371) pick = 371;
  return Create(g, pick, x, y, room, 0);
}

Unit* ObjCreateVirtualSpecial(KGAMEDATA* g, GameRoom* room, i32 cls, i32 x, i32 y, u32 mode) {
  const i32 level = DungeonGetLevelId(room);
  Unit* o = ObjCreateActVariant(g, room, level == 25 ? 371 : cls, x, y, mode);
  if (!o) return nullptr;
  // Outside levels 62 to 64 this holds without a roll. On those levels the roll passes on 0 to 50,
  // so about half of the objects get the operate byte.
  if (level < 62 || level > 64 || Roll(ObjSeed(g), 100) <= 50) {
    SUnitSetOperateByte(o, 1);
    if (level == 25) ObjData(o)->nObjectCode1 = 3;
  }
  o->dwFlags |= OBJECT_FLAG_NO_PREOPERATE;
  UnitSetMode(o, 0);
  return o;
}

Unit* ObjCreateQuestClass(KGAMEDATA* g, GameRoom* room, i32, i32 x, i32 y, u32) {
  // The class comes from the quest's state and the requested one is ignored, so successive calls
  // may create different classes.
  return Create(g, A2Q6NextFalseTombName(g), x, y, room, 0);
}

// ---- themes ----

i32 ObjThemeEmpty(KGAMEDATA*, GameRoom*, const i32*) { return 1; }

i32 ObjThemeFill(KGAMEDATA* g, GameRoom* room, const i32* r) {
  SeedRecord* s = ObjSeed(g);
  i32 passed = 0;
  // Every second square of the theme's rectangle, which may be smaller than the room. The edges
  // are part of the loop, but ObjTestSpotTight refuses them.
  for (i32 x = r[0]; x <= r[0] + r[2]; x += 2)
    for (i32 y = r[1]; y <= r[1] + r[3]; y += 2) {
      // Rolled before the test, so each visited square takes one roll whether or not it is free.
      const i32 cls = (Roll(s, 4) & 3) != 0 ? kMixedClass : kMixedOther;
      if (!ObjTestSpotTight(r, x, y, room, SizeX(kMixedClass), SizeY(kMixedClass))) continue;
      Create(g, cls, x, y, room);
      // The limit counts free spots, including those where the creation gave null.
      if (++passed >= 32) return 1;
    }
  return 1;
}

i32 ObjThemeItems(KGAMEDATA* g, GameRoom* room, const i32* r) {
  i32 passed = 0;
  // At most 12 squares are covered on each axis, from the low corner: in a width of 20 the offsets
  // are 1, 3, 5, 7, 9 and 11, and the test refuses 1 as too near the edge.
  for (i32 x = r[0] + 1; x < r[0] + std::min(r[2], 12); x += 2)
    for (i32 y = r[1] + 1; y < r[1] + std::min(r[3], 12); y += 2) {
      if (!ObjTestSpotTight(r, x, y, room, 1, 1)) continue;
      ObjectDropRandomItemAt(g, room, x, y);
      if (++passed >= 32) return 1;
    }
  return 1;
}

i32 ObjThemeLine(KGAMEDATA* g, GameRoom* room, const i32* r, i32 pair) {
  static constexpr i32 kPairs[2][2] = {{104, 105}, {106, 107}};
  // One coin picks both the class of the pair and the direction: 0 lays a row along x, 1 a column
  // along y.
  const i32 coin = Roll(ObjSeed(g), 2) & 1;
  const i32 cls = kPairs[pair][coin];
  const i32 sx = SizeX(cls), sy = SizeY(cls);
  if (coin == 0) {
    const i32 y = r[1] + 1;
    // Steps of twice the size leave a gap of one object between neighbours: with size 2 and width
    // 16 the offsets are 2, 6 and 10. A blocked place is skipped and the line goes on.
    for (i32 x = r[0] + sx; x < r[0] + r[2] - sx; x += 2 * sx)
      if (ObjTestSpotWide(r, x, y, sx, room, sy)) Create(g, cls, x, y, room);
  } else {
    const i32 x = r[0] + 1;
    for (i32 y = r[1] + sy; y < r[1] + r[3] - sy; y += 2 * sy)
      if (ObjTestSpotWide(r, x, y, sx, room, sy)) Create(g, cls, x, y, room);
  }
  return 1;
}
i32 ObjThemeLineA(KGAMEDATA* g, GameRoom* room, const i32* r) { return ObjThemeLine(g, room, r, 0); }
i32 ObjThemeLineB(KGAMEDATA* g, GameRoom* room, const i32* r) { return ObjThemeLine(g, room, r, 1); }

}  // namespace

// clang-format off
constexpr ObjPopulateRow ObjectPopulateTable[OBJECT_POPULATE_ROWS] = {
    {nullptr, nullptr},                      // 0
    {ObjPopulateCluster, nullptr},           // 1
    {ObjPopulateShrine, nullptr},            // 2
    {ObjPopulateScatter, nullptr},           // 3
    {ObjPopulateMixedCluster, nullptr},      // 4
    {ObjPopulatePoolCluster, nullptr},       // 5
    {ObjPopulateScatterCompanion, nullptr},  // 6
    {ObjPopulateFormation, nullptr},         // 7
    {ObjPopulateSparse, nullptr},            // 8
    {ObjPopulateSingle, nullptr},            // 9
    {nullptr, ObjCreateVirtualShrine},       // 10
    {nullptr, ObjCreateVirtualShrine},       // 11
    {nullptr, ObjCreateVirtualShrine},       // 12
    {nullptr, ObjCreateVirtualShrine},       // 13
    {nullptr, ObjCreateVirtualShrine},       // 14
    {nullptr, ObjCreateVirtualShrine},       // 15
    {nullptr, ObjCreateVirtualSpecial},      // 16
    {nullptr, ObjCreateActVariant},          // 17
    {nullptr, ObjCreateQuestClass},          // 18
};

// The index is the theme number. Rows that begin with 0 have no function, so the pointer has to be
// tested before a call.
constexpr ObjThemeRow ObjectThemeTable[OBJECT_THEME_ROWS] = {
    {0, nullptr},        // 0
    {1, ObjThemeEmpty},  // 1
    {1, ObjThemeFill},   // 2
    {0, nullptr},        // 3
    {1, ObjThemeItems},  // 4
    {1, ObjThemeLineA},  // 5
    {1, ObjThemeLineB},  // 6
};
// clang-format on

i32 ObjDensityCount(i32 w, i32 h, i32 density) {
  // The area is cut to whole units of 128 squares before the density applies. A 40 by 40 room has
  // 12 units, and density 128 gives 1536 / 256 = 6; a room under 128 squares gives 0. The product
  // is made in 64 bits so that it can't overflow.
  return static_cast<i32>(((static_cast<i64>(w) * h >> 7) * density) >> 8);
}

i32 ObjTestSpotTight(const i32 rect[4], i32 x, i32 y, GameRoom* room, i32 sizeX, i32 sizeY) {
  const i32 X = rect[0], Y = rect[1], W = rect[2], H = rect[3];
  if (W < 2 || H < 2) return 0;
  // Three squares in from the low edges and clear of the high ones: with X at 0, a width of 20 and
  // a size of 2, x may be 3 to 17.
  if (!(X + 2 < x && x < X + W - sizeX && Y + 2 < y && y < Y + H - sizeY)) return 0;
  // Wants one free square around the object, where AcceptSpot wants three, so clusters can stand
  // close together.
  return CollisionTestRect(room, x - 1, y - 1, sizeX + 2, sizeY + 2, 0x3F11) ? 0 : 1;
}

Unit* ObjSpawnAtRandomSpot(KGAMEDATA* game, i32 objectClass, i32 sizeX, i32 sizeY, GameRoom* room) {
  const Rect r = RoomRect(room);
  if (r.w < 2 || r.h < 2) return nullptr;
  SeedRecord* s = ObjSeed(game);
  // Null after five refused spots, which is an ordinary outcome in a crowded room.
  for (i32 t = 0; t < 5; ++t) {
    const i32 x = r.x + Roll(s, r.w - sizeX - 1), y = r.y + Roll(s, r.h - sizeY - 1);
    if (AcceptSpot(room, r, x, y, sizeX, sizeY)) return Create(game, objectClass, x, y, room);
  }
  return nullptr;
}

void ObjMaybeAddCompanion(KGAMEDATA* game, Unit* object) {
  // Passes on 71 to 99, which is 29 times in 100. The companion gets the object's own coordinates,
  // with no spot test here.
  if (Roll(ObjSeed(game), 100) <= 70) return;
  if (GameRoom* room = UnitGetRoom(object)) Create(game, kCompanionClass, UnitGetX(object), UnitGetY(object), room);
}

Unit* ObjectsCreateVirtual(KGAMEDATA* game, GameRoom* room, i32 classId, i32 x, i32 y, u32 mode) {
  if (!game || !room || classId < OBJECT_VIRTUAL_FIRST || classId > OBJECT_VIRTUAL_LAST) return nullptr;
  // The first virtual class uses row 10 and the following ones the rows after it, so the order of
  // rows 10 to 18 must match the order of the class ids.
  const ObjVirtualFn fn = ObjectPopulateTable[10 + classId - OBJECT_VIRTUAL_FIRST].create;
  return fn ? fn(game, room, classId, x, y, mode) : nullptr;
}
