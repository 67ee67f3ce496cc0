#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatTime.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoomLocal.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "media/VqCMPTile.h"

namespace {

constexpr i32 kCentreMonsterClass = 266;
constexpr i32 kPostClass = 65;
constexpr i32 kRailLeft = 40;
constexpr i32 kRailMiddle = 41;
constexpr i32 kRailRight = 42;

PoolSystem* LevelPool(const DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  return level->ptDrlg->ptMemPool;
}

PresetUnit* NewUnit(PoolSystem* pool, i32 type, i32 classId, i32 mode, i32 x, i32 y, u32 flags) {
  auto* unit = static_cast<PresetUnit*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(PresetUnit)));
  unit->nUnitType = type;
  unit->nClassId = classId;
  unit->nMode = mode;
  unit->nX = x;
  unit->nY = y;
  unit->dwFlags = flags;
  return unit;
}

// A map's position moved by an offset; a far one wraps (it lies in no room
// either way) rather than overflowing.
i32 Moved(i32 at, i32 by) { return static_cast<i32>(static_cast<u32>(at) + static_cast<u32>(by)); }

void Prepend(PresetUnit** head, PresetUnit* unit) {
  unit->ptNext = *head;
  *head = unit;
}

// One step of the seed; the new low word decides.
u32 Step(SeedRecord* seed) {
  SeedStep(seed);
  return SeedGetLow(seed);
}

bool KeepUnit(const PresetUnit* unit, SeedRecord* seed) {
  if (unit->nUnitType == PRESETUNIT_MONSTER) {
    const i32 monsters = sgtDataTables.nNumMonStats;
    if (unit->nClassId < monsters) {
      switch (unit->nClassId) {
        case 204: case 205: case 371: case 372: return Step(seed) % 3 == 0;
        default: return true;
      }
    }
    const i32 beyond = unit->nClassId - monsters - DataTablesGetSuperUniquesCount();
    if (beyond < 0) return true;  // a super-unique reference
    switch (beyond) {
      case 33: return (Step(seed) & 3) != 0;
      case 34: return (Step(seed) & 1) != 0;
      case 35: return (Step(seed) & 3) == 0;
      default: return true;
    }
  }
  if (unit->nUnitType == PRESETUNIT_OBJECT) {
    switch (unit->nClassId) {
      case 196: case 261: return (Step(seed) & 1) == 0;
      case 581: return (Step(seed) & 3) != 0;
      default: return true;
    }
  }
  return true;
}

u32 FloorCell(const PresetMapFile* file, i32 x, i32 y) {
  if (!file || file->nFloorLayers < 1 || x < 0 || y < 0 || x > file->nSizeX || y > file->nSizeY) return 0;
  u32& cell = file->pFloorLayers[0][static_cast<size_t>(y) * static_cast<size_t>(file->nSizeX + 1) +
                                    static_cast<size_t>(x)];
  // Other games OR into the shared file's cells while this one reads them.
  return std::atomic_ref<u32>(cell).load(std::memory_order_relaxed);
}

DrlgRect PopRect(const PresetRegion* region, i32 area) {
  const i32* r = &region->pnPopRects[area * 4];
  return DrlgRect{r[0], r[1], r[2], r[3]};
}

// The region of a nearby room whose pop areas fade: a preset room with a game room.
PresetRegion* PopRegionOf(const DrlgRoom* room) {
  if (!room || !room->ptGameRoom) return nullptr;
  const PresetRoomData* data = PresetGetRoomData(room);
  return data ? data->ptRegion : nullptr;
}

}  // namespace

// ---- lists, paths and units -----------------------------------------------------------

PresetUnit* PresetTakeList(PresetUnit** head, PresetUnit** out) {
  if (!head || !out) ERROR_HALT(__LINE__);
  *out = *head;
  *head = nullptr;
  return *out;
}

PresetUnitPath* PresetCopyPath(PoolSystem* pool, const PresetUnitPath* path) {
  if (!path) return nullptr;
  auto* copy = static_cast<PresetUnitPath*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(PresetUnitPath)));
  copy->nPoints = path->nPoints > 0 ? path->nPoints : 0;
  if (copy->nPoints > 0) {
    const u32 bytes = static_cast<u32>(copy->nPoints) * sizeof(PresetUnitPathPoint);
    copy->pPoints = static_cast<PresetUnitPathPoint*>(MEM_POOL_ALLOC_ZERO(pool, bytes));
    std::memcpy(copy->pPoints, path->pPoints, bytes);
  }
  return copy;
}

void PresetFreePath(PoolSystem* pool, PresetUnitPath* path) {
  if (!path) return;
  if (path->pPoints) MEM_POOL_FREE(pool, path->pPoints);
  MEM_POOL_FREE(pool, path);
}

PresetUnit* PresetCopyUnit(PoolSystem* pool, const PresetUnit* unit, i32 dx, i32 dy) {
  if (!unit) ERROR_HALT(__LINE__);
  PresetUnit* copy = NewUnit(pool, unit->nUnitType, unit->nClassId, unit->nMode, Moved(unit->nX, dx),
                             Moved(unit->nY, dy), unit->dwFlags);
  auto* path = PresetCopyPath(pool, static_cast<const PresetUnitPath*>(unit->ptPath));
  if (path)
    for (i32 k = 0; k < path->nPoints; ++k) {
      path->pPoints[k].nX = Moved(path->pPoints[k].nX, dx);
      path->pPoints[k].nY = Moved(path->pPoints[k].nY, dy);
    }
  copy->ptPath = path;
  return copy;
}

void PresetFreeUnit(PoolSystem* pool, PresetUnit* unit) {
  if (!unit) return;
  PresetFreePath(pool, static_cast<PresetUnitPath*>(unit->ptPath));
  MEM_POOL_FREE(pool, unit);
}

// ---- regions and rooms ----------------------------------------------------------------

void PresetCopyRegionUnits(PoolSystem* pool, PresetRegion* region, u32 seed) {
  if (!region || !region->ptFile) ERROR_HALT(__LINE__);
  SeedRecord roll;
  SeedInit(&roll, seed);
  const i32 dx = region->tRect.nX * 5, dy = region->tRect.nY * 5;
  for (const PresetUnit* unit = region->ptFile->ptPresetUnits; unit; unit = unit->ptNext)
    if (KeepUnit(unit, &roll)) Prepend(&region->ptRegionUnits, PresetCopyUnit(pool, unit, dx, dy));
}

void PresetMoveUnitsToRoom(DrlgRoom* room) {
  PresetRoomData* data = PresetGetRoomData(room);
  if (!data || !data->ptRegion) ERROR_HALT(__LINE__);
  const DrlgRect rect = DrlgRoomGetRect(room);
  const i32 cornerX = room->nTileX * 5, cornerY = room->nTileY * 5;
  for (PresetUnit** link = &data->ptRegion->ptRegionUnits; *link;) {
    PresetUnit* unit = *link;
    if (!DrlgRectContainsGameSquare(rect, unit->nX, unit->nY)) {
      link = &unit->ptNext;
      continue;
    }
    *link = unit->ptNext;
    unit->nX -= cornerX;
    unit->nY -= cornerY;
    Prepend(&room->ptPresetUnits, unit);
  }
}

void PresetPlaceRoomUnits(DrlgRoom* room) {
  PresetRoomData* data = PresetGetRoomData(room);
  if (!data || !data->ptRegion) ERROR_HALT(__LINE__);
  PresetRegion* region = data->ptRegion;
  DrlgLevel* level = room->ptDrlgLevel;
  if (!region->ptFile) PresetLoadRegionFile(region, level, SeedGetLow(&room->tSeed));
  if (region->bUnitsPending) {
    region->bUnitsPending = 0;
    PoolSystem* pool = LevelPool(level);
    const i32 def = region->nDefId;
    if (def == 1 || def == 3 || def == 26 || def == 27 || def == 28 || def == 300) {
      if (room->dwFlags & DRLGROOM_KEEP_PRESET_UNITS) PresetAddClientDecorations(pool, region);
    } else if (def >= 4 && def <= 7) {
      if (level->eLevelId == 2 && region->nFileIndex == 3) PresetAddCentreMonster(pool, region);
    }
  }
  room->dwFlags |= DRLGROOM_PRESET_UNITS_PLACED;
}

// ---- added units ----------------------------------------------------------------------

void PresetAddCentreMonster(PoolSystem* pool, PresetRegion* region) {
  if (!region) ERROR_HALT(__LINE__);
  // A table too short for the class has no such monster: no unit.
  if (sgtDataTables.nNumMonStats <= kCentreMonsterClass) return;
  const i32 x = (region->tRect.nX + region->tRect.nWidth / 2) * 5;
  const i32 y = (region->tRect.nY + region->tRect.nHeight / 2) * 5;
  Prepend(&region->ptRegionUnits, NewUnit(pool, PRESETUNIT_MONSTER, kCentreMonsterClass, 1, x, y, 0));
}

void PresetAddMarkerObject(PoolSystem* pool, PresetRegion* region, i32 classId, i32 x, i32 y) {
  if (!region) ERROR_HALT(__LINE__);
  Prepend(&region->ptRegionUnits, NewUnit(pool, PRESETUNIT_OBJECT, classId, 0, x, y, PRESETUNIT_ADDED));
}

void PresetAddPostRow(PresetRegion* region, PoolSystem* pool, i32 column, i32 row) {
  if (!region || !region->ptFile) ERROR_HALT(__LINE__);
  const i32 end = (row + region->ptFile->nSizeY) * 5;
  for (i32 y = row * 5; y < end; y += 40) PresetAddMarkerObject(pool, region, kPostClass, column * 5, y);
}

void PresetAddRailing(PresetRegion* region, PoolSystem* pool, i32 column, const DrlgGrid* floor) {
  if (!region) ERROR_HALT(__LINE__);
  for (i32 r = 0; r < region->tRect.nHeight; ++r) {
    const i32 x = (region->tRect.nX + column) * 5, y = (region->tRect.nY + r) * 5;
    PresetAddMarkerObject(pool, region, kRailLeft, x - 5, y);
    PresetAddMarkerObject(pool, region, kRailMiddle, x, y);
    PresetAddMarkerObject(pool, region, kRailMiddle, x + 5, y);
    PresetAddMarkerObject(pool, region, kRailMiddle, x + 10, y);
    PresetAddMarkerObject(pool, region, kRailRight, x + 15, y);
    const i32 cx = column > 0 ? column : 0;
    if (!floor || !DrlgGridInBounds(floor, cx, r)) continue;
    const u32 cell = DrlgGridGet(floor, cx, r);
    const u32 sub = TileCellSub(cell);
    if (TileCellMain(cell) == 4 && (sub == 0 || sub == 4 || sub == 8 || sub == 16 || sub == 29 || sub == 39)) r += 3;
  }
}

void PresetAddClientDecorations(PoolSystem* pool, PresetRegion* region) {
  if (!region || !region->ptFile) ERROR_HALT(__LINE__);
  const PresetMapFile* file = region->ptFile;
  if (file->nFloorLayers < 1) return;
  DrlgGrid floor{};
  DrlgGridInitView(pool, &floor, file->pFloorLayers[0], DrlgRect{0, 0, file->nSizeX + 1, file->nSizeY + 1},
                   file->nSizeX + 1);
  if (region->nDefId == 27) {
    PresetAddPostRow(region, pool, region->tRect.nX, region->tRect.nY);
    PresetAddRailing(region, pool, -1, &floor);
  } else {
    for (i32 c = 0; c < file->nSizeX; ++c) {
      const u32 cell = FloorCell(file, c, 0);
      if (TileCellMain(cell) != 2 || TileCellSub(cell) != 24) continue;
      PresetAddPostRow(region, pool, region->tRect.nX + c + 1, region->tRect.nY);
      PresetAddRailing(region, pool, c, &floor);
      c += 4;
    }
  }
  DrlgGridFree(pool, &floor);
}

// ---- pop areas ------------------------------------------------------------------------

void PresetFinishPops(PresetRegion* region, i32 count) {
  if (!region) ERROR_HALT(__LINE__);
  if (count > region->ptLvlPrest->nPops) count = region->ptLvlPrest->nPops;
  region->nPops = count > 0 ? count : 0;
  for (i32 i = 0; i < region->nPops; ++i) {
    i32* r = &region->pnPopRects[i * 4];
    const i32 x1 = r[0], y1 = r[1], x2 = r[2], y2 = r[3];
    r[0] = region->tRect.nX + (x1 < x2 ? x1 : x2);
    r[1] = region->tRect.nY + (y1 < y2 ? y1 : y2);
    r[2] = std::abs(x2 - x1) + 1;
    r[3] = std::abs(y2 - y1) + 1;
    region->pnPopIds[i] = region->pnPopIds[i] / 4 - 1;
  }
}

void PresetUpdatePopsAt(DrlgRoom* room, i32 x, i32 y, u32 force) {
  if (!room) return;
  u32 now = PlatGetTickCount() + DRLGTILE_FADE_MS;
  if (now == 0) now = 1;  // 0 is an area's "shown"
  PresetRegion* own = nullptr;
  i32 selected = 0;
  bool inside = false;
  if (const PresetRoomData* data = PresetGetRoomData(room)) own = data->ptRegion;
  if (own && own->pnPopRects) {
    const i32 pad = own->ptLvlPrest ? own->ptLvlPrest->nPopPad : 0;
    for (i32 a = 0; a < own->nPops && !inside; ++a) {
      const DrlgRect r = PopRect(own, a);
      const i64 left = static_cast<i64>(r.nX) * 5, top = static_cast<i64>(r.nY) * 5;
      if (x >= left && y >= top && x < left + static_cast<i64>(r.nWidth) * 5 + pad &&
          y < top + static_cast<i64>(r.nHeight) * 5 + pad) {
        inside = true;
        selected = own->pnPopIds[a];
      }
    }
  }
  auto isSelected = [&](const PresetRegion* region, i32 a) {
    return inside && region == own && region->pnPopIds[a] == selected;
  };
  // Nearby rooms share regions: every room fades its own tiles before any
  // area's start changes.
  bool faded = false;
  for (i32 n = 0; n < room->nNearby; ++n) {
    DrlgRoom* near = room->ppNearby[n];
    PresetRegion* region = PopRegionOf(near);
    if (!region || !region->pdwPopStart) continue;
    for (i32 a = 0; a < region->nPops; ++a) {
      const u32 start = region->pdwPopStart[a];
      const i32 value = region->pnPopValues[a];
      if (!isSelected(region, a)) {
        if (start == 0) continue;
        PresetFadePopTiles(near, PopRect(region, a), value, 1, now);
      } else if (start == 0) {
        PresetFadePopTiles(near, PopRect(region, a), value, 0, now);
      } else if (force) {
        PresetFadePopTiles(near, PopRect(region, a), value, 0, start);
      } else {
        continue;
      }
      faded = true;
    }
  }
  if (!faded) return;
  for (i32 n = 0; n < room->nNearby; ++n) {
    PresetRegion* region = PopRegionOf(room->ppNearby[n]);
    if (!region || !region->pdwPopStart) continue;
    for (i32 a = 0; a < region->nPops; ++a) region->pdwPopStart[a] = isSelected(region, a) ? now : 0;
  }
}

void PresetFadePopTiles(DrlgRoom* room, const DrlgRect& area, i32 value, u32 fadeIn, u32 tick) {
  if (!room) ERROR_HALT(__LINE__);
  DrlgTiles* tiles = room->ptTiles;
  if (!tiles || !tiles->ptWalls) return;
  const i64 left = static_cast<i64>(area.nX) - 1, top = static_cast<i64>(area.nY) - 1;
  const i64 right = static_cast<i64>(area.nX) + area.nWidth + 1, bottom = static_cast<i64>(area.nY) + area.nHeight + 1;
  constexpr i32 kFade = static_cast<i32>(DRLGTILE_FADE_MS);
  for (i32 i = 0; i < tiles->nWalls; ++i) {
    DrlgTile& t = tiles->ptWalls[i];
    const i64 x = static_cast<i64>(t.nX) + room->nTileX, y = static_cast<i64>(t.nY) + room->nTileY;
    if (x < left || y < top || x >= right || y >= bottom) continue;
    if (t.dwFlags & DRLGTILE_POP_REVEAL) {
      if (fadeIn) {
        t.dwDrawFlags |= DRLGTILE_DRAW_POP_FADE;
        t.dwFadeStart = tick;
      } else {
        t.dwDrawFlags &= ~DRLGTILE_DRAW_POP_FADE;
        t.dwFlags &= ~DRLGTILE_HIDDEN;
      }
      continue;
    }
    if ((t.dwFlags & DRLGTILE_NO_FADE) || !t.ptTile) continue;
    if (static_cast<i64>(VqCMPTileGetMainIndex(t.ptTile)) != value) continue;
    // The fade goes on from the alpha the tile has now.
    const i32 alpha = static_cast<i32>(RoomTileGetAlpha(&t, tick));
    t.dwDrawFlags |= DRLGTILE_DRAW_FADE;
    if (fadeIn) {
      t.bFadeFrom = 0;
      t.bFadeTo = 255;
      t.dwFadeStart = alpha == 0 ? tick : tick - static_cast<u32>(alpha * kFade / 255);
    } else {
      t.bFadeFrom = 255;
      t.bFadeTo = 0;
      t.dwFadeStart = alpha == 255 ? tick : tick + static_cast<u32>((alpha - 255) * kFade / 255);
    }
  }
}

void PresetFreeUnitNode(PoolSystem* pool, PresetUnit* list) {
  while (list) {
    PresetUnit* next = list->ptNext;
    PresetFreeUnit(pool, list);
    list = next;
  }
}
