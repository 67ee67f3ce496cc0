// The level table, loaded twice from levels.txt: the game-play view
// (levels) and the generator view (leveldefs); the list of portal levels and
// the waypoint numbers with a player's waypoint flag words.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"
#include "VqCommon/WayPoint/WayPoint.h"  // MAX_WAYPOINT_FIELDS

inline constexpr i32 MAX_LEVELS = 1024;  // rows allowed: fewer, the placeholder row 0 included
inline constexpr i32 NUM_LEVEL_MONSTERS = 25;
inline constexpr i32 NUM_LEVEL_AMBIENT = 4;
inline constexpr i32 NUM_LEVEL_OBJGROUPS = 8;
inline constexpr i32 NUM_LEVEL_LINKS = 8;
inline constexpr i32 LEVEL_NAME_CHARS = 40;
inline constexpr u8 LEVEL_NO_WAYPOINT = 255;

// levels, 544 bytes a row. Monster columns are monstats rows (0xFFFF none);
// a list ends at its first entry with the top bit set.
struct LevelsRecord {
  u8 nId;
  u8 reserved1;
  u8 nPal;
  u8 nAct;
  u8 nTeleport;
  u8 nRain;
  u8 nMud;
  u8 nNoPer;
  u8 nIsInside;
  u8 nDrawEdges;
  u8 reserved10[2];
  i32 nWarpDist;
  i16 nMonLvl[3];    // per difficulty
  i16 nMonLvlEx[3];  // the same with the expansion rules
  i32 nMonDen[3];
  u8 nMonUMin[3];
  u8 nMonUMax[3];
  u8 nMonWndr;
  u8 nMonSpcWalk;
  u8 nQuest;
  u8 nRangedSpawn;
  u8 nNumMon;
  u8 nNumNormMon;    // computed: leading used entries of wMon
  u8 nNumNightMon;   // computed: of wNMon
  u8 nNumUniqueMon;  // computed: of wUMon
  u16 wMon[NUM_LEVEL_MONSTERS];
  u16 wNMon[NUM_LEVEL_MONSTERS];
  u16 wUMon[NUM_LEVEL_MONSTERS];
  u16 wCMon[NUM_LEVEL_AMBIENT];
  i16 nCPct[NUM_LEVEL_AMBIENT];
  i16 nCAmt[NUM_LEVEL_AMBIENT];
  u8 nWaypoint;  // 255: none
  u8 nObjGrp[NUM_LEVEL_OBJGROUPS];
  u8 nObjPrb[NUM_LEVEL_OBJGROUPS];
  char szLevelName[LEVEL_NAME_CHARS];
  char szLevelWarp[LEVEL_NAME_CHARS];
  char szEntryFile[LEVEL_NAME_CHARS];
  u8 reserved365;
  char16_t wszLevelName[LEVEL_NAME_CHARS];  // computed: the text of szLevelName
  char16_t wszLevelWarp[LEVEL_NAME_CHARS];  // computed
  u8 reserved526[2];
  i32 nThemes;
  i32 nFloorFilter;
  i32 nBlankScreen;
  u8 nSoundEnv;
  u8 reserved541[3];
};
static_assert(sizeof(LevelsRecord) == 544);
static_assert(offsetof(LevelsRecord, nWarpDist) == 12 && offsetof(LevelsRecord, nMonDen) == 28 &&
              offsetof(LevelsRecord, nMonUMin) == 40 && offsetof(LevelsRecord, nNumNormMon) == 51 &&
              offsetof(LevelsRecord, wMon) == 54 && offsetof(LevelsRecord, wNMon) == 104 &&
              offsetof(LevelsRecord, wUMon) == 154 && offsetof(LevelsRecord, wCMon) == 204 &&
              offsetof(LevelsRecord, nCPct) == 212 && offsetof(LevelsRecord, nCAmt) == 220 &&
              offsetof(LevelsRecord, nWaypoint) == 228 && offsetof(LevelsRecord, nObjPrb) == 237 &&
              offsetof(LevelsRecord, szLevelName) == 245 && offsetof(LevelsRecord, szEntryFile) == 325 &&
              offsetof(LevelsRecord, wszLevelName) == 366 && offsetof(LevelsRecord, wszLevelWarp) == 446 &&
              offsetof(LevelsRecord, nThemes) == 528 && offsetof(LevelsRecord, nSoundEnv) == 540);

// leveldefs, 156 bytes a row, the same rows of levels.txt.
struct LevelDefsRecord {
  i32 nQuestFlag;
  i32 nQuestFlagEx;
  i32 nLayer;
  i32 nSizeX[3];
  i32 nSizeY[3];
  i32 nOffsetX;
  i32 nOffsetY;
  i32 nDepend;
  i32 nDrlgType;   // 1 maze, 2 preset map, 3 outdoors
  i32 nLevelType;  // row of lvltypes
  i32 nSubType;    // type of lvlsub
  i32 nSubTheme;
  i32 nSubWaypoint;
  i32 nSubShrine;
  i32 nVis[NUM_LEVEL_LINKS];   // level ids
  i32 nWarp[NUM_LEVEL_LINKS];  // lvlwarp ids
  u8 nIntensity;
  u8 nRed;
  u8 nGreen;
  u8 nBlue;
  i32 nPortal;
  i32 nPosition;
  i32 nSaveMonsters;
  i32 nLOSDraw;
};
static_assert(sizeof(LevelDefsRecord) == 156);
static_assert(offsetof(LevelDefsRecord, nSizeY) == 24 && offsetof(LevelDefsRecord, nDrlgType) == 48 &&
              offsetof(LevelDefsRecord, nVis) == 72 && offsetof(LevelDefsRecord, nWarp) == 104 &&
              offsetof(LevelDefsRecord, nIntensity) == 136 && offsetof(LevelDefsRecord, nPortal) == 140 &&
              offsetof(LevelDefsRecord, nLOSDraw) == 152);

// The word and bit of a waypoint in a player's flag words.
struct WaypointBit {
  u16 wWord;
  u16 wMask;
};

void DataTablesLoadLevels(HKARCHIVE archive);
void DataTablesFreeLevels();
// Row counts, waypoints, 16-bit names and list lengths of the loaded rows;
// false with the row (-1 for the table) and the reason when they break a rule.
bool DataTablesBuildLevels(char* why, u32 whySize, i32* badRow);
// Null for ids below 1 or not below the row count.
LevelsRecord* DataTablesGetLevelsRecord(i32 eLevelID);
u8 DataTablesGetLevelRain(i32 eLevelID);
u8 DataTablesGetLevelMud(i32 eLevelID);
u8 DataTablesGetLevelNoPer(i32 eLevelID);
// 1 for difficulty 3 or more and for ids outside the rows.
i32 DataTablesGetLevelMonsterLevel(i32 eLevelID, u8 difficulty, BOOL expansion);

void DataTablesLoadLevelDefs(HKARCHIVE archive);
void DataTablesFreeLevelDefs();
void DataTablesBuildPortalLevels();
// Null for ids below 0 or not below the row count (row 0 is returned).
LevelDefsRecord* DataTablesGetLevelDefsRecord(i32 eLevelID);
const i32* DataTablesGetPortalLevels(i32* count);

// The first level with the waypoint number (1) or none (0, *level 0).
BOOL WaypointGetLevelFromIndex(u16 wField, i32* level);
// The level's waypoint number (1) or none (0, *field 255).
BOOL WaypointGetIndexFromLevel(i32 eLevelID, u16* wField);
// A waypoint's bit in a player's flag words; a null history or a waypoint
// number of 112 or more ends the program.
u16 WaypointIsActivated(const u16* pHistory, u16 wField);
void WaypointActivate(u16* pHistory, u16 wField);
// The word and mask of every waypoint number; *count gets the entries.
const WaypointBit* WaypointGetBitTable(i32* count);
