// The level generator's tables: level types (the tile files of a kind of
// terrain), preset maps, warps, mazes and tile substitutions. File names are
// kept as paths of the tile folder once loaded; the twins hold them short.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

struct PresetMapFile;

inline constexpr i32 TILE_NAME_CHARS = 59;        // a 60-byte field
inline constexpr i32 TILE_NAME_SHORT_CHARS = 41;  // the longest name the tile folder's prefix leaves room for
inline constexpr const char* TILE_FOLDER = "DATA\\GLOBAL\\TILES";
inline constexpr i32 NUM_LVLTYPE_FILES = 32;
inline constexpr i32 NUM_LVLPREST_FILES = 6;
inline constexpr i32 NUM_LVLSUB_THEMES = 5;
inline constexpr i32 MAX_LVLSUB_TYPE = 65535;        // the largest substitution type
inline constexpr u32 LEVEL_TYPE_TILE_BLOCK = 4096;  // bytes of tile slots per level type

// lvltypes, 1928 bytes; the row is the level type.
struct LvlTypesRecord {
  char szFile[NUM_LVLTYPE_FILES][TILE_NAME_CHARS + 1];  // the list ends at the first "0"
  u8 nAct;
  u8 reserved1921[3];
  i32 nExpansion;
};
static_assert(sizeof(LvlTypesRecord) == 1928);
static_assert(offsetof(LvlTypesRecord, nAct) == 1920 && offsetof(LvlTypesRecord, nExpansion) == 1924);

// lvlprest, 432 bytes.
struct LvlPrestRecord {
  i32 nDef;
  i32 nLevelId;
  i32 nPopulate;
  i32 nLogicals;
  i32 nOutdoors;
  i32 nAnimate;
  i32 nKillEdge;
  i32 nFillBlanks;
  i32 nExpansion;
  u8 reserved36[4];
  i32 nSizeX;
  i32 nSizeY;
  i32 nAutoMap;
  i32 nScan;
  i32 nPops;
  i32 nPopPad;
  i32 nFiles;
  char szFile[NUM_LVLPREST_FILES][TILE_NAME_CHARS + 1];
  i32 nZi1Mask;
};
static_assert(sizeof(LvlPrestRecord) == 432);
static_assert(offsetof(LvlPrestRecord, nSizeX) == 40 && offsetof(LvlPrestRecord, szFile) == 68 &&
              offsetof(LvlPrestRecord, nZi1Mask) == 428);

// lvlwarp, 48 bytes.
struct LvlWarpRecord {
  i32 nId;
  i32 nSelectX;
  i32 nSelectY;
  i32 nSelectDX;
  i32 nSelectDY;
  i32 nExitWalkX;
  i32 nExitWalkY;
  i32 nOffsetX;
  i32 nOffsetY;
  i32 nLitVersion;
  i32 nTiles;
  char szDirection[2];  // one character; "b" both directions
  u8 reserved46[2];
};
static_assert(sizeof(LvlWarpRecord) == 48 && offsetof(LvlWarpRecord, szDirection) == 44);

// lvlmaze, 28 bytes.
struct LvlMazeRecord {
  i32 nLevel;
  i32 nRooms[3];  // per difficulty
  i32 nSizeX;
  i32 nSizeY;
  i32 nMerge;
};
static_assert(sizeof(LvlMazeRecord) == 28);

// lvlsub, 348 bytes; the rows of a type stand together.
struct LvlSubRecord {
  i32 nType;
  char szFile[TILE_NAME_CHARS + 1];
  i32 nCheckAll;
  i32 nBordType;
  i32 nZi1Mask;
  i32 nGridSize;
  u8 abState[204];  // the generator's run-time state; 0 when loaded
  i32 nProb[NUM_LVLSUB_THEMES];
  i32 nTrials[NUM_LVLSUB_THEMES];
  i32 nMax[NUM_LVLSUB_THEMES];
  i32 nExpansion;
};
static_assert(sizeof(LvlSubRecord) == 348);
static_assert(offsetof(LvlSubRecord, nCheckAll) == 64 && offsetof(LvlSubRecord, abState) == 80 &&
              offsetof(LvlSubRecord, nProb) == 284 && offsetof(LvlSubRecord, nMax) == 324 &&
              offsetof(LvlSubRecord, nExpansion) == 344);

// The loaded rows of each table (null when not loaded), *count their count.
const LvlTypesRecord* DataTablesGetLvlTypesRows(i32* count);
const LvlWarpRecord* DataTablesGetLvlWarpRows(i32* count);
const LvlMazeRecord* DataTablesGetLvlMazeRows(i32* count);
const LvlSubRecord* DataTablesGetLvlSubRows(i32* count);

// Turns "/" into "\" and puts the tile folder before a name of 2 characters
// or more, in its 60-byte field. False (the field unchanged) when the name is
// longer than 41 characters or has no end within the field.
bool DataTablesPrefixTilePath(char* name);

// ---- level types
void DataTablesLoadLvlTypes(HKARCHIVE archive);
void DataTablesFreeLvlTypes();
// Takes the rows as the level types and prefixes every file name; false with
// the row, column and name when one does not fit. Null rows forget the table
// without freeing it.
bool DataTablesBuildLvlTypes(LvlTypesRecord* rows, i32 count, char* why, u32 whySize, i32* badRow);
i32 DataTablesGetLvlTypesCount();
// The row; the table not loaded or a type outside its rows ends the program.
LvlTypesRecord* DataTablesGetLvlTypesRecord(i32 levelType);
BOOL DataTablesLvlTypeIsInAct(i32 levelType, u8 act);
// File n (0 for "File 1") into a 60-byte buffer; empty for n of 32 or more.
void DataTablesGetLvlTypeFile(i32 levelType, i32 n, char* out);
// With the tile flag: the tile files of every level type into its block.
void DataTablesLoadLevelTypeTiles(HKARCHIVE archive);
void DataTablesFreeLevelTypeTiles();
// The tile slots of a level type, null when the tiles are not loaded.
void** DataTablesGetLevelTypeTiles(i32 levelType);

// ---- preset maps
void DataTablesLoadLvlPrest(HKARCHIVE archive, BOOL tileFlag);
void DataTablesFreeLvlPrest();
// Prefixes the names of the rows that are in use (and loads their maps with
// the tile flag); false with the row, column and name when one does not fit.
bool DataTablesBuildLvlPrest(BOOL tileFlag, char* why, u32 whySize, i32* badRow);
LvlPrestRecord* DataTablesGetLvlPrestRecord(i32 index);
LvlPrestRecord* DataTablesGetLvlPrestForLevel(i32 levelId);
// The map slots of a row (six), null without the tile flag.
PresetMapFile** DataTablesGetLvlPrestFiles(i32 index);

// ---- warps and mazes
void DataTablesLoadLvlWarp(HKARCHIVE archive);
void DataTablesFreeLvlWarp();
i32 DataTablesGetLvlWarpCount();
// The first row of the id whose direction matches ("b" matches either way);
// none ends the program.
LvlWarpRecord* DataTablesGetLvlWarpRecord(i32 warpId, char direction);
void DataTablesLoadLvlMaze(HKARCHIVE archive);
void DataTablesFreeLvlMaze();
i32 DataTablesGetLvlMazeCount();
// The first row of the level; none ends the program.
LvlMazeRecord* DataTablesGetLvlMazeRecord(i32 levelId);

// ---- tile substitutions
void DataTablesLoadLvlSub(HKARCHIVE archive, BOOL tileFlag, BOOL gameTypeFlag);
void DataTablesFreeLvlSub();
// Takes the rows as the substitutions, builds the type map (replacing an
// older one) and prefixes the names, loading the maps when loadMaps is set;
// false with the row and reason when a name does not fit or a map holds no
// clusters. Null rows forget the table without freeing it.
bool DataTablesBuildLvlSub(LvlSubRecord* rows, i32 count, BOOL loadMaps, char* why, u32 whySize, i32* badRow);
i32 DataTablesGetLvlSubCount();
// The first row of each type 0 .. largest; null when the table's types are
// all 0 or below. *count gets largest + 1 (0 without a map).
const i32* DataTablesGetLvlSubTypeStarts(i32* count);
PresetMapFile** DataTablesGetLvlSubFiles();
// The first row of the type; a type outside the map, or no rows, ends the
// program.
LvlSubRecord* DataTablesGetLvlSubRecord(i32 type);
