// Units moving through the world on the server: a step along the path, a
// jump to a point, a player's passage through a warp tile, and the merge of
// two rooms' client lists that introduces a moved unit to the clients that
// now see it and removes it from those that no longer do.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct GameRoom;
struct Unit;

inline constexpr i32 SUNIT_TELEPORT_EVENT = 14;
inline constexpr i32 SUNIT_TELEPORT_FRAMES = 50;
inline constexpr u32 SUNIT_FLAGEX_JUMP_MARKED = 0x800;  // a jump the caller marks
inline constexpr u32 SUNIT_FLAGEX_JUMPED = 0x10000;

// The path's previous room while it is still a room of the act of the unit's
// level; otherwise the path forgets it and the answer is null (also for a
// unit without a path).
GameRoom* SUnitGetPreviousRoom(KGAMEDATA* game, Unit* unit);
// Only while the unit's room-changed flag is set: clients of the new room
// only get its full state, clients of the old room only its removal (never
// a client about its own player); the flag is cleared. Without an old room
// the previous room is taken.
void SUnitUpdateVisibility(KGAMEDATA* game, Unit* unit, GameRoom* oldRoom);
// One step along the path: 1 while steps remain, 2 when the path has ended.
i32 SUnitAdvancePath(KGAMEDATA* game, Unit* unit);
// Puts the unit at (x, y) (without a room: the one of the unit's room or its
// neighbours that holds the point), at the nearest free square unless exact.
// 1 when done, 0 when no place was found or the position was refused.
i32 SUnitTeleport(KGAMEDATA* game, Unit* unit, GameRoom* room, i32 x, i32 y, BOOL exact, BOOL mark);
// Through the warp tile into its destination level, then a walk out.
void SUnitWarpPlayer(KGAMEDATA* game, Unit* player, Unit* warpTile);
// The end of a teleport's remembered destination (the type-14 event): 1 for
// a player with player data, else 0.
i32 SUnitTeleportExpired(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
