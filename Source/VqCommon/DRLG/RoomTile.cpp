/*
 * Turns the cells of a room's tile grid into floor, wall and roof records held in three arrays.
 * The order is fixed: the two counting functions add up capacities, DrlgRoomAllocTileArrays
 * allocates from them, and RoomTileBuildFromGrids then takes one slot per tile, where running out
 * is fatal. Counting and building walk the grids through the same ForEachCell, so the count must
 * cover at least the cells the build visits. Variant picks and some special walls draw from the
 * room's seed, so the order of cells and of calls decides the result.
 */
#include "VqCommon/DRLG/RoomTile.h"

#include <algorithm>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "media/VqCMPTile.h"

namespace {

// Several file values fold into one: 5 and 6 both give 3. Results run up to 20, beyond what
// kToFile covers, so file value 24 becomes 20 and has no way back.
constexpr i32 kFromFile[26] = {0, 1, 2, 1, 2, 3, 3, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 0};
// Not an exact inverse of kFromFile: 3 and 4 both give 5, which reads back as 3.
constexpr i32 kToFile[16] = {0, 1, 2, 5, 5, 7, 9, 11, 13, 14, 15, 16, 17, 18, 19, 20};

// Walls of orientation 8 or 9 that stand for an object or a monster.
struct SpecialWall {
  u8 main;
  u8 sub;
  u8 o9;       // 1: orientation 9, 0: orientation 8
  i16 classId;
  u8 unitType;
  // The offset may leave the tile, which is 5 squares wide: 5 or -2 lands in a neighbouring tile,
  // and RoomTilePlaceSpecialUnit drops a unit that falls outside the room.
  i8 dx;       // game squares from the tile's corner
  i8 dy;
};

// kSpecialWallLevels refers to these rows by index, so their order matters. The same key can stand
// for different units on different levels: main 2, sub 1, orientation 8 is class 91 in row 20 and
// class 435 in row 24.
constexpr SpecialWall kSpecialWalls[] = {
    {7, 0, 1, 14, 2, 5, 0},    {7, 0, 0, 13, 2, 0, 5},    {5, 0, 1, 16, 2, 0, 0},    {5, 0, 0, 15, 2, 0, 0},
    {6, 0, 1, 27, 2, 5, -2},   {4, 0, 1, 24, 2, 1, 2},    {4, 0, 0, 23, 2, 0, 0},    {4, 3, 1, 25, 2, 1, 0},
    {1, 2, 0, 62, 2, 0, 3},    {1, 2, 1, 63, 2, 3, 0},    {0, 0, 1, 16, 2, 0, 0},    {0, 0, 0, 64, 2, 0, 0},
    {2, 0, 1, 47, 2, 5, 0},    {0, 1, 1, 291, 2, 2, 0},   {0, 1, 0, 290, 2, 0, 2},   {5, 0, 1, 293, 2, 2, 0},
    {4, 0, 0, 292, 2, 0, 2},   {0, 0, 1, 295, 2, 2, 0},   {0, 0, 0, 294, 2, 0, 2},   {2, 4, 1, 92, 2, 1, 0},
    {2, 1, 0, 91, 2, 0, 2},    {0, 1, 1, 229, 2, 0, 0},   {0, 1, 0, 230, 2, 0, 0},   {3, 3, 0, 449, 2, -2, 4},
    {2, 1, 0, 435, 1, 1, 2},   {2, 1, 1, 435, 1, 2, 1},   {2, 6, 0, 435, 1, 1, 1},   {2, 2, 0, 433, 1, 0, 1},
    {2, 3, 1, 432, 1, 1, 0},   {26, 0, 0, 434, 1, 0, 1},  {2, 4, 1, 524, 1, 0, 0},   {2, 4, 0, 525, 1, 0, 0},
    {29, 0, 1, 60, 2, 2, 0},   {29, 0, 0, 60, 2, 0, 2},
};
// Catches an added or removed row, which would shift the indices in kSpecialWallLevels; a mere
// reordering passes unnoticed.
static_assert(sizeof(kSpecialWalls) / sizeof(kSpecialWalls[0]) == 34);

// Levels first..last whose special walls are the rows first..last.
struct SpecialWallLevels {
  i16 levelFirst;
  i16 levelLast;
  u8 rowFirst;
  u8 rowLast;
};

// Both ends of levels and rows are inclusive, and the first range holding the level wins. Ranges
// may share rows: levels 34 to 36 use rows 10 and 11, level 37 uses those and row 12.
constexpr SpecialWallLevels kSpecialWallLevels[] = {
    {26, 27, 4, 6},     {28, 31, 0, 3},     {32, 33, 5, 9},     {34, 36, 10, 11},   {37, 37, 10, 12},
    {51, 51, 13, 14},   {52, 54, 15, 18},   {55, 61, 19, 20},   {66, 72, 19, 20},   {62, 64, 21, 22},
    {109, 109, 23, 24}, {111, 112, 24, 33}, {117, 117, 24, 33},
};

constexpr i32 kPickMax = 40;


// Level 0 stands for a room without a level; it lies in no special wall range.
i32 LevelIdOf(const DrlgRoom* room) { return room->ptDrlgLevel ? room->ptDrlgLevel->eLevelId : 0; }

DrlgTiles* TilesOf(DrlgRoom* room) {
  if (!room || !room->ptTiles) ERROR_HALT(__LINE__);
  return room->ptTiles;
}

// tLists holds copies of the array pointers and counts, so this has to follow every added tile and
// every reallocation, or readers of the lists see old values.
void SyncLists(DrlgTiles* t) {
  t->tLists.tWalls = {t->ptWalls, t->nWalls};
  t->tLists.tFloors = {t->ptFloorTiles, t->nFloors};
  t->tLists.tRoofs = {t->ptRoofTiles, t->nRoofs};
}

// The next slot of an array; past its counted capacity is a counting fault of
// the builder, fatal with the room and level named.
DrlgTile* TakeSlot(DrlgRoom* room, DrlgTile* array, i32* count, i32 capacity, const char* what) {
  if (!array || *count >= capacity) {
    LogPrintf("Room at tile (%d, %d) of level %d: %s beyond the %d counted", room->nTileX, room->nTileY,
              LevelIdOf(room), what, capacity);
    ERROR_HALT(__LINE__);
  }
  DrlgTile* t = &array[(*count)++];
  // Fields that FillTile leaves alone, such as the draw and fade fields, and ptNext when there is
  // no list, start at zero.
  std::memset(t, 0, sizeof(*t));
  return t;
}

void FillTile(DrlgTile* t, DrlgRoom* room, DrlgTile** list, i32 x, i32 y, TileHandle* variant, i32 orientation) {
  if (list) {
    // Pushes at the front, so the newest tile comes first in the list.
    t->ptNext = *list;
    *list = t;
  }
  // nX and nY are relative to the room, while the screen position below is worked out from level
  // tiles. A tile in the extra column gets nX equal to the room's width.
  t->nX = x - room->nTileX;
  t->nY = y - room->nTileY;
  i32 sx = x, sy = y + 1;
  DungeonTileToScreenCoords(&sx, &sy);
  t->nScreenX = sx;
  t->nScreenY = sy + 40;
  t->ptTile = variant;
  t->nOrientation = orientation;
  t->dwFlags = 0;
  t->bLight[0] = t->bLight[1] = t->bLight[2] = 255;
  t->bAlpha = 255;
}

// Calls visit(cell, orientation, column, row) over the cells a build walks.
template <typename Visit>
void ForEachCell(const DrlgRoom* room, const DrlgGrid* tiles, const DrlgGrid* orientations, u32 skipRight,
                 u32 skipBottom, Visit visit) {
  if (!tiles) return;
  // Never past the grids, whatever size the builder gave them.
  const i32 rows = std::min(room->nTileHeight + (skipBottom ? 0 : 1), tiles->nHeight);
  // A room 8 wide walks 9 columns when skipRight is 0, but only 8 if the grid itself is 8 wide.
  const i32 columns = std::min(room->nTileWidth + (skipRight ? 0 : 1), tiles->nWidth);
  for (i32 row = 0; row < rows; ++row)
    for (i32 column = 0; column < columns; ++column) {
      // The orientation grid may be missing or smaller than the tile grid; cells beyond it count
      // as orientation 0, a floor.
      const bool oriented = orientations && column < orientations->nWidth && row < orientations->nHeight;
      const i32 o = oriented ? static_cast<i32>(DrlgGridGet(orientations, column, row)) : 0;
      visit(DrlgGridGet(tiles, column, row), o, column, row);
    }
}

// Leaves out the extra column and row. RoomTileCountCells tests the same bounds for filler floors,
// so the two must change together.
u32 InsideRoom(const DrlgRoom* room, i32 x, i32 y) {
  return x >= room->nTileX && x < room->nTileX + room->nTileWidth && y >= room->nTileY &&
         y < room->nTileY + room->nTileHeight;
}

}  // namespace

i32 DrlgOrientationFromFile(i32 fileOrientation) {
  return fileOrientation >= 0 && fileOrientation < 26 ? kFromFile[fileOrientation] : -1;
}

i32 DrlgOrientationToFile(i32 orientation) {
  return orientation >= 0 && orientation < 16 ? kToFile[orientation] : -1;
}

PoolSystem* RoomTilePool(const DrlgRoom* room) {
  return room && room->ptDrlgLevel && room->ptDrlgLevel->ptDrlg ? room->ptDrlgLevel->ptDrlg->ptMemPool : nullptr;
}

u32 RoomTileGetAlpha(const DrlgTile* tile, u32 tick) {
  if (!tile) ERROR_HALT(__LINE__);
  if (!(tile->dwDrawFlags & DRLGTILE_DRAW_FADE)) return 255;
  // Ticks wrap: the distance from the start is signed.
  const i32 since = static_cast<i32>(tick - tile->dwFadeStart);
  // A tick before the start gives bFadeFrom and one past the end gives bFadeTo. Fading from 255 to
  // 0, 125 ms in: 255 + (-255 * 125 / 500) = 255 - 63 = 192.
  const i32 elapsed = std::clamp<i32>(since, 0, static_cast<i32>(DRLGTILE_FADE_MS));
  const i32 from = tile->bFadeFrom, to = tile->bFadeTo;
  return static_cast<u32>(from + (to - from) * elapsed / static_cast<i32>(DRLGTILE_FADE_MS));
}

// ---- counting and arrays --------------------------------------------------------------

void RoomTileCountCells(DrlgRoom* room, const DrlgGrid* tiles, u32 fillFloor, u32 skipRight, u32 skipBottom,
                        const DrlgGrid* orientations) {
  DrlgTiles* t = TilesOf(room);
  // Counts are upper bounds: a shared cell with both wall and floor counts two walls and a floor,
  // though the build sends it to a single merge as a floor.
  ForEachCell(room, tiles, orientations, skipRight, skipBottom, [&](u32 cell, i32 o, i32 column, i32 row) {
    // A border cell without a floor merges as its orientation says: a floor
    // or a roof for those orientations, else a wall.
    const bool border = (cell & (TILECELL_SHARED | TILECELL_FLOOR)) == TILECELL_SHARED;
    if ((cell & TILECELL_WALL) && border && o == TILE_ORIENT_FLOOR) {
      ++t->nFloorCapacity;
    } else if ((cell & TILECELL_WALL) && border && o == TILE_ORIENT_ROOF) {
      ++t->nRoofCapacity;
    } else if (cell & TILECELL_WALL) {
      ++t->nWallCapacity;
      // A border wall merged into orientation 3 adds a pair.
      if (cell & TILECELL_SHARED) ++t->nWallCapacity;
    }
    // A cell with its own floor counts once even when fillFloor is set, as the build gives it
    // either its floor or a filler.
    if ((cell & TILECELL_FLOOR) || (fillFloor && column < room->nTileWidth && row < room->nTileHeight))
      ++t->nFloorCapacity;
    if (cell & TILECELL_ROOF) ++t->nRoofCapacity;
  });
}

void RoomTileCountExtras(DrlgRoom* room, const DrlgGrid* tiles, const DrlgGrid* orientations, u32 skipRight,
                         u32 skipBottom) {
  DrlgTiles* t = TilesOf(room);
  if (!orientations) return;
  ForEachCell(room, tiles, orientations, skipRight, skipBottom, [&](u32 cell, i32 o, i32, i32) {
    // The companion that RoomTileAddWall adds takes a second slot of the wall array.
    if (o == TILE_ORIENT_DOUBLE) ++t->nWallCapacity;
    if (o == TILE_ORIENT_WARP_LEFT || o == TILE_ORIENT_WARP_RIGHT) {
      // A hidden warp cell gets no wall in the build but goes to RoomTileAddFloorWarp, so it
      // reserves floor slots instead.
      if (cell & TILECELL_HIDDEN)
        t->nFloorCapacity += 6;
      else
        ++t->nWallCapacity;
    }
  });
}

void DrlgRoomAllocTileArrays(DrlgRoom* room) {
  DrlgTiles* t = TilesOf(room);
  PoolSystem* pool = RoomTilePool(room);
  auto alloc = [&](DrlgTile** array, i32 capacity) {
    if (!*array && capacity > 0)
      *array = static_cast<DrlgTile*>(MEM_POOL_ALLOC_ZERO(pool, static_cast<u32>(capacity) * sizeof(DrlgTile)));
  };
  // Counting must be finished by now: floor and wall arrays that already exist are not resized.
  alloc(&t->ptFloorTiles, t->nFloorCapacity);
  alloc(&t->ptWalls, t->nWallCapacity);
  if (!t->ptRoofTiles) {
    alloc(&t->ptRoofTiles, t->nRoofCapacity);
    // nRoofSlots is what is really allocated; nRoofCapacity can run ahead of it while later counts
    // add up.
    t->nRoofSlots = t->ptRoofTiles ? t->nRoofCapacity : 0;
  } else if (t->nRoofCapacity > t->nRoofSlots) {
    // Roofs stamped before the count (substitutions) keep their slots; the
    // counted ones get theirs behind them.
    RoomTileGrowRoofs(pool, t, 0);
  }
  SyncLists(t);
}

void RoomTileGrowRoofs(PoolSystem* pool, DrlgTiles* tiles, i32 n) {
  if (!tiles || n < 0) ERROR_HALT(__LINE__);
  // With n 0 the array only catches up with the count: 3 slots allocated and 5 more counted make a
  // capacity of 8 and an array of 8.
  const i32 capacity = tiles->nRoofCapacity + n;
  auto* grown = static_cast<DrlgTile*>(MEM_POOL_ALLOC_ZERO(pool, static_cast<u32>(capacity > 0 ? capacity : 1) *
                                                                sizeof(DrlgTile)));
  if (tiles->ptRoofTiles) {
    // The roofs in use move to a new array, so pointers to them taken earlier no longer hold.
    std::memcpy(grown, tiles->ptRoofTiles, static_cast<size_t>(tiles->nRoofs) * sizeof(DrlgTile));
    MEM_POOL_FREE(pool, tiles->ptRoofTiles);
  }
  tiles->ptRoofTiles = grown;
  tiles->nRoofCapacity = capacity;
  tiles->nRoofSlots = capacity;
  // The copied ptNext values still point into the freed array, so the chain is rebuilt in slot
  // order, replacing whatever order the roofs had.
  for (i32 i = 0; i < tiles->nRoofs; ++i) grown[i].ptNext = i + 1 < tiles->nRoofs ? &grown[i + 1] : nullptr;
  SyncLists(tiles);
}

// ---- variants and flags ---------------------------------------------------------------

TileHandle* RoomTilePick(DrlgRoom* room, i32 orientation, u32 cell) {
  if (!room) ERROR_HALT(__LINE__);
  const u32 main = TileCellMain(cell), sub = TileCellSub(cell);
  TileHandle* found[kPickMax];  // only the first n are read: no clearing per pick
  const u32 n = VqCMPTileFind(&room->tTileFiles, static_cast<u32>(orientation), main, sub, found, kPickMax);
  if (n == 0) {
    // Without a match the first tile of orientation 10, main 0, sub 0 stands in, and the seed is
    // not stepped.
    if (VqCMPTileFind(&room->tTileFiles, TILE_ORIENT_WARP_LEFT, 0, 0, found, kPickMax) == 0) {
      LogPrintf("Room at tile (%d, %d) of level %d: no tile (%d, %u, %u) and no stand-in", room->nTileX,
                room->nTileY, LevelIdOf(room), orientation, main, sub);
      ERROR_HALT(__LINE__);
    }
    return found[0];
  }
  u32 sum = 0;
  for (u32 i = 0; i < n; ++i) {
    if (!found[i]) ERROR_HALT(__LINE__);
    sum += VqCMPTileGetRarity(found[i]);
  }
  // With no weight at all the first variant is taken, again without stepping the seed.
  if (sum == 0) return found[0];
  // The seed steps even for a single variant; skipping that would shift all later draws of the
  // room.
  SeedStep(&room->tSeed);
  const u32 low = SeedGetLow(&room->tSeed);
  // For a power of two the mask gives the same remainder as the modulo.
  const u32 r = (sum & (sum - 1)) == 0 ? low & (sum - 1) : low % sum;
  // Each variant passed uses up its rarity until the budget is gone, and the last one passed is
  // chosen. With rarities 1 and 3, r = 0 gives a budget of 1 and picks the first; r = 1 to 3 picks
  // the second.
  i64 budget = static_cast<i64>(r) + 1;
  u32 passed = 0;
  while (n > 1 && passed < n && budget > 0) budget -= VqCMPTileGetRarity(found[passed++]);
  return found[passed ? passed - 1 : 0];
}

void RoomTilePlaceSpecialUnit(DrlgRoom* room, DrlgTile* tile, u32 cell, i32 x, i32 y, i32 orientation) {
  if (!room) ERROR_HALT(__LINE__);
  // A tile gives its unit once, however often its flags are set again. Without a tile there is
  // nothing to remember this by.
  if (tile && (tile->dwFlags & DRLGTILE_UNIT_PLACED)) return;
  const i32 level = LevelIdOf(room);
  const SpecialWallLevels* range = nullptr;
  for (const SpecialWallLevels& l : kSpecialWallLevels)
    if (level >= l.levelFirst && level <= l.levelLast) {
      range = &l;
      break;
    }
  if (!range) return;
  const u32 main = TileCellMain(cell), sub = TileCellSub(cell);
  const u32 o9 = orientation == TILE_ORIENT_SPECIAL_B;
  for (u32 r = range->rowFirst; r <= range->rowLast; ++r) {
    const SpecialWall& w = kSpecialWalls[r];
    if (w.main != main || w.sub != sub || w.o9 != o9) continue;
    i32 gx = x - room->nTileX, gy = y - room->nTileY;
    DungeonTileToGameCoords(&gx, &gy);
    gx += w.dx;
    gy += w.dy;
    // In a room 8 tiles wide the limit is 40 squares: a wall in the last column with dx 5 reaches
    // 35 + 5 = 40 and gets no unit.
    if (gx < 0 || gy < 0 || gx >= room->nTileWidth * 5 || gy >= room->nTileHeight * 5) return;
    // Marked before the monster check and the roll below, so a unit lost there is not tried again
    // for this tile.
    if (tile) tile->dwFlags |= DRLGTILE_UNIT_PLACED;
    i32 classId = w.classId;
    i32 mode = 0;
    if (w.unitType == PRESETUNIT_MONSTER) {
      classId = DataTablesValidateMonStatsId(classId);
      mode = 1;
      if (classId < 0) return;  // no such monster: no unit
    } else if (classId == 91 || classId == 92) {
      if (SeedRoll(&room->tSeed, 3) == 0) return;
    }
    DrlgRoomAddPresetUnit(room, RoomTilePool(room), w.unitType, classId, mode, gx, gy);
    return;
  }
}

void RoomTileSetFlags(DrlgRoom* room, DrlgTile* tile, u32 cell, i32 orientation, i32 x, i32 y) {
  if (!tile) ERROR_HALT(__LINE__);
  if (orientation == TILE_ORIENT_SPECIAL_A || orientation == TILE_ORIENT_SPECIAL_B)
    RoomTilePlaceSpecialUnit(room, tile, cell, x, y, orientation);
  // Read only after the special unit is placed, as that call sets DRLGTILE_UNIT_PLACED in dwFlags;
  // an earlier copy would erase the mark when written back at the end.
  u32 f = tile->dwFlags;
  // Layer 2 gives 0x4000 * 3 = 0xC000. The bits are OR-ed in, so the sum is exact only on a tile
  // that has no layer bits yet.
  if (orientation != TILE_ORIENT_ROOF) f |= DRLGTILE_LAYER_UNIT * (TileCellLayer(cell) + 1);
  if (orientation == TILE_ORIENT_WALL_14) f |= DRLGTILE_FLAG_4;
  if (orientation >= TILE_ORIENT_SPECIAL_A && orientation <= TILE_ORIENT_WARP_RIGHT) f |= DRLGTILE_SPECIAL;
  if (cell & TILECELL_FLAG_1) f |= DRLGTILE_FLAG_1;
  if (cell & TILECELL_FLAG_102) f |= DRLGTILE_FLAG_102;
  if (cell & TILECELL_FLAG_40) f |= DRLGTILE_FLAG_40;
  if (cell & TILECELL_FLAG_80) f |= DRLGTILE_FLAG_80;
  if (cell & TILECELL_FLAG_4) f |= DRLGTILE_FLAG_4;
  if (cell & TILECELL_HIDDEN)
    f |= DRLGTILE_HIDDEN;
  else
    f &= ~DRLGTILE_HIDDEN;
  // Has to come after the hidden bit is cleared: 0x20C contains 0x8, so this flag hides the tile
  // even when the cell is not marked hidden.
  if (cell & TILECELL_FLAG_20C) f |= DRLGTILE_FLAG_20C;
  if (cell & TILECELL_FLAG_800) f |= DRLGTILE_FLAG_800;
  if (cell & TILECELL_SHARED) f |= DRLGTILE_SHARED;
  if (tile->ptTile) {
    const u32 own = VqCMPTileGetFlags(tile->ptTile);
    if (own & 0x1) f |= DRLGTILE_FLAG_4;
    if (own & 0x4) f |= DRLGTILE_FLAG_800;
  }
  tile->dwFlags = f;
}

// ---- adding tiles ---------------------------------------------------------------------

DrlgTile* RoomTileAddWall(DrlgRoom* room, DrlgTile** list, i32 x, i32 y, u32 cell, TileHandle* variant,
                          i32 orientation) {
  DrlgTiles* t = TilesOf(room);
  DrlgTile* wall = TakeSlot(room, t->ptWalls, &t->nWalls, t->nWallCapacity, "walls");
  FillTile(wall, room, list, x, y, variant, orientation);
  SyncLists(t);
  RoomTileSetFlags(room, wall, cell, orientation, x, y);
  if (orientation == TILE_ORIENT_DOUBLE) {
    // Uses the same cell, so main and sub match the first half. With a list the companion ends up
    // in front of its wall, while the caller gets the orientation-3 wall back.
    TileHandle* second = RoomTilePick(room, TILE_ORIENT_COMPANION, cell);
    DrlgTile* companion = TakeSlot(room, t->ptWalls, &t->nWalls, t->nWallCapacity, "walls");
    FillTile(companion, room, list, x, y, second, TILE_ORIENT_COMPANION);
    SyncLists(t);
    RoomTileSetFlags(room, companion, cell, TILE_ORIENT_COMPANION, x, y);
  }
  return wall;
}

DrlgTile* RoomTileAddFloor(DrlgRoom* room, DrlgTile** list, i32 x, i32 y, u32 cell, TileHandle* variant) {
  DrlgTiles* t = TilesOf(room);
  DrlgTile* floor = TakeSlot(room, t->ptFloorTiles, &t->nFloors, t->nFloorCapacity, "floors");
  FillTile(floor, room, list, x, y, variant, TILE_ORIENT_FLOOR);
  SyncLists(t);
  RoomTileSetFlags(room, floor, cell, TILE_ORIENT_FLOOR, x, y);
  return floor;
}

DrlgTile* RoomTileAddRoof(DrlgRoom* room, DrlgTile** list, i32 x, i32 y, u32 cell, TileHandle* variant) {
  DrlgTiles* t = TilesOf(room);
  // Takes the smaller value because the counted capacity may exceed the allocated slots until the
  // array has grown.
  DrlgTile* roof = TakeSlot(room, t->ptRoofTiles, &t->nRoofs, std::min(t->nRoofCapacity, t->nRoofSlots), "roofs");
  FillTile(roof, room, list, x, y, variant, TILE_ORIENT_ROOF);
  SyncLists(t);
  RoomTileSetFlags(room, roof, cell, TILE_ORIENT_ROOF, x, y);
  return roof;
}

DrlgTile* RoomTileAddRoofPicked(DrlgRoom* room, i32 x, i32 y, u32 cell) {
  return RoomTileAddRoof(room, nullptr, x, y, cell, RoomTilePick(room, TILE_ORIENT_ROOF, cell));
}

// ---- building -------------------------------------------------------------------------

void RoomTileBuildCell(u32 cell, DrlgRoom* room, i32 o, PoolSystem* pool, i32 x, i32 y, u32 fillFloor) {
  if (!room) ERROR_HALT(__LINE__);
  const u32 main = TileCellMain(cell), sub = TileCellSub(cell);
  const bool warp = o == TILE_ORIENT_WARP_LEFT || o == TILE_ORIENT_WARP_RIGHT;
  const i32 level = LevelIdOf(room);
  // Drops the whole cell, including any floor or roof bits it has.
  if (warp && main >= 8) return;
  if (o == TILE_ORIENT_FLOOR && main == 30 && sub <= 1) cell |= TILECELL_HIDDEN;
  if (cell & TILECELL_HIDDEN) {
    if (o == TILE_ORIENT_SPECIAL_A || o == TILE_ORIENT_SPECIAL_B) {
      // These levels still draw the wall, whose flags place the unit once.
      if (level != 111 && level != 112 && level != 117) {
        // Only the unit is made on other levels; the return also skips the cell's floor and roof.
        RoomTilePlaceSpecialUnit(room, nullptr, cell, x, y, o);
        return;
      }
    } else if (warp) {
      RoomTileAddWarpUnit(room, cell, x, y, o);
      RoomTileAddFloorWarp(cell, room, x, y, o);
      return;
    }
  }
  // A shared cell is merged once, as the first of floor, wall and roof that it has. A hidden
  // shared roof is not merged and goes on to be added as an ordinary roof below.
  if (cell & TILECELL_SHARED) {
    if (cell & TILECELL_FLOOR) {
      if (main == 30 && sub <= 1) cell &= ~TILECELL_FLAG_1;
      RoomTileMergeOrAdd(pool, room, TILE_ORIENT_FLOOR, cell, x, y);
      return;
    }
    if (cell & TILECELL_WALL) {
      RoomTileMergeOrAdd(pool, room, o, cell, x, y);
      return;
    }
    if ((cell & TILECELL_ROOF) && !(cell & TILECELL_HIDDEN)) {
      RoomTileMergeOrAdd(pool, room, TILE_ORIENT_ROOF, cell, x, y);
      return;
    }
  }
  if (cell & TILECELL_FLOOR) {
    RoomTileAddFloor(room, nullptr, x, y, cell, RoomTilePick(room, TILE_ORIENT_FLOOR, cell));
  } else if (fillFloor && InsideRoom(room, x, y)) {
    // The filler keeps the cell's other bits, such as its layer, but is hidden. Its variant comes
    // from main 30, not from the cell's own key.
    const u32 filler = (cell & ~TILECELL_FLAG_1) | TILECELL_HIDDEN;
    TileHandle* variant = RoomTilePick(room, TILE_ORIENT_FLOOR, TileCellKey(30, level == 74 ? 1 : 0));
    RoomTileAddFloor(room, nullptr, x, y, filler, variant);
  }
  if (cell & TILECELL_WALL) {
    DrlgTile* wall = RoomTileAddWall(room, nullptr, x, y, cell, RoomTilePick(room, o, cell), o);
    // Only visible warps get here, since hidden ones returned above with a unit and floor tiles.
    if (warp && level != 133) RoomTileLinkWarpWall(wall, cell, o, room);
  }
  if (cell & TILECELL_ROOF) RoomTileAddRoof(room, nullptr, x, y, cell, RoomTilePick(room, TILE_ORIENT_ROOF, cell));
}

void RoomTileBuildFromGrids(DrlgRoom* room, const DrlgGrid* tiles, const DrlgGrid* orientations, u32 fillFloor,
                            u32 skipRight, u32 skipBottom) {
  if (!room) ERROR_HALT(__LINE__);
  PoolSystem* pool = RoomTilePool(room);
  ForEachCell(room, tiles, orientations, skipRight, skipBottom, [&](u32 cell, i32 o, i32 column, i32 row) {
    // Grid positions become level tiles here and FillTile turns them back: column 3 of a room at
    // tile 40 is x 43, stored as nX 3.
    RoomTileBuildCell(cell, room, o, pool, room->nTileX + column, room->nTileY + row, fillFloor);
  });
}
