// Generator rooms and what joins them: creation and release, the exit lists
// between rooms and to other levels, the nearby arrays, the exit slots and
// warp links to other levels, preset units, and the choice of the room where
// a player enters a level. "Fatal" is ErrorHalt.
#pragma once

#include "Platform/PlatTypes.h"

struct Drlg;
struct DrlgLevel;
struct DrlgRoom;
struct DrlgTile;
struct GameRoom;
struct PoolSystem;
struct LvlWarpRecord;

// A rectangle in tiles.
struct DrlgRect {
  i32 nX;
  i32 nY;
  i32 nWidth;
  i32 nHeight;
};

enum : i32 {
  DRLG_DIR_WEST = 0,   // towards smaller x
  DRLG_DIR_NORTH = 1,  // towards smaller y
  DRLG_DIR_EAST = 2,
  DRLG_DIR_SOUTH = 3,
};

enum : i32 {
  DRLGEXIT_LEVEL = 0,  // ptOther is a DrlgLevel
  DRLGEXIT_ROOM = 1,   // ptOther is a DrlgRoom of the same level
};

struct DrlgRoomExit {
  void* ptOther;
  i32 nDirection;
  i32 nValue;        // level exits: the outdoor builder's value; room exits 0
  i32 nKind;
  DrlgRoomExit* ptNext;
};

struct DrlgWarpLink {
  DrlgRoom* ptOtherRoom;
  DrlgWarpLink* ptNext;
  i32 nEnabled;
  DrlgTile* ptUnlitTiles;
  const LvlWarpRecord* ptWarp;
  DrlgTile* ptLitTiles;
};

enum : i32 {
  PRESETUNIT_MONSTER = 1,
  PRESETUNIT_OBJECT = 2,
  PRESETUNIT_ROOMTILE = 5,
};

struct PresetUnit {
  i32 nMode;
  i32 nClassId;
  i32 nX;              // game squares relative to the room
  PresetUnit* ptNext;
  void* ptPath;        // the preset builder's; null when made here
  i32 nUnitType;
  i32 nY;
  u32 dwFlags;
};

inline constexpr i32 LEVEL_VIS_MAX = 8;

// ---- rooms --------------------------------------------------------------------------
// What the builder of a room kind (1 outdoor, 2 preset or maze) keeps in the
// room's kind data; installed once at start-up, any entry may be null.
struct DrlgRoomKindData {
  void (*pfnAlloc)(DrlgRoom* room);                     // stores a zeroed record in pKindData
  void (*pfnFree)(DrlgRoom* room);                      // frees it and clears pKindData
  const char* (*pfnPresetName)(const DrlgRoom* room);   // kind 2: the map file the room uses
  u32 (*pfnOutdoorFlag)(const DrlgRoom* room);          // kind 1: the outdoor builder's own flag
};
void DrlgRoomSetKindData(i32 kind, const DrlgRoomKindData* data);

// A new room of the level (status 4, seeded from one step of the level seed);
// not yet in the level's list.
DrlgRoom* DrlgRoomCreate(DrlgLevel* level, i32 kind);
// Frees the room with its links, exits, preset units, tiles and logic and
// takes it out of its level's list.
void DrlgRoomFree(DrlgRoom* room);
DrlgRect DrlgRoomGetRect(const DrlgRoom* room);
DrlgRect DrlgLevelGetRect(const DrlgLevel* level);
// The rectangle of the room or level on the other side of an exit.
DrlgRect DrlgExitGetOtherRect(const DrlgRoomExit* exit);

// ---- exits --------------------------------------------------------------------------
void DrlgRoomAddExit(DrlgRoom* room, DrlgRoom* other, i32 direction);
void DrlgRoomLink(DrlgRoom* a, DrlgRoom* b, i32 direction);
void DrlgRoomRemoveExit(PoolSystem* pool, DrlgRoom* room, DrlgRoom* other);
void DrlgRoomUnlink(PoolSystem* pool, DrlgRoom* room, DrlgRoom* other);
void DrlgRoomAddLevelExit(DrlgRoom* room, DrlgLevel* level, i32 direction, i32 value);
// The same on a list of its own (an outdoor level's exit list).
void DrlgListAddLevelExit(PoolSystem* pool, DrlgRoomExit** head, DrlgLevel* level, i32 direction, i32 value);
void DrlgFreeExitList(PoolSystem* pool, DrlgRoomExit* list);
void DrlgRoomFreeWarpLinks(PoolSystem* pool, DrlgRoom* room);

// ---- rectangles ---------------------------------------------------------------------
u32 DrlgRectGaps(const DrlgRect& a, const DrlgRect& b, i32 limit, i32* gapX, i32* gapY);
u32 DrlgRectsApart(const DrlgRect& a, const DrlgRect& b, i32 limit);
u32 DrlgRectsTouch(const DrlgRect& a, const DrlgRect& b, i32 reach);
u32 DrlgLevelIsRectFree(const DrlgLevel* level, const DrlgRoom* room, const DrlgRoom* except, i32 limit);
u32 DrlgRectContains(const DrlgRect& rect, i32 x, i32 y);
u32 DrlgRectContainsInclusive(const DrlgRect& rect, i32 x, i32 y);
u32 DrlgRectContainsGameSquare(const DrlgRect& rect, i32 gameX, i32 gameY);

// ---- nearby rooms and exit slots ----------------------------------------------------
// The nearby array, the exit-slot links and the town-border mark.
void DrlgRoomBuildLinks(PoolSystem* pool, DrlgRoom* room);
void DrlgRoomBuildNearby(PoolSystem* pool, DrlgRoom* room);
void DrlgRoomAddNearby(PoolSystem* pool, DrlgRoom* room, DrlgRoom* nearby);
void DrlgRoomLinkExitSlot(PoolSystem* pool, DrlgRoom* room, i32 slot);
const i32* DrlgGetExitLevelIds(Drlg* drlg, i32 levelId);
const i32* DrlgGetExitWarpIds(Drlg* drlg, i32 levelId);
const i32* DrlgLevelGetExitLevelIds(const DrlgLevel* level);
const i32* DrlgLevelGetExitWarpIds(const DrlgLevel* level);
i32 DrlgLevelGetExitWarpId(const DrlgLevel* level, i32 slot);
// The lvlwarp row of the slot's warp with the direction letter ('b' on
// either side matches any); fatal when the table has none.
const LvlWarpRecord* DrlgLevelGetWarpRecord(const DrlgLevel* level, i32 slot, char direction);
DrlgRoom* DrlgFindRoomWithExitSlot(const DrlgLevel* level, i32 slot);
DrlgRoom* DrlgFindRoomWithWarpExit(const DrlgLevel* level);

// ---- warp links ---------------------------------------------------------------------
void DrlgRoomAddWarpLink(DrlgRoom* room, DrlgRoom* other, i32 slot);
void DrlgRoomEnableWarpLinks(DrlgRoom* room, i32 value);
void DrlgRoomShowLitWarpTiles(DrlgRoom* room, i32 warpId);
void DrlgRoomShowUnlitWarpTiles(DrlgRoom* room, i32 warpId);
const LvlWarpRecord* DrlgRoomGetTileWarpRecord(DrlgRoom* room, const PresetUnit* roomTile);
GameRoom* DrlgGetWarpDestination(DrlgRoom* room, i32 warpId, i32* backWarpId, const LvlWarpRecord** backWarp);
i32 DrlgRoomGetWarpLevelId(DrlgRoom* room, i32 warpId);

// ---- preset units -------------------------------------------------------------------
PresetUnit* DrlgRoomAddPresetUnit(DrlgRoom* room, PoolSystem* pool, i32 unitType, i32 classId, i32 mode, i32 x,
                                  i32 y);
PresetUnit* DrlgRoomTakePresetUnits(DrlgRoom* room);

// ---- room accessors -----------------------------------------------------------------
void DrlgRoomSetGameRoom(DrlgRoom* room, GameRoom* gameRoom);
i32 DrlgRoomGetPopulateLevelId(const DrlgRoom* room);
u32 DrlgRoomGetStartFlags(const DrlgRoom* room);
u32 DrlgRoomHasStartFlags(const DrlgRoom* room);
u32 DrlgRoomIsOutdoors(const DrlgRoom* room);
u32 DrlgRoomOutdoorFlag(const DrlgRoom* room);
const char* DrlgRoomGetPresetName(const DrlgRoom* room);
void DrlgRoomGetLight(const DrlgRoom* room, u8* intensity, u8* red, u8* green, u8* blue);
i32 DrlgRoomGetDrlgType(const DrlgRoom* room);
Drlg* DrlgRoomGetDrlg(const DrlgRoom* room);
void DrlgLevelClearBuilderData(DrlgLevel* level, void* value);

// ---- the start room of a level ------------------------------------------------------
// The room where a player arriving by the entry kind enters the level, built
// on demand, and the entry tile; null when the level gives none.
GameRoom* DrlgGetLevelStartRoom(Drlg* drlg, i32 levelId, i32 kind, i32* tileX, i32* tileY);
DrlgRoom* DrlgPickEntryPointRoom(DrlgLevel* level, i32 kind, i32* tileX, i32* tileY);
DrlgRoom* DrlgFindPresetStartRoom(DrlgLevel* level, i32* tileX, i32* tileY);
DrlgRoom* DrlgFindRoomNearLevelCentre(DrlgLevel* level, i32 dx, i32 dy);
DrlgRoom* DrlgPickRandomRoom(DrlgLevel* level);
