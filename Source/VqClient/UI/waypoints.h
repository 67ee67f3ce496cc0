// The waypoint panel (UI state 20) in the left half of the screen: the
// server opens it when the player operates a waypoint; it lists one act's
// waypoints, one tab per act, and a click on an activated one of another
// level asks the server to travel there. Every way of leaving it without
// travelling tells the server so, once per opening.
#pragma once

#include "Platform/PlatTypes.h"

// Client-to-server: waypoint object id (u32), level id (u32; 0 = leave).
inline constexpr u8 WAYPOINT_MSG_TRAVEL = 0x49;
inline constexpr i32 WAYPOINT_MAX_ENTRIES = 9;

struct WaypointEntry {
  u32 level;
  u8 usable;
};

// The panels' load-all and free-all (free-all sends a pending cancel).
void WaypointLoadAll();
void WaypointFreeAll();
// UI state 20's draw and its input rows.
void WaypointDraw();
void WaypointOnMouseDown(void* message);
void WaypointOnMouseUp(void* message);
void WaypointOnChar(void* message);
// The close hook: the cancel when not yet sent.
void WaypointOnClose();
// Server message 0x63: [u8 id][u32 object][16-byte waypoint record].
void WaypointOnServerOpen(const u8* message);
// 0x49 (object, 0) once per opening, and only while the controlled unit
// stands in a room.
void WaypointSendCancel();
// The act lowered to the last one whose previous act is done.
u32 WaypointSetActTab(u32 act);

// Views for tools and tests: the listed entries (count returned), the
// usable count and the current act tab.
i32 WaypointGetEntries(const WaypointEntry** entries, i32* usable);
u32 WaypointGetActTab();
u32 WaypointGetObjectId();
// Tools: called with the level of each travel the panel asks for (null: none).
using WaypointTravelWatcher = void (*)(u32 level);
void WaypointSetTravelWatcher(WaypointTravelWatcher watcher);
