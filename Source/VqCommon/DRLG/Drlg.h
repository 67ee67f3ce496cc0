// The level generator of an act: its levels, its generator rooms, the four
// room status lists and the act's preloaded tile file. Records live in the
// act's pool and start zeroed.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/RANDOM/Seed.h"
#include "media/VqCMPTile.h"
#include "VqCommon/DRLG/DrlgActivate.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/DrlgRoomTiles.h"

struct PoolSystem;
struct GameRoom;
struct WorldAct;
struct DrlgLevel;
struct RoomLogic;

using DrlgAutomapRoomCallback = void (*)(GameRoom* room);
using DrlgAutomapTownCallback = void (*)(i32 levelId, i32 fileIndex, i32 centreX, i32 centreY);

enum : u32 {
  DRLGROOM_EXIT_SLOTS = 0xFF0,          // 0x10 << slot
  DRLGROOM_START_CANDIDATE = 0x30000,
  DRLGROOM_KEEP_PRESET_UNITS = 0x40000, // rooms of a client generator
  DRLGROOM_OUTDOOR_PRESET = 0x80000,
  DRLGROOM_TILES_BUILT = 0x100000,
  DRLGROOM_TILES_DROPPED = 0x200000,
  DRLGROOM_KEEP = 0x400000,
  DRLGROOM_UNPOPULATED = 0x800000,
  DRLGROOM_TILE_FILES_LOADED = 0x1000000,
  DRLGROOM_PRESET_UNITS_PLACED = 0x2000000,
  DRLGROOM_PRESET_UNITS_TAKEN = 0x4000000,
  DRLGROOM_ANIMATED = 0x8000000,       // has animated tiles
};

inline constexpr u8 DRLG_STATUS_NONE = 4;
inline constexpr i32 DRLG_STATUS_LISTS = 4;

// A generator room: a rectangle of tiles of a level.
struct DrlgRoom {
  DrlgRoomExit* ptExits;
  u32 dwSeedStamp;          // low word of the seed after its first step
  DrlgRoom** ppNearby;      // the room itself included
  SeedRecord tSeed;
  void* pKindData;
  DrlgRoom* ptNext;         // the level's room list
  u32 dwFlags;
  i32 nNearby;
  GameRoom* ptGameRoom;
  i32 nTileX;
  i32 nTileY;
  i32 nTileWidth;
  i32 nTileHeight;
  u8 bStatus;               // status list 0..3, DRLG_STATUS_NONE for none
  // Status lists: kept next to bStatus so a ring step touches one cache line.
  u32 dwActivationRefs[4];  // levels 0..3; 32-bit so a stray release never wraps
  DrlgRoom* ptStatusPrev;
  DrlgRoom* ptStatusNext;
  i32 nKind;                // 1 outdoor, 2 preset or maze
  DrlgWarpLink* ptWarpLinks;
  DrlgTiles* ptTiles;
  DrlgLevel* ptDrlgLevel;
  PresetUnit* ptPresetUnits;
  i32 nResetValue;          // saved state: bit 0 is the populated mark
  RoomLogic* ptLogic;
  // Room tiles.
  u32 dwTileFileMask;       // bit k: the level type's tile file k + 1
  TileFileSet tTileFiles;   // the files loaded for the room
};

// Each list is a sentinel room whose status is its number; members are linked
// in a circle through it.
using DrlgStatusList = DrlgRoom;

struct DrlgVisInfo {
  i32 eLevelId;
  i32 nVis[8];
  i32 nWarp[8];
  DrlgVisInfo* ptNext;
};

struct DrlgEntryPoint {
  i32 nX;
  i32 nY;
  i32 nKind;
};

struct DrlgLevelCentres {
  i32 nX[9];
  i32 nY[9];
  i32 nCount;
};

struct DrlgLevel {
  i32 nDrlgType;            // 1 maze, 2 preset, 3 outdoors
  u32 dwFlags;              // 0x10: a client generator's level
  i32 nRooms;
  i32 nPlayers;             // never below 0
  DrlgRoom* ptRoomFirst;    // null while not built
  void* pBuilderData;
  i32 nTileX;
  i32 nTileY;
  i32 nTileWidth;
  i32 nTileHeight;
  DrlgEntryPoint tEntries[32];
  i32 nEntries;
  DrlgLevel* ptNext;
  void* pBuilderScratch;
  struct Drlg* ptDrlg;
  i32 nLevelType;
  SeedRecord tSeed;
  void* ptPresetChoices;
  i32 eLevelId;
  i32 nReleaseDelay;
  DrlgLevelCentres tExitCentres;
  u32* pnSavedRoomStates;
  i32 nSavedRoomStates;     // entries of pnSavedRoomStates
  void* ptPresetRegions;    // the preset regions placed in the level (Preset.h), newest first
  i32 nLogicAreaCounter;    // the last logic area id drawn (RoomLogic.h); 0 before the first
  i32* pnJungleDefs;        // jungle levels: the block defs of the act's layout, row by row
  i32 nJungleSpecials;      // its pocket blocks, 0..3
};

enum : u32 { DRLGLEVEL_CLIENT = 0x10 };

struct Drlg {
  SeedRecord tSeed;
  i32 nRoomsBuilt;
  TileFileSet tActTiles;    // acts 0..2
  u32 dwClientFlags;        // bit 0: a client generator
  DrlgVisInfo* ptVisInfoList;
  i32 eTombLevelId;         // act index 1 only
  u8 bRoomsBuiltThisTick;
  void* pOwner;
  DrlgStatusList tStatusLists[DRLG_STATUS_LISTS];
  u8 bDifficulty;
  DrlgAutomapRoomCallback pfnAutomapRoom;
  u32 dwActSeed;
  u8 bPrebuildCountdown;
  DrlgRoom* ptPrebuildCursor;
  void* hPresetArchive;
  i32 nRoomsReleased;
  WorldAct* ptAct;
  u32 dwLevelSeedBase;
  u32 dwCoinFlip;           // act index 2 only
  PoolSystem* ptMemPool;
  DrlgLevel* ptLevelFirst;  // newest first
  u8 bActNo;
  i32 eTombLevelId2;        // act index 1 only
  DrlgAutomapTownCallback pfnAutomapTown;
};

// A new generator of the act (see the act's creation): seeds, the act-wide
// rolls, the preloaded tile file, empty status lists and the act's layout;
// a town level id given (not 0) is built at once.
Drlg* DrlgCreate(WorldAct* act, u8 actNo, void* presetArchive, u32 actSeed, i32 townLevelId, u32 client,
                 void* owner, u8 difficulty, DrlgAutomapRoomCallback automapRoom,
                 DrlgAutomapTownCallback automapTown);
// Frees every level (its rooms and their tile records, then the record), the
// exit overrides and the generator; game rooms are left to the act.
void DrlgFree(Drlg* drlg);
u32 DrlgTestClient(const Drlg* drlg);
// The first tomb level; 0 for null.
i32 DrlgGetTombLevelId(const Drlg* drlg);
// The preloaded file's floor of the key into the entry; 0 when it has none.
u32 DrlgInitFillerTile(Drlg* drlg, u32 main, u32 sub, DrlgTile* entry);
// A new level record of the id, seeded from the level seed base, set up by
// its builder and prepended to the chain. An id without a LevelDefs row
// makes a level of DrlgType 0, which builds nothing.
DrlgLevel* DrlgAllocLevel(Drlg* drlg, i32 levelId);
// The level record of the id, created (not built) on first use.
DrlgLevel* DrlgGetLevel(Drlg* drlg, i32 levelId);
// Rooms of the level without the unpopulated flag; 0 while not built.
i32 DrlgCountLevelRooms(Drlg* drlg, i32 levelId);
// The level record of the id, or null while it has none.
DrlgLevel* DrlgFindLevel(const Drlg* drlg, i32 levelId);
void DrlgInitStatusLists(Drlg* drlg);

// Generator rooms (the rest is in DrlgRoom.h).
// Prepends the room to the level's list and counts it.
void DrlgLevelAddRoom(DrlgLevel* level, DrlgRoom* room);
i32 DrlgRoomGetNearbyCount(const DrlgRoom* room);
// The game rooms of the nearby rooms that have one, in order, then zeros up
// to the nearby count; answers how many were written.
i32 DrlgRoomGetNearbyGameRooms(const DrlgRoom* room, GameRoom** out);
// The game room of an activated generator room; none while its wall and
// floor lists are both empty.
GameRoom* DrlgRoomCreateGameRoom(DrlgRoom* room);
// Forgets the game room, keeps bit 0 of value as the saved state and
// releases built tiles (release 0 marks them dropped while kept).
void DrlgRoomResetGameRoom(DrlgRoom* room, u32 release, u32 value);
u8 DrlgGetRoomStatus(const DrlgRoom* room);
i32 DrlgRoomGetLevelId(const DrlgRoom* room);
// The first room of the level holding the tile; fatal without a level or rooms.
DrlgRoom* DrlgLevelFindRoomAtTile(const DrlgLevel* level, i32 tileX, i32 tileY);

// ---- level builders -----------------------------------------------------------------
// What a DrlgType does with its levels; any entry may be null.
struct DrlgLevelBuilder {
  void (*pfnInit)(DrlgLevel* level);
  void (*pfnBuild)(DrlgLevel* level);
  void (*pfnFree)(DrlgLevel* level, u32 keep);
};
inline constexpr i32 DRLG_TYPES = 4;  // 0 none, 1 maze, 2 preset, 3 outdoors
// Installs the builder of a DrlgType (the builders do this once at start-up).
void DrlgSetLevelBuilder(i32 drlgType, const DrlgLevelBuilder* builder);
// Tests only: the builder of one level id, over its DrlgType; null clears.
void DrlgSetLevelBuilderOverride(i32 levelId, const DrlgLevelBuilder* builder);

// ---- levels -------------------------------------------------------------------------
// Re-seeds the level, runs its builder, restores the saved-state bits and
// collects the centres.
void DrlgBuildLevel(DrlgLevel* level);
// Bit 0 of each rebuilt room's saved state from the array a release kept.
void DrlgRestoreRoomStates(DrlgLevel* level);
// The centres (game squares) of the start rooms and of the exit rooms with a
// warp, in room order; nine at most, later ones dropped.
void DrlgCollectLevelCentres(DrlgLevel* level);
void DrlgPlaceLevel(Drlg* drlg, DrlgLevel* level);
// The generator room holding the tile: the hint or one of its nearby rooms,
// else a room of the level (given, or the known level holding the point),
// the level built on demand; null when none holds it.
DrlgRoom* DrlgGetRoomAtTile(i32 tileX, i32 tileY, Drlg* drlg, DrlgRoom* hint, DrlgLevel* level);
i32 DrlgFindLevelAtTile(const Drlg* drlg, i32 tileX, i32 tileY);
DrlgLevel* DrlgGetLastLevel(const Drlg* drlg);
void DrlgChangeActiveLevel(DrlgRoom* oldRoom, DrlgRoom* newRoom);
void DrlgAddLevelReference(DrlgLevel* level, i32 delta);
void DrlgReleaseIdleLevels(Drlg* drlg);
u32 DrlgCanReleaseLevel(DrlgLevel* level);
void DrlgFreeLevelContents(PoolSystem* pool, DrlgLevel* level, u32 keep);
u32 DrlgIsTownLevel(i32 levelId);
i32 DrlgGetLevelTypeOf(i32 levelId);
i32 DrlgGetDrlgTypeOf(i32 levelId);
i32 DrlgGetSaveMonsters(i32 levelId);
i32 DrlgGetLOSDraw(i32 levelId);
i32 DrlgGetLevelTypeAct(i32 levelType);
// Adds an entry point; past the 32 the record holds, ignored.
void DrlgLevelAddEntryPoint(DrlgLevel* level, i32 x, i32 y, i32 kind);
// After a preset level whose definition asks for the automap is built: a
// town of 40, 103 or 109 goes to the town callback with the file index and
// the level's centre tile; any other level builds its exit levels, activates
// each of its rooms and hands their game rooms to the room callback. A null
// callback skips its step.
void DrlgLevelRunAutomap(DrlgLevel* level, i32 fileIndex);
// A node of a level's automatic preset-file cycle (ptPresetChoices), freed
// with the level's contents.
struct DrlgPresetFileChoice {
  i32 nDef;
  i32 nFiles;
  i32 nCurrent;
  DrlgPresetFileChoice* ptNext;
};

// ---- exit-slot overrides ------------------------------------------------------------
void DrlgAddVisInfo(Drlg* drlg, i32 levelId);
DrlgVisInfo* DrlgFindVisInfo(const Drlg* drlg, i32 levelId);
void DrlgVisInfoSetExit(DrlgVisInfo* vis, i32 levelId, i32 warpId, i32 slot);

// ---- room rectangles ----------------------------------------------------------------
// 0 a's left is b's right, 2 a's right is b's left, else 1 a's top is b's
// bottom, 3 a's bottom is b's top, else -1.
i32 DrlgRectsSharedEdge(const DrlgRect& a, const DrlgRect& b);
void DrlgLevelGetRoomBounds(const DrlgLevel* level, i32* minX, i32* minY, i32* maxX, i32* maxY);
void DrlgLevelAlignRooms(DrlgLevel* level);
DrlgLevelCentres* DrlgRoomGetLevelCentres(DrlgRoom* room);
