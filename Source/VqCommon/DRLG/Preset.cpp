/*
 * Registers the handlers for preset levels and kind-2 rooms, and takes such a level from its
 * lvlprest row to finished room tiles. Level initialisation picks a file index; building creates a
 * region, scans its map for markers and cuts it into rooms. The region is the shared state: rooms
 * point back to it, and its map file is loaded once, by the scan or by the first room whose views
 * are opened. A room's views must be open before its tiles are built, because both tile passes
 * read the map through them. Rooms must not use their region after the region list is freed.
 */
#include "VqCommon/DRLG/Preset.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoomLocal.h"
#include "VqCommon/DRLG/DrlgRoomTiles.h"
#include "VqCommon/DRLG/Maze.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/DRLG/RoomAnim.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DRLG/RoomTile.h"

namespace {

constexpr u32 kBorderMark = 0x84;
constexpr i32 kMarksLevel = 17;
constexpr i32 kStartObjectBound = 573;
constexpr u8 kStartObjectSubClass = 0x40;

// Level data, regions and the scan grid come from this pool, and the matching frees must name the
// same one. A level without its drlg halts.
PoolSystem* LevelPool(const DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  return level->ptDrlg->ptMemPool;
}

// PresetInstall hands out the addresses of these three tables, so they need static storage.
const DrlgLevelBuilder kBuilder = {PresetInitLevel, PresetBuildLevel, PresetFreeLevel};
const DrlgRoomKindData kKindData = {PresetAllocRoomData, PresetFreeRoomData, PresetGetRoomFileName, nullptr};
const DrlgRoomKindSteps kSteps = {PresetPlaceRoomUnits, PresetInitRoomViews, PresetBuildRoomTiles,
                                  PresetReleaseRoomViews};
std::atomic<bool> gInstalled{false};

// Turns a record pointer back into its row number for fatal messages, so the record must come from
// the lvlprest table itself. Gives -1 when the table has no row 0 or the record lies before it.
i32 RowOf(const LvlPrestRecord* record) {
  const LvlPrestRecord* first = DataTablesGetLvlPrestRecord(0);
  return first && record >= first ? static_cast<i32>(record - first) : -1;
}

// An index of -1 or one past the file slots gives null, which PresetLoadRegionFile turns into a
// fatal error.
const char* FileNameOf(const LvlPrestRecord* record, i32 index) {
  if (!record || index < 0 || index >= NUM_LVLPREST_FILES) return nullptr;
  return record->szFile[index];
}

// Both bounds are tested before the record is read: the fixed limit on class ids and the number of
// rows actually loaded.
bool IsStartObject(const PresetUnit* unit) {
  if (unit->nUnitType != PRESETUNIT_OBJECT || unit->nClassId < 0 || unit->nClassId >= kStartObjectBound)
    return false;
  if (unit->nClassId >= DataTablesGetObjectsCount()) return false;
  return (DataTablesGetObjectsRecord(unit->nClassId)->nSubClass & kStartObjectSubClass) != 0;
}

// The window is relative to the region and one row and column larger than the room, since file
// layers carry an extra row and column. With a region at x 100, 20 wide, and a room at x 108, 8
// wide, the window starts at column 8, spans 9 columns and steps 21 cells per row.
void ViewOf(PoolSystem* pool, DrlgGrid* grid, u32* layer, const DrlgRoom* room, const PresetRegion* region) {
  const DrlgRect window{room->nTileX - region->tRect.nX, room->nTileY - region->tRect.nY, room->nTileWidth + 1,
                        room->nTileHeight + 1};
  DrlgGridInitView(pool, grid, layer, window, region->tRect.nWidth + 1);
}

// Other games OR into the shared file's cells while this one reads them.
u32 ReadShared(const u32* cells, size_t at) {
  // The const_cast is there only because atomic_ref needs a non-const object; the cell is just
  // loaded. Relaxed order suffices as each cell is decoded on its own. The border mark sets bits 2
  // and 7, outside the fields the scan decodes.
  return std::atomic_ref<u32>(const_cast<u32*>(cells)[at]).load(std::memory_order_relaxed);
}

// Resetting the grid makes a second call harmless and lets callers pass views that were never
// opened.
void FreeView(PoolSystem* pool, DrlgGrid* grid) {
  if (grid->pRowStart) DrlgGridFree(pool, grid);
  *grid = DrlgGrid{};
}

}  // namespace

// ---- start-up -------------------------------------------------------------------------

void PresetInstall() {
  // The exchange sets the flag and reads its old value in one step, so the registrations below run
  // once.
  if (gInstalled.exchange(true)) return;
  DrlgSetLevelBuilder(PRESET_DRLG_TYPE, &kBuilder);
  MazeInstall();
  OutdoorInstall();
  DrlgRoomSetKindData(PRESET_ROOM_KIND, &kKindData);
  DrlgRoomSetKindSteps(PRESET_ROOM_KIND, &kSteps);
}

// ---- levels ---------------------------------------------------------------------------

void PresetInitLevel(DrlgLevel* level) {
  PoolSystem* pool = LevelPool(level);
  const LvlPrestRecord* record = DataTablesGetLvlPrestForLevel(level->eLevelId);
  if (!record) {
    LogPrintf("Preset level %d: no lvlprest row names it", level->eLevelId);
    ERROR_HALT(__LINE__);
  }
  auto* data = static_cast<PresetLevelData*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(PresetLevelData)));
  // -1 records that no choice was made here; PresetBuildLevel then adopts the region's own index.
  data->nFileIndex = record->nFiles != 0 ? static_cast<i32>(SeedRoll(&level->tSeed, record->nFiles)) : -1;
  level->pBuilderData = data;
  DrlgPlaceLevel(level->ptDrlg, level);
}

// pBuilderData belongs to whichever builder the level type selects, so the type is checked before
// the cast. Building halts on null, while freeing takes it as nothing to do.
PresetLevelData* PresetGetLevelData(const DrlgLevel* level) {
  if (!level || level->nDrlgType != PRESET_DRLG_TYPE) return nullptr;
  return static_cast<PresetLevelData*>(level->pBuilderData);
}

void PresetBuildLevel(DrlgLevel* level) {
  PresetLevelData* data = PresetGetLevelData(level);
  if (!data) ERROR_HALT(__LINE__);
  const LvlPrestRecord* record = DataTablesGetLvlPrestForLevel(level->eLevelId);
  if (!record) ERROR_HALT(__LINE__);
  PresetRegion* region =
      PresetCreateRegion(level, record->nDef, DrlgLevelGetRect(level), SeedGetLow(&level->tSeed));
  data->ptRegion = region;
  // PresetCreateRegion has made its own roll, but the level's earlier one wins: with 2 rolled here
  // and 0 there, the region is set to 2. This must come before the rooms are built, because the
  // scan may load the file and each room copies the index.
  if (data->nFileIndex == -1)
    data->nFileIndex = region->nFileIndex;
  else
    PresetSetFileIndex(region, data->nFileIndex);
  PresetBuildRegionRooms(level, region, 0, 0);
  if (record->nAutoMap) DrlgLevelRunAutomap(level, data->nFileIndex);
}

void PresetFreeLevel(DrlgLevel* level, u32 keep) {
  PresetLevelData* data = PresetGetLevelData(level);
  if (!data) return;
  // The region itself goes with the level's region list.
  data->ptRegion = nullptr;
  // With keep set, the data and its file index survive, so a later PresetBuildLevel uses the same
  // map again instead of a new roll.
  if (keep) return;
  MEM_POOL_FREE(LevelPool(level), data);
  level->pBuilderData = nullptr;
}

// Null until the region has been built, and again after PresetFreeLevel.
DrlgVertex* PresetGetLevelOutline(const DrlgLevel* level) {
  const PresetLevelData* data = PresetGetLevelData(level);
  return data && data->ptRegion ? data->ptRegion->ptOutline : nullptr;
}

// ---- regions --------------------------------------------------------------------------

PresetRegion* PresetGetLevelRegions(const DrlgLevel* level) {
  return level ? static_cast<PresetRegion*>(level->ptPresetRegions) : nullptr;
}

PresetRegion* PresetCreateRegion(DrlgLevel* level, i32 defId, const DrlgRect& rect, u32 seed) {
  PoolSystem* pool = LevelPool(level);
  const LvlPrestRecord* record = DataTablesGetLvlPrestRecord(defId);
  if (!record) {
    LogPrintf("Preset level %d: no lvlprest definition %d", level->eLevelId, defId);
    ERROR_HALT(__LINE__);
  }
  auto* region = static_cast<PresetRegion*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(PresetRegion)));
  region->nDefId = defId;
  region->ptLvlPrest = record;
  // The roll uses a local seed record, so the caller's seed does not advance and equal seeds pick
  // equal files. Without files the index stays 0 from the zeroed allocation.
  if (record->nFiles > 0) {
    SeedRecord roll;
    SeedInit(&roll, seed);
    region->nFileIndex = static_cast<i32>(SeedRoll(&roll, record->nFiles));
  }
  region->tRect.nX = rect.nX;
  region->tRect.nY = rect.nY;
  // The definition's size counts only when both sides are set. A row of 0 x 24 placed in a 40 x 40
  // rectangle gives a 40 x 40 region.
  const bool sized = record->nSizeX != 0 && record->nSizeY != 0;
  region->tRect.nWidth = sized ? record->nSizeX : rect.nWidth;
  region->tRect.nHeight = sized ? record->nSizeY : rect.nHeight;
  region->bUnitsPending = 1;
  region->ptNext = static_cast<PresetRegion*>(level->ptPresetRegions);
  level->ptPresetRegions = region;
  return region;
}

// Only useful before the file is loaded and the rooms are created: a loaded file is not replaced,
// and existing rooms keep the index they copied.
void PresetSetFileIndex(PresetRegion* region, i32 index) {
  if (!region) ERROR_HALT(__LINE__);
  region->nFileIndex = index;
}

void PresetLoadRegionFile(PresetRegion* region, DrlgLevel* level, u32 seed) {
  // The early return lets both the scan and the room views ask for the file, and keeps the units
  // from being copied twice.
  if (!region || region->ptFile) return;
  const char* name = FileNameOf(region->ptLvlPrest, region->nFileIndex);
  if (!name) {
    // The log counts files from 1, so index 0 is reported as file 1.
    LogPrintf("Preset level %d: definition %d has no file %d", level->eLevelId, region->nDefId,
              region->nFileIndex + 1);
    DataTablesFatal("lvlprest", RowOf(region->ptLvlPrest), "no such file", __LINE__);
  }
  PresetGetMapFile(&region->ptFile, level->ptDrlg->hPresetArchive, name);
  const PresetMapFile* file = region->ptFile;
  // ViewOf takes its row step from the region's width, so a map of another width would be read
  // along slanted rows.
  if (file->nSizeX != region->tRect.nWidth || file->nSizeY != region->tRect.nHeight) {
    char reason[320];
    std::snprintf(reason, sizeof(reason), "its map %s: size %d x %d, not the region's %d x %d", name, file->nSizeX,
                  file->nSizeY, region->tRect.nWidth, region->tRect.nHeight);
    LogPrintf("Preset region of level %d: %s", level->eLevelId, reason);
    DataTablesFatal("lvlprest", RowOf(region->ptLvlPrest), reason, __LINE__);
  }
  PresetCopyRegionUnits(LevelPool(level), region, seed);
}

void PresetScanRegion(PresetRegion* region, DrlgLevel* level, DrlgGrid* grid, u32 flags, u32 single) {
  if (!region || !level || !grid) ERROR_HALT(__LINE__);
  for (i32 slot = 0; slot < LEVEL_VIS_MAX; ++slot) {
    const i32* exits = DrlgLevelGetExitLevelIds(level);
    // An exit slot that leads to a level but has warp id -1 marks every cell, not just one. Slot 2
    // sets 0x40, the same bit a warp tile with m = 2 sets below on its own cell.
    if (exits && exits[slot] != 0 && DrlgLevelGetExitWarpId(level, slot) == -1) flags |= 0x10u << slot;
  }
  DrlgGridFillOp(grid, flags, GRID_OP_OR);

  const LvlPrestRecord* record = region->ptLvlPrest;
  // Without markers to look for, the file stays unloaded until the first room opens its views.
  if (!record->nScan && !record->nPops) return;
  PresetLoadRegionFile(region, level, SeedGetLow(&level->tSeed));
  const PresetMapFile* file = region->ptFile;

  PoolSystem* pool = LevelPool(level);
  const i32 pops = record->nPops > 0 ? record->nPops : 0;
  if (pops > 0) {
    const u32 n = static_cast<u32>(pops);
    // The four arrays run in parallel, indexed by area, with four values per area in pnPopRects.
    // They belong to the region and are freed in PresetFreeRegions.
    region->pnPopIds = static_cast<i32*>(MEM_POOL_ALLOC_ZERO(pool, n * sizeof(i32)));
    region->pnPopValues = static_cast<i32*>(MEM_POOL_ALLOC_ZERO(pool, n * sizeof(i32)));
    region->pdwPopStart = static_cast<u32*>(MEM_POOL_ALLOC_ZERO(pool, n * sizeof(u32)));
    region->pnPopRects = static_cast<i32*>(MEM_POOL_ALLOC_ZERO(pool, n * 4 * sizeof(i32)));
  }
  i32 areas = 0;
  // Layer rows hold one cell more than the map is wide, which is also why both loops below include
  // the size itself.
  const i32 stride = file->nSizeX + 1;
  auto markExit = [&](i32 gx, i32 gy, u32 value) {
    // A single room covers the whole region and is given only cell (0, 0), so every marker is
    // gathered there.
    if (single) gx = gy = 0;
    // A marker beyond the region's grid belongs to no room.
    if (DrlgGridInBounds(grid, gx, gy)) DrlgGridCellOp(grid, gx, gy, value, GRID_OP_OR);
  };
  for (i32 layer = 0; layer < file->nWallLayers; ++layer) {
    const u32* walls = file->pWallLayers[layer];
    const u32* orientations = file->pOrientationLayers[layer];
    for (i32 y = 0; y <= file->nSizeY; ++y)
      for (i32 x = 0; x <= file->nSizeX; ++x) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x);
        const u32 o = ReadShared(orientations, at);
        if (o != TILE_ORIENT_WARP_LEFT && o != TILE_ORIENT_WARP_RIGHT) continue;
        const u32 wall = ReadShared(walls, at);
        // m is bits 20 to 25 of the wall cell and s is bits 8 to 15: 0x00900300 gives m = 9 and s
        // = 3, a pop area corner.
        const i32 m = static_cast<i32>((wall >> 20) & 0x3F);
        const i32 s = static_cast<i32>((wall >> 8) & 0xFF);
        // A warp tile at (19, 5) with m = 1 lands in grid cell (2, 0) and sets 0x20 there.
        if (record->nScan && m <= 7 && (s == 0 || s == 4 || (wall & 0x80000000u)))
          markExit(x / PRESET_ROOM_TILES, y / PRESET_ROOM_TILES, 1u << (m + 4));
        if (pops > 0 && m >= 8 && m <= 29) {
          i32 found = -1;
          for (i32 i = 0; i < areas; ++i)
            if (region->pnPopIds[i] == m) found = i;
          // The first marker of an id opens the area with its x, y and value; a later one fills
          // slots 2 and 3, and the last in scan order wins. Markers at (3, 4) and (9, 10) leave 3,
          // 4, 9, 10: still two corners, until PresetFinishPops makes a rectangle of them.
          if (found >= 0) {
            region->pnPopRects[found * 4 + 2] = x;
            region->pnPopRects[found * 4 + 3] = y;
          } else if (areas < pops) {  // areas beyond the definition's count are ignored
            region->pnPopIds[areas] = m;
            region->pnPopValues[areas] = s;
            region->pnPopRects[areas * 4] = x;
            region->pnPopRects[areas * 4 + 1] = y;
            ++areas;
          }
        }
        if (record->nScan && m >= 30 && m <= 33) {
          // m = 30 keeps s, 31 shifts it by 5, and 32 and 33 give the fixed kinds 10 and 11. With
          // m = 31 and s = 2 the kind is 7.
          const i32 kind = m == 30 ? s : m == 31 ? s + 5 : m == 32 ? 10 : 11;
          DrlgLevelAddEntryPoint(level, x + region->tRect.nX, y + region->tRect.nY, kind);
        }
      }
  }
  if (pops > 0) PresetFinishPops(region, areas);

  if (record->nScan)
    for (const PresetUnit* unit = file->ptPresetUnits; unit; unit = unit->ptNext) {
      // Negative positions must be dropped here, since integer division rounds toward zero: -3 / 5
      // / 8 is 0 and would mark the first column.
      if (!IsStartObject(unit) || unit->nX < 0 || unit->nY < 0) continue;
      // Units are placed in game squares, five to a tile, so x = 93 is tile 18 and grid column 2.
      markExit(unit->nX / 5 / PRESET_ROOM_TILES, unit->nY / 5 / PRESET_ROOM_TILES, DRLGROOM_START_CANDIDATE);
    }
}

DrlgRoom* PresetBuildRegionRooms(DrlgLevel* level, PresetRegion* region, u32 flags, u32 single) {
  if (!level || !region) ERROR_HALT(__LINE__);
  PoolSystem* pool = LevelPool(level);
  const DrlgRect& r = region->tRect;
  DrlgGrid grid{};
  // The extra cell holds a partial last room: width 20 needs three columns. At width 16 the third
  // column belongs to no room and merely takes markers from the map's extra column.
  DrlgGridAlloc(pool, &grid, r.nWidth / PRESET_ROOM_TILES + 1, r.nHeight / PRESET_ROOM_TILES + 1);
  const LvlPrestRecord* record = region->ptLvlPrest;
  if (record->nOutdoors) flags |= DRLGROOM_OUTDOOR_PRESET;
  // The scan comes first because each room receives its flags from the grid when it is created.
  PresetScanRegion(region, level, &grid, flags, single);
  const u32 mask = static_cast<u32>(record->nZi1Mask);
  DrlgRoom* last = nullptr;
  if (single) {
    last = PresetCreateRoom(level, region, r, mask, DrlgGridGet(&grid, 0, 0), 1, nullptr);
  } else {
    for (i32 y = 0; y < r.nHeight; y += PRESET_ROOM_TILES)
      for (i32 x = 0; x < r.nWidth; x += PRESET_ROOM_TILES) {
        // The last room in a row or column takes what is left: a width of 20 is cut into 8, 8 and
        // 4.
        const i32 w = r.nWidth - x < PRESET_ROOM_TILES ? r.nWidth - x : PRESET_ROOM_TILES;
        const i32 h = r.nHeight - y < PRESET_ROOM_TILES ? r.nHeight - y : PRESET_ROOM_TILES;
        const i32 gx = x / PRESET_ROOM_TILES, gy = y / PRESET_ROOM_TILES;
        // Only regions with both an outline and a cell table give their rooms an entry.
        u32* entry = nullptr;
        if (region->ptOutline && region->ptCellTable && DrlgGridInBounds(region->ptCellTable, gx, gy))
          entry = DrlgGridCellAddr(region->ptCellTable, gx, gy);
        last = PresetCreateRoom(level, region, DrlgRect{r.nX + x, r.nY + y, w, h}, mask,
                                DrlgGridGet(&grid, gx, gy), 0, entry);
      }
  }
  DrlgGridFree(pool, &grid);
  // The last room created, or null when the region has no width or height and single is not set.
  return last;
}

DrlgRoom* PresetCreateRoom(DrlgLevel* level, PresetRegion* region, const DrlgRect& rect, u32 mask, u32 flags,
                           u32 fixed, u32* cellEntry) {
  if (!level || !region) ERROR_HALT(__LINE__);
  DrlgRoom* room = DrlgRoomCreate(level, PRESET_ROOM_KIND);
  PresetRoomData* data = PresetGetRoomData(room);
  if (!data) ERROR_HALT(__LINE__);  // the kind's data hooks are not the preset builder's
  room->dwFlags |= flags;
  room->dwTileFileMask = mask;
  room->nTileX = rect.nX;
  room->nTileY = rect.nY;
  room->nTileWidth = rect.nWidth;
  room->nTileHeight = rect.nHeight;
  data->ptRegion = region;
  data->nDefId = region->nDefId;
  // A copy taken at creation, so the room goes on naming the file it was made with.
  data->nFileIndex = region->nFileIndex;
  data->dwFixed = fixed;
  if (cellEntry) {
    // The room keeps a pointer into the region's table, valid until PresetFreeRegions. Bit 0 marks
    // the cell as having a room.
    data->pCellEntry = cellEntry;
    *cellEntry |= 1;
  }
  if (region->ptLvlPrest->nPopulate == 0) room->dwFlags |= DRLGROOM_UNPOPULATED;
  // Added last, when the rectangle, flags and region link are already in place.
  DrlgLevelAddRoom(level, room);
  return room;
}

void PresetFreeRegions(PoolSystem* pool, PresetRegion* first) {
  for (PresetRegion* region = first; region;) {
    // Read before the region is freed, as the link lives inside it.
    PresetRegion* next = region->ptNext;
    if (region->ptCellTable) {
      DrlgGridFree(pool, region->ptCellTable);
      MEM_POOL_FREE(pool, region->ptCellTable);
    }
    if (region->ptOutline) DrlgVerFreeRing(pool, &region->ptOutline);
    PresetReleaseMapFile(&region->ptFile);
    // Only units still on the region's list are freed here; those handed to rooms are released
    // with the rooms.
    for (PresetUnit* unit = region->ptRegionUnits; unit;) {
      PresetUnit* after = unit->ptNext;
      PresetFreeUnit(pool, unit);
      unit = after;
    }
    if (region->pnPopIds) MEM_POOL_FREE(pool, region->pnPopIds);
    if (region->pnPopValues) MEM_POOL_FREE(pool, region->pnPopValues);
    if (region->pdwPopStart) MEM_POOL_FREE(pool, region->pdwPopStart);
    if (region->pnPopRects) MEM_POOL_FREE(pool, region->pnPopRects);
    MEM_POOL_FREE(pool, region);
    region = next;
  }
}

// ---- rooms ----------------------------------------------------------------------------

void PresetAllocRoomData(DrlgRoom* room) {
  // The zeroed block matters: empty grids tell FreeView that no view is open, and a null pnMarks
  // that no buffer exists.
  room->pKindData = MEM_POOL_ALLOC_ZERO(DrlgRoomPool(room), sizeof(PresetRoomData));
}

// Other room kinds keep a different structure behind pKindData, so they get null instead of a
// wrong cast.
PresetRoomData* PresetGetRoomData(const DrlgRoom* room) {
  if (!room || room->nKind != PRESET_ROOM_KIND) return nullptr;
  return static_cast<PresetRoomData*>(room->pKindData);
}

void PresetInitRoomViews(DrlgRoom* room) {
  PresetRoomData* data = PresetGetRoomData(room);
  if (!data || !data->ptRegion) ERROR_HALT(__LINE__);
  PresetRegion* region = data->ptRegion;
  // The units are copied with the room's seed here, but with the level's seed when the scan has
  // already loaded the file.
  if (!region->ptFile) PresetLoadRegionFile(region, room->ptDrlgLevel, SeedGetLow(&room->tSeed));
  PresetFreeRoomViews(room);  // a rebuild opens them again
  PoolSystem* pool = DrlgRoomPool(room);
  PresetMapFile* file = region->ptFile;
  // Cells are tagged with their layer number so that a tile can be traced to its layer. Wall layer
  // 0 would add only zero bits, so it gets just the border mark. The tags are ORed in, so opening
  // the same window again changes nothing.
  for (i32 i = 0; i < file->nWallLayers; ++i) {
    ViewOf(pool, &data->tWalls[i], file->pWallLayers[i], room, region);
    ViewOf(pool, &data->tOrientations[i], file->pOrientationLayers[i], room, region);
    if (i == 0)
      DrlgGridBorderOp(&data->tWalls[0], kBorderMark, GRID_OP_OR);
    else
      DrlgGridFillOp(&data->tWalls[i], static_cast<u32>(i) << TILECELL_LAYER_SHIFT, GRID_OP_OR);
  }
  for (i32 j = 0; j < file->nFloorLayers; ++j) {
    ViewOf(pool, &data->tFloors[j], file->pFloorLayers[j], room, region);
    DrlgGridFillOp(&data->tFloors[j], static_cast<u32>(j) << TILECELL_LAYER_SHIFT, GRID_OP_OR);
    DrlgGridBorderOp(&data->tFloors[j], kBorderMark, GRID_OP_OR);
  }
  // Without a shadow layer tShadow stays empty, and PresetBuildRoomTiles tests its pCells to leave
  // shadows out.
  if (file->pShadowLayer) {
    ViewOf(pool, &data->tShadow, file->pShadowLayer, room, region);
    DrlgGridBorderOp(&data->tShadow, kBorderMark, GRID_OP_OR);
  }
  // Has to follow the load, which is what puts the file's units on the region's list.
  PresetMoveUnitsToRoom(room);
}

// Works in two passes: count the tiles of every layer, allocate arrays of that size, then build.
// Both passes must get the same grids, fill and skip values, or the arrays would not fit what is
// built.
void PresetBuildRoomTiles(DrlgRoom* room) {
  PresetRoomData* data = PresetGetRoomData(room);
  if (!data || !data->ptRegion || !data->ptRegion->ptFile) ERROR_HALT(__LINE__);
  const PresetRegion* region = data->ptRegion;
  const LvlPrestRecord* record = region->ptLvlPrest;
  const PresetMapFile* file = region->ptFile;
  DrlgRoomAllocTiles(room);
  u32 skipRight = 0, skipBottom = 0;
  if (record->nKillEdge) {
    // Only rooms touching the region's far edges skip them. In a region at x 100, 20 wide, the
    // room at 116 with width 4 ends at 120 as the region does, so skipRight is 1.
    skipRight = room->nTileX + room->nTileWidth == region->tRect.nX + region->tRect.nWidth;
    skipBottom = room->nTileY + room->nTileHeight == region->tRect.nY + region->tRect.nHeight;
  }
  const u32 fill = record->nFillBlanks ? 1u : 0u;
  const bool animate = record->nAnimate != 0;
  DrlgTiles* counts = room->ptTiles;
  for (i32 j = 0; j < file->nFloorLayers; ++j) {
    // Blanks are filled on floor layer 0 only; filling the second layer as well would cover the
    // first.
    RoomTileCountCells(room, &data->tFloors[j], j == 0 ? fill : 0, skipRight, skipBottom);
    if (animate) AnimCountTiles(room, &data->tFloors[j], nullptr, TILE_ORIENT_FLOOR, counts, skipRight, skipBottom);
  }
  for (i32 i = 0; i < file->nWallLayers; ++i) {
    RoomTileCountExtras(room, &data->tWalls[i], &data->tOrientations[i], skipRight, skipBottom);
    RoomTileCountCells(room, &data->tWalls[i], 0, skipRight, skipBottom, &data->tOrientations[i]);
    if (animate)
      AnimCountTiles(room, &data->tWalls[i], &data->tOrientations[i], TILE_ORIENT_FLOOR, counts, skipRight, skipBottom);
  }
  if (data->tShadow.pCells) {
    RoomTileCountCells(room, &data->tShadow, 0, skipRight, skipBottom);
    if (animate) AnimCountTiles(room, &data->tShadow, nullptr, TILE_ORIENT_ROOF, counts, skipRight, skipBottom);
  }
  // Must come after all counting, animation tiles included, because the counts size the arrays.
  DrlgRoomAllocTileArrays(room);
  for (i32 j = 0; j < file->nFloorLayers; ++j)
    RoomTileBuildFromGrids(room, &data->tFloors[j], nullptr, j == 0 ? fill : 0, skipRight, skipBottom);
  for (i32 i = 0; i < file->nWallLayers; ++i)
    RoomTileBuildFromGrids(room, &data->tWalls[i], &data->tOrientations[i], 0, skipRight, skipBottom);
  if (data->tShadow.pCells) RoomTileBuildFromGrids(room, &data->tShadow, nullptr, 0, skipRight, skipBottom);
  // The lvlprest rows carry no speed of their own: every preset animates at
  // the default.
  if (animate)
    AnimBuildRoom(room, 0, data->tWalls, file->nWallLayers, data->tFloors, file->nFloorLayers,
                  data->tShadow.pCells ? &data->tShadow : nullptr);
  DrlgTiles* tiles = room->ptTiles;
  // The lists point at the room's own arrays and are set after the builders, so they hold the
  // counts those left behind.
  tiles->tLists.tWalls = {tiles->ptWalls, tiles->nWalls};
  tiles->tLists.tFloors = {tiles->ptFloorTiles, tiles->nFloors};
  tiles->tLists.tRoofs = {tiles->ptRoofTiles, tiles->nRoofs};
  // Logical areas are worked out from the first wall and floor layers alone; a layer kind the file
  // lacks is passed as null.
  if (record->nLogicals)
    LogicBuildRoom(room, file->nWallLayers > 0 ? &data->tOrientations[0] : nullptr,
                   file->nFloorLayers > 0 ? &data->tFloors[0] : nullptr,
                   file->nWallLayers > 0 ? &data->tWalls[0] : nullptr);
  else
    LogicBuildSingleArea(room);

  if (room->ptDrlgLevel->eLevelId == kMarksLevel && file->nWallLayers > 0) {
    // A rebuild reuses the buffer and starts the count again from 0.
    if (!data->pnMarks)
      data->pnMarks = static_cast<i32*>(MEM_POOL_ALLOC_ZERO(DrlgRoomPool(room), PRESET_MAX_MARKS * 2 * sizeof(i32)));
    data->nMarks = 0;
    const DrlgGrid& walls = data->tWalls[0];
    for (i32 y = 0; y < walls.nHeight; ++y)
      for (i32 x = 0; x < walls.nWidth && data->nMarks < PRESET_MAX_MARKS; ++x) {
        const u32 cell = DrlgGridGet(&walls, x, y);
        const u32 sub = TileCellSub(cell);
        if (TileCellMain(cell) != 10 || sub < 23 || sub > 27) continue;
        // Converts the tile to the game square at its centre: tile 12 covers squares 60 to 64 and
        // gives 62.
        data->pnMarks[data->nMarks * 2] = (room->nTileX + x) * 5 + 2;
        data->pnMarks[data->nMarks * 2 + 1] = (room->nTileY + y) * 5 + 2;
        ++data->nMarks;
      }
  }
}

void PresetReleaseRoomViews(DrlgRoom* room) { PresetFreeRoomViews(room); }

void PresetFreeRoomViews(DrlgRoom* room) {
  PresetRoomData* data = PresetGetRoomData(room);
  if (!data) return;
  PoolSystem* pool = DrlgRoomPool(room);
  // Goes through every slot rather than the file's layer counts, so it needs neither region nor
  // file and also works on a room whose views were never opened.
  for (DrlgGrid& g : data->tWalls) FreeView(pool, &g);
  for (DrlgGrid& g : data->tOrientations) FreeView(pool, &g);
  for (DrlgGrid& g : data->tFloors) FreeView(pool, &g);
  FreeView(pool, &data->tShadow);
}

void PresetFreeRoomData(DrlgRoom* room) {
  PresetRoomData* data = PresetGetRoomData(room);
  if (!data) return;
  PoolSystem* pool = DrlgRoomPool(room);
  PresetFreeRoomViews(room);
  if (data->pnMarks) MEM_POOL_FREE(pool, data->pnMarks);
  // The room frees its unit records; their paths are ours.
  for (PresetUnit* unit = room->ptPresetUnits; unit; unit = unit->ptNext) {
    PresetFreePath(pool, static_cast<PresetUnitPath*>(unit->ptPath));
    // Cleared so that the room, which frees the record later, does not find a path that is already
    // gone.
    unit->ptPath = nullptr;
  }
  MEM_POOL_FREE(pool, data);
  room->pKindData = nullptr;
}

// A result of 0 may also mean that the room is not a preset room.
i32 PresetGetRoomDefId(const DrlgRoom* room) {
  const PresetRoomData* data = PresetGetRoomData(room);
  return data ? data->nDefId : 0;
}

// Either output may be null when the caller wants only the other value.
void PresetGetRoomDefAndFile(const DrlgRoom* room, i32* defId, i32* fileIndex) {
  const PresetRoomData* data = PresetGetRoomData(room);
  if (defId) *defId = data ? data->nDefId : 0;
  if (fileIndex) *fileIndex = data ? data->nFileIndex : 0;
}

// Also registered as the kind's file name hook. It uses the room's own index, not the region's
// current one.
const char* PresetGetRoomFileName(const DrlgRoom* room) {
  const PresetRoomData* data = PresetGetRoomData(room);
  if (!data || !data->ptRegion) return nullptr;
  return FileNameOf(data->ptRegion->ptLvlPrest, data->nFileIndex);
}

// Points into the region's cell table, so writes through it change the shared entry.
u32* PresetGetRoomCellEntry(const DrlgRoom* room) {
  const PresetRoomData* data = PresetGetRoomData(room);
  return data ? data->pCellEntry : nullptr;
}

// The buffer stays the room's property and holds count pairs of x, y. Rooms whose tile build never
// made one report null and 0.
void PresetGetRoomMarks(const DrlgRoom* room, i32** marks, i32* count) {
  const PresetRoomData* data = PresetGetRoomData(room);
  if (marks) *marks = data ? data->pnMarks : nullptr;
  if (count) *count = data && data->pnMarks ? data->nMarks : 0;
}

// 0 stands both for an unknown definition and for one that leaves this side unset.
i32 PresetGetDefSizeX(i32 defId) {
  const LvlPrestRecord* record = DataTablesGetLvlPrestRecord(defId);
  return record ? record->nSizeX : 0;
}

i32 PresetGetDefSizeY(i32 defId) {
  const LvlPrestRecord* record = DataTablesGetLvlPrestRecord(defId);
  return record ? record->nSizeY : 0;
}
