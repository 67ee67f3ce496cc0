// A game's levels as the server keeps them: what each client sees of the
// world (its view of rooms and the changes of their units, once per frame),
// the game's act records, and the release of every unit when a game is freed.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct ClientRecord;
struct GameRoom;
struct Unit;
struct WorldAct;

// Unit flags the view looks at.
inline constexpr u32 LEVEL_UNIT_FLAG_REINTRODUCE = 0x10;     // send the full state again
inline constexpr u32 LEVEL_UNIT_FLAGEX_ITEM_STATES = 0x200000;  // the player's item states are due

// The per-frame update of a client in states 3-5: removals, changes, the
// player's own changed stats, then a view move when the player changed room.
// Nothing for a null game or client or a client without a player.
void ClientUpdateView(KGAMEDATA* game, ClientRecord* client);
// Moves the view to room (null: none), sending what changes.
void ClientSetViewRoom(ClientRecord* client, GameRoom* room);
void ClientChangeView(ClientRecord* client, GameRoom* newRoom);
void RoomEnterClientView(KGAMEDATA* game, GameRoom* room, ClientRecord* client);
void RoomLeaveClientView(KGAMEDATA* game, GameRoom* room, ClientRecord* client);
void LevelSendRemovedUnits(GameRoom* viewRoom, ClientRecord* client);
void LevelSendRoomChangesToClient(KGAMEDATA* game, GameRoom* viewRoom, ClientRecord* client);
void LevelSendRoomUnitsToClient(GameRoom* room, ClientRecord* client, KGAMEDATA* game);
void LevelSendUnitToClient(Unit* unit, ClientRecord* client, KGAMEDATA* game);
// After every client was updated: each change and removal is sent once.
void LevelClearChangedUnits(KGAMEDATA* game);
void LevelClearPendingRemovals(KGAMEDATA* game);
// Takes the client out of every room around viewRoom.
void LevelRemoveClientFromRooms(GameRoom* viewRoom, ClientRecord* client);
// 1 when the unit stands in a room the client sees.
BOOL ClientSeesUnit(Unit* unit, ClientRecord* client);

// A unit the client must know although it stands outside its view: unless it
// is the client's own player, when the room it came from (still a room of its
// act) is not around the view room, its full state goes to the client. The
// client must have a view room.
void ClientSendUnitIfOutOfView(ClientRecord* client, Unit* unit);

// Moves a player to the entry of a level (entryKind picks the entry spot): a
// teleport inside its act, an act change across acts. The player must have a
// client. Nothing happens when no entry is found.
void LevelWarpPlayer(KGAMEDATA* game, Unit* player, i32 levelId, i32 entryKind);
inline void PlrMsgMovePlayerToLevel(KGAMEDATA* game, Unit* player, i32 levelId, i32 entryKind) {
  LevelWarpPlayer(game, player, levelId, entryKind);
}
// The cross-act move: the client leaves the old act's world (its rooms
// unloaded, 0x05), is told the new act (0x03, 0x53) and its rooms; the frame
// then starts the act (0x04). Without an entry or a free spot there the
// client stays in its act and state 4, and nothing is sent.
void LevelChangeAct(KGAMEDATA* game, ClientRecord* client, i32 levelId, i32 entryKind);

// The square a player arriving at a level's entry takes: the entry's own
// free square when no other player's footprint touches it there, else the
// nearest such square on rings 5 squares apart, so players arriving together
// keep a way out each. The room, or null when no entry or no such square is
// found; *x, *y hold the square.
GameRoom* LevelFindEntrySquare(WorldAct* act, i32 levelId, i32 entryKind, Unit* unit, i32* x, i32* y);

// Act records: built on first use and kept until the game is freed.
void LevelCreateAct(KGAMEDATA* game, u8 act);
void LevelEnsureAct(KGAMEDATA* game, u8 act);
// 0x03 and 0x53 for the client's act (which must exist).
void LevelSendActInfo(KGAMEDATA* game, ClientRecord* client);

// Frees every unit of a game being freed: monsters, objects, players, items,
// missiles, then whatever the store still holds and the room tiles.
void LevelFreeGameUnits(KGAMEDATA* game);
