// The automap table: which cel stands for which tile of which level type,
// kept grouped by level type, with interchangeable cels chosen by a seed of
// its own.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

inline constexpr i32 NUM_LEVEL_TYPES = 36;
inline constexpr i32 NUM_BASE_TILES = 20;
inline constexpr i32 NUM_AUTOMAP_CELS = 4;
inline constexpr u8 AUTOMAP_ANY = 255;  // style or start sequence: any

// automap as loaded, 44 bytes.
struct AutomapRecord {
  char szLevelName[16];
  char szTileName[8];
  u8 nStyle;
  u8 nStartSequence;
  u8 nEndSequence;
  u8 reserved27;
  i32 nCel[NUM_AUTOMAP_CELS];  // -1 ends the list
};
static_assert(sizeof(AutomapRecord) == 44 && offsetof(AutomapRecord, nStyle) == 24 &&
              offsetof(AutomapRecord, nCel) == 28);

// The row kept after loading (memory only).
struct AutomapCelRecord {
  i32 nLevelType;
  i32 nTileKind;
  u8 nStyle;
  u8 nStartSequence;
  u8 nEndSequence;
  u8 reserved;
  i32 nCel[NUM_AUTOMAP_CELS];
  i32 nCelNum;  // cels before the first -1
};
static_assert(sizeof(AutomapCelRecord) == 32);

// The rows of one level type: first .. end - 1, both -1 without rows.
struct AutomapTypeRange {
  i32 nFirst;
  i32 nEnd;
};

void DataTablesLoadAutomap(HKARCHIVE archive);
void DataTablesFreeAutomap();
// Converts loaded rows into the kept ones and their ranges (the seed is not
// touched); false with the row and reason for a name no list holds or a row
// without a cel.
bool DataTablesBuildAutomap(const AutomapRecord* rows, i32 count, char* why, u32 whySize, i32* badRow);
// The position of the name in its list, 0 for a name starting with "0"; an
// unknown name ends the program.
i32 DataTablesGetAutomapLevelTypeIndex(const char* name);
i32 DataTablesGetAutomapTileIndex(const char* name);
// The cel of a tile, or -1 (the seed unchanged). A level type outside
// 0..35 ends the program.
i32 DataTablesGetAutomapCel(i32 eLevelType, i32 tileKind, i32 style, i32 sequence);

const AutomapCelRecord* DataTablesGetAutomapCels(i32* count);
const AutomapTypeRange* DataTablesGetAutomapTypeRanges();
const char* DataTablesGetAutomapLevelTypeName(i32 levelType);
const char* DataTablesGetAutomapTileName(i32 tileKind);
