// The client's light map: a 48 x 48 grid of light cells around the
// controlled unit, rebuilt once per game step from the rooms' ambient light
// and the client's lights, with shadows from blocking squares at the top
// quality. Positions and radii are in eighths of a square.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;
struct WorldAct;

inline constexpr i32 LIGHT_GRID_SIZE = 48;
inline constexpr i32 LIGHT_MAX_RADIUS = 18;  // squares
inline constexpr u32 LIGHT_OCCLUDED = 16;
inline constexpr u32 LIGHT_NO_UNIT_TYPE = 6;

// One cell; the grid is handed whole to the renderer's light-grid view.
struct LightCell {
  u8 blocked;
  u8 zero[3];
  u8 intensity;
  u8 red, green, blue;
};
static_assert(sizeof(LightCell) == 8);

enum : u32 { LIGHT_KIND_DYNAMIC = 0, LIGHT_KIND_PLAIN = 1, LIGHT_KIND_STATIC = 2 };

struct LightRecord {
  u32 unitType;  // 6: no unit
  u32 unitId;    // 0xFFFFFFFF: none
  u8 local;      // owner lives in the local unit table
  u32 kind;
  i32 x, y;
  i32 radius;
  i32 targetRadius;
  u32 detached;
  u8 intensity, red, green, blue;
  LightRecord* next;
  u32 shadowReady;
  u32* shadowSquare;  // (2R + 1)^2 occlusion values, R = radius / 8
};

void LightMapInit(WorldAct* act);
void LightMapClear();
// Once per game step.
void LightMapUpdate();
void LightMapGetAt(i32 x, i32 y, u8* intensity, u8* red, u8* green, u8* blue);
LightRecord* LightCreate(Unit* unit, u32 kind, i32 radius, u8 intensity, u8 red, u8 green, u8 blue);
void LightSetTargetRadius(LightRecord* light, i32 radius);
// Both radii, clamped to 0-18 squares.
void LightSetRadius(LightRecord* light, i32 radius);
i32 LightGetRadius(const LightRecord* light);
void LightSetColor(LightRecord* light, u8 red, u8 green, u8 blue);
void LightDetach(LightRecord* light);
void LightFree(LightRecord* light);
void LightFreeAll();
LightRecord* LightGetFirst();
void RoomGetAmbientLight(GameRoom* room, u8* intensity, u8* red, u8* green, u8* blue, BOOL useOverride);
void LightMapOnRoomChange(GameRoom* room);

// ---- the steps of an update, for the view and the tests ----
i32 LightDistance(i32 dx, i32 dy);
void LightMapAddToCell(i32 x, i32 y, i32 amount, u8 red, u8 green, u8 blue);
// The quality 0-2 for the drawn frame rate at a tick (held at least 2000 ms).
u32 LightMapChooseQuality(u32 framesPerSecond, u32 now);
u32 LightMapGetQuality();
void LightUpdate(LightRecord* light, u32 quality);
void LightApplyPlain(const LightRecord* light, u32 quality);
void LightApplyShadowed(const LightRecord* light);
// The grid's first square; the controlled unit's square minus 24.
void LightMapGetOrigin(i32* x0, i32* y0);
void LightMapSetOrigin(i32 x0, i32 y0);
// Cell (column, row) of the grid, 0-47 each.
LightCell* LightMapCell(i32 column, i32 row);
// Forgets the quality's history (a new session).
void LightMapResetQuality();
