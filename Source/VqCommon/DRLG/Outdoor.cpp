/*
 * Builds a level of open land in 8 x 8 tile cells and turns the finished grids into rooms.
 * OutdoorBuildLevel allocates four grids of equal size, derives the outline from the exits, lets
 * the act's builder fill the grids through the placement functions below, then hands over to
 * OutdoorCreateRooms. The grids are the shared state: a preset is a def at its anchor cell plus a
 * flag on each covered cell, and the placement tests read those flags. Random choices draw on the
 * level seed, so adding, dropping or reordering a roll changes what the later ones give.
 */
#include "VqCommon/DRLG/Outdoor.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoomTiles.h"
#include "VqCommon/DRLG/OutBuild.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DRLG/TileSub.h"
#include "VqCommon/DUNGEON/Dungeon.h"

namespace {

const DrlgLevelBuilder kBuilder = {OutdoorAllocInfo, OutdoorBuildLevel, OutdoorFreeInfo};
const DrlgRoomKindData kKindData = {OutdoorRoomAllocData, OutdoorRoomFreeData, nullptr, OutdoorRoomGetRoadFlag};
const DrlgRoomKindSteps kSteps = {nullptr, OutdoorRoomBuildGrids, OutdoorRoomBuildTiles, OutdoorRoomFreeGrids};
std::atomic<bool> gInstalled{false};
// Static storage starts these as null, which OutdoorBuildLevel takes as an act without a builder.
std::atomic<OutdoorActBuilder> gActBuilders[NUM_ACTS];

PoolSystem* LevelPool(const DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  return level->ptDrlg->ptMemPool;
}

// For functions that need the record: a level of another type, or one whose record has been freed,
// is fatal here, where OutdoorGetInfo just answers null.
DrlgOutdoorInfo* InfoOf(const DrlgLevel* level) {
  DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  if (!info) ERROR_HALT(__LINE__);
  return info;
}

// A def the builders name must be a lvlprest row.
const LvlPrestRecord* DefRecord(const DrlgLevel* level, i32 def) {
  const LvlPrestRecord* record = DataTablesGetLvlPrestRecord(def);
  if (!record) {
    LogPrintf("Outdoor level %d: no lvlprest row for def %d", level ? level->eLevelId : 0, def);
    ERROR_HALT(__LINE__);
  }
  return record;
}

bool InGrids(const DrlgOutdoorInfo* info, i32 x, i32 y) { return DrlgGridInBounds(&info->tCellFlagGrid, x, y) != 0; }

// Off the grid reads as 0, the same as an empty cell, so a caller looking for a clear bit must
// test the bounds as well, as OutdoorCellFree does.
u32 CellFlags(const DrlgOutdoorInfo* info, i32 x, i32 y) {
  return InGrids(info, x, y) ? DrlgGridGet(&info->tCellFlagGrid, x, y) : 0;
}

// Resetting the struct lets a later free or a rebuild see an unallocated grid, which matters when
// OutdoorFreeInfo runs with keep and then again without it.
void FreeGrid(PoolSystem* pool, DrlgGrid* grid) {
  if (grid->pRowStart) DrlgGridFree(pool, grid);
  *grid = DrlgGrid{};
}

// The interior cells (every cell off the border) in an order shuffled by the
// level seed; none on grids under 3 cells a side.
std::vector<std::pair<i32, i32>> InteriorOrder(DrlgLevel* level) {
  const DrlgOutdoorInfo* info = InfoOf(level);
  const i32 w = info->tRect.nWidth, h = info->tRect.nHeight;
  std::vector<std::pair<i32, i32>> cells;
  if (w < 3 || h < 3) return cells;
  const i32 n = (w - 2) * (h - 2);
  cells.reserve(static_cast<size_t>(n));
  // Index to cell, row by row and shifted past the border: on a grid 5 wide, i = 4 gives (4 % 3 +
  // 1, 4 / 3 + 1) = (2, 2).
  for (i32 i = 0; i < n; ++i) cells.emplace_back(i % (w - 2) + 1, i / (w - 2) + 1);
  // Makes n swaps with two rolls each whatever the result, so a 5 x 4 grid with 6 interior cells
  // costs 12 rolls even if the caller uses the first cell.
  for (i32 k = 0; k < n; ++k) {
    const u32 a = SeedRoll(&level->tSeed, n);
    const u32 b = SeedRoll(&level->tSeed, n);
    std::swap(cells[a], cells[b]);
  }
  return cells;
}

// TileSub's callbacks.
u32 RectFree(DrlgLevel* level, i32 x, i32 y, i32 def, i32 margin, i32 sides) {
  return OutdoorCanPlace(level, x, y, def, margin, sides);
}
void Place(DrlgLevel* level, i32 x, i32 y, i32 def, i32 file, i32 edge) { OutdoorPlacePreset(level, x, y, def, file, edge); }

}  // namespace

// ---- start-up -------------------------------------------------------------------------

void OutdoorInstall() {
  // The exchange lets one caller through, even when several arrive at once; the rest return
  // without waiting for the tables to be set.
  if (gInstalled.exchange(true)) return;
  DrlgSetLevelBuilder(OUTDOOR_DRLG_TYPE, &kBuilder);
  DrlgRoomSetKindData(OUTDOOR_ROOM_KIND, &kKindData);
  DrlgRoomSetKindSteps(OUTDOOR_ROOM_KIND, &kSteps);
  OutdoorInstallActBuilders();
}

void OutdoorSetActBuilder(i32 actNo, OutdoorActBuilder builder) {
  if (actNo < 0 || actNo >= NUM_ACTS) ERROR_HALT(__LINE__);
  gActBuilders[actNo].store(builder, std::memory_order_release);
}

// ---- the level ------------------------------------------------------------------------

void OutdoorAllocInfo(DrlgLevel* level) {
  PoolSystem* pool = LevelPool(level);
  // Zeroed memory matters: the null grids, chains and road count are what OutdoorFreeInfo relies
  // on if the level is never built.
  level->pBuilderData = MEM_POOL_ALLOC_ZERO(pool, sizeof(DrlgOutdoorInfo));
  // Without the act's layout the level stands where its row puts it.
  DrlgPlaceLevel(level->ptDrlg, level);
}

DrlgOutdoorInfo* OutdoorGetInfo(const DrlgLevel* level) {
  // The type check comes first because pBuilderData is untyped; casting another builder's record
  // would misread it.
  if (!level || level->nDrlgType != OUTDOOR_DRLG_TYPE) return nullptr;
  return static_cast<DrlgOutdoorInfo*>(level->pBuilderData);
}

u32 OutdoorGetFlags(const DrlgLevel* level) {
  const DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  return info ? info->dwFlags : 0u;
}

void OutdoorFreeInfo(DrlgLevel* level, u32 keep) {
  DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  if (!info) return;
  PoolSystem* pool = LevelPool(level);
  // Clears the alternate border and feature bits (0x20 and 0x40). The river bits stay, so they
  // still hold for a rebuild after a call with keep.
  info->dwFlags &= ~static_cast<u32>(OUTDOOR_BUILD_FLAGS);
  FreeGrid(pool, &info->tPresetGrid);
  FreeGrid(pool, &info->tRoomFlagGrid);
  FreeGrid(pool, &info->tCellFlagGrid);
  FreeGrid(pool, &info->tExtraGrid);
  DrlgVerFreeRing(pool, &info->ptOutline);
  // The loop variable is a reference, so the free gets the address of the record's own slot and
  // not of a copy.
  for (DrlgVertex*& chain : info->ptRoadChain) DrlgVerFreeRing(pool, &chain);
  std::memset(info->tRoadEnd, 0, sizeof(info->tRoadEnd));
  std::memset(info->tRoadStart, 0, sizeof(info->tRoadStart));
  std::memset(info->tRoadHub, 0, sizeof(info->tRoadHub));
  std::memset(info->tRoadHubEntry, 0, sizeof(info->tRoadHubEntry));
  info->nRoadCount = 0;
  info->tRect = DrlgRect{};
  // With keep the record and its exit list survive, so OutdoorBuildLevel can run again with the
  // same neighbours.
  if (keep) return;
  DrlgFreeExitList(pool, info->ptExits);
  MEM_POOL_FREE(pool, info);
  level->pBuilderData = nullptr;
}

void OutdoorNormaliseOutline(PoolSystem* pool, DrlgVertex** head) {
  if (!head || !*head) return;
  i32 n = 0;
  DrlgVertex* v = *head;
  // The first pass scales and counts together, so the merge below works on cell coordinates and
  // knows how many vertices to meet.
  do {
    v->nX /= OUTDOOR_CELL_TILES;
    v->nY /= OUTDOOR_CELL_TILES;
    ++n;
    v = v->ptNext;
  } while (v && v != *head);
  if (!v) ERROR_HALT(__LINE__);  // an outline is a ring
  // Once round: each vertex is met once, a dropped one counts as met.
  v = *head;
  for (i32 met = 0; met < n;) {
    DrlgVertex* next = v->ptNext;
    // A ring worn down to one vertex points at itself; going on would free the vertex still in
    // use.
    if (next == v) break;
    ++met;
    // Integer division can make neighbours coincide: x = 40 and x = 47 both become 5. The edge
    // between them has no length, so v takes over the edge that leaves next, with its tag, and
    // adds its flags to its own.
    if (next->nX == v->nX && next->nY == v->nY) {
      v->dwFlags |= next->dwFlags;
      v->bTag = next->bTag;
      v->ptNext = next->ptNext;
      // The head may be the vertex being dropped, and the caller's pointer must not be left on
      // freed memory.
      if (next == *head) *head = v;
      MEM_POOL_FREE(pool, next);
      ++met;
    }
    v = v->ptNext;
  }
}

void OutdoorBuildLevel(DrlgLevel* level) {
  DrlgOutdoorInfo* info = InfoOf(level);
  PoolSystem* pool = LevelPool(level);
  // Tiles beyond a multiple of 8 belong to no cell: a width of 87 gives 10 cells.
  const i32 w = level->nTileWidth / OUTDOOR_CELL_TILES, h = level->nTileHeight / OUTDOOR_CELL_TILES;
  if (w < 1 || h < 1) {
    LogPrintf("Outdoor level %d: %d x %d tiles make no cell", level->eLevelId, level->nTileWidth,
              level->nTileHeight);
    return;
  }
  info->tRect = DrlgRect{0, 0, w, h};
  DrlgGridAlloc(pool, &info->tPresetGrid, w, h);
  DrlgGridAlloc(pool, &info->tRoomFlagGrid, w, h);
  DrlgGridAlloc(pool, &info->tCellFlagGrid, w, h);
  DrlgGridAlloc(pool, &info->tExtraGrid, w, h);
  // Reads the exit list, so the act's layout must have filled ptExits before the build. The
  // outline comes in tiles and has to be scaled before the act's builder compares it with grid
  // cells.
  DrlgVerBuildOutline(pool, &info->ptOutline, DrlgLevelGetRect(level), 0, info->ptExits);
  OutdoorNormaliseOutline(pool, &info->ptOutline);
  // Level 134 is given act index 1 directly, without asking the level table.
  const i32 act = level->eLevelId == 134 ? 1 : DungeonGetActFromLevelId(level->eLevelId);
  // The acquire pairs with the release in OutdoorSetActBuilder. The builder has to finish before
  // the rooms are made, because they are cut from the grids as it leaves them.
  if (OutdoorActBuilder builder = gActBuilders[act].load(std::memory_order_acquire)) builder(level);
  OutdoorCreateRooms(level);
}

// The result is a bit set, not an index: 0x44103 has bits 0, 1, 8, 14 and 18, and 17 has bits 0
// and 4.
u32 OutdoorTileFileMask(i32 levelType) {
  switch (levelType) {
    case 2: return 0x44103;
    case 16: case 22: case 27: case 28: return 1;
    case 21: return 4;
    case 30: case 31: return 17;
    default: return 0;
  }
}

void OutdoorCreateRooms(DrlgLevel* level) {
  DrlgOutdoorInfo* info = InfoOf(level);
  const u32 mask = OutdoorTileFileMask(level->nLevelType);
  for (i32 y = 0; y < info->tRect.nHeight; ++y)
    for (i32 x = 0; x < info->tRect.nWidth; ++x) {
      // The preset flag is tested before the blocked one, so a cell with both still yields its
      // preset's rooms.
      const u32 cell = DrlgGridGet(&info->tCellFlagGrid, x, y);
      const u32 roomFlags = DrlgGridGet(&info->tRoomFlagGrid, x, y);
      // Cell to world tiles: with the level at tile 1000, column 3 starts at 1024.
      const i32 tx = level->nTileX + OUTDOOR_CELL_TILES * x, ty = level->nTileY + OUTDOOR_CELL_TILES * y;
      if (cell & OUTDOOR_CELL_PRESET) {
        const i32 def = static_cast<i32>(DrlgGridGet(&info->tPresetGrid, x, y));
        if (def == 0) continue;  // covered by a preset anchored elsewhere
        // The region's roll of the level seed; the cell names its file.
        if (DefRecord(level, def)->nFiles > 0) SeedStep(&level->tSeed);
        PresetRegion* region = PresetCreateRegion(level, def, DrlgRect{tx, ty, 0, 0}, SeedGetLow(&level->tSeed));
        // The file chosen at placement replaces whatever the region would use: cell flags 0x30200
        // give file 3.
        PresetSetFileIndex(region, static_cast<i32>((cell & OUTDOOR_CELL_FILE) >> OUTDOOR_CELL_FILE_SHIFT));
        // These are the anchor cell's room flags; flags set on the other cells a preset covers are
        // passed over by the continue above.
        PresetBuildRegionRooms(level, region, roomFlags, 0);
      } else if (!(cell & OUTDOOR_CELL_BLOCKED)) {
        OutdoorCreateRoom(level, tx, ty, OUTDOOR_CELL_TILES, OUTDOOR_CELL_TILES, roomFlags, cell,
                          DrlgGridGet(&info->tExtraGrid, x, y), mask);
      }
    }
}

// ---- placement ------------------------------------------------------------------------

i32 OutdoorNextFileIndex(DrlgLevel* level, i32 def) {
  // Cycles through a def's files so that repeats differ. The per-def state hangs on the level, not
  // on the outdoor record, so OutdoorFreeInfo leaves it alone.
  if (!level) ERROR_HALT(__LINE__);
  auto* choice = static_cast<DrlgPresetFileChoice*>(level->ptPresetChoices);
  while (choice && choice->nDef != def) choice = choice->ptNext;
  if (!choice) {
    choice = static_cast<DrlgPresetFileChoice*>(MEM_POOL_ALLOC_ZERO(LevelPool(level), sizeof(DrlgPresetFileChoice)));
    choice->nDef = def;
    choice->nFiles = DefRecord(level, def)->nFiles;
    // Rolled once, when the def is first used; later calls just step on. With 3 files and a roll
    // of 2, the calls return 0, 1, 2, 0.
    choice->nCurrent = static_cast<i32>(SeedRoll(&level->tSeed, choice->nFiles));
    choice->ptNext = static_cast<DrlgPresetFileChoice*>(level->ptPresetChoices);
    level->ptPresetChoices = choice;
  }
  // A def without files has only file 0.
  if (choice->nFiles <= 0) return 0;
  choice->nCurrent = (choice->nCurrent + 1) % choice->nFiles;
  return choice->nCurrent;
}

// Stamps the def's rectangle without asking whether the cells are taken; callers that care run
// OutdoorCanPlace first. A file of -1 takes the next one in the def's cycle.
void OutdoorPlacePreset(DrlgLevel* level, i32 x, i32 y, i32 def, i32 file, i32 edge) {
  DrlgOutdoorInfo* info = InfoOf(level);
  if (file == -1) file = OutdoorNextFileIndex(level, def);
  const LvlPrestRecord* record = DefRecord(level, def);
  // Table sizes are in tiles: 24 x 16 covers 3 x 2 cells.
  const i32 w = record->nSizeX / OUTDOOR_CELL_TILES, h = record->nSizeY / OUTDOOR_CELL_TILES;
  // These two ranges are the columns of classes 1 and 2 in the border table.
  const bool edgeDef = (def >= 4 && def <= 15) || (def >= 364 && def <= 375);
  i32 skipped = 0;
  for (i32 cy = y; cy < y + h; ++cy)
    for (i32 cx = x; cx < x + w; ++cx) {
      if (!InGrids(info, cx, cy)) {
        ++skipped;
        continue;
      }
      // Replaces the file bits and adds the preset bit, leaving edge, road and gate flags as they
      // were. The field is four bits wide, so it can hold files 0 to 15.
      u32* cell = DrlgGridCellAddr(&info->tCellFlagGrid, cx, cy);
      *cell = (*cell & ~static_cast<u32>(OUTDOOR_CELL_FILE)) |
              ((static_cast<u32>(file) & 0xF) << OUTDOOR_CELL_FILE_SHIFT) | OUTDOOR_CELL_PRESET;
      if (edge && edgeDef) *cell |= OUTDOOR_CELL_EDGE;
      // Zero marks a covered cell. An earlier preset anchored under this rectangle loses its
      // anchor here, and with it its rooms.
      DrlgGridCellOp(&info->tPresetGrid, cx, cy, 0, GRID_OP_SET);
    }
  // Must follow the loop, which has just zeroed the anchor cell too.
  if (InGrids(info, x, y))
    DrlgGridCellOp(&info->tPresetGrid, x, y, static_cast<u32>(def), GRID_OP_SET);
  else
    ++skipped;
  if (skipped)
    LogPrintf("Outdoor level %d: def %d at cell (%d, %d) reaches past the %d x %d grids; %d cells skipped",
              level->eLevelId, def, x, y, info->tRect.nWidth, info->tRect.nHeight, skipped);
}

u32 OutdoorCanPlace(DrlgLevel* level, i32 x, i32 y, i32 def, i32 margin, i32 sides) {
  const DrlgOutdoorInfo* info = InfoOf(level);
  i32 w = 1, h = 1;
  if (def != 0) {
    const LvlPrestRecord* record = DefRecord(level, def);
    w = record->nSizeX / OUTDOOR_CELL_TILES;
    h = record->nSizeY / OUTDOOR_CELL_TILES;
  }
  if (margin > 0) {
    // Growing up or left moves the origin as well, or the far side would shift instead.
    if (sides & 1) h += margin, y -= margin;
    if (sides & 2) w += margin;
    if (sides & 4) h += margin;
    if (sides & 8) x -= margin, w += margin;
  }
  for (i32 cy = y; cy < y + h; ++cy)
    for (i32 cx = x; cx < x + w; ++cx)
      if (!InGrids(info, cx, cy) || (DrlgGridGet(&info->tCellFlagGrid, cx, cy) & OUTDOOR_CELL_OCCUPIED)) return 0;
  return 1;
}

// Returns 0 for a cell off the grid, one without a preset, and one covered by a preset anchored
// elsewhere.
i32 OutdoorPresetAt(DrlgLevel* level, i32 x, i32 y) {
  const DrlgOutdoorInfo* info = InfoOf(level);
  if (!(CellFlags(info, x, y) & OUTDOOR_CELL_PRESET)) return 0;
  return static_cast<i32>(DrlgGridGet(&info->tPresetGrid, x, y));
}

// Resets this one cell, not the rest of a preset's rectangle, and keeps its room flags.
void OutdoorClearCell(DrlgLevel* level, i32 x, i32 y) {
  DrlgOutdoorInfo* info = InfoOf(level);
  if (!InGrids(info, x, y)) return;
  DrlgGridCellOp(&info->tPresetGrid, x, y, 0, GRID_OP_SET);
  DrlgGridCellOp(&info->tCellFlagGrid, x, y, 0, GRID_OP_SET);
}

void OutdoorBlockCell(DrlgLevel* level, i32 x, i32 y) {
  DrlgOutdoorInfo* info = InfoOf(level);
  if (!InGrids(info, x, y)) return;
  DrlgGridCellOp(&info->tPresetGrid, x, y, 0, GRID_OP_SET);
  // Set, not OR: dropping the preset bit is what makes OutdoorCreateRooms leave the cell without a
  // room.
  DrlgGridCellOp(&info->tCellFlagGrid, x, y, OUTDOOR_CELL_BLOCKED, GRID_OP_SET);
}

// Looser than OutdoorCellFree: edge, road and preset cells pass, and gates and off-grid cells do
// not.
u32 OutdoorCellNotGate(DrlgLevel* level, i32 x, i32 y) {
  const DrlgOutdoorInfo* info = InfoOf(level);
  return InGrids(info, x, y) && !(CellFlags(info, x, y) & OUTDOOR_CELL_GATE) ? 1u : 0u;
}

u32 OutdoorCellFree(DrlgLevel* level, i32 x, i32 y) {
  const DrlgOutdoorInfo* info = InfoOf(level);
  return InGrids(info, x, y) && !(CellFlags(info, x, y) & OUTDOOR_CELL_OCCUPIED) ? 1u : 0u;
}

// Takes the first fit in the shuffled order. The anchor is an interior cell, but a large def can
// still reach the border if the flags there allow it.
u32 OutdoorPlaceRandom(DrlgLevel* level, i32 def, i32 file, i32 margin, i32 sides) {
  for (const auto& [x, y] : InteriorOrder(level))
    if (OutdoorCanPlace(level, x, y, def, margin, sides)) {
      OutdoorPlacePreset(level, x, y, def, file, 0);
      return 1;
    }
  return 0;
}

u32 OutdoorPlaceFarthest(DrlgLevel* level, const DrlgRect& tiles, i32 def, i32 file, i32 margin, i32 sides) {
  const DrlgOutdoorInfo* info = InfoOf(level);
  const i32 w = info->tRect.nWidth, h = info->tRect.nHeight;
  if (w < 3 || h < 3) return 0;
  const i32 cx = tiles.nX + tiles.nWidth / 2, cy = tiles.nY + tiles.nHeight / 2;
  // Starting at a random cell varies the winner among equal scores, since the first one found is
  // kept.
  const i32 ox = static_cast<i32>(SeedRoll(&level->tSeed, w - 2)), oy = static_cast<i32>(SeedRoll(&level->tSeed, h - 2));
  i64 best = -1;
  i32 bx = 0, by = 0;
  for (i32 j = 0; j <= h - 3; ++j)
    for (i32 i = 0; i <= w - 3; ++i) {
      // Wraps within the interior: with w = 6, ox = 3 and i = 2, x = 5 % 4 + 1 = 2.
      const i32 x = (ox + i) % (w - 2) + 1, y = (oy + j) % (h - 2) + 1;
      if (!OutdoorCanPlace(level, x, y, def, margin, sides)) continue;
      // Tile distance from the cell's middle, hence the 4, to the middle of the given rectangle.
      const i64 dx = std::llabs(static_cast<i64>(OUTDOOR_CELL_TILES) * x + level->nTileX + 4 - cx);
      const i64 dy = std::llabs(static_cast<i64>(OUTDOOR_CELL_TILES) * y + level->nTileY + 4 - cy);
      // Approximates distance as the longer axis plus half the shorter: 30 and 20 give (60 + 20) /
      // 2 = 40.
      const i64 score = (2 * (dx > dy ? dx : dy) + (dx > dy ? dy : dx)) / 2;
      if (score > best) {
        best = score;
        bx = x;
        by = y;
      }
    }
  if (best < 0) return 0;
  OutdoorPlacePreset(level, bx, by, def, file, 0);
  return 1;
}

u32 OutdoorPlaceNearRoad(DrlgLevel* level, i32 def, i32 file) {
  // Straight neighbours come before diagonals. The offset moves the def's top left cell, so a def
  // 2 cells wide put at (-1, 0) would cover the road cell itself and fail.
  static constexpr i32 kAround[8][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
  const DrlgOutdoorInfo* info = InfoOf(level);
  for (const auto& [x, y] : InteriorOrder(level)) {
    if (!(CellFlags(info, x, y) & OUTDOOR_CELL_ROAD)) continue;
    for (const auto& d : kAround)
      if (OutdoorCanPlace(level, x + d[0], y + d[1], def, 0, 15)) {
        OutdoorPlacePreset(level, x + d[0], y + d[1], def, file, 0);
        return 1;
      }
  }
  // The fallback shuffles afresh, so it spends a second set of rolls.
  return OutdoorPlaceRandom(level, def, file, 0, 15);
}

void OutdoorPlaceWaypoint(DrlgLevel* level) {
  DrlgOutdoorInfo* info = InfoOf(level);
  const i32 w = info->tRect.nWidth, h = info->tRect.nHeight;
  // Level 3 puts its waypoint beside the gate to level 2. That needs the exit bits from
  // OutdoorMarkExits and the gate flag from OutdoorPlaceBorderPresets, so both come first; with no
  // such gate the random choice below applies.
  if (level->eLevelId == 3) {
    const i32* exits = DrlgLevelGetExitLevelIds(level);
    i32 slot = -1;
    for (i32 s = 0; s < LEVEL_VIS_MAX && slot < 0; ++s)
      if (exits[s] == 2) slot = s;
    for (i32 y = 0; slot >= 0 && y < h; ++y)
      for (i32 x = 0; x < w; ++x) {
        if (!(DrlgGridGet(&info->tRoomFlagGrid, x, y) & (0x10u << slot)) ||
            !(DrlgGridGet(&info->tCellFlagGrid, x, y) & OUTDOOR_CELL_GATE))
          continue;
        // Moves one cell inward from the border: on a grid 10 wide, a gate at (9, 4) gives (8, 4).
        // A corner moves along x alone.
        i32 px = x, py = y;
        if (px == 0)
          px = 1;
        else if (py == 0)
          py = 1;
        else if (px == w - 1)
          px = w - 2;
        else if (py == h - 1)
          py = h - 2;
        if (!InGrids(info, px, py)) return;
        DrlgGridCellOp(&info->tRoomFlagGrid, px, py, OUTDOOR_ROOM_WAYPOINT_GATE, GRID_OP_OR);
        DrlgGridCellOp(&info->tCellFlagGrid, px, py, OUTDOOR_CELL_WAYPOINT, GRID_OP_OR);
        return;
      }
  }
  // If no interior cell is free, the level gets no waypoint.
  for (const auto& [x, y] : InteriorOrder(level))
    if (OutdoorCellFree(level, x, y)) {
      DrlgGridCellOp(&info->tRoomFlagGrid, x, y, OUTDOOR_ROOM_WAYPOINT, GRID_OP_OR);
      DrlgGridCellOp(&info->tCellFlagGrid, x, y, OUTDOOR_CELL_WAYPOINT, GRID_OP_OR);
      return;
    }
}

void OutdoorPlaceShrines(DrlgLevel* level, i32 count) {
  DrlgOutdoorInfo* info = InfoOf(level);
  SeedStep(&level->tSeed);
  // The four picks use bits 12 to 15 in turn from a random start: pick 2 gives 0x4000, then
  // 0x8000, 0x1000, 0x2000.
  u32 pick = SeedGetLow(&level->tSeed) & 3;
  // Once through the order: a level with fewer free cells gets fewer shrines.
  for (const auto& [x, y] : InteriorOrder(level)) {
    if (count < 1) break;
    if (!OutdoorCellFree(level, x, y)) continue;
    DrlgGridCellOp(&info->tRoomFlagGrid, x, y, 0x1000u << pick, GRID_OP_OR);
    DrlgGridCellOp(&info->tCellFlagGrid, x, y, OUTDOOR_CELL_SHRINE, GRID_OP_OR);
    pick = (pick + 1) % 4;
    --count;
  }
}

// Lends TileSub the live grids, not copies. The callbacks for clearing, blocking and placing each
// update the preset and flag grids together, so the two stay in step.
void OutdoorApplyLvlSub(DrlgLevel* level, i32 type, i32 baseDef) {
  DrlgOutdoorInfo* info = InfoOf(level);
  TileSubLevelContext c{};
  c.ptLevel = level;
  c.tRect = info->tRect;
  c.ptCells = &info->tPresetGrid;
  c.ptFlags = &info->tCellFlagGrid;
  c.nBase = baseDef;
  c.nWildcard = -1;
  c.nType = type;
  c.pfnCellFree = OutdoorCellNotGate;
  c.pfnRectFree = RectFree;
  c.pfnClear = OutdoorClearCell;
  c.pfnMark = OutdoorBlockCell;
  c.pfnPlace = Place;
  TileSubApplyLevel(&c);
}
