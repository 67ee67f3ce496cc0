// Server units: every unit of a game is created, registered, found, taken out
// of the world and freed here. The game record holds the unit store: one
// 128-bucket table per unit type 0-4 (chains through ptHashNext, sorted by
// descending id) and one list of room tiles; ids count per type from 1.
// Everything runs inside one game under its lock. Units are named across
// frames by (type, id) and found again with SUnitFindUnit.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct Inventory;
struct GameRoom;
struct ClientRecord;
struct SeedRecord;

// SUnitCreate flags.
enum : u32 {
  SUNIT_CREATE_PLACE = 0x1,     // position, room and the unit store
  SUNIT_CREATE_GIVEN_ID = 0x2,  // monsters only: the given id
  SUNIT_CREATE_KEEP_ITEM_ID = 0x4,  // items only: the given id while no other item holds it
};

// dwFlags bits of server units.
enum : u32 {
  SUNIT_FLAG_ROOMTILE = 0x2,
  SUNIT_FLAG_SERVER = 0x10,
  SUNIT_FLAG_DEAD = 0x10000,
};

inline constexpr u32 SUNIT_NO_TARGET_LIST = 11;
inline constexpr u32 SUNIT_NO_ID = 0xFFFFFFFFu;

// The new unit or null (a player class of 7 or more, a monster row outside
// the table or not enabled, no memory). A type above 5 is a broken invariant.
Unit* SUnitCreate(KGAMEDATA* game, u32 type, i32 classId, i32 x, i32 y, GameRoom* room, u32 flags, u32 mode,
                  u32 givenId);
// The unit of that type and id in the store; null for an unknown id or a type
// outside 0-5. A null game is a broken invariant.
Unit* SUnitFindUnit(KGAMEDATA* game, u32 type, u32 id);
// ptHashNext (a null unit is a broken invariant).
Unit* SUnitGetNextInHash(Unit* unit);
void SUnitSetNextInHash(Unit* unit, Unit* next);
// The next id of the type: 1, 2, ... 0xFFFFFFFE, then 1 again; once a type's
// ids have wrapped, ids still in the store are skipped. A type above 5 is a
// broken invariant.
u32 SUnitAllocId(KGAMEDATA* game, u32 type);
// The unit's seed: one roll of the source becomes nInitSeed and the seed
// (value, 666); without a source a process-wide counter feeds the time seed.
void SUnitInitSeed(Unit* unit, SeedRecord* source);
// The item's own seed value and record from one roll of the source.
void SUnitInitItemSeed(Unit* item, SeedRecord* source);

// Places the unit at (x, y) of the room and enters it in the store; keepFlag
// 0 (a joining player) also sets its room-changed flag.
void SUnitPlaceInWorld(Unit* unit, i32 x, i32 y, KGAMEDATA* game, GameRoom* room, BOOL keepFlag);
// Enters a unit made without a place in the store only, in no room and with
// its mode kept (a player read from its image waits there for its act, and
// the game's end frees it); SUnitReenterWorld places it later.
void SUnitEnterStore(KGAMEDATA* game, Unit* unit);
// The same for a unit already in the store (restored from an inactive room).
void SUnitReenterWorld(KGAMEDATA* game, Unit* unit, GameRoom* room, i32 x, i32 y);

// Takes the unit out of the world and frees it with everything it holds.
void SUnitRemove(KGAMEDATA* game, Unit* unit);
// Its footprint, its room's unit list and the store.
void SUnitRemoveFromWorld(Unit* unit, KGAMEDATA* game);
void SUnitRemoveAllRoomTiles(KGAMEDATA* game);
// Removes every item of the unit's inventory (and the cursor item).
void SUnitRemoveInventoryItems(KGAMEDATA* game, Unit* unit);
// The same for an inventory that no unit holds (a null holder) or a holder's.
void SUnitRemoveStoredItems(KGAMEDATA* game, Inventory* inventory, Unit* holder);
// Removes every unit of the type still in the store (types 0-4).
void SUnitRemoveAllOfType(KGAMEDATA* game, u32 type);
// The store's 128 buckets of a type 0-4 (another type is a broken invariant).
Unit** SUnitGetTable(KGAMEDATA* game, u32 type);

// Store walks: the 128 buckets in order, each chain from its head; units in
// state 7 are skipped. A null game or callback is a broken invariant.
using SUnitCallback = i32 (*)(KGAMEDATA* game, Unit* unit, void* argument);
// The first player (type 0) or monster (type 1) the callback answers 1 for;
// null for any other type.
Unit* SUnitFindByCallback(KGAMEDATA* game, u32 type, SUnitCallback callback, void* argument);
void GameForEachPlayer(KGAMEDATA* game, SUnitCallback callback, void* argument);

// hGame (a null unit is a broken invariant).
KGAMEDATA* SUnitGetGame(Unit* unit);
// Whether a client sees the unit's room.
BOOL SUnitIsRoomSeen(Unit* unit);
// The client of a player (null for a null unit or another type).
ClientRecord* SUnitGetClient(Unit* unit);
// Links a player to its client (a null unit or a non-player is fatal).
void SUnitSetClient(Unit* unit, ClientRecord* client);
