// Minimal stand-ins for functions other branches build, so that the room
// tiles build and test on their own.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"

// seam: built by genroom
PresetUnit* DrlgRoomAddPresetUnit(DrlgRoom* room, PoolSystem* pool, i32 unitType, i32 classId, i32 mode, i32 x,
                                  i32 y) {
  auto* unit = static_cast<PresetUnit*>(MEM_POOL_ALLOC(pool, sizeof(PresetUnit)));
  std::memset(unit, 0, sizeof(*unit));
  unit->nUnitType = unitType;
  unit->nClassId = classId;
  unit->nMode = mode;
  unit->nX = x;
  unit->nY = y;
  if (room) {
    unit->ptNext = room->ptPresetUnits;
    room->ptPresetUnits = unit;
  }
  return unit;
}

// seam: built by genroom
i32 DrlgLevelGetExitWarpId(const DrlgLevel* level, i32 slot) {
  if (!level || slot < 0 || slot >= LEVEL_VIS_MAX) ERROR_HALT(__LINE__);
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(level->eLevelId);
  return defs ? defs->nWarp[slot] : -1;
}

// seam: built by genroom
const LvlWarpRecord* DrlgLevelGetWarpRecord(const DrlgLevel* level, i32 slot, char direction) {
  return DataTablesGetLvlWarpRecord(DrlgLevelGetExitWarpId(level, slot), direction);
}

// seam: built by genroom
u32 DrlgRectContains(const DrlgRect& rect, i32 x, i32 y) {
  return x >= rect.nX && x < rect.nX + rect.nWidth && y >= rect.nY && y < rect.nY + rect.nHeight;
}

// seam: built by maps
u32* DrlgGridCellAddr(const DrlgGrid* grid, i32 x, i32 y) { return &grid->pCells[grid->pRowStart[y] + x]; }

// seam: built by maps
u32 DrlgGridGet(const DrlgGrid* grid, i32 x, i32 y) { return *DrlgGridCellAddr(grid, x, y); }

// seam: built by frame
void DungeonTileToGameCoords(i32* x, i32* y) {
  *x *= 5;
  *y *= 5;
}

// seam: built by frame
void DungeonTileToScreenCoords(i32* x, i32* y) {
  const i32 tx = *x, ty = *y;
  *x = (tx - ty) * 80;
  *y = (tx + ty) * 40;
}
