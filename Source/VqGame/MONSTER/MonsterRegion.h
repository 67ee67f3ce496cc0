// One monster region per level of a game: the classes that live there, how
// each looks, the level's density and unique limits, and the counts of what
// happens there (rooms activated and populated, monsters living and killed,
// uniques and wanderers).
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/MONSTER/Monster.h"  // MonsterRegionEntry

struct KGAMEDATA;
struct Unit;
struct GameRoom;

inline constexpr i32 MONSTER_REGION_ENTRIES = 13;
inline constexpr i32 MONSTER_REGION_SET_BYTES = 16;

struct MonsterRegion {
  u8 nAct;
  i32 nActivatedRooms;
  i32 nPopulatedRooms;
  i32 nRoomTotal;  // -1 until first needed
  u8 nPicked;
  // Kept in 32 bits: 13 rarities overflow a byte and would skew the pick.
  u32 nRaritySum;
  u8 nEntries;
  MonsterRegionEntry aEntries[MONSTER_REGION_ENTRIES];
  i32 nMonDen;
  u8 nMonUMin;
  u8 nMonUMax;
  u8 nMonWndr;
  i32 nLevelId;
  i32 nWanderers;
  i32 nUniques;
  i32 nLiving;
  i32 nKilled;
  i32 nTurretMode;  // -1 until chosen
  u8 nQuest;
};

// The game's regions, kept in its record: one per level id below the count.
struct MonsterRegions {
  i32 nCount;
  MonsterRegion** ppRegions;
};

// At game creation, from one step of the game's seed (the region seed is
// kept in the game record). A second call does nothing.
void MonsterRegionsCreate(KGAMEDATA* game);
inline void MonsterRegionsInit(KGAMEDATA* game) { MonsterRegionsCreate(game); }
void MonsterRegionsFree(KGAMEDATA* game);
// The game's regions, made on first need; null without a game.
MonsterRegions* MonsterRegionsOf(KGAMEDATA* game);
// Null for a level id without a region.
MonsterRegion* MonsterRegionGetByIndex(MonsterRegions* regions, i32 levelId);
MonsterRegion* MonsterRegionOfRoom(KGAMEDATA* game, GameRoom* room);
// The entry of the unit's class in the room's level, added on first use
// (null for the classes that have none, or a full region).
MonsterRegionEntry* MonsterRegionGetEntry(MonsterRegions* regions, GameRoom* room, Unit* unit);
void MonsterRegionCountSpawn(MonsterRegions* regions, GameRoom* room, Unit* unit, BOOL notCounted);
void MonsterRegionAlignmentChanged(MonsterRegions* regions, Unit* unit, i32 oldAlignment, i32 newAlignment);
void MonsterRegionCountKill(MonsterRegions* regions, Unit* unit);
void MonsterRegionUncountKill(MonsterRegions* regions, Unit* unit);
void MonsterRegionMove(MonsterRegions* regions, i32 oldLevel, i32 newLevel, BOOL corpse, BOOL flagged,
                       BOOL notCounted, Unit* unit);
