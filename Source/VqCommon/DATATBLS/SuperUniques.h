// Super uniques (the named monsters placed at fixed spots, some reached by a
// fixed number), the monster presets of each act with their common numbering,
// and the word tables from which random unique monsters are named.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

struct Unit;

// Super uniques past this many rows are never read.
inline constexpr i32 MAX_SUPERUNIQUES = 512;

// superuniques, 52 bytes a record.
struct SuperUniquesRecord {
  u16 wSuperUnique;
  u16 wName;      // string id
  i32 nClass;     // monstats row, -1 none
  i32 nHcIdx;     // the fixed number (0..65) code reaches the row by
  i32 nMod[3];
  i32 nMonSound;  // monsounds row
  i32 nMinGrp;
  i32 nMaxGrp;
  u8 nAutoPos;
  u8 nEClass;
  u8 nStacks;
  u8 nReplaceable;
  u8 nUTrans[3];  // per difficulty
  u8 reserved43;
  u16 wTC[3];     // treasure classes per difficulty
  u8 reserved50[2];
};
static_assert(sizeof(SuperUniquesRecord) == 52);
static_assert(offsetof(SuperUniquesRecord, nClass) == 4 && offsetof(SuperUniquesRecord, nHcIdx) == 8 &&
              offsetof(SuperUniquesRecord, nMonSound) == 24 && offsetof(SuperUniquesRecord, nAutoPos) == 36 &&
              offsetof(SuperUniquesRecord, nUTrans) == 40 && offsetof(SuperUniquesRecord, wTC) == 44);

// The kinds of a preset.
enum : u8 {
  MONPRESET_PLACE = 0,
  MONPRESET_MONSTER = 1,
  MONPRESET_SUPERUNIQUE = 2,
};

// monpreset, 4 bytes a record; the rows stand by act, lowest first.
struct MonPresetRecord {
  u8 nAct;   // 1..5
  u8 nKind;  // MONPRESET_*
  u16 wRow;  // the row of that kind
};
static_assert(sizeof(MonPresetRecord) == 4);

// The kinds of unique-name tables.
enum : i32 {
  UNIQUENAME_TITLE = 0,
  UNIQUENAME_PREFIX = 1,
  UNIQUENAME_SUFFIX = 2,
  UNIQUENAME_APPELLATION = 3,
  NUM_UNIQUENAME_KINDS = 4,
};

// uniquetitle, uniqueprefix, uniquesuffix, uniqueappellation: 2 bytes a record.
struct UniqueNamePartRecord {
  u16 wName;  // string id
};
static_assert(sizeof(UniqueNamePartRecord) == 2);

// Loads superuniques (at most 512 rows are read) and builds the table of
// fixed numbers; a number 0..65 that no row has ends the load.
void DataTablesLoadSuperUniques(HKARCHIVE archive);
void DataTablesFreeSuperUniques();
// The record, null for a row outside the table.
SuperUniquesRecord* DataTablesGetSuperUniquesRecord(i32 row);
i32 DataTablesGetSuperUniquesCount();
// Builds awSuperUniqueByHcIdx from the loaded rows; false with the missing
// number for a fixed number no row has.
bool DataTablesBuildSuperUniqueHcIdx(char* why, u32 whySize);

// The "Place" callback of monpreset: the name as a super unique, a monster or
// a placement name, in that order.
i32 MonPresetPlaceToken(const char* text, void* record, u32 offset, u32 sizeOrBit, i32 row, i32 column);
// Loads monpreset and splits it by act; an act above 5, or below the row
// before's, ends the load with the row.
void DataTablesLoadMonPreset(HKARCHIVE archive);
void DataTablesFreeMonPreset();
// The split on loaded rows; false with the row and reason for an act out of
// order.
bool DataTablesSplitMonPreset(i32 rows, char* why, u32 whySize, i32* badRow);
// The first row of an act (0..4) and its count; null and 0 outside the acts,
// when not loaded, and with a null count.
MonPresetRecord* DataTablesGetMonPresetsForAct(i32 act, i32* count);
// One number for all kinds: monsters first, then super uniques, then
// placement names. Kinds other than 0 and 2 count as monsters.
i32 DataTablesGetMonPresetNumber(i32 kind, i32 row);

// Loads one unique-name table into its kind's slot; a kind outside 0..3 does
// nothing.
void DataTablesLoadUniqueNameTable(HKARCHIVE archive, const char* name, i32 kind);
// The four tables in their order.
void DataTablesLoadUniqueNames(HKARCHIVE archive);
void DataTablesFreeUniqueNames();
// The rows and count of a kind (null and 0 outside 0..3).
const UniqueNamePartRecord* DataTablesGetUniqueNameRows(i32 kind, i32* count);
// A name part of a kind chosen with the unit's seed (which advances); the
// empty text for a null unit, a kind outside 0..3, an empty table or a row
// without text.
const char16_t* DataTablesGetUniqueNamePart(Unit* unit, i32 kind);
const char16_t* DataTablesGetUniqueTitle(Unit* unit);
const char16_t* DataTablesGetUniquePrefix(Unit* unit);
const char16_t* DataTablesGetUniqueSuffix(Unit* unit);
const char16_t* DataTablesGetUniqueAppellation(Unit* unit);
