// Any bytes as a preset map file, in a block of exactly their size so the
// sanitizers see any read past it. A file that passes has every layer inside
// its cell block, counts that agree with what was read, and units and paths
// that can be walked; a refused one keeps nothing.
//
// A map of up to the maze level's 96 x 96 tiles is then built as a region of
// level 21 in a fresh act (a hash of the bytes picks server or client, the
// definition's "Scan", "Pops", "FillBlanks", "KillEdge" and a single room),
// every room activated, and the player stood in each pop area and outside
// them. Room tiles never pass their counted arrays; pop areas lie inside
// their region with ids 1..6. Maps whose warp walls name an exit slot are
// left unbuilt: a warp the level has no link for is broken data, fatal by
// design.
//
// A map with clusters is also a substitution map: each cluster is tried on a
// coarse grid of defs (border types, grid sizes and the river flags of a
// first-act level from the hash) and stamped over an outdoor room's grids
// (scans by tag type and tries), every call inside the grids it was given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/MemPool.h"
#include "DataHost.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgActivate.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DRLG/TileSub.h"
#include "VqCommon/DRLG/DrlgRoomTiles.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"
#include "media/VqCMPTileCache.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

constexpr i32 kLevel = 21;
constexpr i32 kDef = 169;  // a maze chamber's definition, patched for the run
constexpr i32 kMaxSide = 96;

// The map being built and how.
PresetMapFile* gMap = nullptr;
u8 gHow = 0;
enum : u8 { kScan = 0x1, kFill = 0x2, kKillEdge = 0x4, kSingle = 0x8, kClient = 0x10, kPopsShift = 5 };

// FNV-1a folded to a byte: every change of the input may change the build.
u8 HowOf(const uint8_t* data, size_t size) {
  u32 h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return static_cast<u8>(h ^ (h >> 8) ^ (h >> 16) ^ (h >> 24));
}

void FuzzInit(DrlgLevel* level) { DrlgPlaceLevel(level->ptDrlg, level); }
void FuzzBuild(DrlgLevel* level) {
  PresetRegion* region = PresetCreateRegion(level, kDef, DrlgRect{level->nTileX, level->nTileY, gMap->nSizeX,
                                                                   gMap->nSizeY},
                                            SeedGetLow(&level->tSeed));
  // The run's map stands in for the cache's: the region loads nothing.
  region->ptFile = gMap;
  PresetCopyRegionUnits(level->ptDrlg->ptMemPool, region, SeedGetLow(&level->tSeed));
  PresetBuildRegionRooms(level, region, 0, gHow & kSingle);
}
const DrlgLevelBuilder kBuilder = {FuzzInit, FuzzBuild, nullptr};

// Non-hidden warp walls of slots 0..7 are linked to the level's exits.
bool NamesAWarp(const PresetMapFile& map) {
  const size_t cells = static_cast<size_t>(map.nSizeX + 1) * static_cast<size_t>(map.nSizeY + 1);
  for (i32 i = 0; i < map.nWallLayers; ++i)
    for (size_t c = 0; c < cells; ++c) {
      const u32 o = map.pOrientationLayers[i][c], cell = map.pWallLayers[i][c];
      if ((o == TILE_ORIENT_WARP_LEFT || o == TILE_ORIENT_WARP_RIGHT) && TileCellMain(cell) < 8 &&
          !(cell & TILECELL_HIDDEN))
        return true;
    }
  return false;
}

void CheckRoom(const DrlgRoom* room) {
  const DrlgTiles* t = room->ptTiles;
  if (!t) return;
  Check(t->nWalls <= t->nWallCapacity && t->nFloors <= t->nFloorCapacity && t->nRoofs <= t->nRoofCapacity);
  for (i32 i = 0; i < t->nWalls; ++i) Check(RoomTileGetAlpha(&t->ptWalls[i], 0) <= 255);
}

void CheckPops(const PresetRegion* region) {
  if (region->nPops == 0) return;
  const DrlgRect& r = region->tRect;
  for (i32 a = 0; a < region->nPops; ++a) {
    const i32* p = &region->pnPopRects[a * 4];
    Check(p[0] >= r.nX && p[1] >= r.nY && p[2] >= 1 && p[3] >= 1);
    Check(p[0] + p[2] <= r.nX + r.nWidth + 1 && p[1] + p[3] <= r.nY + r.nHeight + 1);
    Check(region->pnPopIds[a] >= 1 && region->pnPopIds[a] <= 6);
  }
}

void BuildRegion(PresetMapFile* map, u8 how) {
  LvlPrestRecord* record = DataTablesGetLvlPrestRecord(kDef);
  Check(record != nullptr);
  const LvlPrestRecord saved = *record;
  record->nSizeX = map->nSizeX;
  record->nSizeY = map->nSizeY;
  record->nScan = how & kScan;
  record->nFillBlanks = (how & kFill) != 0;
  record->nKillEdge = (how & kKillEdge) != 0;
  record->nPops = how >> kPopsShift;
  record->nPopPad = 2;
  gMap = map;
  gHow = how;
  const u32 client = (how & kClient) != 0;
  WorldAct* act = ActCreate(0, 1234, client, nullptr, 0, nullptr, client ? 0 : DungeonGetTownLevelId(0), nullptr,
                            nullptr);
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(act), kLevel);
  DrlgBuildLevel(level);
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) DrlgActivateRoom(r);
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) CheckRoom(r);
  for (PresetRegion* region = PresetGetLevelRegions(level); region; region = region->ptNext) {
    CheckPops(region);
    // The player in each area, then beyond every one, in each room.
    for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
      for (i32 a = 0; a < region->nPops; ++a) {
        const i32* p = &region->pnPopRects[a * 4];
        PresetUpdatePopsAt(r, p[0] * 5 + 1, p[1] * 5 + 1, static_cast<u32>(a & 1));
      }
      PresetUpdatePopsAt(r, -1, -1, 0);
    }
  }
  for (PresetRegion* region = PresetGetLevelRegions(level); region; region = region->ptNext)
    if (region->ptFile == map) region->ptFile = nullptr;
  ActFree(act);
  *record = saved;
  gMap = nullptr;
}

// ---- the map as a substitution map ----------------------------------------------------

constexpr i32 kSubGrid = 8;

// Callbacks of the level pass: every cell they are given lies in the grid.
u32 SubCellFree(DrlgLevel*, i32 x, i32 y) {
  Check(x >= 0 && y >= 0 && x < kSubGrid && y < kSubGrid);
  return (x + y) % 5 != 0;
}
u32 SubRectFree(DrlgLevel*, i32 x, i32 y, i32, i32, i32) { return SubCellFree(nullptr, x, y); }
void SubCell(DrlgLevel*, i32 x, i32 y) { SubCellFree(nullptr, x, y); }
void SubPlace(DrlgLevel*, i32 x, i32 y, i32, i32, i32) { SubCellFree(nullptr, x, y); }

void Substitute(PresetMapFile* map, u8 how) {
  TileSubFile sub{};
  TileSubFileFromMap(map, &sub);
  LvlSubRecord row{};
  row.nBordType = how % 3;
  row.nGridSize = 1 + (how >> 2) % 3;
  for (i32 t = 0; t < NUM_LVLSUB_THEMES; ++t) {
    row.nProb[t] = (how * 7 + t) % 101;
    row.nTrials[t] = (how & 0x20) ? -1 : how % 5;
    row.nMax[t] = 1 + how % 3;
  }
  // The level pass on a grid of defs.
  DrlgLevel level{};
  level.eLevelId = 2 + (how & 1);
  SeedInit(&level.tSeed, how);
  DrlgOutdoorInfo info{};
  info.dwFlags = (how & 0x40) ? u32{OUTDOOR_RIVER_RIGHT} : 0u;
  level.nDrlgType = OUTDOOR_DRLG_TYPE;
  level.pBuilderData = &info;
  DrlgGrid cells{}, flags{};
  DrlgGridAlloc(nullptr, &cells, kSubGrid, kSubGrid);
  DrlgGridAlloc(nullptr, &flags, kSubGrid, kSubGrid);
  for (i32 y = 0; y < kSubGrid; ++y)
    for (i32 x = 0; x < kSubGrid; ++x) DrlgGridCellOp(&cells, x, y, 100 + static_cast<u32>((x * 3 + y) % 4), GRID_OP_SET);
  TileSubLevelContext c{};
  c.ptLevel = &level;
  c.tRect = DrlgRect{0, 0, kSubGrid, kSubGrid};
  c.ptCells = &cells;
  c.ptFlags = &flags;
  c.nBase = 100;
  c.nWildcard = -1;
  c.nType = (how & 0x80) ? 1 : 4;
  c.pfnCellFree = SubCellFree;
  c.pfnRectFree = SubRectFree;
  c.pfnClear = SubCell;
  c.pfnMark = SubCell;
  c.pfnPlace = SubPlace;
  TileSubPlaceClustersOf(&c, &row, &sub);
  for (i32 k = 0; k < sub.nClusters && k < 16; ++k) TileSubTryClusterOf(&c, &row, &sub, k);
  DrlgGridFree(nullptr, &cells);
  DrlgGridFree(nullptr, &flags);

  // The room pass on an outdoor room's grids.
  Drlg drlg{};
  DrlgLevel roomLevel{};
  roomLevel.ptDrlg = &drlg;
  roomLevel.eLevelId = 2;
  DrlgRoom room{};
  room.nTileX = room.nTileY = 40;
  room.nTileWidth = room.nTileHeight = 8;
  room.ptDrlgLevel = &roomLevel;
  SeedInit(&room.tSeed, how);
  Check(VqCMPTileFileLoad(&room.tTileFiles, "DATA\\GLOBAL\\Tiles\\Act1\\Barracks\\Warp.zi1") != nullptr);
  DrlgGrid floor{}, walls{}, orientations{};
  DrlgGridAlloc(nullptr, &floor, 9, 9);
  DrlgGridAlloc(nullptr, &walls, 9, 9);
  DrlgGridAlloc(nullptr, &orientations, 9, 9);
  DrlgGridFillOp(&floor, 0x40002, GRID_OP_SET);
  DrlgRoomAllocTiles(&room);
  TileSubRoomContext rc{};
  rc.ptRoom = &room;
  rc.ptOrientations[0] = &orientations;
  rc.ptWalls[0] = &walls;
  rc.ptFloor = &floor;
  rc.nWallLayers = 1;
  rc.nTheme = how % NUM_LVLSUB_THEMES;
  TileSubScanRoomOf(&rc, &row, &sub);
  TileSubTryRoomOf(&rc, &row, &sub);
  const DrlgTiles* t = room.ptTiles;
  Check(t->nRoofs <= t->nRoofCapacity && t->nRoofs <= t->nRoofSlots);
  for (const PresetUnit* u = room.ptPresetUnits; u; u = u->ptNext)
    Check(u->nX >= 0 && u->nY >= 0 && u->nX < 45 && u->nY < 45);
  while (PresetUnit* u = room.ptPresetUnits) {
    room.ptPresetUnits = u->ptNext;
    MEM_POOL_FREE(nullptr, u);
  }
  DrlgRoomFreeTiles(&room);
  DrlgGridFree(nullptr, &floor);
  DrlgGridFree(nullptr, &walls);
  DrlgGridFree(nullptr, &orientations);
  TileSubFileFreeGrids(&sub);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("presetmap");
  DrlgSetLevelBuilderOverride(kLevel, &kBuilder);
  std::atexit([] {
    DrlgSetLevelBuilderOverride(kLevel, nullptr);
    VqCMPTileProjectFreeAll();
    vqdata::DataHostStopWithTables();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  auto* bytes = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(size ? size : 1)));
  if (size) std::memcpy(bytes, data, size);
  PresetMapFile file;
  char why[160];
  if (!PresetParseMapFile(&file, bytes, static_cast<u32>(size), why, sizeof(why))) {
    Check(!file.pFileData && !file.pCellBlock && !file.ptPresetUnits && !file.pClusters && why[0]);
    return 0;
  }
  Check(file.nSizeX >= 0 && file.nSizeY >= 0 && file.nAct >= 0 && file.nAct <= 4);
  Check(file.nWallLayers >= 0 && file.nWallLayers <= PRESETMAP_MAX_WALL_LAYERS);
  Check(file.nFloorLayers >= 0 && file.nFloorLayers <= PRESETMAP_MAX_FLOOR_LAYERS);
  const u64 cells = (static_cast<u64>(file.nSizeX) + 1) * (static_cast<u64>(file.nSizeY) + 1);
  Check(cells * 4 <= size);
  // Touch the last cell of every layer (a layer outside its block shows).
  u64 sum = 0;
  for (i32 i = 0; i < file.nWallLayers; ++i) sum += file.pWallLayers[i][cells - 1] + file.pOrientationLayers[i][cells - 1];
  for (i32 i = 0; i < file.nFloorLayers; ++i) sum += file.pFloorLayers[i][cells - 1];
  sum += file.pShadowLayer[cells - 1];
  if (file.pTagLayer) sum += file.pTagLayer[cells - 1];
  Check(file.nClusters >= 0 && (file.nClusters == 0) == (file.pClusters == nullptr));
  for (i32 g = 0; g < file.nClusters; ++g) Check(file.pClusters[g * PRESETMAP_CLUSTER_VALUES + 4] == 0);
  for (const PresetUnit* u = file.ptPresetUnits; u; u = u->ptNext) {
    Check(u->nClassId >= 0);
    if (const auto* path = static_cast<const PresetUnitPath*>(u->ptPath)) {
      Check(path->nPoints > 0);
      sum += static_cast<u32>(path->pPoints[path->nPoints - 1].nY);
    }
  }
  if (file.nSizeX <= kMaxSide && file.nSizeY <= kMaxSide && !NamesAWarp(file))
    BuildRegion(&file, HowOf(data, size));
  if (file.nClusters > 0 && file.nSizeX <= kMaxSide && file.nSizeY <= kMaxSide) Substitute(&file, HowOf(data, size));
  PresetFreeMapContents(&file);
  return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
