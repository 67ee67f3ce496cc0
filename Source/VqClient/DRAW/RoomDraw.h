// The room drawing of the world view as the view calls it: its state inside
// the view record, the room list and the passes. Stands in for the room
// drawing until it comes: the passes are counted in order, the floor pass
// draws the active rooms' floor tiles and the wall and unit pass their walls,
// then their units.
#pragma once

#include "Platform/PlatTypes.h"

struct ClientView;

enum RoomDrawPassId : u32 {
  ROOM_PASS_PREPARE = 0,
  ROOM_PASS_FIRST,      // view pass flag 1
  ROOM_PASS_FLOOR,
  ROOM_PASS_WALL_PRE,   // view pass flag 8
  ROOM_PASS_WALL_UNIT,
  ROOM_PASS_LAST,       // view pass flag 2
  ROOM_PASS_CLOSE,
  ROOM_PASS_COUNT
};

struct RoomDrawState {
  u32 initialised;
  u32 builds;  // room-list rebuilds
};

void RoomDrawInit(ClientView* view);
void RoomDrawFree(ClientView* view);
void RoomDrawBuildList(ClientView* view, u32 argument);
void RoomDrawPass(ClientView* view, RoomDrawPassId pass);
// The passes run since the last clear, in order, for the tests.
const RoomDrawPassId* RoomDrawGetPassLog(u32* count);
void RoomDrawClearPassLog();
