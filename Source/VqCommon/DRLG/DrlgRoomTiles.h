// The steps that turn an activated room into drawn tiles, each dispatched by
// the room's kind to the builder that made it.
#pragma once

#include "Platform/PlatTypes.h"

struct DrlgRoom;

// What a room kind does at each tile step; any entry may be null.
struct DrlgRoomKindSteps {
  void (*pfnPlacePresetUnits)(DrlgRoom* room);
  void (*pfnPrepareTiles)(DrlgRoom* room);
  void (*pfnBuildTiles)(DrlgRoom* room);
  void (*pfnReleaseGrids)(DrlgRoom* room);
};

inline constexpr i32 DRLGROOM_KINDS = 4;  // 0 none, 1 outdoor, 2 preset or maze, 3 the test grid

// Installs the steps of a kind (the builders do this once at start-up).
void DrlgRoomSetKindSteps(i32 kind, const DrlgRoomKindSteps* steps);
void DrlgRoomLoadTileFiles(DrlgRoom* room);
// Places the preset units of a preset room once.
void DrlgRoomPlacePresetUnits(DrlgRoom* room);
void DrlgRoomAllocTiles(DrlgRoom* room);
void DrlgRoomPrepareTiles(DrlgRoom* room);
void DrlgRoomBuildTiles(DrlgRoom* room);
void DrlgRoomReleaseTiles(DrlgRoom* room, u32 keep);
void DrlgRoomFreeTiles(DrlgRoom* room);
void DrlgRoomClearWarpTileLists(DrlgRoom* room);
