// The per-game object placement record: the object seed, the shrine rows by
// effect class and the marked spots that waypoint travel leaves for the
// objects of the room a player arrives in. Made at game creation (or on first
// need), freed at the game's end.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/RANDOM/Seed.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;

inline constexpr i32 OBJRGN_EFFECT_CLASSES = 8;
inline constexpr i32 OBJRGN_LEVELS = 1024;

struct ObjRgnLevelRecord {
  u8 nAct;
  i32 nRoomsSeen;
  i32 nRoomCount;  // 0x7FFFFFFF until counted
  i32 nThemedRooms;
  i32 nKind2Shrines;
  i32 nShrineSpotCount;
  i32 nSparseSpotCount;
  i32 nTrapMonster;  // -1 until chosen
  i32 anSparseSpots[4][2];
  i32 anShrineSpots[10][2];
};

struct ObjRgnMarkedSpot {
  GameRoom* pRoom;
  i32 nX;
  i32 nY;
  ObjRgnMarkedSpot* pNext;
};

struct ObjRgnRecord {
  SeedRecord tSeed;
  i32 anShrineCount[OBJRGN_EFFECT_CLASSES];
  i32* apShrines[OBJRGN_EFFECT_CLASSES];
  ObjRgnLevelRecord* apLevels[OBJRGN_LEVELS];
  ObjRgnMarkedSpot* pMarkedSpots;
};

// A null game is fatal; a second create keeps the first record.
void ObjRgnCreate(KGAMEDATA* game);
void ObjRgnFree(KGAMEDATA* game);
// The record, made on first need.
ObjRgnRecord* ObjRgnGet(KGAMEDATA* game);
SeedRecord* ObjRgnGetSeed(KGAMEDATA* game);
// The shrine rows of an effect class (0..7) and their count; null and 0 for
// an empty or unknown class.
const i32* ObjRgnGetShrineList(KGAMEDATA* game, i32 effectClass, i32* count);
ObjRgnLevelRecord* ObjRgnGetLevelRecord(KGAMEDATA* game, i32 levelId);
// Pushes the unit's position in the room at the head of the marked spots.
void ObjRgnAddMarkedSpot(KGAMEDATA* game, Unit* unit, GameRoom* room);
// Frees every marked spot.
void ObjRgnClearMarkedSpots(KGAMEDATA* game);

// The level's trap monster class, chosen once per level from the classes of
// its monster region (234 when none fits).
i32 ObjRgnGetTrapMonster(KGAMEDATA* game, Unit* unit);

// Spot bookkeeping of the sparse objects and shrines of a level.
BOOL ObjRgnShrineDue(KGAMEDATA* game, i32 levelId);
BOOL ObjRgnShrineSpotsFull(KGAMEDATA* game, i32 levelId);
BOOL ObjRgnShrineSpotFree(KGAMEDATA* game, i32 levelId, i32 x, i32 y);
void ObjRgnAddShrineSpot(KGAMEDATA* game, i32 levelId, i32 x, i32 y);
void ObjRgnCountShrine(KGAMEDATA* game, i32 levelId);
BOOL ObjRgnSparseSpotsFull(KGAMEDATA* game, i32 levelId);
BOOL ObjRgnSparseSpotFree(KGAMEDATA* game, i32 levelId, i32 x, i32 y);
void ObjRgnAddSparseSpot(KGAMEDATA* game, i32 levelId, i32 x, i32 y);

// The theme a room of a level gets from its "Themes" mask and a roll (0 for
// none): only themes numbered below the count of themes set can come.
i32 ObjRgnPickTheme(u32 themes, SeedRecord* seed);
// The group member chosen by a roll of 0..99 (-1 for none): the first member
// whose summed chance passes the roll and whose gore is allowed.
i32 ObjRgnPickGroupMember(const struct ObjGroupRecord* group, i32 roll);
inline constexpr u8 OBJRGN_GORE_LIMIT = 2;
