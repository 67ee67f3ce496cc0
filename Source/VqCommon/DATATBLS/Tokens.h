// Animation tokens: the short names that pick the graphics of a unit type, a
// mode, a component and an armour class. Seven files share one record; they
// load into five token tables.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

inline constexpr i32 NUM_MONSTER_MODE_DIRS = 16;

// plrtype, plrmode, monmode, objtype, objmode, composit and armtype, 52 bytes
// a record.
struct TokenRecord {
  char szName[32];
  u32 dwToken;                      // four characters, space-padded
  u8 abDirs[NUM_MONSTER_MODE_DIRS];  // monmode only: directions of each monster mode
};
static_assert(sizeof(TokenRecord) == 52);
static_assert(offsetof(TokenRecord, dwToken) == 32 && offsetof(TokenRecord, abDirs) == 36);

// A token table of types and modes: one array, the types first.
struct TokenDataTblDesc {
  i32 nTokenStats;           // records of the whole array
  TokenRecord* ptTokenStats;
  TokenRecord* ptTypeStats;  // the first type record
  TokenRecord* ptModeStats;  // the first mode record
  i32 nTypes;                // rows of each part, which bound the lookups
  i32 nModes;
};

enum : i32 { TOKEN_KIND_TYPE = 0, TOKEN_KIND_MODE = 1 };

void DataTablesLoadPlayerTokens(HKARCHIVE archive);
void DataTablesLoadMonsterTokens(HKARCHIVE archive);
void DataTablesLoadObjectTokens(HKARCHIVE archive);
void DataTablesLoadComponentTokens(HKARCHIVE archive);
void DataTablesLoadArmorTokens(HKARCHIVE archive);
// The seven files in their order.
void DataTablesLoadTokens(HKARCHIVE archive);
// Frees every token table; all pointers and counts become 0.
void DataTablesFreeTokens();
// The record of a type (kind 0) or mode (kind 1) number; null for a number
// past its own list or another kind. A table not loaded is the caller's
// broken invariant.
TokenRecord* DataTablesGetPlayerTokenRecord(u32 number, i32 kind);
// Monster modes: both kinds give the monmode record.
TokenRecord* DataTablesGetMonsterTokenRecord(u32 number, i32 kind);
TokenRecord* DataTablesGetObjectTokenRecord(u32 number, i32 kind);
// Null past the table's rows.
TokenRecord* DataTablesGetComponentTokenRecord(i32 component);
TokenRecord* DataTablesGetArmorTokenRecord(i32 armorClass);

// The loaded tables, for the dump.
// 0 players, 1 monsters, 2 objects; null for another number.
const TokenDataTblDesc* DataTablesGetTokenTable(i32 which);
const TokenRecord* DataTablesGetComponentTokens(i32* rows);
const TokenRecord* DataTablesGetArmorTokens(i32* rows);
