// Gems (what socketed items give in weapons, helms and shields, each linked
// from its item record) and rune words, which the client may also receive
// from the server at run time.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"

// Rows a rune word table may reach at run time.
inline constexpr i32 MAX_RUNES_ROWS = 1024;

// gems, 192 bytes a record.
struct GemsRecord {
  char szName[32];
  char szLetter[6];
  u8 reserved38[2];
  i32 nItem;  // item index, -1 none
  u8 reserved44[2];
  u8 nNumMods;
  u8 nTransform;
  PropertyModifier aWeapon[3];
  PropertyModifier aHelm[3];
  PropertyModifier aShield[3];
};
static_assert(sizeof(GemsRecord) == 192);
static_assert(offsetof(GemsRecord, nItem) == 40 && offsetof(GemsRecord, nNumMods) == 46 &&
              offsetof(GemsRecord, aWeapon) == 48 && offsetof(GemsRecord, aHelm) == 96 &&
              offsetof(GemsRecord, aShield) == 144);

// runes, 288 bytes a record.
struct RunesRecord {
  char szName[64];
  char szRuneName[64];
  u8 nComplete;
  u8 nServer;
  u16 wNameStr;  // derived: 0 when the tables lack the key
  u8 reserved132[2];
  i16 nIType[6];
  i16 nEType[3];
  i32 nRune[6];  // item indexes, -1 none
  PropertyModifier aProps[7];
};
static_assert(sizeof(RunesRecord) == 288);
static_assert(offsetof(RunesRecord, nComplete) == 128 && offsetof(RunesRecord, wNameStr) == 130 &&
              offsetof(RunesRecord, nIType) == 134 && offsetof(RunesRecord, nEType) == 146 &&
              offsetof(RunesRecord, nRune) == 152 && offsetof(RunesRecord, aProps) == 176);

template <typename Record>
struct ItemModsDataTblDesc {
  i32 nSize;
  Record* ptItemMods;
};

// Loads gems and links every item record to its gem row; a gem naming an
// item past the item array ends the load with the row.
void DataTablesLoadGems(HKARCHIVE archive);
void DataTablesFreeGems();
GemsRecord* DataTablesGetGemsRecord(i32 row);
ItemModsDataTblDesc<GemsRecord>* DataTablesGetGemsTblDesc();
void DataTablesLoadRunes(HKARCHIVE archive);
void DataTablesFreeRunes();
ItemModsDataTblDesc<RunesRecord>* DataTablesGetRunesTblDesc();
// Stores a rune word a server message brought, growing the table when the row
// is past its end. A row of MAX_RUNES_ROWS or more is refused (false, logged,
// nothing allocated). The records move at most once, into a block with room
// for every allowed row; the old block stays until the tables are freed, so a
// reader never sees its records freed.
bool DataTablesSetRunesRecord(u16 row, const RunesRecord* record);
// Takes loaded records (a record array of DataTablesLoadTable) as the table,
// as the loader does; for the fuzz target of the message path.
void DataTablesAdoptRunes(RunesRecord* records, i32 rows);

// The gem links of the loaded gems into the loaded item array; false with the
// row and reason for an item past the array.
bool DataTablesBuildGemLinks(char* why, u32 whySize, i32* badRow);
