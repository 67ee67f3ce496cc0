// The drawing passes of the world view over the draw list: floors and roofs
// as floor blocks lit through a grid of light values, walls with light
// samples along them, the walls' and roofs' time-based fading, hidden tiles,
// and the units of the list handed to the unit drawing. The view calls the
// passes in a fixed order, which the pass log keeps for the tests.
#pragma once

#include "Platform/PlatTypes.h"

struct ClientView;
struct DrawListCell;
struct DrlgTile;
struct LevelsRecord;
struct SeedRecord;

enum RoomDrawPassId : u32 {
  ROOM_PASS_PREPARE = 0,  // the light map and the sky, before the passes
  ROOM_PASS_FIRST,        // under-floor walls (list flag 0x01)
  ROOM_PASS_FLOOR,
  ROOM_PASS_WALL_PRE,     // early nodes (list flag 0x08)
  ROOM_PASS_WALL_UNIT,
  ROOM_PASS_LAST,         // roofs (list flag 0x02)
  ROOM_PASS_CLOSE,
  ROOM_PASS_COUNT
};

// One light value of a grid: the light and, for the vertex grid, its screen point.
struct LightGridEntry {
  u8 intensity, red, green, blue;
  i32 x, y;
};
static_assert(sizeof(LightGridEntry) == 12);
inline constexpr u32 LIGHT_GRID_SOFTWARE = 8;  // 8 x 8 squares around the tile
inline constexpr u32 LIGHT_GRID_VERTICES = 6;  // 6 x 6 corners of its 5 x 5 squares

struct FloorDrawContext {
  i32 lightQuality;
  i32 perspective;
  i32 rainFrame;
  i32 mudFrame;
  i32 rainRate;  // of 1000
  u32 lastRainFrame;
  u32 lastMudFrame;
  SeedRecord* seed;
  i32 shiftMode;
  ClientView* view;
  i32 drawEdges;
  i32 minX, maxX, minY, maxY;
  i32 offsetX, offsetY;
};

// The passes; each draws nothing in a frame without a controlled unit.
void RoomDrawLowerWalls(ClientView* view);
void RoomDrawFloors(ClientView* view);
void RoomDrawEarlyNodes(ClientView* view);
void RoomDrawWallsAndUnits(ClientView* view);
void RoomDrawRoofs(ClientView* view);

void RoomDrawFloorTile(FloorDrawContext* context, DrlgTile* tile, u32 floorFilter, i32 x, i32 y, i32 gameX, i32 gameY);
// Mode 1: the walls without layer bits; mode 0: those with. Fatal otherwise.
void RoomDrawCellWalls(DrawListCell* cell, u32 mode, ClientView* view);
void RoomMarkFloorDrawn(FloorDrawContext* context, DrlgTile* tile, i32 gameX, i32 gameY);
// Whether a frame draws edge tiles: the level asks for them ("DrawEdges"), no
// side panel shifts the view and the resolution id is 2.
u32 RoomDrawEdgesWanted(const LevelsRecord* level, i32 shiftMode, i32 resolution);
// The runs of three edge tiles beyond the floors drawn this frame (the
// context's extent) on each side the controlled unit's square (ux, uy) comes
// near; nothing when no floor was drawn.
void RoomDrawEdgeTiles(FloorDrawContext* context, DrlgTile* edge, i32 ux, i32 uy);
FloorDrawContext* RoomDrawGetFloorContext();

// The grids; ambient takes the act's light in place of the light map's.
void LightGridFillSoftware(LightGridEntry* grid, i32 gameX, i32 gameY, u32 ambient);
void LightGridFillVertices(LightGridEntry* grid, i32 x, i32 y, i32 gameX, i32 gameY, u32 ambient, u32 shiftMode,
                           u32 cornersOnly);
void LightGridFillVerticesProjected(LightGridEntry* grid, i32 height, i32 gameX, i32 gameY, u32 ambient,
                                    u32 shiftMode, u32 cornersOnly);
void LightGridFillVerticesBright(LightGridEntry* grid, i32 x, i32 y, u32 shiftMode);
void LightGridFillVerticesBrightProjected(LightGridEntry* grid, i32 height, i32 gameX, i32 gameY, u32 shiftMode);

// The fade and hide steps a pass runs on a listed wall, roof or under-floor tile.
void RoomTileFadeStep(DrlgTile* tile, u32 now, u32 software);
void RoomTileHideStep(DrlgTile* tile, u32 now);
// A wall's six light samples around its node point (eighths), packed
// intensity | red << 8 | green << 16 | blue << 24; the count taken.
u32 RoomWallLightSamples(const DrlgTile* tile, i32 x, i32 y, u32* samples);
// The light map's light of a point in eighths, packed as above.
u32 RoomLightAt(i32 x, i32 y);

// The passes run since the last clear, in order, for the tests.
void RoomDrawLogPass(RoomDrawPassId pass);
const RoomDrawPassId* RoomDrawGetPassLog(u32* count);
void RoomDrawClearPassLog();
